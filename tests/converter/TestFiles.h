/*
 * Provides small file helpers for the converter tests: writeFile replaces a file with the given
 * bytes, and readFile returns a file's whole content. crlf joins lines, ending each with CR LF.
 * Binary mode keeps the bytes unchanged on every platform.
 */
#pragma once

#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace brimora::test {

using TempDir = brimora::testing::TempDir;

inline void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines joined with CR LF, each one ended.
inline std::string crlf(std::initializer_list<std::string_view> lines)
{
    std::string out;
    for (auto line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace brimora::test
