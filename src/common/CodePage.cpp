/*
 * Converts between Windows-1252 bytes and UTF-8 and tells valid UTF-8 or plain ASCII apart. Bytes
 * 0x80 to 0x9F go through a 32-entry table, and every other byte maps to the code point of the
 * same number. decodeUtf8 is the one strict decoder used by the reverse conversion and the
 * validity check.
 */
#include "common/CodePage.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace brimora {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes the code page leaves
// undefined, which are kept as the C1 control of the same number.
constexpr std::array<char32_t, 32> kHighControls = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one UTF-8 sequence at i; returns false on a malformed one.
bool decodeUtf8(std::string_view s, std::size_t& i, char32_t& cp)
{
    // The lead byte sets how many continuation bytes follow; 0xC0 and 0xC1 are refused since they
    // only start overlong two-byte forms, and leads above 0xF4 since they pass U+10FFFF.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    if (b0 < 0x80) {
        cp = b0;
    } else if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2) {
        cp = b0 & 0x1F;
        extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        extra = 2;
    } else if ((b0 & 0xF8) == 0xF0 && b0 <= 0xF4) {
        cp = b0 & 0x07;
        extra = 3;
    } else {
        return false;
    }
    // The last continuation byte, at index i + extra, must lie inside s.
    if (i + static_cast<std::size_t>(extra) >= s.size())
        return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong three- and four-byte forms, UTF-16 surrogates and code points past U+10FFFF are
    // malformed too.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
        || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

} // namespace

void appendCp1252AsUtf8(std::string& out, std::string_view bytes)
{
    // Written in place: a character takes at most three bytes in UTF-8.
    const std::size_t start = out.size();
    // Sized for the worst case of three output bytes per input byte; the unused tail is cut off at
    // the end.
    out.resize(start + 3 * bytes.size());
    char* p = out.data() + start;
    for (std::size_t i = 0; i < bytes.size();) {
        // Runs of ASCII, the most of any text, eight bytes at a time.
        if (i + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            // No byte has its high bit set, so all eight are ASCII and are copied unchanged.
            if (!(word & 0x8080808080808080ull)) {
                std::memcpy(p, &word, 8);
                p += 8;
                i += 8;
                continue;
            }
        }
        const char ch = bytes[i++];
        const auto b = static_cast<unsigned char>(ch);
        char32_t cp = b;
        if (b < 0x80) {
            *p++ = ch;
            continue;
        }
        if (b < 0xA0 && kHighControls[b - 0x80] != 0)
            cp = kHighControls[b - 0x80];
        // For example, 0xE9 lies outside the table's range and is below 0x800, so it is written as
        // 0xC3 0xA9.
        if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
        } else {
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    appendCp1252AsUtf8(out, bytes);
    return out;
}

std::string utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        // A malformed sequence costs one '?' per byte, and decoding resumes at the next byte.
        if (!decodeUtf8(utf8, i, cp)) {
            out += '?';
            ++i;
            continue;
        }
        // ASCII and 0xA0 to 0xFF are the same number in both encodings.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        for (std::size_t k = 0; k < kHighControls.size(); ++k) {
            // A zero slot stands for the byte itself, so only those C1 controls round-trip; a C1
            // control whose byte the table defines becomes '?'.
            if (kHighControls[k] == cp || (kHighControls[k] == 0 && cp == 0x80 + k)) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < bytes.size()) {
        if (!decodeUtf8(bytes, i, cp))
            return false;
    }
    return true;
}

bool isAscii(std::string_view bytes)
{
    // Eight bytes at a time: a price list is mostly ASCII.
    std::size_t i = 0;
    // Any set high bit in a word ends the scan; a tail shorter than eight bytes is checked one
    // byte at a time.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

} // namespace brimora
