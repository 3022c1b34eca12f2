/*
 * Reads and writes single key=value entries in an INI-style settings file. Both directions load
 * the file through readFile, turn a UTF-16 file with a byte-order mark into UTF-8 with decodeFile,
 * skip a UTF-8 mark, and cut the text into lines. They then look for the first section whose name
 * matches, with section and key names compared without regard to case. A write rebuilds the whole
 * text, keeping every untouched line byte for byte, then converts it back to the file's own
 * encoding and hands it to replaceFileContent. The forms without a path use settingsFilePath.
 */
#include "platform/profile/Profile.h"

#include "common/NoCase.h"
#include "platform/profile/FileReplace.h"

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

// Only spaces and tabs are stripped at the front; at the back a '\r' goes too, so a CRLF line end
// left on a text compares clean.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// raw lets a rewrite copy unchanged lines exactly; text drops the '\n' and a trailing '\r'.
struct Line {
    std::string_view raw;  // with its line end
    std::string_view text; // without it
};

// A last line without a newline still becomes a Line, with raw equal to text; empty content gives
// no lines. Example: "a\r\nb" gives {"a\r\n", "a"} and {"b", "b"}.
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

// Only the text up to the first ']' counts, so "[ Main ] x" names "Main"; "[]" gives an empty name
// rather than none.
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

// The line is split at its first '=', so a value may itself hold '='. value is written only on a
// match.
bool keyMatches(std::string_view line, std::string_view key, std::string_view* value = nullptr)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !equalsNoCase(trim(line.substr(0, eq)), trim(key)))
        return false;
    if (value)
        *value = trim(line.substr(eq + 1));
    return true;
}

// nullopt for a missing, non-regular, oversized or unreadable file; is_regular_file follows a link
// to its target.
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

// A Windows editor's "Unicode" save is UTF-16 with a byte-order mark. Such
// a file is read as text and written back in its own encoding.
enum class FileEncoding { Bytes, Utf16LittleEndian, Utf16BigEndian };

struct FileText {
    std::string text; // UTF-8 for a UTF-16 file, the bytes as they are otherwise
    FileEncoding encoding = FileEncoding::Bytes;
};

// Takes a code point up to U+10FFFF. Example: U+00E9 gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The mark itself is skipped by starting at byte 2, and an odd trailing byte is dropped by the i +
// 1 bound.
FileText decodeFile(std::string bytes)
{
    FileText file;
    const bool little = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    const bool big = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
    if (!little && !big) {
        file.text = std::move(bytes);
        return file;
    }
    file.encoding = little ? FileEncoding::Utf16LittleEndian : FileEncoding::Utf16BigEndian;
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b));
    };
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const char16_t u = unit(i);
        // i + 3 < size ensures a low unit follows. Example: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(file.text, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A lone surrogate has no UTF-8 form; it becomes U+FFFD.
        appendUtf8(file.text, (u >= 0xD800 && u <= 0xDFFF) ? char32_t{0xFFFD} : char32_t{u});
    }
    return file;
}

// Always writes the mark first, since decodeFile left it out of the text.
std::string encodeFile(std::string_view text, FileEncoding encoding)
{
    if (encoding == FileEncoding::Bytes)
        return std::string(text);
    const bool little = encoding == FileEncoding::Utf16LittleEndian;
    std::string out;
    out.reserve(2 + text.size() * 2);
    auto put = [&](char16_t u) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        out += little ? low : high;
        out += little ? high : low;
    };
    put(0xFEFF);
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The mask keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        bool whole = i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // A bad sequence advances one byte only, so the bytes after the lead are read again as
        // leads of their own.
        if (!whole || (length == 1 && lead >= 0x80)) {
            c = 0xFFFD; // a byte that is not UTF-8 has no UTF-16 form
            i += 1;
        } else {
            i += length;
        }
        // Example: U+1F600 goes out as D83D then DE00.
        if (c >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    return out;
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

// HOME when it is set and not empty, then the password database, then the current folder.
std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return ".";
}

// The length 3 keeps the NUL in the set; a plain literal would end before it.
bool holdsLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

// A relative XDG_CONFIG_HOME is ignored, so the file never depends on the working folder.
fs::path settingsFilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config && fs::path(config).is_absolute())
        return fs::path(config) / "Kelvanto.ini";
    return fs::path(homeFolder()) / ".config" / "Kelvanto.ini";
}

// The default stays when the file cannot be read or the section or key is absent. Once the
// matching section has been entered, the next header ends the search, so only its first occurrence
// is read.
std::string readProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::size_t size, const fs::path& file)
{
    std::string value(defaultValue);
    if (std::optional<std::string> bytes = readFile(file)) {
        const FileText content = decodeFile(std::move(*bytes));
        bool inSection = false;
        for (const Line& line : splitLines(withoutMark(content.text))) {
            if (const auto name = sectionName(line.text)) {
                if (inSection)
                    break;
                inSection = equalsNoCase(*name, trim(section));
                continue;
            }
            std::string_view found;
            if (inSection && keyMatches(line.text, key, &found)) {
                // Quotes are removed only when both ends hold the same quote character, so "'a\""
                // keeps its quotes.
                if (found.size() >= 2 && (found.front() == '"' || found.front() == '\'')
                    && found.back() == found.front())
                    found = found.substr(1, found.size() - 2);
                value.assign(found);
                break;
            }
        }
    }
    // Text after a NUL is dropped, as a C string would end there.
    if (const std::size_t nul = value.find('\0'); nul != std::string::npos)
        value.resize(nul);

    // At most size - 1 characters, cut between UTF-8 sequences. A byte
    // that no lead byte announces counts as a character of its own, or a
    // run of stray continuation bytes would pass the limit whole.
    if (size == 0)
        return {};
    // Example: size 3 and "héllo": 'h' counts 1, the two bytes of 'é' count 2, then the limit is
    // reached and the value is cut to 3 bytes, "hé".
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < value.size()) {
        if (characters == size - 1) {
            value.resize(i);
            break;
        }
        const unsigned char lead = static_cast<unsigned char>(value[i]);
        // Bytes 0x80 to 0xBF and 0xF8 to 0xFF count as one-byte characters.
        const std::size_t length = lead >= 0xF0 && lead <= 0xF7   ? 4
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xC0 && lead <= 0xDF ? 2
                                                                  : 1;
        std::size_t next = i + 1;
        // Stops at the first byte that is not a continuation, so a cut-short sequence counts as
        // one character with what it has.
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

// Refuses what would break the file's lines: an empty section or key, a line break or NUL
// anywhere, ']' in the section, '=' in the key, or a key starting with '[' that would read as a
// header.
bool writeProfileString(std::string_view section, std::string_view key, std::string_view value, const fs::path& file)
{
    if (trim(section).empty() || trim(key).empty() || holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key)
        || holdsLineBreakOrNul(value) || section.find(']') != std::string_view::npos
        || key.find('=') != std::string_view::npos || trim(key).front() == '[')
        return false;

    std::error_code ec;
    std::string content;
    FileEncoding encoding = FileEncoding::Bytes;
    // symlink_status makes a dangling link count as present; readFile then fails and the write is
    // refused rather than made.
    if (fs::exists(fs::symlink_status(file, ec)) || fs::exists(file, ec)) {
        std::optional<std::string> existing = readFile(file);
        if (!existing)
            return false;
        FileText decoded = decodeFile(std::move(*existing));
        content = std::move(decoded.text);
        encoding = decoded.encoding;
    }

    // One CRLF anywhere makes every added line end in CRLF.
    const std::string_view eol = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string entry = std::string(key) + "=" + std::string(value);
    const std::string_view body = withoutMark(content);
    const std::vector<Line> lines = splitLines(body);

    // Starts with the UTF-8 mark when the file had one.
    std::string result(content.substr(0, content.size() - body.size()));
    result.reserve(content.size() + entry.size() + section.size() + 8);
    bool inSection = false;
    bool done = false;
    std::size_t lastInSection = std::string::npos; // result offset after the section's last entry
    for (const Line& line : lines) {
        if (!done) {
            if (const auto name = sectionName(line.text)) {
                // The next header closes the matching section: the entry goes after its last
                // entry, and done stops matching in later sections.
                if (inSection) {
                    result.insert(lastInSection, entry + std::string(eol));
                    done = true;
                }
                inSection = !done && equalsNoCase(*name, trim(section));
                result += line.raw;
                if (inSection) {
                    // A header on the file's last line without a newline gets one, so the entry
                    // starts on its own line.
                    if (result.back() != '\n')
                        result += eol;
                    lastInSection = result.size();
                }
                continue;
            }
            // An existing key is replaced in place, keeping its line end, or getting eol when it
            // was the last line without one; later duplicates stay.
            if (inSection && keyMatches(line.text, key)) {
                result += entry;
                result += line.raw.size() > line.text.size() ? line.raw.substr(line.text.size()) : eol;
                done = true;
                continue;
            }
        }
        result += line.raw;
        // Only lines that are not blank move the insertion point, so a new key goes before the
        // blank lines separating sections.
        if (inSection && !done && !trim(line.text).empty()) {
            if (result.back() != '\n')
                result += eol;
            lastInSection = result.size();
        }
    }
    // The key was absent: it goes at the end of a section that runs to the end of the file, or
    // else a new section is appended.
    if (!done) {
        if (inSection) {
            result.insert(lastInSection, entry + std::string(eol));
        } else {
            // The size check skips adding a line end after nothing but the mark.
            if (result.size() > content.size() - body.size() && result.back() != '\n')
                result += eol;
            result += "[" + std::string(section) + "]" + std::string(eol) + entry + std::string(eol);
        }
    }
    std::string error;
    // The reason is discarded; the caller only learns false.
    return replaceFileContent(file, encodeFile(result, encoding), error);
}

bool writeProfileString(std::string_view section, std::string_view key, std::string_view value)
{
    return writeProfileString(section, key, value, settingsFilePath());
}

} // namespace brimora::profile
