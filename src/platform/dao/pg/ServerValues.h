#pragma once

// Internal to the database layer: how the server engine writes a value as
// the text a column of its family takes, and reads a column's text back
// as a Value. The table cursor and the keyed store both go through here,
// so that a row stored either way holds the same values.

#include "platform/dao/NumberText.h"
#include "platform/dao/Types.h"

#include "common/Currency.h"

#include <optional>
#include <string>
#include <string_view>

namespace brimora::dao::pg {

// A numeric of the server ("-12.3400") as a currency amount, exactly.
// Empty for anything else, a fifth decimal other than 0 included.
std::optional<Currency> currencyOf(std::string_view numeric);

// Appends to `out` a number in the form of the column's family: an
// integer rounded half to even, an amount with its four decimals, any
// other in its shortest exact form. Refuses what the column cannot take.
void appendNumber(std::string& out, const ColumnTarget& target, double value);
// The same for text given to a column of numbers: refused unless a number.
void appendNumberOfText(std::string& out, const ColumnTarget& target, std::string_view text);
void appendCurrency(std::string& out, Family family, Currency value);

// The text the server gives for a column of DAO type `type` as a Value: a
// number or an amount where it reads as one, the text itself otherwise.
Value valueOfText(int type, std::string_view text);

} // namespace brimora::dao::pg
