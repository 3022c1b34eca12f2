#pragma once

#include <cmath>
#include <cstdint>

namespace brimora {

// Fractions become whole numbers by going to the nearest value, ties to the
// even one, as the platform's own conversions do.
inline std::int64_t roundHalfEven(double value)
{
    return static_cast<std::int64_t>(std::nearbyint(value)); // default mode: to nearest, ties even
}

inline std::int32_t roundToInt(double value)
{
    return static_cast<std::int32_t>(roundHalfEven(value));
}

// Integer division truncating toward zero, written out so that intent is
// visible at call sites that mirror the original arithmetic.
constexpr std::int32_t idiv(std::int32_t a, std::int32_t b) { return a / b; }

} // namespace brimora
