/*
 * Opens, creates and runs a database kept in one SQLite file behind the Engine interface. openFile
 * checks the path and the file's header before SQLite touches it, createFile makes the file
 * exclusively and stamps it with an application id, and both yield a FileEngine holding a shared
 * Connection that cursors, transactions and row writers hold too. FileEngine turns schema and data
 * requests into SQL on that connection, and transactions nest through a depth counter on the
 * Connection: BEGIN at depth 0, savepoints above it. FileRows packs appended rows into multi-row
 * INSERTs, and compactDatabase writes a vacuumed copy to a new file, carrying over the source's
 * ownership and permission bits where the system allows.
 */
#include "platform/dao/file/FileEngine.h"

#include "platform/dao/file/Connection.h"
#include "platform/dao/file/FileKeyedStore.h"
#include "platform/dao/file/FileOperations.h"
#include "platform/dao/file/FileValues.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimora::dao {

namespace fs = std::filesystem;

namespace file {

namespace {

constexpr char kSqliteHeader[] = "SQLite format 3"; // 16 bytes with its NUL
// Marks the files this program creates ("KBRM").
constexpr int kApplicationId = 0x4B42524D;

// Wraps a path in double quotes for error messages only.
std::string quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Jet accepts "DELETE * FROM table"; SQLite knows the same statement
// without the star.
std::string translateJetSql(std::string_view sql)
{
    // Only a statement that begins the Jet way is rewritten, and leading whitespace is kept: "
    // delete *  from t" becomes "  DELETE from t". Anything else comes back unchanged.
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < sql.size() && isSpace(sql[i]))
            ++i;
    };
    // Matches without case and moves past the word only on success.
    auto word = [&](std::string_view expected) {
        if (sql.size() - i < expected.size() || !equalsNoCase(sql.substr(i, expected.size()), expected))
            return false;
        i += expected.size();
        return true;
    };
    skipSpace();
    const std::size_t start = i;
    // DELETE must be followed by whitespace, so a name that merely starts with DELETE is left
    // alone.
    if (!word("DELETE") || i >= sql.size() || !isSpace(sql[i]))
        return std::string(sql);
    skipSpace();
    if (i >= sql.size() || sql[i] != '*')
        return std::string(sql);
    ++i;
    skipSpace();
    const std::size_t from = i;
    // FROM must be followed by whitespace or a quote or bracket opening the table name, so a word
    // such as FROMAGE does not match.
    if (!word("FROM") || i >= sql.size() || !(isSpace(sql[i]) || sql[i] == '"' || sql[i] == '['))
        return std::string(sql);
    return std::string(sql.substr(0, start)) + "DELETE " + std::string(sql.substr(from));
}

// Opens the SQLite handle with the given flags, switches on extended result codes and installs
// waitWhileBusy with the Connection as its context, so SQLite's busy waits go through
// options.onBusy and the busy timeout.
std::shared_ptr<Connection> connect(const fs::path& path, int flags, bool readOnly, OpenOptions options)
{
    auto connection = std::make_shared<Connection>();
    connection->path = path;
    connection->readOnly = readOnly;
    connection->busyTimeoutMs = static_cast<int>(options.busyTimeout.count());
    // A connection is only ever used by one thread at a time (work on a
    // thread of its own opens its own), so SQLite's lock around every call
    // would only cost: about 4 % of an import.
    const int rc = sqlite3_open_v2(path.c_str(), &connection->db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // With no handle there is nothing more to report than the code.
        if (!connection->db)
            throw Error(Error::Kind::Sql, "Não foi possível abrir o banco de dados " + quoted(path) + ".", rc);
        raise(*connection, rc, "abrir o banco de dados");
    }
    sqlite3_extended_result_codes(connection->db, 1);
    connection->onBusy = options.onBusy;
    sqlite3_busy_handler(connection->db, waitWhileBusy, connection.get());
    return connection;
}

void executeOn(Connection& connection, std::string_view sql, std::string_view action)
{
    Statement statement(connection, sql);
    while (statement.step(action)) {
    }
}

// Zero or a negative size leaves SQLite's own cache size; 8192 gives cache_size = -8192.
void setPageCache(Connection& connection, const OpenOptions& options)
{
    // Negative: a size in KiB rather than in pages.
    if (options.pageCacheKiB > 0)
        executeOn(connection, "PRAGMA cache_size = -" + std::to_string(options.pageCacheKiB), "abrir o banco de dados");
}

// An open transaction: BEGIN IMMEDIATE at the outside, so that the file's
// writer lock is taken (or waited for) at once; a savepoint inside.
class FileTransaction final : public EngineTransaction {
public:
    // depth is the nesting level this transaction began at; ending it in either direction sets the
    // connection back to that level. Example: the outer transaction has depth 0, an inner one
    // depth 1 and savepoint brimora_1; committing the inner one sets transactionDepth back to 1.
    FileTransaction(std::shared_ptr<Connection> connection, int depth)
        : m_connection(std::move(connection))
        , m_depth(depth)
    {
    }

    void commit() override
    {
        if (!m_connection->db)
            refuseClosedDatabase();
        Connection& connection = *m_connection;
        if (m_depth == 0)
            executeOn(connection, "COMMIT", "gravar a transação");
        else
            executeOn(connection, "RELEASE brimora_" + std::to_string(m_depth), "gravar a transação");
        connection.transactionDepth = m_depth;
    }

    // Errors from sqlite3_exec are ignored here, so a rollback never throws.
    void rollback() noexcept override
    {
        if (!m_connection->db)
            return;
        Connection& connection = *m_connection;
        if (m_depth == 0) {
            sqlite3_exec(connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            const std::string name = "brimora_" + std::to_string(m_depth);
            // ROLLBACK TO keeps the savepoint open, so RELEASE must follow to remove it.
            const std::string sql = "ROLLBACK TO " + name + "; RELEASE " + name;
            sqlite3_exec(connection.db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        connection.transactionDepth = m_depth;
    }

private:
    std::shared_ptr<Connection> m_connection;
    int m_depth;
};

// Appends rows through a prepared INSERT of several rows at once: one
// statement per row costs SQLite nearly twice as much per row when the
// table has an index. The rows of a batch are held until it is full (or
// finish() comes); a failure then loses the batch, as the transaction the
// rows are written in is given up by the caller anyway.
class FileRows final : public RowWriter::Impl {
public:
    // A batch is as many rows as fit in SQLite's parameter limit, at most kBatchRows. Examples: a
    // limit of 999 with 40 columns gives 24 rows; a limit of 32766 with 10 columns gives 32. With
    // no columns each batch is one row.
    FileRows(std::shared_ptr<Connection> connection, std::string table, int columns)
        : m_connection(std::move(connection))
        , m_table(std::move(table))
        , m_columns(columns)
    {
        const int limit = sqlite3_limit(m_connection->handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        m_batchRows = std::max(1, std::min(kBatchRows, m_columns > 0 ? limit / m_columns : 1));
        m_slots.resize(static_cast<std::size_t>(m_batchRows) * static_cast<std::size_t>(std::max(m_columns, 1)));
    }

    void null() override { next().kind = Slot::Kind::Null; }
    void integer(std::int64_t value) override
    {
        Slot& slot = next();
        slot.kind = Slot::Kind::Int;
        slot.i = value;
    }
    void real(double value) override
    {
        Slot& slot = next();
        slot.kind = Slot::Kind::Real;
        slot.d = value;
    }
    void text(std::string_view value) override
    {
        Slot& slot = next();
        slot.kind = Slot::Kind::Text;
        slot.s.assign(value);
    }
    void currency(Currency value) override { setAmount(next(), value); }
    void blob(std::string_view bytes) override
    {
        Slot& slot = next();
        slot.kind = Slot::Kind::Blob;
        slot.s.assign(bytes);
    }
    // A row with fewer values than columns is refused; a full batch is written at once.
    void endRow() override
    {
        if (m_bound != m_columns)
            refuseValueCount(m_table, static_cast<std::size_t>(m_bound), static_cast<std::size_t>(m_columns));
        m_bound = 0;
        if (++m_rows == m_batchRows)
            store();
    }
    // Writes the last, partial batch; rows held when finish is not called are never written.
    void finish() override
    {
        if (m_rows > 0)
            store();
    }

private:
    static constexpr int kBatchRows = 32;

    // Slots lie row after row: with 3 columns, the second value of row 2 is slot 7. A value beyond
    // the column count is refused before any slot is touched.
    Slot& next()
    {
        if (m_bound >= m_columns)
            refuseValueCount(m_table, static_cast<std::size_t>(m_bound) + 1, static_cast<std::size_t>(m_columns));
        return m_slots[static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_columns)
                       + static_cast<std::size_t>(m_bound++)];
    }

    // The full-batch statement is prepared once; the tail statement is reused only while the tail
    // keeps the same row count. Example: 2 columns and 3 rows give INSERT INTO t VALUES (?, ?),
    // (?, ?), (?, ?).
    Statement& statementFor(int rows)
    {
        Statement& statement = rows == m_batchRows ? m_batch : m_tail;
        if (statement.isPrepared() && (rows == m_batchRows || m_tailRows == rows))
            return statement;
        std::string sql = "INSERT INTO " + quoteIdentifier(m_table) + " VALUES ";
        for (int r = 0; r < rows; ++r) {
            sql += r ? ", (" : "(";
            for (int c = 0; c < m_columns; ++c)
                sql += c ? ", ?" : "?";
            sql += ")";
        }
        statement = Statement(*m_connection, sql);
        if (rows != m_batchRows)
            m_tailRows = rows;
        return statement;
    }

    void store()
    {
        // m_rows is zeroed before anything can throw, so a failed batch is dropped rather than
        // written again with the next one.
        const int rows = m_rows;
        m_rows = 0;
        Statement& insert = statementFor(rows);
        StatementReset reset(insert);
        const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(m_columns);
        // Parameters are numbered 1 to rows × columns in slot order, which is the order of the
        // question marks in the SQL.
        for (std::size_t k = 0; k < count; ++k)
            bindSlot(insert, static_cast<int>(k) + 1, m_slots[k]);
        insert.step("gravar o registro");
    }

    std::shared_ptr<Connection> m_connection;
    std::string m_table;
    int m_columns;
    int m_batchRows = 1;
    int m_bound = 0;
    int m_rows = 0; // complete rows held, not yet stored
    std::vector<Slot> m_slots;
    Statement m_batch;
    Statement m_tail; // the last, shorter batch
    int m_tailRows = 0;
};

} // namespace

// The database in one SQLite file: its rows keep the order they were
// added in, its text compares without case where a column says so, and it
// is shared with other programs through SQLite's own file locks.
class FileEngine final : public Engine {
public:
    // created is true only when createFile made the file, which decides whether undoCreate deletes
    // it.
    FileEngine(std::shared_ptr<Connection> connection, bool created)
        : m_connection(std::move(connection))
        , m_created(created)
    {
    }

    // Every operation goes through here, so all of them refuse once the connection is gone or its
    // handle closed.
    Connection& connection() const
    {
        if (!m_connection || !m_connection->db)
            refuseClosedDatabase();
        return *m_connection;
    }

    bool isOpen() const override { return m_connection && m_connection->db; }
    bool isReadOnly() const override { return m_connection && m_connection->readOnly; }
    Location location() const override { return Location::file(path()); }
    const fs::path& path() const override
    {
        // A static empty path, so the returned reference stays valid when there is no connection.
        static const fs::path none;
        return m_connection ? m_connection->path : none;
    }

    // Returns the count SQLite reports for its most recent completed INSERT, UPDATE or DELETE on
    // this connection.
    std::int64_t execute(std::string_view sql) override
    {
        Connection& c = connection();
        executeOn(c, translateJetSql(sql), "executar o comando");
        return sqlite3_changes64(c.db);
    }

    // The same vector is refilled for each row: a NULL column becomes nullopt, any other its text.
    // A negative column count gives empty rows.
    void eachRow(std::string_view sql, int columns, const Database::RowTexts& each) override
    {
        Statement statement(connection(), sql);
        StatementReset reset(statement);
        std::vector<std::optional<std::string_view>> row(static_cast<std::size_t>(std::max(columns, 0)));
        while (statement.step("ler o banco de dados")) {
            for (int c = 0; c < columns; ++c)
                row[static_cast<std::size_t>(c)] = statement.columnStorageType(c) == SQLITE_NULL
                                                       ? std::nullopt
                                                       : std::optional(statement.columnText(c));
            each(row);
        }
    }

    // quick_check answers with the single row "ok" when it finds nothing; otherwise its first
    // message becomes the failure.
    Result<void> checkDamage() override
    {
        try {
            const std::vector<std::string> problems = texts("PRAGMA quick_check");
            if (problems.size() == 1 && problems.front() == "ok")
                return {};
            return Failure(problems.empty() ? "a verificação não respondeu" : problems.front(), path().string());
        } catch (const Error& error) {
            // Pages too damaged to be read at all are damage too, said by the
            // read that failed.
            if (error.kind() != Error::Kind::Corrupt && error.kind() != Error::Kind::NotADatabase)
                throw;
            return Failure(error.what(), path().string());
        }
    }

    std::string columnType(int fieldType, bool ignoreCase, int precision, int scale) const override
    {
        return fileColumnType(fieldType, ignoreCase, precision, scale);
    }

    bool redeclareColumns(std::string_view table, const std::vector<ColumnDeclaration>& columns) override
    {
        return file::redeclareColumns(*this, connection(), table, columns);
    }

    // The name is compared without case, as table names elsewhere in this engine are.
    bool hasTable(std::string_view table) override
    {
        Statement statement(connection(),
                            "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        StatementReset reset(statement);
        statement.bindText(1, table);
        return statement.step("ler a estrutura do banco de dados");
    }

    TableShape readTable(std::string_view name) override
    {
        const Connection& c = connection();
        TableShape shape;
        {
            Statement table(c, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
            StatementReset reset(table);
            table.bindText(1, name);
            if (!table.step("ler a estrutura da tabela"))
                throw Error(Error::Kind::NotFound, "A tabela \"" + std::string(name) + "\" não existe.", 0,
                            std::string(name));
            shape.name = std::string(table.columnText(0));
        }
        {
            Statement columns(c, "SELECT name, type FROM pragma_table_info(?1)");
            StatementReset reset(columns);
            columns.bindText(1, shape.name);
            while (columns.step("ler as colunas da tabela")) {
                Field f;
                f.name = std::string(columns.columnText(0));
                f.declaredType = std::string(columns.columnText(1));
                f.type = fieldTypeOf(f.declaredType);
                shape.fields.push_back(std::move(f));
            }
        }
        {
            Statement list(c, "SELECT name, \"unique\", origin FROM pragma_index_list(?1) ORDER BY seq");
            StatementReset reset(list);
            list.bindText(1, shape.name);
            while (list.step("ler os índices da tabela")) {
                Index index;
                index.name = std::string(list.columnText(0));
                index.unique = list.columnInt(1) != 0;
                // An origin of "pk" marks the index SQLite made for a primary key.
                index.primary = list.columnText(2) == "pk";
                shape.indexes.push_back(std::move(index));
            }
        }
        // "WHERE key" keeps only key columns, in index order. Whether an index ignores case is
        // read from the collation of its first column only.
        Statement info(c, "SELECT name, coll FROM pragma_index_xinfo(?1) WHERE key ORDER BY seqno");
        for (Index& index : shape.indexes) {
            StatementReset reset(info);
            info.bindText(1, index.name);
            while (info.step("ler os índices da tabela")) {
                if (index.fields.empty())
                    index.ignoreCase = equalsNoCase(info.columnText(1), "NOCASE");
                index.fields.emplace_back(info.columnText(0));
            }
        }
        return shape;
    }

    // Names match without case; when several do, the last one listed is dropped, under its stored
    // name.
    void dropIndex(std::string_view table, std::string_view name) override
    {
        const TableShape shape = readTable(table);
        const Index* index = nullptr;
        for (const Index& i : shape.indexes)
            if (equalsNoCase(i.name, name))
                index = &i;
        if (!index)
            throw Error(Error::Kind::NotFound,
                        "O índice \"" + std::string(name) + "\" não existe na tabela \"" + shape.name + "\".", 0,
                        std::string(name));
        executeOn(connection(), "DROP INDEX " + quoteIdentifier(index->name), "excluir o índice");
    }

    // ignoreCase puts NOCASE on every field: fields a and b give (a COLLATE NOCASE, b COLLATE
    // NOCASE), with the names quoted.
    void createIndex(std::string_view table, const Index& index) override
    {
        if (index.fields.empty())
            throw Error(Error::Kind::Usage, "O índice \"" + index.name + "\" não tem campos.", 0, index.name);
        std::string sql = index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        sql += quoteIdentifier(index.name) + " ON " + quoteIdentifier(table) + " (";
        for (std::size_t i = 0; i < index.fields.size(); ++i) {
            if (i)
                sql += ", ";
            sql += quoteIdentifier(index.fields[i]);
            if (index.ignoreCase)
                sql += " COLLATE NOCASE";
        }
        sql += ")";
        executeOn(connection(), sql, "criar o índice");
    }

    std::unique_ptr<EngineCursor> openCursor(std::string_view table) override
    {
        // The shape is read afresh each time, so a cursor sees the table's current columns and
        // indexes.
        const TableShape shape = readTable(table);
        return file::openCursor(m_connection, shape);
    }

    // Example: the first call runs BEGIN IMMEDIATE and leaves depth 1; a nested call runs
    // SAVEPOINT brimora_1 and leaves depth 2; committing that one runs RELEASE brimora_1 and goes
    // back to 1. A read-only connection starts with plain BEGIN, which asks for no write lock.
    std::unique_ptr<EngineTransaction> beginTransaction() override
    {
        Connection& c = connection();
        const int depth = c.transactionDepth;
        if (depth == 0)
            executeOn(c, c.readOnly ? "BEGIN" : "BEGIN IMMEDIATE", "iniciar a transação");
        else
            executeOn(c, "SAVEPOINT brimora_" + std::to_string(depth), "iniciar a transação");
        ++c.transactionDepth;
        return std::make_unique<FileTransaction>(m_connection, depth);
    }

    // A file's rows keep their order, and its transaction holds the whole
    // file: neither needs anything done.
    void keepOrder(std::string_view) override {}
    void lockRows(std::string_view) override {}

    // Any earlier copy is dropped first. CREATE TABLE AS SELECT copies columns and rows but no
    // indexes.
    void copyTable(std::string_view table, std::string_view copy) override
    {
        Connection& c = connection();
        executeOn(c, "DROP TABLE IF EXISTS " + quoteIdentifier(copy), "substituir a cópia da tabela");
        executeOn(c, "CREATE TABLE " + quoteIdentifier(copy) + " AS SELECT * FROM " + quoteIdentifier(table),
                  "copiar a tabela");
    }

    // Returns the number of rows deleted from the source, which is the number just copied.
    std::int64_t moveRows(std::string_view table, std::string_view copy) override
    {
        Connection& c = connection();
        copyTable(table, copy);
        executeOn(c, "DELETE FROM " + quoteIdentifier(table), "apagar a tabela");
        return sqlite3_changes64(c.db);
    }

    void compact() override
    {
        Connection& c = connection();
        // The transaction check comes first, then the read-only one; SQLite does not run VACUUM
        // inside a transaction.
        if (c.transactionDepth > 0)
            throw Error(Error::Kind::Usage, "O banco de dados não pode ser compactado durante uma transação.");
        if (c.readOnly)
            throw Error(Error::Kind::ReadOnly,
                        "O banco de dados " + quoted(c.path) + " é somente leitura; ele não foi compactado.");
        executeOn(c, "VACUUM", "compactar o banco de dados");
    }

    std::string storedName(std::string_view name) const override { return std::string(name); }
    bool textHoldsNul() const override { return true; }

    // Every column here is created with ignoreCase false.
    void createTable(std::string_view table, const std::vector<ColumnSpec>& columns) override
    {
        std::string sql = "CREATE TABLE " + quoteIdentifier(table) + " (";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const ColumnSpec& c = columns[i];
            sql += (i ? ", " : "") + quoteIdentifier(c.name) + " "
                   + fileColumnType(c.type, false, c.precision, c.scale);
        }
        sql += ")";
        executeOn(connection(), sql, "criar a tabela");
    }

    void dropTable(std::string_view table) override
    {
        executeOn(connection(), "DROP TABLE " + quoteIdentifier(table), "excluir a tabela");
    }

    std::int64_t rowCount(std::string_view table) override
    {
        Statement count(connection(), "SELECT count(*) FROM " + quoteIdentifier(table));
        StatementReset reset(count);
        count.step("contar os registros");
        return count.columnInt(0);
    }

    // Rows are bound by position, so each must give one value per column in table order.
    std::unique_ptr<RowWriter::Impl> appendRows(std::string_view table) override
    {
        const TableShape shape = readTable(table);
        return std::make_unique<FileRows>(m_connection, shape.name, static_cast<int>(shape.fields.size()));
    }

    std::unique_ptr<KeyedStore> keyedStore(std::string_view table, std::string_view keyIndex,
                                           const std::vector<std::string>& columns) override
    {
        return openKeyedStore(m_connection, readTable(table), keyIndex, columns);
    }

    std::unique_ptr<WipeCopy> wipeCopy(std::string_view table, std::string_view fileName,
                                       std::string_view /*tableName*/) override
    {
        return file::wipeCopy(connection().path, table, fileName);
    }

    std::unique_ptr<KeptCopy> keptCopy(std::string_view table, const fs::path& file,
                                       std::string_view /*tableName*/) override
    {
        return file::keptCopy(*this, table, file);
    }

    Database writableCopy(const fs::path& target, OpenOptions options) const override
    {
        return file::writableCopy(connection().path, target, std::move(options));
    }

    // Only a file this engine made is removed; one it opened stays.
    void undoCreate() noexcept override
    {
        if (!m_connection)
            return;
        // The path is copied out first because it belongs to the Connection being released; a
        // failed removal is ignored.
        const fs::path made = m_connection->path;
        m_connection.reset();
        std::error_code ec;
        if (m_created)
            fs::remove(made, ec);
    }

private:
    std::shared_ptr<Connection> m_connection;
    bool m_created;
};

namespace {

// The checks run in order: missing, not a regular file, empty, wrong header. Only a file passing
// all of them reaches SQLite.
std::shared_ptr<FileEngine> openFileEngine(const fs::path& path, const OpenOptions& options)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status))
        throw Error(Error::Kind::NotFound, "O banco de dados " + quoted(path) + " não foi encontrado.", 0,
                    path.string());
    if (!fs::is_regular_file(status))
        throw Error(Error::Kind::NotADatabase, quoted(path) + " não é um arquivo de banco de dados.", 0, path.string());
    if (fs::file_size(path, ec) == 0)
        throw Error(Error::Kind::NotADatabase,
                    "O arquivo " + quoted(path) + " está vazio; não é um banco de dados SQLite.", 0, path.string());
    // Checked before SQLite sees the file, so that an Access file or any
    // other stays exactly as it is.
    if (!isSqliteFile(path))
        throw Error(Error::Kind::NotADatabase,
                    "O arquivo " + quoted(path)
                        + " não é um banco de dados SQLite (talvez um banco do Access); ele não foi alterado.",
                    0, path.string());

    constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Read-only when the caller asks, when no write bit is set, or when access() refuses writing
    // to this process.
    const bool readOnly =
        options.readOnly || (status.permissions() & anyWrite) == fs::perms::none || ::access(path.c_str(), W_OK) != 0;
    // A read-only open also makes beginTransaction use BEGIN instead of BEGIN IMMEDIATE.
    auto connection = connect(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, readOnly, options);

    // Reading the schema makes SQLite check the file and wait for a writer.
    Statement check(*connection, "SELECT count(*) FROM sqlite_schema");
    StatementReset resetCheck(check);
    check.step("ler o banco de dados");
    setPageCache(*connection, options);
    return std::make_shared<FileEngine>(std::move(connection), false);
}

} // namespace

std::shared_ptr<Engine> openFile(const fs::path& path, const OpenOptions& options)
{
    return openFileEngine(path, options);
}

// Creates the empty file itself with mode 0644 and closes it; SQLite then opens it and writes the
// database into it. Any failure after creation removes the file again.
std::shared_ptr<Engine> createFile(const fs::path& path, const OpenOptions& options)
{
    // O_EXCL makes the refusal hold even against a file appearing now.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            throw Error(Error::Kind::AlreadyExists,
                        "O arquivo " + quoted(path) + " já existe; ele não será substituído.", 0, path.string());
        throw Error(Error::Kind::Io, "Não foi possível criar " + quoted(path) + ": " + std::strerror(errno) + ".", 0,
                    path.string());
    }
    ::close(fd);
    try {
        auto connection = connect(path, SQLITE_OPEN_READWRITE, false, options);
        // Stamped at creation; openFile does not check this value.
        executeOn(*connection, "PRAGMA application_id = " + std::to_string(kApplicationId), "criar o banco de dados");
        setPageCache(*connection, options);
        return std::make_shared<FileEngine>(std::move(connection), true);
    } catch (...) {
        std::error_code ec;
        fs::remove(path, ec);
        throw;
    }
}

} // namespace file

// Compares the first 16 bytes with the SQLite header; a file shorter than that, or one that cannot
// be opened, is not SQLite.
bool isSqliteFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[sizeof file::kSqliteHeader] = {};
    if (!in.read(header, sizeof header))
        return false;
    return std::memcmp(header, file::kSqliteHeader, sizeof header) == 0;
}

// ---- Compaction into a new file

void compactDatabase(const fs::path& source, const fs::path& target, OpenOptions options)
{
    using namespace file;
    // symlink_status makes a symlink at the target, even a dangling one, count as existing.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec)))
        throw Error(Error::Kind::AlreadyExists,
                    "O arquivo de destino " + quoted(target) + " já existe; a compactação foi recusada.", 0,
                    target.string());
    // The source is opened as openFile would, with all its checks, and its owner and mode are read
    // before the copy is made.
    const std::shared_ptr<FileEngine> db = openFileEngine(source, options);
    Connection& connection = db->connection();
    struct stat sourceInfo {};
    if (::stat(source.c_str(), &sourceInfo) != 0)
        throw Error(Error::Kind::Io, "Não foi possível ler os atributos de " + quoted(source) + ".", 0,
                    source.string());

    // The copy holds everything the source holds: it is created private and
    // opened up only once it is whole, so no one can read it in between.
    const int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw Error(Error::Kind::AlreadyExists,
                        "O arquivo de destino " + quoted(target) + " já existe; a compactação foi recusada.", 0,
                        target.string());
        throw Error(Error::Kind::Io, "Não foi possível criar " + quoted(target) + ": " + std::strerror(errno) + ".", 0,
                    target.string());
    }
    // The target descriptor is closed on every exit, after fsync, fchown and fchmod have used it.
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closeTarget{fd};
    // Any failure while vacuuming removes the partial copy before rethrowing.
    try {
        // VACUUM INTO accepts an empty file as its target.
        Statement vacuum(connection, "VACUUM INTO ?1");
        vacuum.bindText(1, target.string());
        StatementReset reset(vacuum);
        vacuum.step("compactar o banco de dados");
    } catch (...) {
        fs::remove(target, ec);
        throw;
    }
    // VACUUM INTO does not sync its output; the caller is about to rely on it.
    if (::fsync(fd) != 0) {
        fs::remove(target, ec);
        throw Error(Error::Kind::Io, "Não foi possível gravar a cópia compactada " + quoted(target) + ".", 0,
                    target.string());
    }
    // Only root may give a file away; a group the process belongs to may
    // still be set. Failing either is not an error, but the group's rights
    // are then not handed to a group the source did not name.
    if (::fchown(fd, sourceInfo.st_uid, sourceInfo.st_gid) != 0) {
        // Whether the group was kept is read back below.
        [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), sourceInfo.st_gid);
    }
    struct stat targetInfo {};
    // Permission bits are copied from the source, without the group bits when the copy's group
    // differs from the source's: a 0664 source then gives a 0604 copy.
    mode_t mode = sourceInfo.st_mode & 0777;
    if (::fstat(fd, &targetInfo) == 0 && targetInfo.st_gid != sourceInfo.st_gid)
        mode &= ~static_cast<mode_t>(070);
    if (::fchmod(fd, mode) != 0) {
        fs::remove(target, ec);
        throw Error(Error::Kind::Io,
                    "Não foi possível ajustar as permissões da cópia " + quoted(target) + ": " + std::strerror(errno)
                        + ".",
                    0, target.string());
    }
}

} // namespace brimora::dao
