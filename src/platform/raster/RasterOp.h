#pragma once

#include <cstdint>

namespace brimora::raster {

// Ternary raster operation codes (the full 32-bit code; only bits 16..23,
// the operation's index byte, decide the result).
namespace rop {
inline constexpr std::uint32_t Blackness = 0x00000042;
inline constexpr std::uint32_t NotSrcErase = 0x001100A6;
inline constexpr std::uint32_t DstAndNotSrc = 0x00220326; // D & ~S
inline constexpr std::uint32_t NotSrcCopy = 0x00330008;
inline constexpr std::uint32_t SrcErase = 0x00440328;
inline constexpr std::uint32_t DstInvert = 0x00550009;
inline constexpr std::uint32_t PatInvert = 0x005A0049;
inline constexpr std::uint32_t SrcInvert = 0x00660046;
inline constexpr std::uint32_t SrcAnd = 0x008800C6;
inline constexpr std::uint32_t MergePaint = 0x00BB0226;
inline constexpr std::uint32_t PatMaskSrc = 0x00B8074A; // (D & S) | (P & ~S)
inline constexpr std::uint32_t MergeCopy = 0x00C000CA;
inline constexpr std::uint32_t SrcCopy = 0x00CC0020;
inline constexpr std::uint32_t SrcPaint = 0x00EE0086;
inline constexpr std::uint32_t PatCopy = 0x00F00021;
inline constexpr std::uint32_t PatPaint = 0x00FB0A09;
inline constexpr std::uint32_t Whiteness = 0x00FF0062;

constexpr std::uint8_t indexOf(std::uint32_t code)
{
    return static_cast<std::uint8_t>(code >> 16);
}
// Whether the operation reads the source / the pattern at all.
constexpr bool usesSource(std::uint32_t code)
{
    const std::uint8_t i = indexOf(code);
    return ((i >> 2) & 0x33) != (i & 0x33);
}
constexpr bool usesPattern(std::uint32_t code)
{
    const std::uint8_t i = indexOf(code);
    return ((i >> 4) & 0x0F) != (i & 0x0F);
}
} // namespace rop

// The generic rule: bit k of the index byte is the result for the bit
// combination k = 4 * P + 2 * S + D. Applied to every bit of the words.
constexpr std::uint32_t applyRop3(std::uint8_t index, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t result = 0;
    for (int k = 0; k < 8; ++k) {
        if (!(index & (1u << k)))
            continue;
        result |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    return result;
}

} // namespace brimora::raster
