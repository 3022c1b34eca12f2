#pragma once

#include "platform/dao/Types.h"

#include "common/Currency.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brimora::dao {

// How both engines read a number given as text (blanks around it and a
// leading '+' allowed, nothing else) and write one back in its shortest
// exact form, so that a value round-trips the same way on either.
std::optional<double> parseNumber(std::string_view text);
std::string numberText(double value);

// The largest whole amount of the currency range, in units.
inline constexpr std::int64_t kMaxUnits = INT64_MAX / Currency::kScale;

// A plain decimal ("-12.3456") read without passing through a double, so
// that amounts beyond a double's precision keep every digit. Empty for
// anything else, more than four decimals included.
std::optional<Currency> exactAmount(std::string_view text);

// Digits with at most one point and an optional sign, blanks around.
bool isPlainDecimal(std::string_view text);

// The column a value is given for: its family decides what the value
// becomes, its names go into the refusal of a value it cannot take.
// `engineCode` is the engine's own number for a value of the wrong kind
// (0 where it has none), so that both engines refuse in the same words.
struct ColumnTarget {
    std::string_view table;
    std::string_view column;
    Family family;
    int engineCode = 0;
};

// Throws Usage: "Valor inválido para a coluna ..." with `why`.
[[noreturn]] void refuseValue(const ColumnTarget& target, std::string_view why);

// The checked conversions both engines make on the way in; each refuses
// what the column cannot take.
// A number for an integer column: rounded half to even, within the range.
std::int64_t wholeNumberFor(const ColumnTarget& target, double value);
// A number for an amount: within the currency range.
Currency amountFor(const ColumnTarget& target, double value);
// Text for a column of numbers.
double numberFor(const ColumnTarget& target, std::string_view text);

} // namespace brimora::dao
