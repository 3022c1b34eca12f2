#pragma once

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

} // namespace brimora::dao
