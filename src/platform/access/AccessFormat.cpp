/*
 * Recognises an Access file by its first page and reads from it the facts the reader needs. It can
 * also write the password and key fields back. formatOf checks the fixed signature and version
 * byte. parseHeader then unscrambles a copy of the header stretch with rc4 and reads the page key,
 * the masked password and the code page from that copy. encodeHeaderFields runs the same rc4 in
 * place twice, once before and once after its writes, so the page ends up scrambled just as it was
 * stored.
 */
#include "platform/access/AccessFormat.h"

#include <array>
#include <cstring>
#include <fstream>
#include <vector>

namespace brimora::access {

namespace {

// The signature is compared together with its terminating NUL, since sizeof counts it, so 16 bytes
// must match.
constexpr std::size_t kMagicOffset = 4;
constexpr char kJetMagic[] = "Standard Jet DB";
constexpr char kAceMagic[] = "Standard ACE DB";
// The version byte is read as Jet 3 when it is 0, as Jet 4 when it is 1, and as ACE for anything
// else.
constexpr std::size_t kVersionOffset = 0x14;
// From here the first page is scrambled with RC4 under a key every file
// shares; the password and the page key live in that stretch.
constexpr std::size_t kScrambledOffset = 0x18;
constexpr std::uint32_t kHeaderKey = 0x6b39dac7;
constexpr std::size_t kPageKeyOffset = 0x3e;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kCreationDateOffset = 0x72;
constexpr std::size_t kCodePageOffset = 0x3c;
// 152 bytes covers the longest scrambled stretch (128 bytes from 0x18), so one buffer of this size
// serves every format. It is also the least a page must hold to be recognised.
constexpr std::size_t kHeaderSize = 0x18 + 128;

std::size_t scrambledLength(Format format)
{
    return format == Format::Jet3 ? 126 : 128;
}

std::size_t passwordLength(Format format)
{
    // Counted in bytes: Jet 4 and ACE hold 20 UTF-16 characters, and Jet 3 holds 20 single-byte
    // ones.
    return format == Format::Jet3 ? 20 : 40;
}

// RC4 applied in place (the same operation scrambles and unscrambles).
void rc4(std::span<unsigned char> data, std::uint32_t keyValue)
{
    // The 32-bit key is split into four bytes, lowest first, and cycled over the 256-byte
    // permutation.
    const std::array<unsigned char, 4> key = {
        static_cast<unsigned char>(keyValue), static_cast<unsigned char>(keyValue >> 8),
        static_cast<unsigned char>(keyValue >> 16), static_cast<unsigned char>(keyValue >> 24)};
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    unsigned x = 0;
    unsigned y = 0;
    // Each byte is XORed with the next keystream byte, so running this twice with the same key
    // restores the input.
    for (unsigned char& byte : data) {
        x = (x + 1) & 0xFF;
        y = (y + s[x]) & 0xFF;
        std::swap(s[x], s[y]);
        byte ^= s[(s[x] + s[y]) & 0xFF];
    }
}

std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
           | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The mask Jet 4 and later lay over the password: the whole days of the
// file's creation date, as four bytes.
std::array<unsigned char, 4> passwordMask(const unsigned char* plain)
{
    double created = 0;
    std::memcpy(&created, plain + kCreationDateOffset, sizeof created);
    // The value is truncated toward zero, so 36526.75 gives 36526 (0x8EAE) and the mask AE 8E 00
    // 00. A negative day keeps its two's-complement bytes.
    const auto days = static_cast<std::uint32_t>(static_cast<std::int32_t>(created));
    return {static_cast<unsigned char>(days), static_cast<unsigned char>(days >> 8),
            static_cast<unsigned char>(days >> 16), static_cast<unsigned char>(days >> 24)};
}

std::optional<Format> formatOf(std::span<const unsigned char> page)
{
    // The span must hold the whole header stretch and its first four bytes must be 00 01 00 00, or
    // nothing is recognised.
    if (page.size() < kHeaderSize || page[0] != 0 || page[1] != 1 || page[2] != 0 || page[3] != 0)
        return std::nullopt;
    const char* magic = reinterpret_cast<const char*>(page.data() + kMagicOffset);
    const bool jet = std::memcmp(magic, kJetMagic, sizeof kJetMagic) == 0;
    const bool ace = std::memcmp(magic, kAceMagic, sizeof kAceMagic) == 0;
    if (!jet && !ace)
        return std::nullopt;
    const unsigned char version = page[kVersionOffset];
    if (version == 0)
        return Format::Jet3;
    if (version == 1)
        return Format::Jet4;
    return Format::Ace;
}

} // namespace

std::string_view formatName(Format format)
{
    switch (format) {
    case Format::Jet3: return "Jet 3 (Access 97)";
    case Format::Jet4: return "Jet 4 (Access 2000-2003)";
    case Format::Ace: return "ACE (Access 2007 ou mais novo)";
    }
    // This is reached only for a value outside the enumeration.
    return "";
}

std::optional<Header> parseHeader(std::span<const unsigned char> firstPage)
{
    const std::optional<Format> format = formatOf(firstPage);
    if (!format)
        return std::nullopt;
    Header header;
    header.format = *format;
    header.pageSize = *format == Format::Jet3 ? 2048 : 4096;
    // This works on a copy, so the caller's bytes stay scrambled; only the first 152 bytes are
    // needed.
    std::vector<unsigned char> plain(firstPage.begin(), firstPage.begin() + kHeaderSize);
    rc4(std::span(plain).subspan(kScrambledOffset, scrambledLength(*format)), kHeaderKey);
    // Zero in a file whose pages are stored plain.
    header.encrypted = le32(plain.data() + kPageKeyOffset) != 0;
    // Jet 3 has no mask, so its password bytes are tested as stored. Any byte that is nonzero
    // after unmasking marks the file as protected.
    const std::array<unsigned char, 4> mask =
        *format == Format::Jet3 ? std::array<unsigned char, 4>{} : passwordMask(plain.data());
    for (std::size_t i = 0; i < passwordLength(*format); ++i)
        if ((plain[kPasswordOffset + i] ^ mask[i % mask.size()]) != 0)
            header.password = true;
    // The code page is a 16-bit little-endian value read from the unscrambled copy.
    header.codePage = plain[kCodePageOffset] | plain[kCodePageOffset + 1] << 8;
    return header;
}

std::optional<Header> readHeader(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, kHeaderSize> page{};
    // A file that cannot be opened, or that is shorter than 152 bytes, fails this read and yields
    // nothing.
    if (!in.read(reinterpret_cast<char*>(page.data()), page.size()))
        return std::nullopt;
    return parseHeader(page);
}

bool isAccessFile(const std::filesystem::path& path)
{
    return readHeader(path).has_value();
}

void encodeHeaderFields(std::span<unsigned char> firstPage, std::string_view password, std::uint32_t pageKey)
{
    // A page that is not recognised is left untouched.
    const std::optional<Format> format = formatOf(firstPage);
    if (!format)
        return;
    const std::span<unsigned char> scrambled = firstPage.subspan(kScrambledOffset, scrambledLength(*format));
    // The stretch is unscrambled first because the creation date that passwordMask reads lies
    // inside it, and plain bytes written into scrambled ones would come out garbled.
    rc4(scrambled, kHeaderKey);
    unsigned char* plain = firstPage.data();
    const std::uint32_t key = pageKey;
    for (int i = 0; i < 4; ++i)
        plain[kPageKeyOffset + static_cast<std::size_t>(i)] = static_cast<unsigned char>(key >> (8 * i));
    const std::array<unsigned char, 4> mask =
        *format == Format::Jet3 ? std::array<unsigned char, 4>{} : passwordMask(plain);
    const std::size_t length = passwordLength(*format);
    for (std::size_t i = 0; i < length; ++i) {
        // Jet 4 keeps the password in UTF-16, Jet 3 in single bytes.
        const std::size_t character = *format == Format::Jet3 ? i : i / 2;
        unsigned char byte = 0;
        // Jet 3 takes one byte per character. Jet 4 and ACE put each character byte in the low
        // byte of a UTF-16 unit and zero the high byte. Characters past 20 are dropped and the
        // rest of the field is zero-filled, so "ab" in Jet 4 becomes 61 00 62 00 00 and so on
        // before masking.
        if (character < password.size() && (*format == Format::Jet3 || i % 2 == 0))
            byte = static_cast<unsigned char>(password[character]);
        plain[kPasswordOffset + i] = byte ^ mask[i % mask.size()];
    }
    // Scrambling again with the same key restores the stored form.
    rc4(scrambled, kHeaderKey);
}

} // namespace brimora::access
