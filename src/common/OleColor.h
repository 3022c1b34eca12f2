#pragma once

#include <array>
#include <cstdint>

namespace brimora {

// A colour as the controls store it: 0x00BBGGRR for an RGB value, or a
// system colour with the top bit set and its index in the low byte.
using OleColor = std::uint32_t;
// A resolved colour, always 0x00BBGGRR.
using RgbColor = std::uint32_t;

inline constexpr OleColor kSystemColorFlag = 0x80000000u;
inline constexpr OleColor kSysButtonFace = 0x8000000Fu;
inline constexpr OleColor kSysButtonText = 0x80000012u;
inline constexpr OleColor kSysWindow = 0x80000005u;
inline constexpr OleColor kSysButtonShadow = 0x80000010u;

constexpr RgbColor rgb(int r, int g, int b)
{
    return static_cast<RgbColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(RgbColor c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int greenOf(RgbColor c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blueOf(RgbColor c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

constexpr bool isSystemColor(OleColor c)
{
    return (c & kSystemColorFlag) != 0;
}

// The system colour table. Its defaults are the classic Windows scheme
// (button face 212, 208, 200), so that shades computed from it match the
// numbers the controls were designed with. Tests and hosts may replace
// entries; the table is process-wide like the platform's.
inline constexpr int kSystemColorCount = 31;
RgbColor systemColor(int index);
void setSystemColor(int index, RgbColor color);
void resetSystemColors();

// A negative value (top bit set) becomes the system colour of its low
// byte; anything else is already RGB and comes back unchanged.
RgbColor resolveColor(OleColor color);

} // namespace brimora
