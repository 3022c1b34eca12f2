#include "platform/profile/Profile.h"

#include "common/NoCase.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimora::profile {

namespace fs = std::filesystem;

namespace {

// A settings file is a few hundred bytes; anything far beyond is not one.
constexpr std::uintmax_t kMaxFileSize = 16u * 1024u * 1024u;

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

struct Line {
    std::string_view raw;  // with its line end
    std::string_view text; // without it
};

std::vector<Line> splitLines(std::string_view content)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
        std::string_view text = content.substr(start, (end == std::string_view::npos ? content.size() : end) - start);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        lines.push_back({content.substr(start, next - start), text});
        start = next;
    }
    return lines;
}

std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

bool keyMatches(std::string_view line, std::string_view key, std::string_view* value = nullptr)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !equalsNoCase(trim(line.substr(0, eq)), trim(key)))
        return false;
    if (value)
        *value = trim(line.substr(eq + 1));
    return true;
}

std::optional<std::string> readFile(const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxFileSize)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return content;
}

// Some editors start a UTF-8 file with a byte-order mark; it is not part
// of the first line, and a rewrite keeps it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutMark(std::string_view content)
{
    if (content.starts_with(kByteOrderMark))
        content.remove_prefix(kByteOrderMark.size());
    return content;
}

// A file nobody may write is the user's way of freezing the settings; a
// rename would replace it regardless of its own permissions, so they are
// asked first. Root passes access(), hence the look at the mode too.
bool mayWrite(const fs::path& target)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0)
        return errno == ENOENT;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(target.c_str(), W_OK) == 0;
}

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return ".";
}

bool holdsLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Writes the whole content beside the file and renames it into place, so
// that the file is either the old one or the new one, never half written.
bool replaceFile(const fs::path& file, const std::string& content)
{
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(file, ec)) {
        target = fs::canonical(file, ec);
        if (ec)
            return false;
    }
    if (!mayWrite(target))
        return false;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        return false;

    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    bool ok = true;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0)
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    std::size_t written = 0;
    while (ok && written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(pattern.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(pattern.c_str());
    return ok;
}

} // namespace

fs::path settingsFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config && fs::path(config).is_absolute())
        return fs::path(config) / "Kelvanto.ini";
    return fs::path(homeFolder()) / ".config" / "Kelvanto.ini";
}

std::string readProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::size_t size, const fs::path& file)
{
    std::string value(defaultValue);
    if (const std::optional<std::string> content = readFile(file)) {
        bool inSection = false;
        for (const Line& line : splitLines(withoutMark(*content))) {
            if (const auto name = sectionName(line.text)) {
                if (inSection)
                    break;
                inSection = equalsNoCase(*name, trim(section));
                continue;
            }
            std::string_view found;
            if (inSection && keyMatches(line.text, key, &found)) {
                if (found.size() >= 2 && (found.front() == '"' || found.front() == '\'')
                    && found.back() == found.front())
                    found = found.substr(1, found.size() - 2);
                value.assign(found);
                break;
            }
        }
    }
    if (const std::size_t nul = value.find('\0'); nul != std::string::npos)
        value.resize(nul);

    // At most size - 1 characters, cut between UTF-8 sequences. A byte
    // that no lead byte announces counts as a character of its own, or a
    // run of stray continuation bytes would pass the limit whole.
    if (size == 0)
        return {};
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < value.size()) {
        if (characters == size - 1) {
            value.resize(i);
            break;
        }
        const unsigned char lead = static_cast<unsigned char>(value[i]);
        const std::size_t length = lead >= 0xF0 && lead <= 0xF7   ? 4
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xC0 && lead <= 0xDF ? 2
                                                                  : 1;
        std::size_t next = i + 1;
        while (next < value.size() && next < i + length && (static_cast<unsigned char>(value[next]) & 0xC0) == 0x80)
            ++next;
        i = next;
        ++characters;
    }
    return value;
}

std::string readProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::size_t size)
{
    return readProfileString(section, key, defaultValue, size, settingsFilePath());
}

bool writeProfileString(std::string_view section, std::string_view key, std::string_view value, const fs::path& file)
{
    if (trim(section).empty() || trim(key).empty() || holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key)
        || holdsLineBreakOrNul(value) || section.find(']') != std::string_view::npos
        || key.find('=') != std::string_view::npos || trim(key).front() == '[')
        return false;

    std::error_code ec;
    std::string content;
    if (fs::exists(fs::symlink_status(file, ec)) || fs::exists(file, ec)) {
        std::optional<std::string> existing = readFile(file);
        if (!existing)
            return false;
        content = std::move(*existing);
    }

    const std::string_view eol = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string entry = std::string(key) + "=" + std::string(value);
    const std::string_view body = withoutMark(content);
    const std::vector<Line> lines = splitLines(body);

    std::string result(content.substr(0, content.size() - body.size()));
    result.reserve(content.size() + entry.size() + section.size() + 8);
    bool inSection = false;
    bool done = false;
    std::size_t lastInSection = std::string::npos; // result offset after the section's last entry
    for (const Line& line : lines) {
        if (!done) {
            if (const auto name = sectionName(line.text)) {
                if (inSection) {
                    result.insert(lastInSection, entry + std::string(eol));
                    done = true;
                }
                inSection = !done && equalsNoCase(*name, trim(section));
                result += line.raw;
                if (inSection) {
                    if (result.back() != '\n')
                        result += eol;
                    lastInSection = result.size();
                }
                continue;
            }
            if (inSection && keyMatches(line.text, key)) {
                result += entry;
                result += line.raw.size() > line.text.size() ? line.raw.substr(line.text.size()) : eol;
                done = true;
                continue;
            }
        }
        result += line.raw;
        if (inSection && !done && !trim(line.text).empty()) {
            if (result.back() != '\n')
                result += eol;
            lastInSection = result.size();
        }
    }
    if (!done) {
        if (inSection) {
            result.insert(lastInSection, entry + std::string(eol));
        } else {
            if (result.size() > content.size() - body.size() && result.back() != '\n')
                result += eol;
            result += "[" + std::string(section) + "]" + std::string(eol) + entry + std::string(eol);
        }
    }
    return replaceFile(file, result);
}

bool writeProfileString(std::string_view section, std::string_view key, std::string_view value)
{
    return writeProfileString(section, key, value, settingsFilePath());
}

} // namespace brimora::profile
