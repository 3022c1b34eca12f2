/*
 * Converts between the server's text for numbers and the DAO's values, and back. Incoming numerics
 * are parsed into an exact Currency, a whole int64 or a real, chosen by the column's family. When
 * that parse fails, the text itself is kept. Outgoing numbers and amounts are appended in the text
 * form their target column's family takes. Amounts are parsed digit by digit in 128-bit integers,
 * never through floating point.
 */
#include "platform/dao/pg/ServerValues.h"

#include "common/Rounding.h"

#include <charconv>
#include <cstdint>

namespace brimora::dao::pg {

namespace {

// Accepts only text that is entirely a decimal integer fitting in int64; empty text, trailing
// characters or overflow give empty, and from_chars takes no leading '+'.
std::optional<std::int64_t> wholeOf(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size())
        return value;
    return std::nullopt;
}

} // namespace

// With a scale of 10000, "-12.34" gives units 12, raw 120000 + 3*1000 + 4*100 = 123400, and then
// the raw value -123400.
std::optional<Currency> currencyOf(std::string_view text)
{
    bool negative = false;
    // The sign is taken off before splitting, so "+3" and "-.5" parse; only '-' negates.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // An empty text or a lone "." has no digits; ".5" and "5." are still accepted.
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    unsigned __int128 units = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        units = units * 10 + static_cast<unsigned>(c - '0');
        // The whole part is cut off once it passes 2^64, keeping units * kScale well inside 128
        // bits; the exact int64 bound is checked at the end.
        if (units > (static_cast<unsigned __int128>(1) << 64))
            return std::nullopt;
    }
    unsigned __int128 raw = units * Currency::kScale;
    std::int64_t scale = Currency::kScale;
    for (char c : fraction) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Each fraction digit is worth a tenth of the one before; once scale reaches 0 the digit
        // lies past the amount's precision and only zeros pass, so with four decimals "1.23450"
        // parses and "1.23451" does not.
        scale /= 10;
        if (scale == 0) {
            if (c != '0')
                return std::nullopt; // more than four decimals: not a currency amount
            continue;
        }
        raw += static_cast<unsigned>(c - '0') * static_cast<unsigned __int128>(scale);
    }
    constexpr unsigned __int128 kMax = static_cast<unsigned __int128>(INT64_MAX);
    // The negative side may reach INT64_MAX + 1 so that INT64_MIN itself parses; the sign is
    // applied in 128 bits before narrowing, so negation cannot overflow.
    if (raw > kMax + (negative ? 1 : 0))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(negative ? -static_cast<__int128>(raw) : static_cast<__int128>(raw));
    return Currency::fromRaw(value);
}

void appendNumber(std::string& out, const ColumnTarget& target, double value)
{
    // Integer columns take wholeNumberFor's whole number, currency columns amountFor's amount in
    // its own text, and every other family numberText.
    switch (target.family) {
    case Family::Integer: out += std::to_string(wholeNumberFor(target, value)); return;
    case Family::Currency: out += amountFor(target, value).toString(); return;
    default: out += numberText(value); return;
    }
}

void appendNumberOfText(std::string& out, const ColumnTarget& target, std::string_view text)
{
    // numberFor turns the text into a double for this target, which then goes through the same
    // family dispatch.
    appendNumber(out, target, numberFor(target, text));
}

void appendCurrency(std::string& out, Family family, Currency value)
{
    // An amount for an integer column is rounded half to even through its double value; a real
    // column gets numberText of that double; any other family keeps the amount's text with its
    // decimals.
    switch (family) {
    case Family::Integer: out += std::to_string(roundHalfEven(value.toDouble())); return;
    case Family::Real: out += numberText(value.toDouble()); return;
    default: out += value.toString(); return;
    }
}

Value valueOfText(int type, std::string_view text)
{
    // A failed family parse breaks out of the switch rather than failing, so the value falls to
    // the dbDecimal attempts and finally to the raw text; the result is never empty.
    switch (familyOf(type)) {
    case Family::Text: return std::string(text);
    case Family::Currency:
        if (auto c = currencyOf(text))
            return *c;
        break;
    case Family::Integer:
        if (auto whole = wholeOf(text))
            return *whole;
        break;
    case Family::Real:
        if (auto value = parseNumber(text))
            return *value;
        break;
    default: break;
    }
    // For dbDecimal an integer is tried before a double, so "42" stays an exact whole number and
    // only fractional text becomes real.
    if (type == dbDecimal) {
        if (auto whole = wholeOf(text))
            return *whole;
        if (auto value = parseNumber(text))
            return *value;
    }
    return std::string(text);
}

} // namespace brimora::dao::pg
