#include "controls/tabstrip/TabStripModel.h"

namespace brimora::tabstrip {

std::string keys::perTab(std::string_view name, std::int32_t index)
{
    return std::string(name) + std::to_string(index);
}

namespace {

// The code point of the UTF-8 sequence at text[i] (a stray byte stands for
// itself) and its length.
std::pair<std::int32_t, std::size_t> decodeAt(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::int32_t code = lead;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    }
    if (length == 1 || i + length > text.size())
        return {lead, 1};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return {lead, 1};
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length};
}

// Lower case for the letters of the system's code page that have one.
std::int32_t lowerCase(std::int32_t code)
{
    if (code >= 'A' && code <= 'Z')
        return code + ('a' - 'A');
    if (code >= 0xC0 && code <= 0xDE && code != 0xD7) // À..Þ without ×
        return code + 0x20;
    return code;
}

} // namespace

std::int32_t ExtractAccessKey(std::string_view caption)
{
    const std::size_t p = caption.find('&');
    if (p == std::string_view::npos || p + 1 >= caption.size())
        return 0;
    if (caption[p + 1] != '&')
        return lowerCase(decodeAt(caption, p + 1).first);
    // A doubled "&" shows one; only the next ampersand after it may still
    // mark a key.
    const std::size_t q = caption.find('&', p + 2);
    if (q == std::string_view::npos || q + 1 >= caption.size() || caption[q + 1] == '&')
        return 0;
    return lowerCase(decodeAt(caption, q + 1).first);
}

std::string accessKeyText(std::int32_t code)
{
    std::string out;
    const auto u = static_cast<std::uint32_t>(code);
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

} // namespace brimora::tabstrip
