/*
 * Implements a cursor over one SQLite table that walks rows in rowid order, seeks through a chosen
 * index, and edits or adds one record at a time. openCursor copies a TableShape into the cursor,
 * prepares the first-row, next-row and whole-row statements, and positions on the first row.
 * Navigation keeps only the current rowid; get reads column values through loadRow and caches them
 * until the position changes or an update is written. Writing goes edit or addNew, then set calls
 * that fill a slot buffer and a bitmask of assigned columns, then update, which binds those slots
 * to an INSERT or UPDATE statement prepared once per distinct set of assigned columns. Every move,
 * seek, edit or addNew drops assignments still pending.
 */
#include "platform/dao/file/FileEngine.h"

#include "platform/dao/file/Connection.h"
#include "platform/dao/file/FileValues.h"

#include "common/NoCase.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <map>

namespace brimora::dao::file {

namespace {

// The position of a comparison in this array picks its slot in seeks, so each of the five
// comparisons keeps its own prepared statement; the array and seeks must stay the same length.
const char* const kComparisons[] = {"=", "<", "<=", ">=", ">"};

// A table cursor over one prepared statement per operation. Rows are met
// by rowid, which is the order they were added in.
class FileCursor final : public EngineCursor {
public:
    // Shared with the engine; every statement of this cursor is prepared on it.
    std::shared_ptr<Connection> connection;
    std::string table;
    // Quoted once here and pasted into every SQL string built below.
    std::string quotedTable;
    // Table order as readTable found it; positions given to set and get, and the indexes of
    // buffer, row, quotedColumns and the assigned bits, all follow this order.
    std::vector<Field> columns;
    std::vector<std::string> quotedColumns;
    std::vector<Index> indexes;

    // Stays -1 until setIndex succeeds; seekStatement refuses to seek while it is negative.
    int indexPosition = -1;
    std::string indexName;

    bool hasCurrent = false;
    // Together with hasCurrent the only positional state; 0 whenever there is no current row.
    std::int64_t rowid = 0;
    // Written only by the seeks; moveFirst and moveNext leave it as it was.
    bool noMatchFlag = false;
    // Mutable so that the const get can fill the cache; row holds one value per column.
    mutable bool rowLoaded = false;
    mutable std::vector<Value> row;

    enum class Mode { None, Edit, Add };
    Mode mode = Mode::None;
    std::vector<Slot> buffer;
    // One bit per column, word k holding columns 64k to 64k+63; it also serves as the key of
    // inserts and updates.
    std::vector<std::uint64_t> assigned;

    Statement firstRow;
    Statement nextRow;
    mutable Statement selectRow;
    // Prepared on first use by seekStatement and discarded by setIndex, since their SQL names the
    // chosen index's column.
    std::array<Statement, 5> seeks;
    std::map<std::vector<std::uint64_t>, Statement> inserts;
    std::map<std::vector<std::uint64_t>, Statement> updates;
    // std::map keeps element addresses stable as more entries are emplaced, so these pointers stay
    // valid; comparing the last key first saves a map lookup when the same columns are assigned
    // record after record.
    Statement* lastInsert = nullptr;
    Statement* lastUpdate = nullptr;
    std::vector<std::uint64_t> lastInsertKey;
    std::vector<std::uint64_t> lastUpdateKey;

    // Callers assign columns in the same order record after record, so
    // the column after the last one found is tried first.
    mutable std::size_t nextGuess = 0;

    // Searches circularly from nextGuess, case-insensitively. Example: columns a, b, c; finding b
    // sets nextGuess to 2, so a lookup of c then matches on its first comparison, and after c the
    // search wraps to index 0. With no columns the loop never runs and -1 is returned.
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

    // Unknown names throw NotFound, with table.column as the error's detail.
    int requireColumn(std::string_view name) const
    {
        const int i = column(name);
        if (i < 0)
            throw Error(Error::Kind::NotFound,
                        "A coluna \"" + std::string(name) + "\" não existe na tabela \"" + table + "\".", 0,
                        table + "." + std::string(name));
        return i;
    }

    // An out-of-range position and a missing edit/addNew both end in refuseAssignment.
    void requireEditing(int position) const
    {
        // Checked on every assignment: the refusal is kept out of line.
        if (mode == Mode::None || position < 0 || position >= static_cast<int>(columns.size())) [[unlikely]]
            refuseAssignment();
    }

    [[noreturn]] [[gnu::noinline]] void refuseAssignment() const
    {
        // The mode is tested first, so a bad position with no edit pending is reported as the
        // missing edit.
        if (mode == Mode::None)
            throw Error(Error::Kind::Usage, "Não há edição pendente na tabela \"" + table + "\".", 0, table);
        throw Error(Error::Kind::NotFound, "Coluna inexistente na tabela \"" + table + "\".", 0, table);
    }

    // Example: position 70 sets bit 6 of word 1.
    void markAssigned(int position) { assigned[position / 64] |= std::uint64_t{1} << (position % 64); }
    bool isAssigned(int position) const { return (assigned[position / 64] >> (position % 64)) & 1u; }

    // The buffer keeps its old values; only the bits are cleared, and update binds nothing but
    // assigned slots.
    void clearEdit()
    {
        mode = Mode::None;
        std::fill(assigned.begin(), assigned.end(), 0);
    }

    // The statement's first result column is the rowid of the row found; any cached row is dropped
    // because the position may have changed.
    void positionOn(Statement& statement, std::string_view action)
    {
        StatementReset reset(statement);
        hasCurrent = statement.step(action);
        rowid = hasCurrent ? statement.columnInt(0) : 0;
        rowLoaded = false;
    }

    ColumnTarget target(int position) const
    {
        return {table, columns[position].name, familyOf(columns[position].type), SQLITE_MISMATCH};
    }

    // Columns are listed in table order with numbered parameters. Example: of columns a, b, c,
    // with a and c assigned, the SQL is INSERT INTO t (a, c) VALUES (?1, ?2); with nothing
    // assigned it is the DEFAULT VALUES form. The statement is stored under the bitmask and reused
    // for the same set of columns.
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

    // Example: with only b of a, b, c assigned, the SQL is UPDATE t SET b = ?1 WHERE rowid = ?2.
    // update never calls this with no bit set, so the SET list always has at least one column.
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

    // One statement reads every column of the current rowid. If that row has since been deleted
    // the step finds nothing and NotFound is thrown, leaving rowLoaded false.
    void loadRow() const
    {
        if (rowLoaded)
            return;
        StatementReset reset(selectRow);
        selectRow.bindInt(1, rowid);
        if (!selectRow.step("ler o registro"))
            throw Error(Error::Kind::NotFound, "O registro atual da tabela \"" + table + "\" foi excluído.", 0, table);
        for (std::size_t i = 0; i < columns.size(); ++i)
            row[i] = readColumn(selectRow, static_cast<int>(i), familyOf(columns[i].type));
        rowLoaded = true;
    }

    // Only the first field of the index is compared. "<" and "<=" sort descending so that LIMIT 1
    // yields the nearest key below: with keys 10, 20, 30, "<" 25 finds 20 and ">=" 25 finds 30.
    // Equal keys are taken in rowid order in the same direction.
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

    // ---- EngineCursor

    const std::string& tableName() const override { return table; }
    bool eof() const override { return !hasCurrent; }
    bool noMatch() const override { return noMatchFlag; }

    void moveFirst() override
    {
        clearEdit();
        positionOn(firstRow, "ler a tabela");
    }

    // Looks for the smallest rowid above the current one, so deleting the current row does not
    // stop the walk.
    void moveNext() override
    {
        if (!hasCurrent)
            throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + table + "\".", 0, table);
        clearEdit();
        nextRow.bindInt(1, rowid);
        positionOn(nextRow, "ler a tabela");
    }

    // Names match without case, and an index with no fields is never chosen. A pending edit
    // survives a change of index.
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
        // If the step throws, hasCurrent is false and the cursor is left with no current row.
        hasCurrent = false;
        positionOn(statement, "buscar o registro");
        noMatchFlag = !hasCurrent;
    }

    void seek(std::string_view comparison, const Value& key) override
    {
        Statement& statement = seekStatement(comparison);
        // Any alternative not tested here is read as Currency.
        if (std::holds_alternative<Null>(key)) {
            statement.bindNull(1);
        } else if (const auto* text = std::get_if<std::string>(&key)) {
            statement.bindTextStatic(1, *text);
        } else if (const auto* integer = std::get_if<std::int64_t>(&key)) {
            statement.bindInt(1, *integer);
        } else if (const auto* real = std::get_if<double>(&key)) {
            statement.bindDouble(1, *real);
        } else {
            bindCurrency(statement, 1, std::get<Currency>(key));
        }
        hasCurrent = false;
        positionOn(statement, "buscar o registro");
        noMatchFlag = !hasCurrent;
    }

    void edit() override
    {
        // Pending assignments are dropped even when the edit is then refused for lack of a current
        // row.
        clearEdit();
        if (!hasCurrent)
            throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + table + "\" para editar.", 0, table);
        mode = Mode::Edit;
    }

    // Needs no current row; the cursor stays where it was after the insert.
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
        assignValue(buffer[position], target(position), value, false);
        // The bit is set only after the assignment returns, so a value that fails to convert
        // leaves the column unassigned.
        markAssigned(position);
    }

    void setText(int position, std::string_view text, bool borrow) override
    {
        requireEditing(position);
        assignText(buffer[position], target(position), text, borrow);
        markAssigned(position);
    }

    void setCurrency(int position, Currency value) override
    {
        requireEditing(position);
        assignCurrency(buffer[position], target(position), value);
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
        // An edit with nothing assigned only ends the edit; an add with nothing assigned still
        // inserts a row of defaults.
        if (!adding && !any) {
            clearEdit();
            return;
        }
        // Whether the write succeeds or throws, editing ends and the cached row is dropped, since
        // the current record may have changed.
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
        // Parameters are bound in the same column order in which insertStatement and
        // updateStatement numbered them, so ?1 goes to the lowest assigned column.
        for (std::size_t i = 0; i < count; ++i)
            if (isAssigned(static_cast<int>(i)))
                bindSlot(statement, ++parameter, buffer[i]);
        if (!adding)
            statement.bindInt(parameter + 1, rowid);
        statement.step(adding ? "incluir o registro" : "gravar o registro");
    }

    Value get(std::string_view name) const override
    {
        // The name is checked before the position, so an unknown column is reported even at end of
        // table.
        const int position = requireColumn(name);
        if (!hasCurrent)
            throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + table + "\".", 0, table);
        loadRow();
        return row[position];
    }
};

} // namespace

// Builds the cursor from a copy of the shape and opens it on the first row, so a new cursor is at
// end of table only when the table is empty.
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
    // One word per 64 columns plus one spare: 3 columns take 2 words, 64 columns take 2, 65 take
    // 3.
    cursor->assigned.assign((cursor->columns.size() + 63) / 64 + 1, 0);

    const Connection& c = *cursor->connection;
    cursor->firstRow = Statement(c, "SELECT rowid FROM " + cursor->quotedTable + " ORDER BY rowid LIMIT 1");
    cursor->nextRow =
        Statement(c, "SELECT rowid FROM " + cursor->quotedTable + " WHERE rowid > ?1 ORDER BY rowid LIMIT 1");
    // With no columns the statement selects NULL, so it still prepares.
    cursor->selectRow = Statement(c, "SELECT " + (list.empty() ? std::string("NULL") : list) + " FROM "
                                         + cursor->quotedTable + " WHERE rowid = ?1");
    cursor->positionOn(cursor->firstRow, "ler a tabela");
    return cursor;
}

} // namespace brimora::dao::file
