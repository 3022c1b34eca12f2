/*
 * Implements the engine interface over one shared Session to a PostgreSQL server, turning each
 * operation into SQL sent on that session. Transactions nest through the session's
 * transactionDepth counter: the outermost one opens with BEGIN plus a per-schema advisory lock,
 * and each inner one is a savepoint named after the depth it started at. ServerTransaction ends
 * that level and sets the counter back to it. ServerRows streams appended rows through COPY FROM
 * STDIN in large chunks. openServer connects the session and wraps it in the engine.
 */
#include "platform/dao/pg/ServerEngine.h"

#include "platform/dao/NumberText.h"
#include "platform/dao/pg/Catalog.h"
#include "platform/dao/pg/Dialect.h"
#include "platform/dao/pg/ServerCursor.h"
#include "platform/dao/pg/ServerKeyedStore.h"
#include "platform/dao/pg/ServerOperations.h"
#include "platform/dao/pg/Session.h"

#include "common/NoCase.h"

#include <algorithm>
#include <string>
#include <utility>

namespace brimora::dao::pg {

namespace {

// Buffer size at which endRow sends what it holds; a whole row is added before the check, so one
// chunk can exceed this by up to a row.
constexpr std::size_t kCopyChunk = 256 * 1024;

// The outer transaction also holds the database's writer lock; inner ones
// are savepoints.
class ServerTransaction final : public EngineTransaction {
public:
    // depth is the session's transactionDepth before this transaction began: 0 for the outer
    // BEGIN, otherwise the number in its savepoint's name.
    ServerTransaction(std::shared_ptr<Session> session, int depth) : m_session(std::move(session)), m_depth(depth) {}

    void commit() override
    {
        Session& server = *m_session;
        // The depth is reset before the tag is checked, so even a commit the server turned into a
        // rollback leaves the session outside any transaction.
        if (m_depth == 0) {
            // A transaction the server already gave up ends in "ROLLBACK"
            // without an error: that is no commit.
            const Result result = server.control("COMMIT", "gravar a transação");
            server.transactionDepth = 0;
            m_done = true;
            if (result.commandTag() != "COMMIT")
                throw Error(Error::Kind::Io,
                            "O servidor " + server.display() + " desfez a transação; nada dela foi gravado.");
        } else {
            // Releasing the savepoint keeps its work inside the enclosing transaction; a savepoint
            // begun at depth 1 is brimora_1 and leaves the depth at 1 again.
            server.control("RELEASE SAVEPOINT brimora_" + std::to_string(m_depth), "gravar a transação");
            server.transactionDepth = m_depth;
            m_done = true;
        }
    }

    // Also a no-op after a successful commit, so a released savepoint or a committed transaction
    // is never rolled back afterwards.
    void rollback() noexcept override
    {
        // A commit the server turned into a rollback has nothing left to undo.
        if (m_done)
            return;
        Session& server = *m_session;
        if (m_depth == 0) {
            server.execQuietly("ROLLBACK");
        } else {
            const std::string name = "brimora_" + std::to_string(m_depth);
            // Rolling back to a savepoint keeps it defined, so it is released as well; both
            // statements go in one text through execQuietly, which keeps this method noexcept.
            server.execQuietly(("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name).c_str());
        }
        // The depth goes back to this level whether or not the quiet statements succeeded.
        server.transactionDepth = m_depth;
    }

private:
    std::shared_ptr<Session> m_session;
    int m_depth;
    bool m_done = false;
};

// A server: COPY in its text form, sent in chunks.
class ServerRows final : public RowWriter::Impl {
public:
    // Starts COPY at once with every field in table order, so each row must then supply exactly
    // info.fields.size() values.
    ServerRows(std::shared_ptr<Session> session, const TableInfo& info)
        : m_session(std::move(session))
        , m_table(info.name)
        , m_columns(info.fields.size())
    {
        std::string sql = "COPY " + info.qualified + " (";
        for (std::size_t i = 0; i < info.fields.size(); ++i)
            sql += (i ? ", " : "") + quoteIdentifier(info.fields[i].name);
        sql += ") FROM STDIN";
        m_session->copyInBegin(sql, "gravar os registros");
        m_open = true;
    }
    // A writer dropped before finish, for instance by an exception mid-row, cancels the COPY so
    // that the session can take other statements again.
    ~ServerRows() override
    {
        if (m_open)
            m_session->copyInCancel();
    }

    // \N is COPY's text-form marker for a null value.
    void null() override { field("\\N"); }
    void integer(std::int64_t value) override { field(std::to_string(value)); }
    void real(double value) override { field(numberText(value)); }
    void text(std::string_view value) override
    {
        separate();
        appendCopyText(m_buffer, value);
    }
    void currency(Currency value) override { field(value.toString()); }
    void blob(std::string_view bytes) override
    {
        // bytea's hex form; COPY's own escape doubles the backslash.
        static constexpr char kHex[] = "0123456789abcdef";
        separate();
        // In the source "\\\\x" is two backslashes and x; COPY unescapes it to \x, bytea's hex
        // prefix. Bytes 0x0A 0xFF thus go as \\x0aff.
        m_buffer += "\\\\x";
        for (unsigned char b : bytes) {
            m_buffer += kHex[b >> 4];
            m_buffer += kHex[b & 0xF];
        }
    }
    void endRow() override
    {
        // Too few values are caught here at the end of the row; too many are caught in separate as
        // soon as the extra value arrives.
        if (m_given != m_columns)
            refuseValueCount(m_table, m_given, m_columns);
        m_buffer += '\n';
        m_given = 0;
        if (m_buffer.size() >= kCopyChunk)
            flush();
    }
    void finish() override
    {
        flush();
        // Cleared before copyInEnd so that the destructor never cancels a COPY that has already
        // been ended, even when copyInEnd throws.
        m_open = false;
        m_session->copyInEnd("gravar os registros");
    }

private:
    void separate()
    {
        if (m_given >= m_columns)
            refuseValueCount(m_table, m_given + 1, m_columns);
        // Post-increment: every value except the row's first is preceded by a tab.
        if (m_given++)
            m_buffer += '\t';
    }
    void field(std::string_view text)
    {
        separate();
        m_buffer += text;
    }
    void flush()
    {
        if (!m_buffer.empty())
            m_session->copyInPut(m_buffer, "gravar os registros");
        m_buffer.clear();
    }

    std::shared_ptr<Session> m_session;
    std::string m_table;
    std::size_t m_columns;
    std::size_t m_given = 0;
    std::string m_buffer;
    bool m_open = false;
};

// Runs `change` with the session's lock wait cut short, for changes that
// queue every reader of the table behind them while they wait.
template <typename Change>
void withShortLockWait(Session& session, Change change)
{
    // The current lock_timeout is saved as text so it can be restored; set_config with true as its
    // third argument lasts only until the current transaction ends.
    const std::string timeout =
        std::string(session.exec("SELECT current_setting('lock_timeout')", "ler a configuração").text(0, 0));
    session.exec("SELECT set_config('lock_timeout', '200ms', true)", "dar uma ordem às linhas da tabela");
    try {
        change();
    } catch (...) {
        // Restored before rethrowing, so a failed change does not leave the 200ms wait in place
        // for the session's later statements.
        session.exec("SELECT set_config('lock_timeout', $1, true)", Parameters{timeout},
                     "dar uma ordem às linhas da tabela");
        throw;
    }
    session.exec("SELECT set_config('lock_timeout', $1, true)", Parameters{timeout}, "dar uma ordem às linhas da tabela");
}

// The tables of one schema on a PostgreSQL server, shared by several
// workstations: one writer at a time through an advisory lock, rows locked
// where a read must still hold at the write.
class ServerEngine final : public Engine {
public:
    explicit ServerEngine(std::shared_ptr<Session> session) : m_session(std::move(session)) {}

    // False only after undoCreate has dropped the session.
    bool isOpen() const override { return m_session != nullptr; }
    bool isReadOnly() const override { return false; }
    Location location() const override { return Location::server(m_session->display()); }
    const std::filesystem::path& path() const override
    {
        // A server has no file, so an empty path is returned; it is static because the result is a
        // reference.
        static const std::filesystem::path none;
        return none;
    }

    std::int64_t execute(std::string_view sql) override
    {
        const std::string text = translate(sql);
        // Text that translate turns into nothing runs no statement and reports zero rows affected.
        if (text.empty())
            return 0;
        return m_session->exec(text, "executar o comando", sql).affected();
    }

    void eachRow(std::string_view sql, int columns, const Database::RowTexts& each) override
    {
        const std::string text = translate(sql);
        if (text.empty())
            return;
        const Result result = m_session->exec(text, "ler o banco de dados", sql);
        // A negative column count gives an empty row. The string_views point into result, so they
        // are valid only during each call to each.
        std::vector<std::optional<std::string_view>> row(static_cast<std::size_t>(std::max(columns, 0)));
        for (int r = 0; r < result.rows(); ++r) {
            for (int c = 0; c < columns; ++c)
                row[static_cast<std::size_t>(c)] =
                    result.isNull(r, c) ? std::nullopt : std::optional(result.text(r, c));
            each(row);
        }
    }

    // The server keeps its own pages whole.
    brimora::Result<void> checkDamage() override { return {}; }

    std::string columnType(int fieldType, bool, int precision, int scale) const override
    {
        return columnTypeOf(fieldType, precision, scale);
    }

    // A server's columns are declared so from the start.
    bool redeclareColumns(std::string_view, const std::vector<ColumnDeclaration>&) override { return false; }

    bool hasTable(std::string_view table) override { return pg::readTable(*m_session, table).has_value(); }

    TableShape readTable(std::string_view table) override
    {
        TableInfo info = requireTable(*m_session, table);
        return TableShape{std::move(info.name), std::move(info.fields), std::move(info.indexes)};
    }

    void dropIndex(std::string_view table, std::string_view index) override
    {
        pg::dropIndex(*m_session, requireTable(*m_session, table), index);
    }

    void createIndex(std::string_view table, const Index& index) override
    {
        pg::createIndex(*m_session, requireTable(*m_session, table), index);
    }

    std::unique_ptr<EngineCursor> openCursor(std::string_view table) override
    {
        // The cursor gets the table's description as it is read now, and shares the session.
        return std::make_unique<ServerCursor>(m_session, requireTable(*m_session, table));
    }

    std::unique_ptr<EngineTransaction> beginTransaction() override
    {
        Session& server = *m_session;
        // The depth before the increment names the savepoint, so the first inner transaction uses
        // brimora_1.
        const int depth = server.transactionDepth;
        if (depth == 0) {
            server.control("BEGIN", "iniciar a transação");
            try {
                // One writer per schema at a time, whichever workstation it
                // runs on; the lock ends with the transaction.
                server.control("SELECT pg_advisory_xact_lock(hashtext('brimora:' || current_schema()))",
                               "esperar pela outra estação");
            } catch (...) {
                // If waiting for the lock fails, the BEGIN is undone, so transactionDepth stays 0
                // and no half-open transaction remains.
                server.execQuietly("ROLLBACK");
                throw;
            }
        } else {
            server.control("SAVEPOINT brimora_" + std::to_string(depth), "iniciar a transação");
        }
        // Incremented only after BEGIN or SAVEPOINT has succeeded.
        ++server.transactionDepth;
        return std::make_unique<ServerTransaction>(m_session, depth);
    }

    void keepOrder(std::string_view table) override
    {
        const TableInfo info = requireTable(*m_session, table);
        // A table that already has the order column or any index is left as it is.
        if (!info.orderColumn.empty() || !info.indexes.empty())
            return;
        try {
            // The change waits for every session that has read the table, and
            // while it waits, new readers queue behind it: it is tried briefly
            // and left for a later save rather than stall the others.
            withShortLockWait(*m_session, [&] {
                m_session->exec("ALTER TABLE " + info.qualified + " ADD COLUMN IF NOT EXISTS "
                                    + std::string(kOrderColumn)
                                    + " integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY",
                                "dar uma ordem às linhas da tabela", table);
            });
        } catch (const Error& error) {
            // A ReadOnly or Busy failure leaves the table unchanged, so the column can be added at
            // a later call; any other error propagates.
            if (error.kind() != Error::Kind::ReadOnly && error.kind() != Error::Kind::Busy)
                throw;
        }
    }

    void lockRows(std::string_view table) override
    {
        const TableInfo info = requireTable(*m_session, table);
        // FOR UPDATE locks every row of the table until the current transaction ends.
        m_session->exec("SELECT 1 FROM " + info.qualified + " FOR UPDATE", "reservar as linhas da tabela", table);
    }

    void copyTable(std::string_view table, std::string_view copy) override
    {
        const TableInfo source = requireTable(*m_session, table);
        // The copy's name is lowercased and then quoted; any existing table found under that name
        // is dropped first, so the copy replaces it.
        const std::string name = lowerAscii(copy);
        if (auto old = pg::readTable(*m_session, copy))
            m_session->exec("DROP TABLE " + old->qualified, "substituir a cópia da tabela", copy);
        // CREATE TABLE AS copies the columns and rows but not the source's indexes or keys.
        m_session->exec("CREATE TABLE " + quoteIdentifier(name) + " AS TABLE " + source.qualified, "copiar a tabela",
                        table);
    }

    std::int64_t moveRows(std::string_view table, std::string_view copy) override
    {
        const TableInfo source = requireTable(*m_session, table);
        const std::string name = quoteIdentifier(lowerAscii(copy));
        if (auto old = pg::readTable(*m_session, copy))
            m_session->exec("DROP TABLE " + old->qualified, "substituir a cópia da tabela", copy);
        // WITH NO DATA creates only the columns; the statement below then fills them.
        m_session->exec("CREATE TABLE " + name + " AS TABLE " + source.qualified + " WITH NO DATA", "copiar a tabela",
                        table);
        // One statement, one snapshot: a row another session commits
        // meanwhile is either moved or stays in the table, never lost.
        return m_session
            ->exec("WITH gone AS (DELETE FROM " + source.qualified + " RETURNING *) INSERT INTO " + name
                       + " SELECT * FROM gone",
                   "copiar e apagar a tabela", table)
            .affected();
    }

    void compact() override
    {
        Session& server = *m_session;
        // VACUUM cannot run inside a transaction block, so it is refused while any transaction or
        // savepoint of this session is open.
        if (server.transactionDepth > 0)
            throw Error(Error::Kind::Usage, "O banco de dados não pode ser compactado durante uma transação.");
        // One comma-separated, quoted list of every ordinary table in the current schema whose
        // owner role the user can use. It is null when there is none, and then no VACUUM runs.
        const Result tables =
            server.exec("SELECT string_agg(quote_ident(n.nspname) || '.' || quote_ident(c.relname), ', ')"
                        " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                        " WHERE c.relkind = 'r' AND n.nspname = current_schema() AND pg_has_role(c.relowner, 'USAGE')",
                        "compactar o banco de dados");
        if (tables.rows() == 1 && !tables.isNull(0, 0))
            server.exec("VACUUM (ANALYZE) " + std::string(tables.text(0, 0)), "compactar o banco de dados");
    }

    std::string storedName(std::string_view name) const override { return pg::storedName(name); }
    // Its text cannot hold a NUL character.
    bool textHoldsNul() const override { return false; }

    void createTable(std::string_view table, const std::vector<ColumnSpec>& columns) override
    {
        // Table and column names both go through storedName before they are quoted, as in the
        // engine's other name lookups.
        auto quote = [](std::string_view name) { return quoteIdentifier(pg::storedName(name)); };
        std::string sql = "CREATE TABLE " + quote(table) + " (";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const ColumnSpec& c = columns[i];
            sql += (i ? ", " : "") + quote(c.name) + " " + columnTypeOf(c.type, c.precision, c.scale);
        }
        sql += ")";
        m_session->exec(sql, "criar a tabela", table);
    }

    void dropTable(std::string_view table) override
    {
        const TableInfo info = requireTable(*m_session, table);
        m_session->exec("DROP TABLE " + info.qualified, "excluir a tabela", table);
    }

    std::int64_t rowCount(std::string_view table) override
    {
        const TableInfo info = requireTable(*m_session, table);
        const Result result = m_session->exec("SELECT count(*) FROM " + info.qualified, "contar os registros", table);
        // count(*) arrives as text, so it is parsed with stoll.
        return std::stoll(std::string(result.text(0, 0)));
    }

    std::unique_ptr<RowWriter::Impl> appendRows(std::string_view table) override
    {
        return std::make_unique<ServerRows>(m_session, requireTable(*m_session, table));
    }

    std::unique_ptr<KeyedStore> keyedStore(std::string_view table, std::string_view keyIndex,
                                           const std::vector<std::string>& columns) override
    {
        return openKeyedStore(m_session, table, keyIndex, columns);
    }

    std::unique_ptr<WipeCopy> wipeCopy(std::string_view /*table*/, std::string_view /*fileName*/,
                                       std::string_view tableName) override
    {
        return pg::wipeCopy(tableName);
    }

    std::unique_ptr<KeptCopy> keptCopy(std::string_view table, const std::filesystem::path& /*file*/,
                                       std::string_view tableName) override
    {
        return pg::keptCopy(*this, table, tableName);
    }

    // Only a file can be opened read-only, so only a file needs a copy to try a run on.
    Database writableCopy(const std::filesystem::path& /*target*/, OpenOptions /*options*/) const override
    {
        // Always throws, whatever target and options are given.
        throw Error(Error::Kind::Usage, "Um banco de dados num servidor não tem cópia em arquivo.");
    }

    // Connecting made nothing to take away.
    void undoCreate() noexcept override { m_session.reset(); }

private:
    std::shared_ptr<Session> m_session;
};

} // namespace

std::shared_ptr<Engine> openServer(const Location& location, const OpenOptions& options)
{
    // The count of options.busyTimeout, in that duration's own unit, goes to connect as an int;
    // connection failures surface from Session::connect.
    return std::make_shared<ServerEngine>(Session::connect(location, static_cast<int>(options.busyTimeout.count())));
}

} // namespace brimora::dao::pg
