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

} // namespace brimora
