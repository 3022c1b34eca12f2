#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace brimora::access {

enum class Format { Jet3, Jet4, Ace };

// What the first page of an Access file says about it.
struct Header {
    Format format = Format::Jet4;
    int pageSize = 4096;
    // The database password field is set.
    bool password = false;
    // The pages are encoded with a key of their own.
    bool encrypted = false;
    // The code page the file names for its text (Jet 3); 0 when it names none.
    int codePage = 0;
};

// "Jet 3 (Access 97)", "Jet 4 (Access 2000-2003)", "ACE (Access 2007 ou mais novo)".
std::string_view formatName(Format format);

// The header of an Access file from its first bytes, or nothing when they
// are not one. Recognised from the content, never from a file name.
std::optional<Header> parseHeader(std::span<const unsigned char> firstPage);
// The same read from a file (only its first page is read); nothing when the
// file cannot be read or is not an Access file.
std::optional<Header> readHeader(const std::filesystem::path& path);
bool isAccessFile(const std::filesystem::path& path);

// Writes `header`'s password and key fields into a first page (tests make
// protected and encrypted files from genuine ones with it).
void encodeHeaderFields(std::span<unsigned char> firstPage, std::string_view password, std::uint32_t pageKey);

} // namespace brimora::access
