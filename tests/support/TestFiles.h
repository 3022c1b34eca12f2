#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace brimora::testing {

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

// One record of a product list: thirteen lines, the last one empty.
inline std::string product(const std::string& code, const std::string& descricao, const std::string& preco)
{
    return crlf({code, descricao, "Grupo", "2024", "GP", "U1", "Marca", "1,00", "2,00", preco, "4,00", "Nacional", ""});
}

// One record of a component list: four lines.
inline std::string component(const std::string& code, const std::string& descricao, const std::string& preco)
{
    return crlf({code, "UN", descricao, preco});
}

} // namespace brimora::testing
