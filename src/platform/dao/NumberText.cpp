/*
 * Reads and writes numbers as text the same way for both engines. Blanks and tabs around the text
 * are trimmed first. A double is parsed with std::from_chars and written back with std::to_chars.
 * A plain decimal becomes a Currency through integer arithmetic alone, with no double in between.
 * The checked conversions end in refuseValue, which throws a Usage error naming the table and
 * column.
 */
#include "platform/dao/NumberText.h"

#include "platform/dao/Error.h"

#include "common/Rounding.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace brimora::dao {

namespace {

// Only spaces and tabs count as blanks here; newlines and other whitespace stay and make the text
// invalid.
std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<double> parseNumber(std::string_view text)
{
    text = trimmedBlanks(text);
    // std::from_chars takes a leading '-' but not a '+', so a '+' is dropped here; "+-5" then
    // fails in from_chars.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters are refused ("12abc"), and so are "inf" and "nan", which from_chars
    // accepts but isfinite does not.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string numberText(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the shortest form that reads back to the same double,
    // so parseNumber(numberText(x)) == x.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::optional<Currency> exactAmount(std::string_view text)
{
    text = trimmedBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // A lone "." or an empty text leaves both parts empty and is refused; "1.23456" has five
    // decimals and is refused.
    if ((whole.empty() && fraction.empty()) || fraction.size() > 4)
        return std::nullopt;
    // Magnitudes in unsigned, so that the most negative amount fits.
    std::uint64_t magnitude = 0;
    for (const std::string_view digits : {whole, fraction}) {
        for (const char c : digits) {
            // The check keeps magnitude * 10 + 9 within uint64. A second '.' in the fraction fails
            // the digit test, so "1.2.3" is refused.
            if (c < '0' || c > '9' || magnitude > (UINT64_MAX - 9) / 10)
                return std::nullopt;
            magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        }
    }
    // Scales to exactly four decimals: "-12.5" gives digits 125, times 100 is 12500, and the raw
    // value is -12500.
    for (std::size_t k = fraction.size(); k < 4; ++k) {
        if (magnitude > UINT64_MAX / 10)
            return std::nullopt;
        magnitude *= 10;
    }
    // A negative amount may reach 2^63, because -2^63 still fits an int64; a positive one stops at
    // 2^63 - 1.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit)
        return std::nullopt;
    // Negating in unsigned wraps to two's complement, so a magnitude of 2^63 becomes INT64_MIN
    // without signed overflow.
    return Currency::fromRaw(negative ? static_cast<std::int64_t>(0 - magnitude)
                                      : static_cast<std::int64_t>(magnitude));
}

bool isPlainDecimal(std::string_view text)
{
    text = trimmedBlanks(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point)
            point = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            return false;
    }
    // At least one digit is required: "5." and ".5" pass, "." and "-" do not.
    return digit;
}

void refuseValue(const ColumnTarget& target, std::string_view why)
{
    const std::string column(target.column);
    const std::string table(target.table);
    // The subject "table.column" and the engine's code travel with the error, so both engines
    // refuse in the same words.
    throw Error(Error::Kind::Usage,
                "Valor inválido para a coluna \"" + column + "\" da tabela \"" + table + "\": " + std::string(why)
                    + ".",
                target.engineCode, table + "." + column);
}

std::int64_t wholeNumberFor(const ColumnTarget& target, double value)
{
    // Written as a negation so that NaN is refused too. 9.2e18 stays below INT64_MAX (about
    // 9.22e18), so the rounded value always fits.
    if (!(std::fabs(value) < 9.2e18))
        refuseValue(target, "número fora do intervalo");
    return roundHalfEven(value);
}

Currency amountFor(const ColumnTarget& target, double value)
{
    const std::optional<Currency> amount = Currency::fromDouble(value);
    if (!amount)
        refuseValue(target, "valor fora do intervalo da moeda");
    return *amount;
}

double numberFor(const ColumnTarget& target, std::string_view text)
{
    const std::optional<double> number = parseNumber(text);
    if (!number)
        refuseValue(target, "\"" + std::string(text) + "\" não é um número");
    return *number;
}

} // namespace brimora::dao
