/*
 * Shows a path's bytes as text and maps that text back to the same bytes: pathForDisplay copies
 * each valid UTF-8 sequence and writes every other byte, and each control byte, as "\x" plus two
 * hex digits. PathText::load keeps both forms, so path returns the original bytes only while the
 * box text still equals the shown form.
 */
#include "converter/PathText.h"

namespace brimora::converter {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The bounds on the second byte rule out overlong forms after E0 and F0, UTF-16 surrogates
        // after ED, and code points above U+10FFFF after F4.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off at the end of the text counts as invalid.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

std::string pathForDisplay(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = sequenceLength(bytes, i);
        // Only the bad byte is escaped: for bytes C3 28 the C3 becomes "\xC3" and the 28 is read
        // on its own next.
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
            ++i;
            continue;
        }
        shown.append(bytes.substr(i, length));
        i += length;
    }
    return shown;
}

void PathText::load(std::string bytes)
{
    m_shown = pathForDisplay(bytes);
    m_bytes = std::move(bytes);
}

std::string PathText::path(std::string_view boxText) const
{
    if (boxText == m_shown)
        return m_bytes;
    return std::string(boxText);
}

} // namespace brimora::converter
