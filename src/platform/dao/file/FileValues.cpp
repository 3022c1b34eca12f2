/*
 * Turns values into Slots shaped for a column's family, binds Slots to statement parameters, and
 * reads stored columns back as Values. A whole currency amount is stored as an integer count of
 * units. Any other amount is stored as a double when the double converts back to the same amount
 * or lies within kMaxUnits. Otherwise it is stored as the raw integer, which currencyOfInteger
 * tells apart by magnitude when reading. The assign functions refuse, through setStorableAmount,
 * an amount that a double cannot hold exactly.
 */
#include "platform/dao/file/FileValues.h"

#include "platform/dao/file/Connection.h"

#include "common/Rounding.h"

#include <sqlite3.h>

#include <optional>

namespace brimora::dao::file {

namespace {

std::string unstorableAmount(Currency c)
{
    return "o valor " + c.toString()
           + " tem casas decimais que o banco de dados não guarda exatamente num valor tão grande (acima de cerca de "
             "550 bilhões, nem todos os valores com casas decimais cabem); outros programas o leriam errado";
}

void setStorableAmount(Slot& slot, const ColumnTarget& target, Currency amount)
{
    if (!storableAmount(amount))
        refuseValue(target, unstorableAmount(amount));
    setAmount(slot, amount);
}

} // namespace

void setAmount(Slot& slot, Currency c)
{
    // A whole amount, with raw equal to 5 × kScale, is stored as the integer 5.
    if (c.raw() % Currency::kScale == 0) {
        slot.kind = Slot::Kind::Int;
        slot.i = c.raw() / Currency::kScale;
        return;
    }
    const double real = c.toDouble();
    const std::optional<Currency> back = Currency::fromDouble(real);
    const bool beyondUnits = c.raw() > kMaxUnits || c.raw() < -kMaxUnits;
    // A fractional amount beyond kMaxUnits whose double does not give it back is kept as its raw
    // integer. Its magnitude then lets currencyOfInteger read it as raw.
    if ((back && *back == c) || !beyondUnits) {
        slot.kind = Slot::Kind::Real;
        slot.d = real;
    } else {
        slot.kind = Slot::Kind::Int;
        slot.i = c.raw();
    }
}

// Whole amounts always pass. A fractional one passes only when its double converts back to the
// same amount.
bool storableAmount(Currency c)
{
    if (c.raw() % Currency::kScale == 0)
        return true;
    const std::optional<Currency> back = Currency::fromDouble(c.toDouble());
    return back && *back == c;
}

Currency currencyOfInteger(std::int64_t stored)
{
    // Integers beyond kMaxUnits can only have come from the raw form of setAmount; any other
    // integer is a count of units.
    if (stored > kMaxUnits || stored < -kMaxUnits)
        return Currency::fromRaw(stored);
    return Currency::fromUnits(stored);
}

void assignText(Slot& slot, const ColumnTarget& target, std::string_view text, bool borrow)
{
    // Other keeps text as given. With borrow set, the slot only views the caller's text, which
    // must outlive the bind and step.
    if (target.family == Family::Text || target.family == Family::Other) {
        if (borrow) {
            slot.kind = Slot::Kind::BorrowedText;
            slot.borrowed = text;
        } else {
            slot.kind = Slot::Kind::Text;
            slot.s.assign(text);
        }
        return;
    }
    // An amount written as a plain decimal keeps every digit; anything
    // else goes through a double, as a number typed by hand would.
    if (target.family == Family::Currency) {
        if (const std::optional<Currency> amount = exactAmount(text)) {
            setStorableAmount(slot, target, *amount);
            return;
        }
    }
    // Text that is not an exact amount is converted by numberFor and then handled as a number.
    assignNumber(slot, target, numberFor(target, text));
}

void assignNumber(Slot& slot, const ColumnTarget& target, double value)
{
    switch (target.family) {
    case Family::Text:
        slot.kind = Slot::Kind::Text;
        slot.s = numberText(value);
        return;
    case Family::Integer:
        slot.i = wholeNumberFor(target, value);
        slot.kind = Slot::Kind::Int;
        return;
    case Family::Currency: setStorableAmount(slot, target, amountFor(target, value)); return;
    case Family::Real:
    case Family::Other:
        slot.kind = Slot::Kind::Real;
        slot.d = value;
        return;
    }
}

void assignInteger(Slot& slot, const ColumnTarget& target, std::int64_t value)
{
    if (target.family == Family::Text) {
        slot.kind = Slot::Kind::Text;
        slot.s = std::to_string(value);
    } else if (target.family == Family::Real) {
        slot.kind = Slot::Kind::Real;
        slot.d = static_cast<double>(value);
    } else {
        // Integer, Currency and Other keep the integer as is; in a currency column, readColumn
        // reads it back as units.
        slot.kind = Slot::Kind::Int;
        slot.i = value;
    }
}

void assignCurrency(Slot& slot, const ColumnTarget& target, Currency value)
{
    switch (target.family) {
    case Family::Text:
        slot.kind = Slot::Kind::Text;
        slot.s = value.toString();
        return;
    case Family::Integer:
        slot.kind = Slot::Kind::Int;
        // Rounds half to even, so 2.5 gives 2 and 3.5 gives 4.
        slot.i = roundHalfEven(value.toDouble());
        return;
    case Family::Real:
        slot.kind = Slot::Kind::Real;
        slot.d = value.toDouble();
        return;
    case Family::Currency:
    // Other stores the amount as a currency column does.
    case Family::Other: setStorableAmount(slot, target, value); return;
    }
}

void bindSlot(Statement& statement, int parameter, const Slot& slot)
{
    switch (slot.kind) {
    case Slot::Kind::Null: statement.bindNull(parameter); break;
    case Slot::Kind::Int: statement.bindInt(parameter, slot.i); break;
    case Slot::Kind::Real: statement.bindDouble(parameter, slot.d); break;
    case Slot::Kind::Text: statement.bindTextStatic(parameter, slot.s); break;
    case Slot::Kind::BorrowedText: statement.bindTextStatic(parameter, slot.borrowed); break;
    case Slot::Kind::Blob: statement.bindBlob(parameter, slot.s); break;
    }
}

// Uses the same integer-or-double layout as setAmount, for a parameter bound directly.
void bindCurrency(Statement& statement, int parameter, Currency value)
{
    Slot slot;
    setAmount(slot, value);
    if (slot.kind == Slot::Kind::Int)
        statement.bindInt(parameter, slot.i);
    else
        statement.bindDouble(parameter, slot.d);
}

Value readColumn(const Statement& statement, int at, Family family)
{
    // NULL reads as Null in every family.
    const int storage = statement.columnStorageType(at);
    if (storage == SQLITE_NULL)
        return Null{};
    // A Text column returns its value as text, whatever storage the value has.
    if (family == Family::Text)
        return std::string(statement.columnText(at));
    if (family == Family::Currency) {
        if (storage == SQLITE_INTEGER)
            return currencyOfInteger(statement.columnInt(at));
        if (storage == SQLITE_FLOAT) {
            // A double that gives no Currency falls through and is returned as a plain double.
            if (auto c = Currency::fromDouble(statement.columnDouble(at)))
                return *c;
        }
        if (storage == SQLITE_TEXT) {
            // Text that is not an exact amount falls through and is returned as a string.
            if (auto c = exactAmount(statement.columnText(at)))
                return *c;
        }
    }
    if (storage == SQLITE_INTEGER)
        return statement.columnInt(at);
    if (storage == SQLITE_FLOAT)
        return statement.columnDouble(at);
    // The remaining storage, text or blob, comes back as text.
    return std::string(statement.columnText(at));
}

} // namespace brimora::dao::file
