#include "common/Currency.h"

#include <cmath>

namespace brimora {

std::optional<Currency> Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double scaled = std::nearbyint(value * static_cast<double>(kScale));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (scaled >= kLimit || scaled < -kLimit)
        return std::nullopt;
    return fromRaw(static_cast<std::int64_t>(scaled));
}

std::string Currency::toString() const
{
    const bool negative = m_raw < 0;
    // Work on the unsigned magnitude so the most negative value has one.
    const std::uint64_t magnitude =
        negative ? (~static_cast<std::uint64_t>(m_raw) + 1u) : static_cast<std::uint64_t>(m_raw);
    const std::uint64_t units = magnitude / kScale;
    std::uint64_t fraction = magnitude % kScale;
    std::string text = negative ? "-" : "";
    text += std::to_string(units);
    text += '.';
    std::string digits = std::to_string(fraction + kScale).substr(1); // four digits, zero padded
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    text += digits;
    return text;
}

} // namespace brimora
