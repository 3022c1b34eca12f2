#pragma once

// Internal to the database layer: how the file engine turns a value into
// what a column of SQLite keeps, and a stored value back into a Value.
// The table cursor and the keyed store both write through here, so that a
// row stored either way holds the same bytes.

#include "platform/dao/KeyedStore.h"
#include "platform/dao/NumberText.h"
#include "platform/dao/Types.h"

#include "common/Currency.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace brimora::dao::file {

class Statement;

// A value ready to bind. The text buffer is reused from record to record.
struct Slot {
    enum class Kind : std::uint8_t { Null, Int, Real, Text, BorrowedText, Blob };
    Kind kind = Kind::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string s; // Text and Blob
    std::string_view borrowed; // the caller's text, alive until it is bound
};

// How an amount is kept, so that other programs read it as a number and
// this one reads back the very amount:
//  - a whole amount: an INTEGER of units (12.0000 as 12);
//  - an amount that a REAL holds to the ten-thousandth (every amount below
//    about 5.5e11): that REAL (12.5);
//  - any other, that is a fraction on an amount beyond that: an INTEGER of
//    ten-thousandths. Its magnitude is then above kMaxUnits, which no
//    whole amount of the range reaches, so it is never taken for units.
void setAmount(Slot& slot, Currency amount);

// Whether an amount can be written so that every program reads it back
// exactly: whole, or held to the ten-thousandth by a REAL. The integer of
// ten-thousandths above is only read, from files written before: other
// programs take it for units and see an amount 10,000 times too large.
bool storableAmount(Currency amount);

// The amount an INTEGER in a currency column stands for (see setAmount).
Currency currencyOfInteger(std::int64_t stored);

// A value for the column `target` names, in the form its family keeps.
// Refuses (Usage, SQLITE_MISMATCH) what the column cannot take. Text is
// copied into the slot unless `borrow`, when the caller keeps it alive
// until the slot is bound.
void assignText(Slot& slot, const ColumnTarget& target, std::string_view text, bool borrow);
void assignNumber(Slot& slot, const ColumnTarget& target, double value);
void assignInteger(Slot& slot, const ColumnTarget& target, std::int64_t value);
void assignCurrency(Slot& slot, const ColumnTarget& target, Currency value);

// Any of the above by the alternative `value` holds (a Value or a ValueView).
template <typename AnyValue>
void assignValue(Slot& slot, const ColumnTarget& target, const AnyValue& value, bool borrowText)
{
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>)
                slot.kind = Slot::Kind::Null;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                assignInteger(slot, target, v);
            else if constexpr (std::is_same_v<T, double>)
                assignNumber(slot, target, v);
            else if constexpr (std::is_same_v<T, Currency>)
                assignCurrency(slot, target, v);
            else
                assignText(slot, target, std::string_view(v), borrowText);
        },
        value);
}

void bindSlot(Statement& statement, int parameter, const Slot& slot);

// Binds an amount the way a currency column keeps amounts.
void bindCurrency(Statement& statement, int parameter, Currency value);

// The value of result column `at` of `statement`, read for a column of
// `family`: an amount comes back as the very Currency it was stored as.
Value readColumn(const Statement& statement, int at, Family family);

} // namespace brimora::dao::file
