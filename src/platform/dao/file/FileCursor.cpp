#include "platform/dao/file/FileEngine.h"

#include "platform/dao/NumberText.h"
#include "platform/dao/file/Connection.h"

#include "common/NoCase.h"
#include "common/Rounding.h"

#include <sqlite3.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

namespace brimora::dao::file {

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

const char* const kComparisons[] = {"=", "<", "<=", ">=", ">"};

// A table cursor over one prepared statement per operation. Rows are met
// by rowid, which is the order they were added in.
class FileCursor final : public EngineCursor {
public:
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
    bool noMatchFlag = false;
    mutable bool rowLoaded = false;
    mutable std::vector<Value> row;

    enum class Mode { None, Edit, Add };
    Mode mode = Mode::None;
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

    // ---- EngineCursor

    const std::string& tableName() const override { return table; }
    bool eof() const override { return !hasCurrent; }
    bool noMatch() const override { return noMatchFlag; }

    void moveFirst() override
    {
        clearEdit();
        positionOn(firstRow, "ler a tabela");
    }

    void moveNext() override
    {
        if (!hasCurrent)
            throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + table + "\".", 0, table);
        clearEdit();
        nextRow.bindInt(1, rowid);
        positionOn(nextRow, "ler a tabela");
    }

    void setIndex(std::string_view name) override
    {
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            if (equalsNoCase(indexes[i].name, name) && !indexes[i].fields.empty()) {
                indexPosition = static_cast<int>(i);
                indexName = indexes[i].name;
                seeks = {};
                return;
            }
        }
        throw Error(Error::Kind::NotFound,
                    "O índice \"" + std::string(name) + "\" não existe na tabela \"" + table + "\".", 0,
                    std::string(name));
    }

    const std::string& index() const override { return indexName; }

    void seekText(std::string_view comparison, std::string_view key) override
    {
        Statement& statement = seekStatement(comparison);
        statement.bindTextStatic(1, key);
        hasCurrent = false;
        positionOn(statement, "buscar o registro");
        noMatchFlag = !hasCurrent;
    }

    void seek(std::string_view comparison, const Value& key) override
    {
        Statement& statement = seekStatement(comparison);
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
        hasCurrent = false;
        positionOn(statement, "buscar o registro");
        noMatchFlag = !hasCurrent;
    }

    void edit() override
    {
        clearEdit();
        if (!hasCurrent)
            throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + table + "\" para editar.", 0, table);
        mode = Mode::Edit;
    }

    void addNew() override
    {
        clearEdit();
        mode = Mode::Add;
    }

    void cancelUpdate() noexcept override { clearEdit(); }
    bool isEditing() const override { return mode != Mode::None; }
    int fieldIndex(std::string_view name) const override { return column(name); }

    void set(int position, const Value& value) override
    {
        requireEditing(position);
        assign(position, value);
    }

    void setText(int position, std::string_view text, bool borrow) override
    {
        requireEditing(position);
        assignText(position, text, borrow);
        markAssigned(position);
    }

    void setCurrency(int position, Currency value) override
    {
        requireEditing(position);
        assignCurrency(position, value);
        markAssigned(position);
    }

    void update() override
    {
        if (mode == Mode::None)
            throw Error(Error::Kind::Usage, "Não há edição pendente na tabela \"" + table + "\".", 0, table);
        const bool adding = mode == Mode::Add;
        bool any = false;
        for (std::uint64_t word : assigned)
            any = any || word != 0;
        if (!adding && !any) {
            clearEdit();
            return;
        }
        struct ClearOnExit {
            FileCursor& m;
            ~ClearOnExit()
            {
                m.clearEdit();
                m.rowLoaded = false;
            }
        } clear{*this};

        Statement& statement = adding ? insertStatement() : updateStatement();
        StatementReset reset(statement);
        int parameter = 0;
        const std::size_t count = buffer.size();
        for (std::size_t i = 0; i < count; ++i)
            if (isAssigned(static_cast<int>(i)))
                bindSlot(statement, ++parameter, buffer[i]);
        if (!adding)
            statement.bindInt(parameter + 1, rowid);
        statement.step(adding ? "incluir o registro" : "gravar o registro");
    }

    Value get(std::string_view name) const override
    {
        const int position = requireColumn(name);
        if (!hasCurrent)
            throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + table + "\".", 0, table);
        loadRow();
        return row[position];
    }
};

} // namespace

std::unique_ptr<EngineCursor> openCursor(std::shared_ptr<Connection> connection, const TableShape& shape)
{
    auto cursor = std::make_unique<FileCursor>();
    cursor->connection = std::move(connection);
    cursor->table = shape.name;
    cursor->quotedTable = quoteIdentifier(shape.name);
    cursor->columns = shape.fields;
    cursor->indexes = shape.indexes;
    std::string list;
    for (const Field& f : cursor->columns) {
        cursor->quotedColumns.push_back(quoteIdentifier(f.name));
        list += (list.empty() ? "" : ", ") + cursor->quotedColumns.back();
    }
    cursor->buffer.resize(cursor->columns.size());
    cursor->row.resize(cursor->columns.size());
    cursor->assigned.assign((cursor->columns.size() + 63) / 64 + 1, 0);

    const Connection& c = *cursor->connection;
    cursor->firstRow = Statement(c, "SELECT rowid FROM " + cursor->quotedTable + " ORDER BY rowid LIMIT 1");
    cursor->nextRow =
        Statement(c, "SELECT rowid FROM " + cursor->quotedTable + " WHERE rowid > ?1 ORDER BY rowid LIMIT 1");
    cursor->selectRow = Statement(c, "SELECT " + (list.empty() ? std::string("NULL") : list) + " FROM "
                                         + cursor->quotedTable + " WHERE rowid = ?1");
    cursor->positionOn(cursor->firstRow, "ler a tabela");
    return cursor;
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

} // namespace brimora::dao::file
