/*
 * Writes and reads the rows of one SQLite table by the value of one indexed key column. Each row
 * of a batch is looked up by its key, then inserted or updated in place. The constructor matches
 * the asked column names against the table's fields without regard to case and keeps only those
 * the table has. It prepares find, insert and update statements whose parameters follow m_columns
 * order, with the rowid last. store converts each row into m_slots and lets m_find choose the
 * write, while find and removeAll lay their results out in the asked order, with Null for columns
 * the table lacks.
 */
#include "platform/dao/file/FileKeyedStore.h"

#include "platform/dao/file/Connection.h"
#include "platform/dao/file/FileValues.h"

#include "common/NoCase.h"

#include <sqlite3.h>

#include <utility>

namespace brimora::dao::file {

namespace {

// Joins the names, adding suffix plus the 1-based place after each when a suffix is given:
// {"a","b"} with ", " and " = ?" gives "a = ?1, b = ?2".
std::string quotedList(const std::vector<std::string>& names, std::string_view separator, std::string_view suffix)
{
    std::string out;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k)
            out += separator;
        out += names[k];
        if (!suffix.empty())
            out += std::string(suffix) + std::to_string(k + 1);
    }
    return out;
}

class FileKeyedStore final : public KeyedStore {
public:
    FileKeyedStore(std::shared_ptr<Connection> connection, const TableShape& definition, const Index& key,
                   const std::vector<std::string>& columns);

    // Entry k tells whether asked column k exists in the table; its cells are ignored when it does
    // not.
    const std::vector<bool>& present() const override { return m_present; }
    void store(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes) override;
    void find(std::span<const std::string_view> keys, std::span<FoundRow> rows) override;
    bool lost() const override { return m_lost; }
    // Rows go one statement each, so a larger batch only takes more memory
    // (3072 rows took the same time and raised the peak of a million-record
    // import from 26 to 30 MiB).
    std::size_t preferredBatch() const override { return 1024; }
    std::int64_t removeAll(const RowCallback& removed, std::string_view copy) override;

private:
    struct Column {
        std::size_t asked; // its place among the columns asked for
        std::string name;  // as the table spells it
        Family family;
    };

    ColumnTarget target(const Column& column) const
    {
        return {m_table, column.name, column.family, SQLITE_MISMATCH};
    }
    void storeRow(std::span<const ValueView> row, KeyedOutcome& outcome);

    std::shared_ptr<Connection> m_connection;
    std::string m_table;
    // Cells per row in the spans that store receives.
    std::size_t m_asked = 0;
    std::vector<bool> m_present;
    std::vector<Column> m_columns; // those the table has, in the order asked
    std::size_t m_key = 0;         // the key column's place among m_columns
    std::vector<Slot> m_slots;     // one per column of m_columns
    Statement m_find;
    Statement m_insert;
    Statement m_update;
    // The same without the key column, for a row whose key stays byte for
    // byte as it is: the key's index is then left untouched.
    Statement m_updateKeyKept;
    std::string m_selectAll;
    std::string m_deleteAll;
    bool m_lost = false;
};

FileKeyedStore::FileKeyedStore(std::shared_ptr<Connection> connection, const TableShape& definition, const Index& key,
                               const std::vector<std::string>& columns)
    : m_connection(std::move(connection))
    , m_table(definition.name)
    , m_asked(columns.size())
    , m_present(columns.size(), false)
{
    // openKeyedStore passes only indexes with at least one field, so front() has an element.
    const std::string keyColumn = key.fields.front();
    bool keyFound = false;
    std::vector<std::string> quoted;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const Field* field = nullptr;
        // No break, so if several fields match, the last one wins.
        for (const Field& f : definition.fields)
            if (equalsNoCase(f.name, columns[k]))
                field = &f;
        // A column the table lacks takes no parameter, so parameter numbers follow m_columns and
        // not the asked places.
        if (!field)
            continue;
        m_present[k] = true;
        if (equalsNoCase(field->name, keyColumn)) {
            // An index into m_columns: for asked {"x","codigo","y"} with no "x" in the table,
            // m_columns is codigo (asked 1), y (asked 2), and m_key is 0.
            m_key = m_columns.size();
            keyFound = true;
        }
        m_columns.push_back({k, field->name, familyOf(field->type)});
        quoted.push_back(quoteIdentifier(field->name));
    }
    if (!keyFound)
        throw Error(Error::Kind::Usage,
                    "O índice \"" + key.name + "\" da tabela \"" + m_table + "\" não é sobre uma das colunas gravadas.",
                    0, key.name);
    m_slots.resize(m_columns.size());

    const std::string table = quoteIdentifier(m_table);
    // The key compares as its index does, or the index cannot serve it.
    const std::string compared = quoteIdentifier(keyColumn) + (key.ignoreCase ? " COLLATE NOCASE" : "");
    // Column 0 is the rowid and the columns follow from 1. When several rows compare equal to the
    // key, ordering by rowid picks the earliest one every time.
    m_find = Statement(*m_connection, "SELECT rowid, " + quotedList(quoted, ", ", {}) + " FROM " + table + " WHERE "
                                          + compared + " = ?1 ORDER BY " + compared + ", rowid LIMIT 1");
    std::string places;
    for (std::size_t k = 0; k < quoted.size(); ++k)
        places += (k ? ", ?" : "?") + std::to_string(k + 1);
    m_insert =
        Statement(*m_connection, "INSERT INTO " + table + " (" + quotedList(quoted, ", ", {}) + ") VALUES (" + places + ")");
    m_update = Statement(*m_connection, "UPDATE " + table + " SET " + quotedList(quoted, ", ", " = ?")
                                            + " WHERE rowid = ?" + std::to_string(quoted.size() + 1));
    // Keeps each column's parameter number from m_update and only drops the key's number. The
    // binding loop can then use c + 1 for every column and leave the key's parameter out.
    std::string keptSets;
    for (std::size_t k = 0; k < quoted.size(); ++k)
        if (k != m_key)
            keptSets += (keptSets.empty() ? "" : ", ") + quoted[k] + " = ?" + std::to_string(k + 1);
    // A store whose only column is the key has no other column to set, so this statement stays
    // unprepared and storeRow falls back to m_update.
    if (!keptSets.empty())
        m_updateKeyKept = Statement(*m_connection, "UPDATE " + table + " SET " + keptSets + " WHERE rowid = ?"
                                                       + std::to_string(quoted.size() + 1));
    // Unlike m_find, this result has no rowid column, so its columns are read from index 0.
    m_selectAll = "SELECT " + quotedList(quoted, ", ", {}) + " FROM " + table + " ORDER BY rowid";
    m_deleteAll = "DELETE FROM " + table;
}

void FileKeyedStore::storeRow(std::span<const ValueView> row, KeyedOutcome& outcome)
{
    // Every cell is converted before the lookup, so the key is compared in its column's family,
    // and the slots hold the whole row for the write.
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        assignValue(m_slots[c], target(m_columns[c]), row[m_columns[c].asked], true);

    bool found = false;
    bool keyKept = false;
    std::int64_t rowid = 0;
    {
        StatementReset reset(m_find);
        bindSlot(m_find, 1, m_slots[m_key]);
        if (m_find.step("buscar o registro")) {
            found = true;
            rowid = m_find.columnInt(0);
            const Slot& key = m_slots[m_key];
            const bool keyIsText = key.kind == Slot::Kind::Text || key.kind == Slot::Kind::BorrowedText;
            const std::string_view keyText = key.kind == Slot::Kind::Text ? std::string_view(key.s) : key.borrowed;
            // The key is kept only when the stored key is text and equal byte for byte. Under
            // COLLATE NOCASE, a new "abc" finds a stored "ABC"; keyKept is then false, and the
            // full update rewrites the key in its new case.
            keyKept = keyIsText && m_find.columnStorageType(static_cast<int>(m_key) + 1) == SQLITE_TEXT
                      && m_find.columnText(static_cast<int>(m_key) + 1) == keyText && m_updateKeyKept.isPrepared();
            // Columns the table lacks stay Null in the old values.
            outcome.before.assign(m_asked, Value{Null{}});
            for (std::size_t c = 0; c < m_columns.size(); ++c)
                outcome.before[m_columns[c].asked] = readColumn(m_find, static_cast<int>(c) + 1, m_columns[c].family);
        }
    }
    Statement& write = !found ? m_insert : keyKept ? m_updateKeyKept : m_update;
    StatementReset reset(write);
    // The key's parameter does not exist in m_updateKeyKept, so it is not bound there.
    for (std::size_t c = 0; c < m_slots.size(); ++c)
        if (!(keyKept && c == m_key))
            bindSlot(write, static_cast<int>(c) + 1, m_slots[c]);
    // Both update forms take the rowid as the parameter after the last column.
    if (found)
        write.bindInt(static_cast<int>(m_slots.size()) + 1, rowid);
    write.step(found ? "gravar o registro" : "incluir o registro");
    outcome.kind = found ? KeyedOutcome::Kind::Updated : KeyedOutcome::Kind::Inserted;
}

void FileKeyedStore::store(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes)
{
    // A trailing partial row is ignored, and with no asked columns nothing is stored.
    const std::size_t rows = m_asked == 0 ? 0 : cells.size() / m_asked;
    for (std::size_t r = 0; r < rows && r < outcomes.size(); ++r) {
        KeyedOutcome& outcome = outcomes[r];
        outcome = KeyedOutcome{};
        // Once writing has ended, each remaining outcome is left as a default, empty outcome.
        if (m_lost)
            continue;
        try {
            storeRow(cells.subspan(r * m_asked, m_asked), outcome);
        } catch (const Error& error) {
            outcome = KeyedOutcome{};
            outcome.failure = error;
            // An error that does not end writing fails only this row, and the batch goes on.
            m_lost = endsWriting(error);
        }
    }
}

// One lookup of the key index per key: in the same process as the file,
// that is as quick as any join.
void FileKeyedStore::find(std::span<const std::string_view> keys, std::span<FoundRow> rows)
{
    for (std::size_t r = 0; r < keys.size() && r < rows.size(); ++r) {
        rows[r].reset();
        // The key goes through the same conversion as in storeRow, so a key column of a numeric
        // family matches its stored numbers.
        assignValue(m_slots[m_key], target(m_columns[m_key]), ValueView{keys[r]}, true);
        StatementReset reset(m_find);
        bindSlot(m_find, 1, m_slots[m_key]);
        if (!m_find.step("buscar o registro"))
            continue;
        // A key that is not found leaves its entry empty.
        std::vector<Value>& row = rows[r].emplace(m_asked, Value{Null{}});
        for (std::size_t c = 0; c < m_columns.size(); ++c)
            row[m_columns[c].asked] = readColumn(m_find, static_cast<int>(c) + 1, m_columns[c].family);
    }
}

std::int64_t FileKeyedStore::removeAll(const RowCallback& removed, std::string_view /*copy*/)
{
    // The rows are read only when someone is told of them; otherwise the table is just emptied.
    if (removed) {
        Statement all(*m_connection, m_selectAll);
        StatementReset reset(all);
        std::vector<Value> row(m_asked, Value{Null{}});
        while (all.step("ler a tabela")) {
            for (std::size_t c = 0; c < m_columns.size(); ++c)
                row[m_columns[c].asked] = readColumn(all, static_cast<int>(c), m_columns[c].family);
            removed(row);
        }
    }
    Statement wipe(*m_connection, m_deleteAll);
    StatementReset reset(wipe);
    wipe.step("executar o comando");
    // Counts the rows removed by the DELETE, the connection's latest completed statement.
    return sqlite3_changes64(m_connection->handle());
}

} // namespace

// The first index whose name matches and which has fields is used.
std::unique_ptr<KeyedStore> openKeyedStore(std::shared_ptr<Connection> connection, const TableShape& definition,
                                           std::string_view keyIndex, const std::vector<std::string>& columns)
{
    for (const Index& index : definition.indexes)
        if (equalsNoCase(index.name, keyIndex) && !index.fields.empty())
            return std::make_unique<FileKeyedStore>(std::move(connection), definition, index, columns);
    throw Error(Error::Kind::NotFound,
                "O índice \"" + std::string(keyIndex) + "\" não existe na tabela \"" + definition.name + "\".", 0,
                std::string(keyIndex));
}

} // namespace brimora::dao::file
