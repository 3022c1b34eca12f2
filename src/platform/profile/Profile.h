#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Profile-file reads and writes over the per-user settings file, with the
// semantics the converter expects of the platform's profile functions:
// section and key match without regard to case, a missing file, section
// or key gives the default, and the first write creates file and section
// while every other line is kept as it was.
namespace brimora::profile {

// $XDG_CONFIG_HOME/Kelvanto.ini, or ~/.config/Kelvanto.ini when that
// variable is unset or empty. Independent of the working directory.
std::filesystem::path settingsFilePath();

// The value of `key` in `section`, or `defaultValue` when the file, the
// section or the key is missing or the file cannot be read. At most
// size - 1 characters come back (UTF-8 characters, never a cut sequence),
// as from a receiving buffer of `size` characters; size 0 gives "".
// Blanks around the value are dropped. Never throws for a bad file.
std::string readProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::size_t size, const std::filesystem::path& file);
std::string readProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::size_t size = 100);

// Stores key=value in the section, creating the file, its folder and the
// section when missing. The file is replaced atomically, so a failed write
// leaves it as it was. Returns false when nothing was stored (folder or
// file not writable, a section, key or value that a profile line cannot
// hold such as one with a line break). Never throws.
bool writeProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::filesystem::path& file);
bool writeProfileString(std::string_view section, std::string_view key, std::string_view value);

} // namespace brimora::profile
