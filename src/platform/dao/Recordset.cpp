/*
 * Recordset is a move-only handle over an EngineCursor. Every operation reaches the cursor through
 * live(), which throws Usage once the cursor is closed or moved from. Setters by name resolve the
 * column to a position with requireColumn, then call the same cursor method as the position
 * overloads. Getters read a Value from the cursor and turn it into text or a Currency here.
 * Database::openRecordset builds a Recordset only for table cursors.
 */
#include "platform/dao/Recordset.h"

#include "platform/dao/Engine.h"
#include "platform/dao/NumberText.h"

#include <optional>

namespace brimora::dao {

namespace {

// The result code callers know a value of the wrong type by (SQLite's
// SQLITE_MISMATCH), whichever engine read it.
constexpr int kMismatch = 20;

// Kept out of line so that live(), called on every operation, stays small enough to inline.
[[noreturn]] [[gnu::noinline]] void refuseClosed()
{
    throw Error(Error::Kind::Usage, "O cursor da tabela está fechado.");
}

// Called by every operation: the refusal is kept out of line.
EngineCursor& live(const std::unique_ptr<EngineCursor>& cursor)
{
    // The pointer is null after close() or after the Recordset was moved from.
    if (!cursor) [[unlikely]]
        refuseClosed();
    return *cursor;
}

int requireColumn(const EngineCursor& cursor, std::string_view column)
{
    const int position = cursor.fieldIndex(column);
    // An unknown column throws NotFound before the cursor is touched; the position overloads pass
    // their position on unchecked.
    if (position < 0)
        throw Error(Error::Kind::NotFound,
                    "A coluna \"" + std::string(column) + "\" não existe na tabela \"" + cursor.tableName() + "\".", 0,
                    cursor.tableName() + "." + std::string(column));
    return position;
}

} // namespace

Recordset::Recordset(std::unique_ptr<EngineCursor> cursor) : m_cursor(std::move(cursor)) {}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

const std::string& Recordset::tableName() const
{
    return live(m_cursor).tableName();
}

bool Recordset::eof() const
{
    return live(m_cursor).eof();
}

bool Recordset::noMatch() const
{
    return live(m_cursor).noMatch();
}

void Recordset::moveFirst()
{
    live(m_cursor).moveFirst();
}

void Recordset::moveNext()
{
    live(m_cursor).moveNext();
}

void Recordset::setIndex(std::string_view name)
{
    live(m_cursor).setIndex(name);
}

const std::string& Recordset::index() const
{
    return live(m_cursor).index();
}

void Recordset::seek(std::string_view comparison, std::string_view key)
{
    live(m_cursor).seekText(comparison, key);
}

void Recordset::seek(std::string_view comparison, const Value& key)
{
    live(m_cursor).seek(comparison, key);
}

void Recordset::edit()
{
    live(m_cursor).edit();
}

void Recordset::addNew()
{
    live(m_cursor).addNew();
}

void Recordset::cancelUpdate() noexcept
{
    // Never throws, so it can run during cleanup: on a closed cursor it does nothing.
    if (m_cursor)
        m_cursor->cancelUpdate();
}

bool Recordset::isEditing() const
{
    // A closed cursor reports false instead of throwing.
    return m_cursor && m_cursor->isEditing();
}

int Recordset::fieldIndex(std::string_view column) const
{
    return live(m_cursor).fieldIndex(column);
}

void Recordset::set(std::string_view column, const Value& value)
{
    EngineCursor& cursor = live(m_cursor);
    cursor.set(requireColumn(cursor, column), value);
}

void Recordset::set(int position, const Value& value)
{
    live(m_cursor).set(position, value);
}

void Recordset::setText(std::string_view column, std::string_view text)
{
    EngineCursor& cursor = live(m_cursor);
    cursor.setText(requireColumn(cursor, column), text, false);
}

void Recordset::setText(int position, std::string_view text)
{
    live(m_cursor).setText(position, text, false);
}

void Recordset::setTextView(int position, std::string_view text)
{
    // The true flag tells the cursor to keep the view instead of copying the text.
    live(m_cursor).setText(position, text, true);
}

void Recordset::setCurrency(int position, Currency value)
{
    live(m_cursor).setCurrency(position, value);
}

void Recordset::setCurrency(std::string_view column, Currency value)
{
    set(column, Value{value});
}

// The update type is accepted for DAO-style calls and ignored.
void Recordset::update(int /*type*/)
{
    live(m_cursor).update();
}

Value Recordset::get(std::string_view column) const
{
    return live(m_cursor).get(column);
}

std::string Recordset::getText(std::string_view column) const
{
    const Value value = get(column);
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return std::to_string(*integer);
    // A double goes through numberText, so it reads back as the engines write numbers as text.
    if (const auto* real = std::get_if<double>(&value))
        return numberText(*real);
    if (const auto* c = std::get_if<Currency>(&value))
        return c->toString();
    return {};
}

Currency Recordset::getCurrency(std::string_view column) const
{
    const Value value = get(column);
    if (const auto* c = std::get_if<Currency>(&value))
        return *c;
    if (std::holds_alternative<Null>(value))
        return {};
    // Another program may have stored anything in the column; whatever is
    // not an amount of the range is refused, never bent into one.
    const auto notAnAmount = [&] {
        return Error(Error::Kind::Usage,
                     "O valor da coluna \"" + std::string(column) + "\" da tabela \"" + tableName()
                         + "\" não é um valor monetário.",
                     kMismatch, tableName() + "." + std::string(column));
    };
    // An integer counts as whole units. It must lie within ±kMaxUnits, or scaling to a Currency
    // would overflow.
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        if (*integer > kMaxUnits || *integer < -kMaxUnits)
            throw notAnAmount();
        return Currency::fromUnits(*integer);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        // Exact first: "12.3456" keeps every digit. "99999999999999999999" fails exactAmount but
        // is a plain decimal, so it is refused below.
        if (auto exact = exactAmount(*text))
            return *exact;
        // A plain decimal beyond the range would round through a double
        // onto the range's edge.
        if (isPlainDecimal(*text))
            throw notAnAmount();
    }
    // What remains here is a double or a non-plain text such as "1e3" (parsed as 1000). Text that
    // does not parse, such as "abc", leaves the number empty and is refused.
    std::optional<double> number;
    if (const auto* real = std::get_if<double>(&value))
        number = *real;
    else
        number = parseNumber(std::get<std::string>(value));
    std::optional<Currency> c = number ? Currency::fromDouble(*number) : std::nullopt;
    if (!c)
        throw notAnAmount();
    return *c;
}

void Recordset::close() noexcept
{
    // Destroys the cursor; every later call except cancelUpdate, isEditing, close and isOpen
    // throws Usage.
    m_cursor.reset();
}

bool Recordset::isOpen() const
{
    return m_cursor != nullptr;
}

// ---- Database: the table cursor

Recordset Database::openRecordset(std::string_view table, int type)
{
    // Only dbOpenTable is supported; any other type throws Usage with the table as subject.
    if (type != dbOpenTable)
        throw Error(Error::Kind::Usage, "Apenas cursores de tabela são suportados.", 0, std::string(table));
    return Recordset(engine().openCursor(table));
}

} // namespace brimora::dao
