/*
 * Builds the escaped copy in one left-to-right pass over the bytes, with appendHex writing
 * fixed-width uppercase hex digits after each escape prefix.
 */
#include "common/VisibleText.h"

namespace brimora {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendHex(std::string& out, unsigned value, int digits)
{
    // Starts at the highest nibble: two digits take shifts 4 then 0, so 0x1B writes "1B".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xF];
}

} // namespace

std::string visibleText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            appendHex(out, byte, 2);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
                   && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += "\\u00";
            appendHex(out, static_cast<unsigned char>(text[++i]), 2);
        } else if (byte == '\\' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'u')) {
            out += "\\\\";
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace brimora
