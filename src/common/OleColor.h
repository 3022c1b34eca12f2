#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

namespace brimora {

// A resolved colour, always 0x00BBGGRR: what pens, brushes, text and pixels
// take. The one exception is the raster layer's "no pixel here" answer,
// which sets the top byte.
class RgbColor {
public:
    constexpr RgbColor() = default;
    constexpr explicit RgbColor(std::uint32_t value) : m_value(value) {}
    constexpr std::uint32_t value() const { return m_value; }
    friend constexpr bool operator==(RgbColor, RgbColor) = default;

private:
    std::uint32_t m_value = 0;
};

// A colour as the controls store it: 0x00BBGGRR for an RGB value, or a
// system colour with the top bit set and its index in the low byte. It
// reaches a drawing call only through resolveColor.
class OleColor {
public:
    constexpr OleColor() = default;
    constexpr explicit OleColor(std::uint32_t value) : m_value(value) {}
    // An RGB value is stored as itself.
    constexpr explicit OleColor(RgbColor color) : m_value(color.value() & 0x00FFFFFFu) {}
    // The stored number, as property bags and forms write it.
    constexpr std::uint32_t value() const { return m_value; }
    friend constexpr bool operator==(OleColor, OleColor) = default;

private:
    std::uint32_t m_value = 0;
};

// Property bags hold a colour as a signed 32-bit Long, so a system colour
// reads back negative.
constexpr std::int32_t storedColor(OleColor c)
{
    return static_cast<std::int32_t>(c.value());
}
constexpr OleColor colorFromStored(std::int32_t v)
{
    return OleColor(static_cast<std::uint32_t>(v));
}

inline constexpr std::uint32_t kSystemColorFlag = 0x80000000u;
inline constexpr OleColor kSysButtonFace{0x8000000Fu};
inline constexpr OleColor kSysButtonText{0x80000012u};
inline constexpr OleColor kSysWindow{0x80000005u};
inline constexpr OleColor kSysButtonShadow{0x80000010u};

constexpr RgbColor rgb(int r, int g, int b)
{
    return RgbColor(static_cast<std::uint32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)));
}
constexpr int redOf(RgbColor c)
{
    return static_cast<int>(c.value() & 0xFF);
}
constexpr int greenOf(RgbColor c)
{
    return static_cast<int>((c.value() >> 8) & 0xFF);
}
constexpr int blueOf(RgbColor c)
{
    return static_cast<int>((c.value() >> 16) & 0xFF);
}

constexpr bool isSystemColor(OleColor c)
{
    return (c.value() & kSystemColorFlag) != 0;
}

// A system colour table, by index. The classic Windows scheme (button face
// 212, 208, 200) is the one the controls were designed with, so shades
// computed from it match their numbers.
inline constexpr int kSystemColorCount = 31;
using SystemColors = std::array<RgbColor, kSystemColorCount>;
const SystemColors& classicSystemColors();

// The entry of a table; black for an index outside it.
RgbColor systemColor(const SystemColors& colors, int index);

// A negative value (top bit set) becomes the system colour of its low
// byte in the given table; anything else is already RGB and comes back
// unchanged.
RgbColor resolveColor(OleColor color, const SystemColors& colors);

// Both print as their hex number, so a failed comparison reads like the code.
std::ostream& operator<<(std::ostream& out, RgbColor color);
std::ostream& operator<<(std::ostream& out, OleColor color);

} // namespace brimora
