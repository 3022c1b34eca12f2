#include "common/Currency.h"

#include <cmath>

namespace brimora {

std::optional<Currency> Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // 2^40: from here on a double has no more than twelve binary places
    // and its product with the scale is no longer exact.
    constexpr double kExactProduct = 1099511627776.0;
    if (std::fabs(value) < kExactProduct)
        return fromRaw(static_cast<std::int64_t>(std::nearbyint(value * static_cast<double>(kScale))));
    // Large values are scaled in two exact parts, so that one near the edge
    // of the range is not rounded onto it (-922337203685477.625 is beyond
    // the range, although its product rounds to exactly -2^63).
    const double whole = std::trunc(value);
    if (std::fabs(whole) > static_cast<double>(INT64_MAX / kScale) + 1.0)
        return std::nullopt;
    const auto units = static_cast<std::int64_t>(whole);
    const auto fraction = static_cast<std::int64_t>(std::nearbyint((value - whole) * static_cast<double>(kScale)));
    std::int64_t raw = 0;
    if (__builtin_mul_overflow(units, kScale, &raw) || __builtin_add_overflow(raw, fraction, &raw))
        return std::nullopt;
    return fromRaw(raw);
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
