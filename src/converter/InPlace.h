#pragma once

#include "common/Failure.h"

#include <filesystem>

namespace brimora::converter {

// Converting a database file in place: the original kept under a second
// name, the new file built beside it and renamed over the first. At every
// moment the user's bytes are under one of the two names.
class InPlace {
public:
    explicit InPlace(const std::filesystem::path& original);
    InPlace(const InPlace&) = delete;
    InPlace& operator=(const InPlace&) = delete;
    // Takes back what was made, unless the rename happened.
    ~InPlace();

    const std::filesystem::path& kept() const { return m_kept; }
    const std::filesystem::path& temp() const { return m_temp; }

    // Removes the temporary file an interrupted run left. Refused when
    // the kept name holds another file than the original; a kept name left
    // by an interrupted run (the same file, or the same bytes) is taken.
    Result<void> prepare();
    // The original under the kept name: a hard link, or a copy where the
    // file system has none. Refused when neither can be made.
    Result<void> keepOriginal();
    // The new file takes the original's mode, owner and group (what the
    // process may set), then its name in one step.
    Result<void> replaceOriginal();
    void abandon() noexcept;

private:
    std::filesystem::path m_original;
    std::filesystem::path m_kept;
    std::filesystem::path m_temp;
    bool m_madeKept = false;
    bool m_done = false;
};

// Whether two paths name one file (same device and inode).
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace brimora::converter
