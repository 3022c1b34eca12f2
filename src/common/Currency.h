#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace brimora {

// Fixed-point amount with four decimals: a signed 64-bit count of
// ten-thousandths, the range of the database's currency type.
class Currency {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    static constexpr Currency fromUnits(std::int64_t units) { return fromRaw(units * kScale); }

    // Rounds to four decimals, ties to even. Empty when the value is not
    // finite or does not fit the currency range.
    static std::optional<Currency> fromDouble(double value);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / kScale; }

    // Plain decimal text with a point and no trailing zeros beyond the
    // first decimal: "12.5", "0.0", "-3.1416". For messages and SQL-free
    // display; never locale dependent.
    std::string toString() const;

    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    std::int64_t m_raw = 0;
};

} // namespace brimora
