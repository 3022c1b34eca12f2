#include "platform/dao/pg/ServerKeyedStore.h"

#include "platform/dao/pg/Catalog.h"
#include "platform/dao/pg/ServerValues.h"
#include "platform/dao/pg/Session.h"

#include "common/NoCase.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

namespace brimora::dao::pg {

namespace {

// The savepoint around one batch: what the server refuses of it is undone
// with it, and the transaction goes on.
constexpr std::string_view kSavepoint = "brimora_store";
constexpr std::string_view kStage = "brimora_store_stage";

// The staging row an answer's row comes from (its first column); past
// every row when the text is not a number.
std::size_t seqAt(const Result& result, int row)
{
    std::size_t seq = SIZE_MAX;
    const std::string_view text = result.text(row, 0);
    std::from_chars(text.data(), text.data() + text.size(), seq);
    return seq;
}

class ServerKeyedStore final : public KeyedStore {
public:
    ServerKeyedStore(std::shared_ptr<Session> session, TableInfo info, const Index& key,
                     const std::vector<std::string>& columns);

    const std::vector<bool>& present() const override { return m_present; }
    void store(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes) override;
    void find(std::span<const std::string_view> keys, std::span<FoundRow> rows) override;
    bool lost() const override { return m_lost; }
    // Each batch costs a few statements, each planned and sent whole: 1024
    // rows cost an import a third more time. Each row held costs about
    // 1.6 KB until its batch is stored: 4096 took the peak of a
    // million-record import to 32 MiB.
    std::size_t preferredBatch() const override { return 3072; }
    std::int64_t removeAll(const RowCallback& removed, std::string_view copy) override;

private:
    struct Column {
        std::size_t asked;  // its place among the columns asked for
        std::string quoted; // its name for the server
        const Field* field;
    };

    ColumnTarget target(const Column& column) const
    {
        return {m_info.name, column.field->name, familyOf(column.field->type)};
    }
    void appendValue(std::string& out, const Column& column, const ValueView& value);

    void prepareStage();
    void prepareStatements();
    void storeRange(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes, std::size_t first,
                    std::size_t count);
    void storeBatch(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes, std::size_t first,
                    std::size_t count);
    bool insertedAsTheyAre();
    void valuesAt(const Result& answer, int row, std::vector<Value>& values) const;
    std::size_t takeFound(const Result& found, std::vector<KeyedOutcome>& results);
    void readRows(std::string_view table, const RowCallback& removed);

    std::shared_ptr<Session> m_session;
    TableInfo m_info;
    std::size_t m_asked = 0;
    std::vector<bool> m_present;
    std::vector<Column> m_columns; // those the table has, in the order asked
    std::size_t m_key = 0;         // the key column's place among m_columns
    bool m_ignoreCase = false;
    std::string m_columnList; // the columns of m_columns, quoted
    // The statements of a batch round ($1: the round), the same text every
    // time, so that the server plans each once a run.
    struct Statements {
        std::string store;        // reads and writes a round at once
        std::string lockedRead;   // the locked way: what the rows hold,
        std::string update;       // then the rows there,
        std::string insertAbsent; // then those not there
        std::string insertAll;    // a round that finds nothing: every row added
    } m_statements;
    bool m_stageReady = false;
    // Whether a batch is first tried as new rows only (see storeBatch):
    // decided by the first batch, from the table being empty (or wiped),
    // until a batch is refused; never under a key index that lets a second
    // row in.
    std::optional<bool> m_insertFirst;
    bool m_unique = false;
    bool m_lost = false;
    // Reused from batch to batch.
    std::string m_copy;
    std::vector<std::string> m_lines; // each row's COPY line, without its round
    std::vector<std::uint32_t> m_rounds;
    std::vector<std::size_t> m_rewritten; // rows another session rewrote under a round
    std::unordered_map<std::string, std::uint32_t> m_seen;
    std::string m_folded;
};

ServerKeyedStore::ServerKeyedStore(std::shared_ptr<Session> session, TableInfo info, const Index& key,
                                   const std::vector<std::string>& columns)
    : m_session(std::move(session))
    , m_info(std::move(info))
    , m_asked(columns.size())
    , m_present(columns.size(), false)
    , m_ignoreCase(key.ignoreCase)
    , m_unique(key.unique)
{
    const Field* keyField = findField(m_info, key.fields.front());
    bool keyFound = false;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const Field* field = findField(m_info, columns[k]);
        if (!field)
            continue;
        m_present[k] = true;
        if (field == keyField) {
            m_key = m_columns.size();
            keyFound = true;
        }
        m_columns.push_back({k, quoteIdentifier(field->name), field});
        m_columnList += (m_columnList.empty() ? "" : ", ") + m_columns.back().quoted;
    }
    if (!keyFound)
        throw Error(Error::Kind::Usage,
                    "O índice \"" + key.name + "\" da tabela \"" + m_info.name
                        + "\" não é sobre uma das colunas gravadas.",
                    0, key.name);
}

// Values go as the server's table cursor gives them: text as it is,
// numbers in the form of the column's family.
void ServerKeyedStore::appendValue(std::string& out, const Column& column, const ValueView& value)
{
    if (std::holds_alternative<Null>(value)) {
        out += "\\N";
    } else if (const auto* text = std::get_if<std::string_view>(&value)) {
        const Family family = familyOf(column.field->type);
        if (family == Family::Text || family == Family::Other)
            appendCopyText(out, *text);
        else
            appendNumberOfText(out, target(column), *text);
    } else if (const auto* c = std::get_if<Currency>(&value)) {
        appendCurrency(out, familyOf(column.field->type), *c);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        out += std::to_string(*integer);
    } else {
        appendNumber(out, target(column), std::get<double>(value));
    }
}

// One staging table for the whole run, typed as the table's columns, so
// that the server reads every value as the table would: it goes with the
// transaction.
void ServerKeyedStore::prepareStage()
{
    if (m_stageReady)
        return;
    m_session->direct("CREATE TEMP TABLE " + std::string(kStage)
                          + " ON COMMIT DROP AS SELECT 0 AS brimora_seq, 0 AS brimora_round, " + m_columnList + " FROM "
                          + m_info.qualified + " WITH NO DATA",
                      "preparar a gravação em lote", m_info.name);
    m_stageReady = true;
}

void ServerKeyedStore::prepareStatements()
{
    const std::string stage(kStage);
    const std::string& table = m_info.qualified;
    const Column& keyColumn = m_columns[m_key];
    const auto keyOf = [&](std::string_view alias) {
        const std::string column = std::string(alias) + "." + keyColumn.quoted;
        return m_ignoreCase ? caseBlindKey(column) : column;
    };
    const std::string match = keyOf("t") + " = " + keyOf("s");
    const std::string inRound = " WHERE s.brimora_round = $1";
    std::string oldValues;
    std::string keptValues; // the same, unconverted, for the round's probe
    std::string readValues; // what the round's answer says of them
    std::string newValues;  // the round's values, carried along with them
    std::string newSets;
    std::string sets;
    std::string oldRow;   // the row in the table, as the writes name it
    std::string foundRow; // the same, as the probe names it
    std::string newRow;
    for (const Column& column : m_columns) {
        const std::string comma = sets.empty() ? "" : ", ";
        oldValues += ", o." + column.quoted + "::text";
        const std::string number = std::to_string(&column - m_columns.data());
        keptValues += ", o." + column.quoted + " AS brimora_old_" + number;
        readValues += ", CASE WHEN NOT old.brimora_same THEN old.brimora_old_" + number + "::text END";
        const std::string carried = "brimora_new_" + number;
        newSets += comma + column.quoted + " = o." + carried;
        newValues += ", s." + column.quoted + " AS " + carried;
        sets += comma + column.quoted + " = s." + column.quoted;
        oldRow += comma + "t." + column.quoted;
        foundRow += comma + "o." + column.quoted;
        newRow += comma + "s." + column.quoted;
    }
    // Each row's probe goes through the key index: the subquery the planner
    // may not flatten keeps it from hashing the whole table for a batch
    // (which it picks while the table's figures are those of an empty one).
    const auto probe = [&](std::string_view lock) {
        return " FROM " + stage + " s JOIN LATERAL (SELECT ctid AS brimora_tid, xmin AS brimora_xmin, * FROM " + table
               + " t WHERE " + match + " OFFSET 0" + std::string(lock) + ") o ON true" + inRound;
    };
    const std::string same = ", ROW(" + foundRow + ") IS NOT DISTINCT FROM ROW(" + newRow + ") AS brimora_same";
    const std::string insert =
        "INSERT INTO " + table + " (" + m_columnList + ") SELECT " + m_columnList + " FROM " + stage + " s" + inRound;

    // A round in one statement. The probe reads every row the round's keys
    // find, without a lock (locking a row writes it); a row that already
    // holds every value is left as it is, so a list imported again rewrites
    // only what changed. A changed row is written in place, and only if it
    // is still the very version the probe read: one another session
    // rewrote meanwhile is left for the locked way below, so that what the
    // run says it replaced is what it did replace. A row not found goes in
    // by a plain insert. The round's new values travel with the rows the
    // probe found, so that the update joins nothing: the server, knowing
    // nothing of the staging table's size, paired the two row by row. (The
    // rows not found are better taken from the staging table: carried
    // through the probe too, they made an import into an empty table spend
    // half as long again in its statements.) Only a changed row's old
    // values come back: a row that held every value gave them already.
    m_statements.store =
        "WITH old AS MATERIALIZED (SELECT s.brimora_seq" + keptValues + same + ", o.brimora_tid, o.brimora_xmin"
        + newValues + probe("") + "), changed AS (UPDATE " + table + " t SET " + newSets
        + " FROM old o WHERE t.ctid = o.brimora_tid AND t.xmin = o.brimora_xmin AND NOT o.brimora_same RETURNING "
          "o.brimora_seq), added AS ("
        + insert + " AND NOT EXISTS (SELECT 1 FROM old WHERE old.brimora_seq = s.brimora_seq) ORDER BY s.brimora_seq)"
        + " SELECT old.brimora_seq" + readValues
        + ", old.brimora_same, changed.brimora_seq IS NOT NULL FROM old LEFT JOIN changed ON changed.brimora_seq = "
          "old.brimora_seq";

    // The locked way, for the rows another session rewrote under the
    // round: what they hold is read under their lock, which no one else
    // can change until the run ends, then written by key.
    m_statements.lockedRead = "SELECT s.brimora_seq" + oldValues + same + ", true" + probe(" FOR UPDATE");
    m_statements.update = "UPDATE " + table + " t SET " + sets + " FROM " + stage + " s" + inRound + " AND " + match
                          + " AND ROW(" + oldRow + ") IS DISTINCT FROM ROW(" + newRow + ")";
    m_statements.insertAbsent =
        insert + " AND NOT EXISTS (SELECT 1 FROM " + table + " t WHERE " + match + ") ORDER BY s.brimora_seq";
    // Without a sort: a round alone in the staging table, which one COPY
    // filled in order after emptying it, is read back in that order (a
    // temporary table is read from its first page, never by a scan that
    // joins another one halfway). Sorting cost such a batch a fifth.
    m_statements.insertAll = insert;
}

void ServerKeyedStore::store(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes)
{
    const std::size_t rows = m_asked == 0 ? 0 : std::min(cells.size() / m_asked, outcomes.size());
    for (std::size_t r = 0; r < rows; ++r)
        outcomes[r] = KeyedOutcome{};
    if (m_lost || rows == 0)
        return;

    // Each row's line, made once: a value the column cannot take loses
    // only its row, before anything is sent.
    m_lines.resize(rows);
    std::vector<std::size_t> good;
    good.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        std::string& line = m_lines[r];
        line.clear();
        const std::span<const ValueView> row = cells.subspan(r * m_asked, m_asked);
        try {
            for (const Column& column : m_columns) {
                line += '\t';
                appendValue(line, column, row[column.asked]);
            }
            good.push_back(r);
        } catch (const Error& error) {
            outcomes[r].failure = error;
        }
    }
    try {
        prepareStage();
    } catch (const Error& error) {
        if (!good.empty()) {
            outcomes[good.front()].failure = error;
            m_lost = endsWriting(error);
        }
        return;
    }
    // Runs of rows whose lines were made, stored in order.
    std::size_t k = 0;
    while (k < good.size() && !m_lost) {
        std::size_t end = k + 1;
        while (end < good.size() && good[end] == good[end - 1] + 1)
            ++end;
        storeRange(cells, outcomes, good[k], end - k);
        k = end;
    }
}

// A batch the server refuses is tried again in halves, down to the row it
// refuses, which alone is lost; a failure that ends writing stops there.
void ServerKeyedStore::storeRange(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes, std::size_t first,
                                  std::size_t count)
{
    const std::string savepoint(kSavepoint);
    try {
        m_session->control("SAVEPOINT " + savepoint, "gravar os registros em lote");
        storeBatch(cells, outcomes, first, count);
        m_session->control("RELEASE SAVEPOINT " + savepoint, "gravar os registros em lote");
        return;
    } catch (const Error& error) {
        const std::string undo = "ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint;
        m_session->execQuietly(undo.c_str());
        for (std::size_t r = first; r < first + count; ++r)
            outcomes[r] = KeyedOutcome{};
        if (endsWriting(error) || count == 1) {
            outcomes[first].failure = error;
            m_lost = endsWriting(error);
            return;
        }
    }
    const std::size_t half = count / 2;
    storeRange(cells, outcomes, first, half);
    if (!m_lost)
        storeRange(cells, outcomes, first + half, count - half);
}

void ServerKeyedStore::storeBatch(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes, std::size_t first,
                                  std::size_t count)
{
    // A key met again within the batch goes in a later round, so each
    // round's statements meet every key once (the server's ON CONFLICT and
    // UPDATE ... FROM cannot take a key twice) and a repeat updates the
    // row its first occurrence made.
    m_rounds.assign(count, 0);
    m_seen.clear();
    std::uint32_t rounds = 1;
    for (std::size_t r = 0; r < count; ++r) {
        const ValueView& key = cells[(first + r) * m_asked + m_columns[m_key].asked];
        const auto* text = std::get_if<std::string_view>(&key);
        if (!text)
            continue;
        m_folded.assign(*text);
        if (m_ignoreCase)
            for (char& c : m_folded)
                c = asciiLower(c);
        auto [at, added] = m_seen.try_emplace(m_folded, 0);
        if (!added)
            rounds = std::max(rounds, ++at->second + 1);
        m_rounds[r] = at->second;
    }

    const std::string stage(kStage);
    m_session->copyInBegin("COPY " + stage + " (brimora_seq, brimora_round, " + m_columnList + ") FROM STDIN",
                           "gravar os registros em lote");
    try {
        m_copy.clear();
        for (std::size_t r = 0; r < count; ++r) {
            m_copy += std::to_string(r);
            m_copy += '\t';
            m_copy += std::to_string(m_rounds[r]);
            m_copy += m_lines[first + r];
            m_copy += '\n';
            // Smaller than a socket's buffer, so that the server reads one
            // piece while the next is made.
            if (m_copy.size() >= (1u << 15)) {
                m_session->copyInPut(m_copy, "gravar os registros em lote");
                m_copy.clear();
            }
        }
        if (!m_copy.empty())
            m_session->copyInPut(m_copy, "gravar os registros em lote");
    } catch (...) {
        m_session->copyInCancel();
        throw;
    }
    m_session->copyInEnd("gravar os registros em lote");

    if (m_statements.store.empty())
        prepareStatements();
    std::vector<KeyedOutcome> results(count);
    if (rounds == 1 && insertedAsTheyAre()) {
        for (KeyedOutcome& result : results)
            result.kind = KeyedOutcome::Kind::Inserted;
        rounds = 0; // every row went in: no round is left to look up
    }
    std::uint32_t spareRound = rounds;
    for (std::uint32_t round = 0; round < rounds; ++round) {
        m_rewritten.clear();
        takeFound(
            m_session->directPrepared(m_statements.store, {std::to_string(round)}, "gravar o registro", m_info.name),
            results);
        if (!m_rewritten.empty()) {
            // Moved to a round of their own, and stored the locked way.
            const std::string again = std::to_string(spareRound++);
            std::string seqs;
            for (const std::size_t seq : m_rewritten) {
                seqs += (seqs.empty() ? "" : ", ") + std::to_string(seq);
                results[seq] = KeyedOutcome{};
            }
            m_session->direct("UPDATE " + stage + " SET brimora_round = " + again + " WHERE brimora_seq IN (" + seqs
                                  + ")",
                              "gravar o registro", m_info.name);
            m_rewritten.clear();
            const std::size_t found = takeFound(
                m_session->directPrepared(m_statements.lockedRead, {again}, "gravar o registro", m_info.name), results);
            if (found > 0)
                m_session->directPrepared(m_statements.update, {again}, "gravar o registro", m_info.name);
            m_session->directPrepared(m_statements.insertAbsent, {again}, "incluir o registro", m_info.name);
        }
        for (std::size_t r = 0; r < count; ++r)
            if (m_rounds[r] == round && results[r].kind != KeyedOutcome::Kind::Updated)
                results[r].kind = KeyedOutcome::Kind::Inserted;
    }
    m_session->direct("TRUNCATE " + stage, "gravar os registros em lote", m_info.name);
    for (std::size_t r = 0; r < count; ++r)
        outcomes[first + r] = std::move(results[r]);
}

// Into a table that was empty (a first import, or a wiped table) the
// staged rows simply go in: the unique key index itself tells, by refusing
// them, that one of their keys is there after all (an earlier batch's, or
// another session's). Looking each key up first costs such a batch half as
// long again. A refused batch is undone alone (its statement has a
// savepoint of its own) and false returned; from then on every batch is
// looked up, so a run leaves at most one refusal in the server's log.
bool ServerKeyedStore::insertedAsTheyAre()
{
    if (!m_insertFirst)
        m_insertFirst = m_unique
                        && m_session->direct("SELECT NOT EXISTS (SELECT 1 FROM " + m_info.qualified + ")",
                                             "gravar os registros em lote", m_info.name)
                                   .text(0, 0)
                               == "t";
    if (!*m_insertFirst)
        return false;
    try {
        m_session->execPrepared(m_statements.insertAll, {std::string("0")}, "incluir o registro", m_info.name);
        return true;
    } catch (const Error& error) {
        if (endsWriting(error))
            throw;
        m_insertFirst = false;
        return false;
    }
}

// A row's values from an answer that gives them, as text, after the
// staging row's number: in the order asked, Null for a column the table
// lacks.
void ServerKeyedStore::valuesAt(const Result& answer, int row, std::vector<Value>& values) const
{
    values.assign(m_asked, Value{Null{}});
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (!answer.isNull(row, static_cast<int>(c) + 1))
            values[m_columns[c].asked] =
                valueOfText(m_columns[c].field->type, answer.text(row, static_cast<int>(c) + 1));
}

// Reads a round's answer: per row found, its values (unless they were
// already the new ones, which it says), and whether the row was written
// (or will be, the locked way). The first row found for a key gives its
// values. A changed row left unwritten goes to m_rewritten. Returns how
// many rows were found.
std::size_t ServerKeyedStore::takeFound(const Result& found, std::vector<KeyedOutcome>& results)
{
    const int sameAt = static_cast<int>(m_columns.size()) + 1;
    const int writtenAt = sameAt + 1;
    std::size_t rows = 0;
    for (int row = 0; row < found.rows(); ++row) {
        const std::size_t seq = seqAt(found, row);
        if (seq >= results.size())
            continue;
        const bool same = found.text(row, sameAt) == "t";
        if (!same && found.text(row, writtenAt) != "t") {
            if (m_rewritten.empty() || m_rewritten.back() != seq)
                m_rewritten.push_back(seq);
            continue;
        }
        KeyedOutcome& outcome = results[seq];
        if (outcome.kind == KeyedOutcome::Kind::Updated)
            continue;
        ++rows;
        outcome.kind = KeyedOutcome::Kind::Updated;
        outcome.unchanged = same;
        if (same)
            outcome.before.clear();
        else
            valuesAt(found, row, outcome.before);
    }
    return rows;
}

// The keys go to the staging table in one COPY and come back joined to
// their rows in one statement: no round trip per key.
void ServerKeyedStore::find(std::span<const std::string_view> keys, std::span<FoundRow> rows)
{
    const std::size_t count = std::min(keys.size(), rows.size());
    for (std::size_t r = 0; r < count; ++r)
        rows[r].reset();
    if (count == 0)
        return;
    prepareStage();
    const Column& keyColumn = m_columns[m_key];
    const std::string stage(kStage);
    m_session->copyInBegin("COPY " + stage + " (brimora_seq, " + keyColumn.quoted + ") FROM STDIN", "ler os registros");
    try {
        m_copy.clear();
        for (std::size_t r = 0; r < count; ++r) {
            m_copy += std::to_string(r);
            m_copy += '\t';
            appendValue(m_copy, keyColumn, ValueView{keys[r]});
            m_copy += '\n';
            if (m_copy.size() >= (1u << 15)) {
                m_session->copyInPut(m_copy, "ler os registros");
                m_copy.clear();
            }
        }
        if (!m_copy.empty())
            m_session->copyInPut(m_copy, "ler os registros");
    } catch (...) {
        m_session->copyInCancel();
        throw;
    }
    m_session->copyInEnd("ler os registros");

    const auto keyOf = [&](std::string_view alias) {
        const std::string column = std::string(alias) + "." + keyColumn.quoted;
        return m_ignoreCase ? caseBlindKey(column) : column;
    };
    std::string list;
    for (const Column& column : m_columns)
        list += ", t." + column.quoted + "::text";
    const Result found = m_session->direct("SELECT s.brimora_seq" + list + " FROM " + stage + " s JOIN "
                                               + m_info.qualified + " t ON " + keyOf("t") + " = " + keyOf("s"),
                                           "ler os registros", m_info.name);
    for (int row = 0; row < found.rows(); ++row) {
        const std::size_t seq = seqAt(found, row);
        if (seq >= count || rows[seq])
            continue;
        valuesAt(found, row, rows[seq].emplace());
    }
    m_session->direct("TRUNCATE " + stage, "ler os registros", m_info.name);
}

void ServerKeyedStore::readRows(std::string_view table, const RowCallback& removed)
{
    std::vector<Value> row(m_asked, Value{Null{}});
    m_session->copyOut("COPY (SELECT " + m_columnList + " FROM " + std::string(table) + ") TO STDOUT", "ler a tabela",
                       [&](std::string_view line) {
                           std::size_t at = 0;
                           for (const Column& column : m_columns) {
                               const std::size_t tab = line.find('\t', at);
                               const std::string_view field =
                                   line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at);
                               at = tab == std::string_view::npos ? line.size() : tab + 1;
                               if (field == "\\N")
                                   row[column.asked] = Null{};
                               else if (field.find('\\') == std::string_view::npos)
                                   row[column.asked] = valueOfText(column.field->type, field);
                               else
                                   row[column.asked] = valueOfText(column.field->type, unescapeCopyText(field));
                           }
                           removed(row);
                       });
}

std::int64_t ServerKeyedStore::removeAll(const RowCallback& removed, std::string_view copy)
{
    if (copy.empty()) {
        if (removed)
            readRows(m_info.qualified, removed);
        return m_session->exec("DELETE FROM " + m_info.qualified, "executar o comando", m_info.name).affected();
    }
    const std::string name = quoteIdentifier(lowerAscii(copy));
    if (auto old = readTable(*m_session, copy))
        m_session->exec("DROP TABLE " + old->qualified, "substituir a cópia da tabela", copy);
    m_session->exec("CREATE TABLE " + name + " AS TABLE " + m_info.qualified + " WITH NO DATA", "copiar a tabela",
                    m_info.name);
    // One statement, one snapshot: a row another session commits meanwhile
    // is either moved or stays in the table, never lost.
    const std::int64_t moved = m_session
                                   ->exec("WITH gone AS (DELETE FROM " + m_info.qualified + " RETURNING *) INSERT INTO "
                                              + name + " SELECT * FROM gone",
                                          "copiar e apagar a tabela", m_info.name)
                                   .affected();
    if (removed)
        readRows(name, removed);
    return moved;
}

} // namespace

std::unique_ptr<KeyedStore> openKeyedStore(std::shared_ptr<Session> session, std::string_view table,
                                           std::string_view keyIndex, const std::vector<std::string>& columns)
{
    TableInfo info = requireTable(*session, table);
    for (const Index& index : info.indexes) {
        if (index.fields.empty() || !equalsNoCase(index.name, keyIndex) || !findField(info, index.fields.front()))
            continue;
        const Index key = index;
        return std::make_unique<ServerKeyedStore>(std::move(session), std::move(info), key, columns);
    }
    throw Error(Error::Kind::NotFound,
                "O índice \"" + std::string(keyIndex) + "\" não existe na tabela \"" + info.name + "\".", 0,
                std::string(keyIndex));
}

} // namespace brimora::dao::pg
