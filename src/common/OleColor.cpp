#include "common/OleColor.h"

#include <ios>
#include <ostream>

namespace brimora {

namespace {

constexpr SystemColors kClassicScheme = {
    rgb(212, 208, 200), // 0 scroll bar
    rgb(58, 110, 165),  // 1 desktop
    rgb(10, 36, 106),   // 2 active caption
    rgb(128, 128, 128), // 3 inactive caption
    rgb(212, 208, 200), // 4 menu
    rgb(255, 255, 255), // 5 window
    rgb(0, 0, 0),       // 6 window frame
    rgb(0, 0, 0),       // 7 menu text
    rgb(0, 0, 0),       // 8 window text
    rgb(255, 255, 255), // 9 caption text
    rgb(212, 208, 200), // 10 active border
    rgb(212, 208, 200), // 11 inactive border
    rgb(128, 128, 128), // 12 application workspace
    rgb(10, 36, 106),   // 13 highlight
    rgb(255, 255, 255), // 14 highlight text
    rgb(212, 208, 200), // 15 button face
    rgb(128, 128, 128), // 16 button shadow
    rgb(128, 128, 128), // 17 grey text
    rgb(0, 0, 0),       // 18 button text
    rgb(212, 208, 200), // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(64, 64, 64),    // 21 3D dark shadow
    rgb(212, 208, 200), // 22 3D light
    rgb(0, 0, 0),       // 23 tooltip text
    rgb(255, 255, 225), // 24 tooltip background
    rgb(181, 181, 181), // 25 (unused slot)
    rgb(0, 0, 128),     // 26 hot-tracked item
    rgb(166, 202, 240), // 27 active caption gradient
    rgb(192, 192, 192), // 28 inactive caption gradient
    rgb(49, 106, 197),  // 29 menu highlight
    rgb(236, 233, 216), // 30 menu bar
};

} // namespace

const SystemColors& classicSystemColors()
{
    return kClassicScheme;
}

RgbColor systemColor(const SystemColors& colors, int index)
{
    if (index < 0 || index >= kSystemColorCount)
        return RgbColor{};
    return colors[static_cast<std::size_t>(index)];
}

RgbColor resolveColor(OleColor color, const SystemColors& colors)
{
    if (isSystemColor(color))
        return systemColor(colors, static_cast<int>(color.value() & 0xFF));
    return RgbColor(color.value());
}

namespace {

std::ostream& printHex(std::ostream& out, std::uint32_t value)
{
    const std::ios::fmtflags flags = out.flags();
    const char fill = out.fill('0');
    out << "0x" << std::hex << std::uppercase;
    out.width(8);
    out << value;
    out.fill(fill);
    out.flags(flags);
    return out;
}

} // namespace

std::ostream& operator<<(std::ostream& out, RgbColor color)
{
    return printHex(out, color.value());
}

std::ostream& operator<<(std::ostream& out, OleColor color)
{
    return printHex(out, color.value());
}

} // namespace brimora
