#include "platform/dao/Database.h"

#include "platform/dao/Connection.h"
#include "platform/dao/KeyedStore.h"
#include "platform/dao/file/FileKeyedStore.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/pg/Catalog.h"
#include "platform/dao/pg/Cursor.h"
#include "platform/dao/pg/Dialect.h"
#include "platform/dao/pg/ServerKeyedStore.h"
#include "platform/dao/pg/Session.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimora::dao {

namespace fs = std::filesystem;

namespace {

constexpr char kSqliteHeader[] = "SQLite format 3"; // 16 bytes with its NUL
// Marks the files this program creates ("KBRM").
constexpr int kApplicationId = 0x4B42524D;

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
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < sql.size() && isSpace(sql[i]))
            ++i;
    };
    auto word = [&](std::string_view expected) {
        if (sql.size() - i < expected.size() || !equalsNoCase(sql.substr(i, expected.size()), expected))
            return false;
        i += expected.size();
        return true;
    };
    skipSpace();
    const std::size_t start = i;
    if (!word("DELETE") || i >= sql.size() || !isSpace(sql[i]))
        return std::string(sql);
    skipSpace();
    if (i >= sql.size() || sql[i] != '*')
        return std::string(sql);
    ++i;
    skipSpace();
    const std::size_t from = i;
    if (!word("FROM") || i >= sql.size() || !(isSpace(sql[i]) || sql[i] == '"' || sql[i] == '['))
        return std::string(sql);
    return std::string(sql.substr(0, start)) + "DELETE " + std::string(sql.substr(from));
}

std::shared_ptr<Connection> connect(const fs::path& path, int flags, bool readOnly, OpenOptions options)
{
    auto connection = std::make_shared<Connection>();
    connection->path = path;
    connection->readOnly = readOnly;
    connection->busyTimeoutMs = static_cast<int>(options.busyTimeout.count());
    const int rc = sqlite3_open_v2(path.c_str(), &connection->db, flags, nullptr);
    if (rc != SQLITE_OK) {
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

void setPageCache(Connection& connection, const OpenOptions& options)
{
    // Negative: a size in KiB rather than in pages.
    if (options.pageCacheKiB > 0)
        executeOn(connection, "PRAGMA cache_size = -" + std::to_string(options.pageCacheKiB), "abrir o banco de dados");
}

} // namespace

bool isSqliteFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[sizeof kSqliteHeader] = {};
    if (!in.read(header, sizeof header))
        return false;
    return std::memcmp(header, kSqliteHeader, sizeof header) == 0;
}

Database::Database(std::shared_ptr<Connection> connection) : m_connection(std::move(connection)) {}

Database::Database(std::shared_ptr<pg::Session> server) : m_server(std::move(server)) {}

Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

Database Database::open(const fs::path& path, OpenOptions options)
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
    const bool readOnly =
        options.readOnly || (status.permissions() & anyWrite) == fs::perms::none || ::access(path.c_str(), W_OK) != 0;
    auto connection = connect(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, readOnly, options);

    // Reading the schema makes SQLite check the file and wait for a writer.
    Statement check(*connection, "SELECT count(*) FROM sqlite_schema");
    StatementReset resetCheck(check);
    check.step("ler o banco de dados");
    setPageCache(*connection, options);
    return Database(std::move(connection));
}

Database Database::open(const Location& location, OpenOptions options)
{
    if (location.isFile())
        return open(location.path(), options);
    return Database(pg::Session::connect(location, static_cast<int>(options.busyTimeout.count())));
}

Database Database::create(const fs::path& path, OpenOptions options)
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
        executeOn(*connection, "PRAGMA application_id = " + std::to_string(kApplicationId), "criar o banco de dados");
        setPageCache(*connection, options);
        return Database(std::move(connection));
    } catch (...) {
        std::error_code ec;
        fs::remove(path, ec);
        throw;
    }
}

bool Database::isOpen() const
{
    return (m_connection && m_connection->db) || m_server;
}

bool Database::isReadOnly() const
{
    return m_connection && m_connection->readOnly;
}

Location Database::location() const
{
    return m_server ? Location::server(m_server->display()) : Location::file(path());
}

const fs::path& Database::path() const
{
    static const fs::path none;
    return m_connection ? m_connection->path : none;
}

void Database::close() noexcept
{
    m_connection.reset();
    m_server.reset();
}

static pg::Session& live(const std::shared_ptr<pg::Session>& server)
{
    if (!server)
        throw Error(Error::Kind::Usage, "O banco de dados está fechado.");
    return *server;
}

static Connection& live(const std::shared_ptr<Connection>& connection)
{
    if (!connection || !connection->db)
        throw Error(Error::Kind::Usage, "O banco de dados está fechado.");
    return *connection;
}

void Database::execute(std::string_view sql)
{
    if (m_server) {
        const std::string text = pg::translate(sql);
        if (text.empty())
            return;
        m_recordsAffected = m_server->exec(text, "executar o comando", sql).affected();
        return;
    }
    Connection& connection = live(m_connection);
    const std::string text = translateJetSql(sql);
    executeOn(connection, text, "executar o comando");
    m_recordsAffected = sqlite3_changes64(connection.db);
}

std::vector<std::string> Database::texts(std::string_view sql)
{
    if (m_server) {
        const std::string text = pg::translate(sql);
        if (text.empty())
            return {};
        const pg::Result result = m_server->exec(text, "ler o banco de dados", sql);
        std::vector<std::string> out;
        for (int r = 0; r < result.rows(); ++r)
            out.emplace_back(result.isNull(r, 0) ? std::string_view() : result.text(r, 0));
        return out;
    }
    Connection& connection = live(m_connection);
    Statement statement(connection, sql);
    StatementReset reset(statement);
    std::vector<std::string> out;
    while (statement.step("ler o banco de dados"))
        out.emplace_back(statement.columnText(0));
    return out;
}

std::optional<std::string> Database::findDamage()
{
    if (m_server)
        return std::nullopt;
    try {
        const std::vector<std::string> problems = texts("PRAGMA quick_check");
        if (problems.size() == 1 && problems.front() == "ok")
            return std::nullopt;
        return problems.empty() ? "a verificação não respondeu" : problems.front();
    } catch (const Error& error) {
        // Pages too damaged to be read at all are damage too, said by the
        // read that failed.
        if (error.kind() != Error::Kind::Corrupt && error.kind() != Error::Kind::NotADatabase)
            throw;
        return std::string(error.what());
    }
}

std::int64_t Database::recordsAffected() const
{
    return m_recordsAffected;
}

std::string Database::columnType(int fieldType, bool ignoreCase, int precision, int scale) const
{
    return m_server ? pg::columnTypeOf(fieldType, precision, scale) : fileColumnType(fieldType, ignoreCase, precision, scale);
}

bool Database::hasTable(std::string_view table)
{
    if (m_server)
        return pg::readTable(*m_server, table).has_value();
    Connection& connection = live(m_connection);
    Statement statement(connection, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    StatementReset reset(statement);
    statement.bindText(1, table);
    return statement.step("ler a estrutura do banco de dados");
}

TableDef Database::tableDef(std::string_view table)
{
    TableDef def(m_connection, std::string(table));
    if (m_server) {
        def.m_server = m_server;
        def.refresh();
        return def;
    }
    live(m_connection);
    def.refresh();
    return def;
}

Transaction Database::beginTransaction()
{
    if (m_server) {
        pg::Session& server = live(m_server);
        const int depth = server.transactionDepth;
        if (depth == 0) {
            server.control("BEGIN", "iniciar a transação");
            try {
                // One writer per schema at a time, whichever workstation it
                // runs on; the lock ends with the transaction.
                server.control("SELECT pg_advisory_xact_lock(hashtext('brimora:' || current_schema()))",
                               "esperar pela outra estação");
            } catch (...) {
                server.execQuietly("ROLLBACK");
                throw;
            }
        } else {
            // A batch never spans a savepoint, so a rollback to one drops
            // only rows staged inside it.
            server.settle();
            server.control("SAVEPOINT brimora_" + std::to_string(depth), "iniciar a transação");
        }
        ++server.transactionDepth;
        return Transaction(m_server, depth);
    }
    Connection& connection = live(m_connection);
    const int depth = connection.transactionDepth;
    if (depth == 0)
        executeOn(connection, connection.readOnly ? "BEGIN" : "BEGIN IMMEDIATE", "iniciar a transação");
    else
        executeOn(connection, "SAVEPOINT brimora_" + std::to_string(depth), "iniciar a transação");
    ++connection.transactionDepth;
    return Transaction(m_connection, depth);
}

void Database::copyTable(std::string_view table, std::string_view copy)
{
    if (m_server) {
        const pg::TableInfo source = pg::requireTable(*m_server, table);
        const std::string name = lowerAscii(copy);
        if (auto old = pg::readTable(*m_server, copy))
            m_server->exec("DROP TABLE " + old->qualified, "substituir a cópia da tabela", copy);
        m_server->exec("CREATE TABLE " + pg::quoteIdentifier(name) + " AS TABLE " + source.qualified, "copiar a tabela",
                       table);
        return;
    }
    Connection& connection = live(m_connection);
    executeOn(connection, "DROP TABLE IF EXISTS " + quoteIdentifier(copy), "substituir a cópia da tabela");
    executeOn(connection, "CREATE TABLE " + quoteIdentifier(copy) + " AS SELECT * FROM " + quoteIdentifier(table),
              "copiar a tabela");
}

void Database::keepOrder(std::string_view table)
{
    if (!m_server)
        return;
    const pg::TableInfo info = pg::requireTable(*m_server, table);
    if (!info.orderColumn.empty() || !info.indexes.empty())
        return;
    try {
        // The change waits for every session that has read the table, and
        // while it waits, new readers queue behind it: it is tried briefly
        // and left for a later save rather than stall the others.
        const std::string timeout =
            std::string(m_server->exec("SELECT current_setting('lock_timeout')", "ler a configuração").text(0, 0));
        m_server->exec("SELECT set_config('lock_timeout', '200ms', true)", "dar uma ordem às linhas da tabela");
        try {
            m_server->exec("ALTER TABLE " + info.qualified + " ADD COLUMN IF NOT EXISTS "
                               + std::string(pg::kOrderColumn) + " integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY",
                           "dar uma ordem às linhas da tabela", table);
        } catch (...) {
            m_server->exec("SELECT set_config('lock_timeout', $1, true)", pg::Parameters{timeout},
                           "dar uma ordem às linhas da tabela");
            throw;
        }
        m_server->exec("SELECT set_config('lock_timeout', $1, true)", pg::Parameters{timeout},
                       "dar uma ordem às linhas da tabela");
    } catch (const Error& error) {
        if (error.kind() != Error::Kind::ReadOnly && error.kind() != Error::Kind::Busy)
            throw;
    }
}

void Database::lockRows(std::string_view table)
{
    if (!m_server)
        return;
    const pg::TableInfo info = pg::requireTable(*m_server, table);
    m_server->exec("SELECT 1 FROM " + info.qualified + " FOR UPDATE", "reservar as linhas da tabela", table);
}

std::int64_t Database::moveRows(std::string_view table, std::string_view copy)
{
    if (m_server) {
        const pg::TableInfo source = pg::requireTable(*m_server, table);
        const std::string name = pg::quoteIdentifier(lowerAscii(copy));
        if (auto old = pg::readTable(*m_server, copy))
            m_server->exec("DROP TABLE " + old->qualified, "substituir a cópia da tabela", copy);
        m_server->exec("CREATE TABLE " + name + " AS TABLE " + source.qualified + " WITH NO DATA", "copiar a tabela",
                       table);
        // One statement, one snapshot: a row another session commits
        // meanwhile is either moved or stays in the table, never lost.
        m_recordsAffected = m_server
                                ->exec("WITH gone AS (DELETE FROM " + source.qualified
                                           + " RETURNING *) INSERT INTO " + name + " SELECT * FROM gone",
                                       "copiar e apagar a tabela", table)
                                .affected();
        return m_recordsAffected;
    }
    Connection& connection = live(m_connection);
    copyTable(table, copy);
    executeOn(connection, "DELETE FROM " + quoteIdentifier(table), "apagar a tabela");
    m_recordsAffected = sqlite3_changes64(connection.db);
    return m_recordsAffected;
}

void Database::compact()
{
    if (m_server) {
        pg::Session& server = live(m_server);
        if (server.transactionDepth > 0)
            throw Error(Error::Kind::Usage, "O banco de dados não pode ser compactado durante uma transação.");
        const pg::Result tables =
            server.exec("SELECT string_agg(quote_ident(n.nspname) || '.' || quote_ident(c.relname), ', ')"
                        " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                        " WHERE c.relkind = 'r' AND n.nspname = current_schema() AND pg_has_role(c.relowner, 'USAGE')",
                        "compactar o banco de dados");
        if (tables.rows() == 1 && !tables.isNull(0, 0))
            server.exec("VACUUM (ANALYZE) " + std::string(tables.text(0, 0)), "compactar o banco de dados");
        return;
    }
    Connection& connection = live(m_connection);
    if (connection.transactionDepth > 0)
        throw Error(Error::Kind::Usage, "O banco de dados não pode ser compactado durante uma transação.");
    if (connection.readOnly)
        throw Error(Error::Kind::ReadOnly,
                    "O banco de dados " + quoted(connection.path) + " é somente leitura; ele não foi compactado.");
    executeOn(connection, "VACUUM", "compactar o banco de dados");
}

// ---- Transaction

Transaction::Transaction(std::shared_ptr<Connection> connection, int depth)
    : m_connection(std::move(connection))
    , m_depth(depth)
    , m_active(true)
{
}

Transaction::Transaction(std::shared_ptr<pg::Session> server, int depth)
    : m_server(std::move(server))
    , m_depth(depth)
    , m_active(true)
{
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_connection(std::move(other.m_connection))
    , m_server(std::move(other.m_server))
    , m_depth(other.m_depth)
    , m_active(std::exchange(other.m_active, false))
{
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    if (!m_active)
        throw Error(Error::Kind::Usage, "A transação já foi encerrada.");
    if (m_server) {
        pg::Session& server = live(m_server);
        server.settle();
        if (m_depth == 0) {
            if (server.deferredFailure) {
                const Error failure = *server.deferredFailure;
                server.deferredFailure.reset();
                throw failure;
            }
            // A transaction the server already gave up ends in "ROLLBACK"
            // without an error: that is no commit.
            const pg::Result result = server.control("COMMIT", "gravar a transação");
            m_active = false;
            server.transactionDepth = 0;
            if (result.commandTag() != "COMMIT")
                throw Error(Error::Kind::Io,
                            "O servidor " + server.display() + " desfez a transação; nada dela foi gravado.");
        } else {
            server.control("RELEASE SAVEPOINT brimora_" + std::to_string(m_depth), "gravar a transação");
            m_active = false;
            server.transactionDepth = m_depth;
        }
        return;
    }
    Connection& connection = live(m_connection);
    if (m_depth == 0)
        executeOn(connection, "COMMIT", "gravar a transação");
    else
        executeOn(connection, "RELEASE brimora_" + std::to_string(m_depth), "gravar a transação");
    m_active = false;
    connection.transactionDepth = m_depth;
}

void Transaction::rollback() noexcept
{
    if (!m_active)
        return;
    m_active = false;
    if (m_server) {
        pg::Session& server = *m_server;
        if (server.bulk) {
            server.bulk->abandonBulk();
            server.bulk = nullptr;
        }
        if (m_depth == 0) {
            server.execQuietly("ROLLBACK");
            server.deferredFailure.reset();
        } else {
            const std::string name = "brimora_" + std::to_string(m_depth);
            server.execQuietly(("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name).c_str());
        }
        server.transactionDepth = m_depth;
        return;
    }
    if (!m_connection || !m_connection->db)
        return;
    Connection& connection = *m_connection;
    if (m_depth == 0) {
        sqlite3_exec(connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const std::string name = "brimora_" + std::to_string(m_depth);
        const std::string sql = "ROLLBACK TO " + name + "; RELEASE " + name;
        sqlite3_exec(connection.db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    connection.transactionDepth = m_depth;
}

// ---- Compaction

void compactDatabase(const fs::path& source, const fs::path& target, OpenOptions options)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec)))
        throw Error(Error::Kind::AlreadyExists,
                    "O arquivo de destino " + quoted(target) + " já existe; a compactação foi recusada.", 0,
                    target.string());
    Database db = Database::open(source, options);
    Connection& connection = live(db.m_connection);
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
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closeTarget{fd};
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

// ---- Operations each engine does its own way

std::unique_ptr<KeyedStore> Database::keyedStore(std::string_view table, std::string_view keyIndex,
                                                 const std::vector<std::string>& columns)
{
    if (m_server)
        return pg::openKeyedStore(m_server, table, keyIndex, columns);
    TableDef definition = tableDef(table);
    return file::openKeyedStore(m_connection, definition, keyIndex, columns);
}

} // namespace brimora::dao
