#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brimora::dao {

// How both engines read a number given as text (blanks around it and a
// leading '+' allowed, nothing else) and write one back in its shortest
// exact form, so that a value round-trips the same way on either.
std::optional<double> parseNumber(std::string_view text);
std::string numberText(double value);

} // namespace brimora::dao
