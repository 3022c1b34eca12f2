#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brimora::profile {

// Gives a small user file (the settings, the window's form) new contents
// while keeping everything else about it:
// - a symbolic link stays a link and the file it points to is written;
// - a file nobody may write is refused, never replaced;
// - the mode, the owner and the group stay, and so do its hard links;
// - the new contents are written into a temporary file beside it, created
//   with O_EXCL | O_NOFOLLOW under a fresh name, and renamed over it, so a
//   failure leaves the old file whole and nothing planted there is
//   followed. Where a rename would lose the file's links or its owner, the
//   file is rewritten in place instead, its room reserved first.
// A missing file is created (mode 0600 unless `newMode` says otherwise),
// its folder too. False with a reason in English in `error`.
bool replaceFileContent(const std::filesystem::path& file, std::string_view content, std::string& error,
                        unsigned newMode = 0600);

} // namespace brimora::profile
