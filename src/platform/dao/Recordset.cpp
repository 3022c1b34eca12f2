#include "platform/dao/Recordset.h"

#include "platform/dao/NumberText.h"

#include "platform/dao/Connection.h"
#include "platform/dao/Database.h"
#include "platform/dao/TableDef.h"
#include "platform/dao/pg/Cursor.h"

#include "common/Rounding.h"

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

namespace brimora::dao {

namespace {

// A value ready to bind. The text buffer is reused from record to record.
struct Slot {
    enum class Kind : std::uint8_t { Null, Int, Real, Text, BorrowedText };
    Kind kind = Kind::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string s;
    std::string_view borrowed; // the caller's text, alive until update()
};

// The largest whole amount of the currency range, in units.
constexpr std::int64_t kMaxUnits = INT64_MAX / Currency::kScale;

// How an amount is kept, so that other programs read it as a number and
// this one reads back the very amount:
//  - a whole amount: an INTEGER of units (12.0000 as 12);
//  - an amount that a REAL holds to the ten-thousandth (every amount below
//    about 5.5e11): that REAL (12.5);
//  - any other, that is a fraction on an amount beyond that: an INTEGER of
//    ten-thousandths. Its magnitude is then above kMaxUnits, which no
//    whole amount of the range reaches, so it is never taken for units.
void setCurrencyNumber(Slot& slot, Currency c)
{
    if (c.raw() % Currency::kScale == 0) {
        slot.kind = Slot::Kind::Int;
        slot.i = c.raw() / Currency::kScale;
        return;
    }
    const double real = c.toDouble();
    const std::optional<Currency> back = Currency::fromDouble(real);
    const bool beyondUnits = c.raw() > kMaxUnits || c.raw() < -kMaxUnits;
    if ((back && *back == c) || !beyondUnits) {
        slot.kind = Slot::Kind::Real;
        slot.d = real;
    } else {
        slot.kind = Slot::Kind::Int;
        slot.i = c.raw();
    }
}

// Whether an amount can be written so that every program reads it back
// exactly: whole, or held to the ten-thousandth by a REAL. The integer of
// ten-thousandths above is only read, from files written before: other
// programs take it for units and see an amount 10,000 times too large.
bool storableAmount(Currency c)
{
    if (c.raw() % Currency::kScale == 0)
        return true;
    const std::optional<Currency> back = Currency::fromDouble(c.toDouble());
    return back && *back == c;
}

std::string unstorableAmount(Currency c)
{
    return "o valor " + c.toString()
           + " tem casas decimais que o banco de dados não guarda exatamente num valor tão grande (acima de cerca de "
             "550 bilhões, nem todos os valores com casas decimais cabem); outros programas o leriam errado";
}

// The amount an INTEGER in a currency column stands for (see above).
Currency currencyOfInteger(std::int64_t stored)
{
    if (stored > kMaxUnits || stored < -kMaxUnits)
        return Currency::fromRaw(stored);
    return Currency::fromUnits(stored);
}

// A plain decimal ("-12.3456") read without passing through a double, so
// that amounts beyond a double's precision keep every digit. Empty for
// anything else, more than four decimals included.
std::optional<Currency> exactAmount(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || fraction.size() > 4)
        return std::nullopt;
    // Magnitudes in unsigned, so that the most negative amount fits.
    std::uint64_t magnitude = 0;
    for (const std::string_view digits : {whole, fraction}) {
        for (const char c : digits) {
            if (c < '0' || c > '9' || magnitude > (UINT64_MAX - 9) / 10)
                return std::nullopt;
            magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        }
    }
    for (std::size_t k = fraction.size(); k < 4; ++k) {
        if (magnitude > UINT64_MAX / 10)
            return std::nullopt;
        magnitude *= 10;
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit)
        return std::nullopt;
    return Currency::fromRaw(negative ? static_cast<std::int64_t>(0 - magnitude)
                                      : static_cast<std::int64_t>(magnitude));
}

// Digits with at most one point and an optional sign, blanks around.
bool isPlainDecimal(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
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
    return digit;
}

const char* const kComparisons[] = {"=", "<", "<=", ">=", ">"};

} // namespace

struct Recordset::Impl {
    std::shared_ptr<Connection> connection;
    std::string table;
    std::string quotedTable;
    std::vector<Field> columns;
    std::vector<std::string> quotedColumns;
    std::vector<Index> indexes;

    int indexPosition = -1;
    std::string indexName;

    bool hasCurrent = false;
    std::int64_t rowid = 0;
    bool noMatch = false;
    mutable bool rowLoaded = false;
    mutable std::vector<Value> row;

    enum class Mode { None, Edit, Add } mode = Mode::None;
    std::vector<Slot> buffer;
    std::vector<std::uint64_t> assigned;

    Statement firstRow;
    Statement nextRow;
    mutable Statement selectRow;
    std::array<Statement, 5> seeks;
    std::map<std::vector<std::uint64_t>, Statement> inserts;
    std::map<std::vector<std::uint64_t>, Statement> updates;
    Statement* lastInsert = nullptr;
    Statement* lastUpdate = nullptr;
    std::vector<std::uint64_t> lastInsertKey;
    std::vector<std::uint64_t> lastUpdateKey;

    // Callers assign columns in the same order record after record, so
    // the column after the last one found is tried first.
    mutable std::size_t nextGuess = 0;

    int column(std::string_view name) const
    {
        const std::size_t n = columns.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (nextGuess + k) % n;
            if (equalsNoCase(columns[i].name, name)) {
                nextGuess = i + 1;
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    int requireColumn(std::string_view name) const
    {
        const int i = column(name);
        if (i < 0)
            throw Error(Error::Kind::NotFound,
                        "A coluna \"" + std::string(name) + "\" não existe na tabela \"" + table + "\".", 0,
                        table + "." + std::string(name));
        return i;
    }

    void requireEditing(int position) const
    {
        // Checked on every assignment: the refusal is kept out of line.
        if (mode == Mode::None || position < 0 || position >= static_cast<int>(columns.size())) [[unlikely]]
            refuseAssignment();
    }

    [[noreturn]] [[gnu::noinline]] void refuseAssignment() const
    {
        if (mode == Mode::None)
            throw Error(Error::Kind::Usage, "Não há edição pendente na tabela \"" + table + "\".", 0, table);
        throw Error(Error::Kind::NotFound, "Coluna inexistente na tabela \"" + table + "\".", 0, table);
    }

    void markAssigned(int position) { assigned[position / 64] |= std::uint64_t{1} << (position % 64); }
    bool isAssigned(int position) const { return (assigned[position / 64] >> (position % 64)) & 1u; }

    void clearEdit()
    {
        mode = Mode::None;
        std::fill(assigned.begin(), assigned.end(), 0);
    }

    void positionOn(Statement& statement, std::string_view action)
    {
        StatementReset reset(statement);
        hasCurrent = statement.step(action);
        rowid = hasCurrent ? statement.columnInt(0) : 0;
        rowLoaded = false;
    }

    [[noreturn]] void badValue(int position, std::string_view why) const
    {
        throw Error(Error::Kind::Usage,
                    "Valor inválido para a coluna \"" + columns[position].name + "\" da tabela \"" + table
                        + "\": " + std::string(why) + ".",
                    SQLITE_MISMATCH, table + "." + columns[position].name);
    }

    void assignText(int position, std::string_view text, bool borrow = false)
    {
        Slot& slot = buffer[position];
        const Family family = familyOf(columns[position].type);
        if (family == Family::Text || family == Family::Other) {
            if (borrow) {
                slot.kind = Slot::Kind::BorrowedText;
                slot.borrowed = text;
            } else {
                slot.kind = Slot::Kind::Text;
                slot.s.assign(text);
            }
            return;
        }
        if (family == Family::Currency) {
            if (const std::optional<Currency> amount = exactAmount(text)) {
                if (!storableAmount(*amount))
                    badValue(position, unstorableAmount(*amount));
                setCurrencyNumber(slot, *amount);
                return;
            }
        }
        const std::optional<double> number = parseNumber(text);
        if (!number)
            badValue(position, "\"" + std::string(text) + "\" não é um número");
        assignNumber(position, *number);
    }

    void assignNumber(int position, double value)
    {
        Slot& slot = buffer[position];
        switch (familyOf(columns[position].type)) {
        case Family::Text:
            slot.kind = Slot::Kind::Text;
            slot.s = numberText(value);
            return;
        case Family::Integer:
            if (!(std::fabs(value) < 9.2e18))
                badValue(position, "número fora do intervalo");
            slot.kind = Slot::Kind::Int;
            slot.i = roundHalfEven(value);
            return;
        case Family::Currency: {
            const std::optional<Currency> c = Currency::fromDouble(value);
            if (!c)
                badValue(position, "valor fora do intervalo da moeda");
            if (!storableAmount(*c))
                badValue(position, unstorableAmount(*c));
            setCurrencyNumber(slot, *c);
            return;
        }
        case Family::Real:
        case Family::Other:
            slot.kind = Slot::Kind::Real;
            slot.d = value;
            return;
        }
    }

    void assign(int position, const Value& value)
    {
        Slot& slot = buffer[position];
        const Family family = familyOf(columns[position].type);
        if (std::holds_alternative<Null>(value)) {
            slot.kind = Slot::Kind::Null;
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            assignText(position, *text);
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            if (family == Family::Text) {
                slot.kind = Slot::Kind::Text;
                slot.s = std::to_string(*integer);
            } else if (family == Family::Real) {
                slot.kind = Slot::Kind::Real;
                slot.d = static_cast<double>(*integer);
            } else {
                slot.kind = Slot::Kind::Int;
                slot.i = *integer;
            }
        } else if (const auto* real = std::get_if<double>(&value)) {
            assignNumber(position, *real);
        } else {
            assignCurrency(position, std::get<Currency>(value));
        }
        markAssigned(position);
    }

    void assignCurrency(int position, Currency c)
    {
        Slot& slot = buffer[position];
        switch (familyOf(columns[position].type)) {
        case Family::Text:
            slot.kind = Slot::Kind::Text;
            slot.s = c.toString();
            return;
        case Family::Integer:
            slot.kind = Slot::Kind::Int;
            slot.i = roundHalfEven(c.toDouble());
            return;
        case Family::Real:
            slot.kind = Slot::Kind::Real;
            slot.d = c.toDouble();
            return;
        case Family::Currency:
        case Family::Other:
            if (!storableAmount(c))
                badValue(position, unstorableAmount(c));
            setCurrencyNumber(slot, c);
            return;
        }
    }

    static void bindSlot(Statement& statement, int parameter, const Slot& slot)
    {
        switch (slot.kind) {
        case Slot::Kind::Null: statement.bindNull(parameter); break;
        case Slot::Kind::Int: statement.bindInt(parameter, slot.i); break;
        case Slot::Kind::Real: statement.bindDouble(parameter, slot.d); break;
        case Slot::Kind::Text: statement.bindTextStatic(parameter, slot.s); break;
        case Slot::Kind::BorrowedText: statement.bindTextStatic(parameter, slot.borrowed); break;
        }
    }

    Statement& insertStatement()
    {
        if (lastInsert && lastInsertKey == assigned)
            return *lastInsert;
        auto it = inserts.find(assigned);
        if (it == inserts.end()) {
            std::string names;
            std::string values;
            int parameter = 0;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (!isAssigned(static_cast<int>(i)))
                    continue;
                if (parameter++) {
                    names += ", ";
                    values += ", ";
                }
                names += quotedColumns[i];
                values += "?" + std::to_string(parameter);
            }
            const std::string sql = parameter == 0
                                        ? "INSERT INTO " + quotedTable + " DEFAULT VALUES"
                                        : "INSERT INTO " + quotedTable + " (" + names + ") VALUES (" + values + ")";
            it = inserts.emplace(assigned, Statement(*connection, sql)).first;
        }
        lastInsertKey = assigned;
        lastInsert = &it->second;
        return it->second;
    }

    Statement& updateStatement()
    {
        if (lastUpdate && lastUpdateKey == assigned)
            return *lastUpdate;
        auto it = updates.find(assigned);
        if (it == updates.end()) {
            std::string sql = "UPDATE " + quotedTable + " SET ";
            int parameter = 0;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (!isAssigned(static_cast<int>(i)))
                    continue;
                if (parameter++)
                    sql += ", ";
                sql += quotedColumns[i] + " = ?" + std::to_string(parameter);
            }
            sql += " WHERE rowid = ?" + std::to_string(parameter + 1);
            it = updates.emplace(assigned, Statement(*connection, sql)).first;
        }
        lastUpdateKey = assigned;
        lastUpdate = &it->second;
        return it->second;
    }

    void loadRow() const
    {
        if (rowLoaded)
            return;
        StatementReset reset(selectRow);
        selectRow.bindInt(1, rowid);
        if (!selectRow.step("ler o registro"))
            throw Error(Error::Kind::NotFound, "O registro atual da tabela \"" + table + "\" foi excluído.", 0, table);
        for (std::size_t i = 0; i < columns.size(); ++i)
            row[i] = readColumn(static_cast<int>(i));
        rowLoaded = true;
    }

    Statement& seekStatement(std::string_view comparison)
    {
        clearEdit();
        if (indexPosition < 0)
            throw Error(Error::Kind::Usage, "Nenhum índice foi escolhido para a busca na tabela \"" + table + "\".", 0,
                        table);
        std::size_t which = 0;
        while (which < std::size(kComparisons) && comparison != kComparisons[which])
            ++which;
        if (which == std::size(kComparisons))
            throw Error(Error::Kind::Usage, "Comparação de busca inválida: \"" + std::string(comparison) + "\".");

        Statement& statement = seeks[which];
        if (!statement.isPrepared()) {
            // The seek compares as its index does, or the index cannot serve it.
            const Index& index = indexes[indexPosition];
            const std::string column =
                quoteIdentifier(index.fields.front()) + (index.ignoreCase ? " COLLATE NOCASE" : "");
            const bool descending = comparison == "<" || comparison == "<=";
            const std::string order = descending ? " DESC" : "";
            statement = Statement(*connection, "SELECT rowid FROM " + quotedTable + " WHERE " + column + " "
                                                   + std::string(comparison) + " ?1 ORDER BY " + column + order
                                                   + ", rowid" + order + " LIMIT 1");
        }
        return statement;
    }

    Value readColumn(int i) const
    {
        const int storage = selectRow.columnStorageType(i);
        if (storage == SQLITE_NULL)
            return Null{};
        switch (familyOf(columns[i].type)) {
        case Family::Text: return std::string(selectRow.columnText(i));
        case Family::Currency:
            if (storage == SQLITE_INTEGER)
                return currencyOfInteger(selectRow.columnInt(i));
            if (storage == SQLITE_FLOAT) {
                if (auto c = Currency::fromDouble(selectRow.columnDouble(i)))
                    return *c;
            }
            if (storage == SQLITE_TEXT) {
                if (auto c = exactAmount(selectRow.columnText(i)))
                    return *c;
            }
            break;
        default: break;
        }
        if (storage == SQLITE_INTEGER)
            return selectRow.columnInt(i);
        if (storage == SQLITE_FLOAT)
            return selectRow.columnDouble(i);
        return std::string(selectRow.columnText(i));
    }
};

Recordset::Recordset(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Recordset::Recordset(std::unique_ptr<pg::Cursor> server) : m_server(std::move(server)) {}

namespace {

int requireServerColumn(const pg::Cursor& cursor, std::string_view column)
{
    const int position = cursor.fieldIndex(column);
    if (position < 0)
        throw Error(Error::Kind::NotFound,
                    "A coluna \"" + std::string(column) + "\" não existe na tabela \"" + cursor.tableName() + "\".", 0,
                    cursor.tableName() + "." + std::string(column));
    return position;
}

} // namespace

Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

Recordset Database::openRecordset(std::string_view table, int type)
{
    if (type != dbOpenTable)
        throw Error(Error::Kind::Usage, "Apenas cursores de tabela são suportados.", 0, std::string(table));
    if (m_server)
        return Recordset(std::make_unique<pg::Cursor>(m_server, pg::requireTable(*m_server, table)));
    TableDef def = tableDef(table);
    auto impl = std::make_unique<Recordset::Impl>();
    impl->connection = m_connection;
    impl->table = def.name();
    impl->quotedTable = quoteIdentifier(def.name());
    impl->columns = def.fields();
    impl->indexes = def.indexes();
    std::string list;
    for (const Field& f : impl->columns) {
        impl->quotedColumns.push_back(quoteIdentifier(f.name));
        list += (list.empty() ? "" : ", ") + impl->quotedColumns.back();
    }
    impl->buffer.resize(impl->columns.size());
    impl->row.resize(impl->columns.size());
    impl->assigned.assign((impl->columns.size() + 63) / 64 + 1, 0);

    const Connection& c = *m_connection;
    impl->firstRow = Statement(c, "SELECT rowid FROM " + impl->quotedTable + " ORDER BY rowid LIMIT 1");
    impl->nextRow = Statement(c, "SELECT rowid FROM " + impl->quotedTable + " WHERE rowid > ?1 ORDER BY rowid LIMIT 1");
    impl->selectRow = Statement(c, "SELECT " + (list.empty() ? std::string("NULL") : list) + " FROM "
                                       + impl->quotedTable + " WHERE rowid = ?1");
    impl->positionOn(impl->firstRow, "ler a tabela");
    return Recordset(std::move(impl));
}

[[noreturn]] [[gnu::noinline]] static void refuseClosed()
{
    throw Error(Error::Kind::Usage, "O cursor da tabela está fechado.");
}

// Called by every operation: the refusal is kept out of line.
static Recordset::Impl& live(const std::unique_ptr<Recordset::Impl>& impl)
{
    if (!impl) [[unlikely]]
        refuseClosed();
    return *impl;
}

const std::string& Recordset::tableName() const
{
    if (m_server) [[unlikely]]
        return m_server->tableName();
    return live(m_impl).table;
}

bool Recordset::eof() const
{
    if (m_server) [[unlikely]]
        return m_server->eof();
    return !live(m_impl).hasCurrent;
}

bool Recordset::noMatch() const
{
    if (m_server) [[unlikely]]
        return m_server->noMatch();
    return live(m_impl).noMatch;
}

void Recordset::moveFirst()
{
    if (m_server) [[unlikely]]
        return m_server->moveFirst();
    Impl& m = live(m_impl);
    m.clearEdit();
    m.positionOn(m.firstRow, "ler a tabela");
}

void Recordset::moveNext()
{
    if (m_server) [[unlikely]]
        return m_server->moveNext();
    Impl& m = live(m_impl);
    if (!m.hasCurrent)
        throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + m.table + "\".", 0, m.table);
    m.clearEdit();
    m.nextRow.bindInt(1, m.rowid);
    m.positionOn(m.nextRow, "ler a tabela");
}

void Recordset::setIndex(std::string_view name)
{
    if (m_server) [[unlikely]]
        return m_server->setIndex(name);
    Impl& m = live(m_impl);
    for (std::size_t i = 0; i < m.indexes.size(); ++i) {
        if (equalsNoCase(m.indexes[i].name, name) && !m.indexes[i].fields.empty()) {
            m.indexPosition = static_cast<int>(i);
            m.indexName = m.indexes[i].name;
            m.seeks = {};
            return;
        }
    }
    throw Error(Error::Kind::NotFound,
                "O índice \"" + std::string(name) + "\" não existe na tabela \"" + m.table + "\".", 0,
                std::string(name));
}

const std::string& Recordset::index() const
{
    if (m_server) [[unlikely]]
        return m_server->index();
    return live(m_impl).indexName;
}

void Recordset::seek(std::string_view comparison, std::string_view key)
{
    if (m_server) [[unlikely]]
        return m_server->seekText(comparison, key);
    Impl& m = live(m_impl);
    Statement& statement = m.seekStatement(comparison);
    statement.bindTextStatic(1, key);
    m.hasCurrent = false;
    m.positionOn(statement, "buscar o registro");
    m.noMatch = !m.hasCurrent;
}

void Recordset::seek(std::string_view comparison, const Value& key)
{
    if (m_server) [[unlikely]]
        return m_server->seek(comparison, key);
    Impl& m = live(m_impl);
    Statement& statement = m.seekStatement(comparison);
    if (std::holds_alternative<Null>(key)) {
        statement.bindNull(1);
    } else if (const auto* text = std::get_if<std::string>(&key)) {
        statement.bindTextStatic(1, *text);
    } else if (const auto* integer = std::get_if<std::int64_t>(&key)) {
        statement.bindInt(1, *integer);
    } else if (const auto* real = std::get_if<double>(&key)) {
        statement.bindDouble(1, *real);
    } else {
        Slot slot;
        setCurrencyNumber(slot, std::get<Currency>(key));
        if (slot.kind == Slot::Kind::Int)
            statement.bindInt(1, slot.i);
        else
            statement.bindDouble(1, slot.d);
    }
    m.hasCurrent = false;
    m.positionOn(statement, "buscar o registro");
    m.noMatch = !m.hasCurrent;
}

void Recordset::edit()
{
    if (m_server) [[unlikely]]
        return m_server->edit();
    Impl& m = live(m_impl);
    m.clearEdit();
    if (!m.hasCurrent)
        throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + m.table + "\" para editar.", 0, m.table);
    m.mode = Impl::Mode::Edit;
}

void Recordset::addNew()
{
    if (m_server) [[unlikely]]
        return m_server->addNew();
    Impl& m = live(m_impl);
    m.clearEdit();
    m.mode = Impl::Mode::Add;
}

void Recordset::cancelUpdate() noexcept
{
    if (m_server) [[unlikely]]
        return m_server->cancelUpdate();
    if (m_impl)
        m_impl->clearEdit();
}

bool Recordset::isEditing() const
{
    if (m_server) [[unlikely]]
        return m_server->isEditing();
    return m_impl && m_impl->mode != Impl::Mode::None;
}

int Recordset::fieldIndex(std::string_view column) const
{
    if (m_server) [[unlikely]]
        return m_server->fieldIndex(column);
    return live(m_impl).column(column);
}

void Recordset::set(std::string_view column, const Value& value)
{
    if (m_server) [[unlikely]]
        return m_server->set(requireServerColumn(*m_server, column), value);
    Impl& m = live(m_impl);
    const int position = m.requireColumn(column);
    m.requireEditing(position);
    m.assign(position, value);
}

void Recordset::set(int position, const Value& value)
{
    if (m_server) [[unlikely]]
        return m_server->set(position, value);
    Impl& m = live(m_impl);
    m.requireEditing(position);
    m.assign(position, value);
}

void Recordset::setText(std::string_view column, std::string_view text)
{
    if (m_server) [[unlikely]]
        return setText(requireServerColumn(*m_server, column), text);
    Impl& m = live(m_impl);
    setText(m.requireColumn(column), text);
}

void Recordset::setText(int position, std::string_view text)
{
    if (m_server) [[unlikely]]
        return m_server->setText(position, text, false);
    Impl& m = live(m_impl);
    m.requireEditing(position);
    m.assignText(position, text);
    m.markAssigned(position);
}

void Recordset::setTextView(int position, std::string_view text)
{
    if (m_server) [[unlikely]]
        return m_server->setText(position, text, true);
    Impl& m = live(m_impl);
    m.requireEditing(position);
    m.assignText(position, text, true);
    m.markAssigned(position);
}

void Recordset::setCurrency(int position, Currency value)
{
    if (m_server) [[unlikely]]
        return m_server->setCurrency(position, value);
    Impl& m = live(m_impl);
    m.requireEditing(position);
    m.assignCurrency(position, value);
    m.markAssigned(position);
}

void Recordset::setCurrency(std::string_view column, Currency value)
{
    set(column, Value{value});
}

void Recordset::update(int /*type*/)
{
    if (m_server) [[unlikely]]
        return m_server->update();
    Impl& m = live(m_impl);
    if (m.mode == Impl::Mode::None)
        throw Error(Error::Kind::Usage, "Não há edição pendente na tabela \"" + m.table + "\".", 0, m.table);
    const bool adding = m.mode == Impl::Mode::Add;
    bool any = false;
    for (std::uint64_t word : m.assigned)
        any = any || word != 0;
    if (!adding && !any) {
        m.clearEdit();
        return;
    }
    struct ClearOnExit {
        Impl& m;
        ~ClearOnExit()
        {
            m.clearEdit();
            m.rowLoaded = false;
        }
    } clear{m};

    Statement& statement = adding ? m.insertStatement() : m.updateStatement();
    StatementReset reset(statement);
    int parameter = 0;
    const std::size_t columns = m.buffer.size();
    for (std::size_t i = 0; i < columns; ++i)
        if (m.isAssigned(static_cast<int>(i)))
            Impl::bindSlot(statement, ++parameter, m.buffer[i]);
    if (!adding)
        statement.bindInt(parameter + 1, m.rowid);
    statement.step(adding ? "incluir o registro" : "gravar o registro");
}

Value Recordset::get(std::string_view column) const
{
    if (m_server) [[unlikely]]
        return m_server->get(column);
    const Impl& m = live(m_impl);
    const int position = m.requireColumn(column);
    if (!m.hasCurrent)
        throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + m.table + "\".", 0, m.table);
    m.loadRow();
    return m.row[position];
}

std::string Recordset::getText(std::string_view column) const
{
    const Value value = get(column);
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return std::to_string(*integer);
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
                     SQLITE_MISMATCH, tableName() + "." + std::string(column));
    };
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        if (*integer > kMaxUnits || *integer < -kMaxUnits)
            throw notAnAmount();
        return Currency::fromUnits(*integer);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (auto exact = exactAmount(*text))
            return *exact;
        // A plain decimal beyond the range would round through a double
        // onto the range's edge.
        if (isPlainDecimal(*text))
            throw notAnAmount();
    }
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
    m_server.reset();
    m_impl.reset();
}

bool Recordset::isOpen() const
{
    return m_impl != nullptr || m_server != nullptr;
}

void bindCurrency(Statement& statement, int index, Currency value)
{
    Slot slot;
    setCurrencyNumber(slot, value);
    if (slot.kind == Slot::Kind::Int)
        statement.bindInt(index, slot.i);
    else
        statement.bindDouble(index, slot.d);
}

} // namespace brimora::dao
