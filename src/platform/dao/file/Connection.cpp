/*
 * Wraps one SQLite connection and its prepared statements, turning every failing result code into
 * an Error whose kind and Portuguese message follow the code's primary class. A Statement prepares
 * exactly one SQL command on a Connection, is bound, stepped until it returns false, then reset
 * for reuse. A failed step resets the statement and throws through raise(), which reads the
 * connection's busy-wait fields set by waitWhileBusy to say how long it waited.
 */
#include "platform/dao/file/Connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace brimora::dao::file {

namespace {

// 1500 gives "1.5" and 2000 gives "2"; whole seconds drop the decimal.
std::string seconds(int milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, milliseconds % 1000 == 0 ? "%.0f" : "%.1f", milliseconds / 1000.0);
    return text;
}

} // namespace

Connection::~Connection()
{
    if (db)
        sqlite3_close_v2(db);
}

sqlite3* Connection::handle() const
{
    if (!db)
        throw Error(Error::Kind::Usage, "O banco de dados está fechado.");
    return db;
}

// Every path throws; each kind keeps the full result code and the subject, so callers can tell an
// extended code apart.
void raise(const Connection& connection, int rc, std::string_view action, std::string subject)
{
    const std::string file = connection.path.string();
    // Extended codes share their low byte with the primary one: SQLITE_BUSY_SNAPSHOT (517) masks
    // to 5, SQLITE_BUSY.
    const int primary = rc & 0xff;
    // An open connection gives SQLite's message for its last error; a closed one only the generic
    // text for the code.
    std::string detail = connection.db ? sqlite3_errmsg(connection.db) : sqlite3_errstr(rc);
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: {
        const std::string holders = fileHolders(connection.path);
        // With onBusy the wait actually measured is reported; otherwise the configured timeout
        // stands for it.
        const int waited = connection.onBusy ? static_cast<int>(connection.waitedMs) : connection.busyTimeoutMs;
        throw Error(Error::Kind::Busy,
                    "O banco de dados \"" + file + "\" está em uso por outro programa"
                        + (holders.empty() ? std::string() : " (" + holders + ")") + "; após " + seconds(waited)
                        + " s de espera" + (connection.busyGivenUp ? ", interrompida," : "")
                        + " não foi possível " + std::string(action) + ".",
                    rc, std::move(subject));
    }
    case SQLITE_READONLY:
        throw Error(Error::Kind::ReadOnly,
                    "O banco de dados \"" + file + "\" é somente leitura; não foi possível " + std::string(action)
                        + ".",
                    rc, std::move(subject));
    case SQLITE_NOTADB:
        throw Error(Error::Kind::NotADatabase, "O arquivo \"" + file + "\" não é um banco de dados SQLite.", rc,
                    std::move(subject));
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
        throw Error(Error::Kind::Io,
                    "Não foi possível " + std::string(action) + " no banco de dados \"" + file + "\": " + detail + ".",
                    rc, std::move(subject));
    case SQLITE_CORRUPT:
        throw Error(Error::Kind::Corrupt, "Não foi possível " + std::string(action) + ": " + detail + ".", rc,
                    std::move(subject));
    case SQLITE_ABORT:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
        throw Error(Error::Kind::Aborted, "Não foi possível " + std::string(action) + ": " + detail + ".", rc,
                    std::move(subject));
    case SQLITE_CONSTRAINT:
        throw Error(Error::Kind::Constraint, "Não foi possível " + std::string(action) + ": " + detail + ".", rc,
                    std::move(subject));
    default:
        throw Error(Error::Kind::Sql, "Não foi possível " + std::string(action) + ": " + detail + ".", rc,
                    std::move(subject));
    }
}

// Inner double quotes are doubled: a"b becomes "a""b".
std::string quoteIdentifier(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        out.push_back(c);
        if (c == '"')
            out.push_back('"');
    }
    out.push_back('"');
    return out;
}

// Persistent preparation suits statements kept and reused across many rows.
Statement::Statement(const Connection& connection, std::string_view sql) : m_connection(&connection), m_sql(sql)
{
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(connection.handle(), m_sql.data(), static_cast<int>(m_sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        raise(connection, rc, "preparar o comando", m_sql);
    }
    // SQL holding only blanks or comments prepares without error yet yields no statement.
    if (!m_stmt)
        throw Error(Error::Kind::Usage, "O comando SQL está vazio.", 0, m_sql);
    // A trailing blank or semicolon is allowed; any other text after the first command is refused,
    // so a second command never runs unnoticed.
    if (tail) {
        const std::string_view rest(tail, m_sql.data() + m_sql.size() - tail);
        if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw Error(Error::Kind::Usage, "Apenas um comando SQL por vez é aceito.", 0, m_sql);
        }
    }
}

Statement::Statement(Statement&& other) noexcept
    : m_connection(other.m_connection)
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_sql(std::move(other.m_sql))
{
}

// Finalizes its own statement before taking the other's, so neither leaks nor is finalized twice.
Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_connection = other.m_connection;
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_sql = std::move(other.m_sql);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

void Statement::bindInt(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bindDouble(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
}

void Statement::bindTextStatic(int index, std::string_view text)
{
    // SQLite keeps only the pointer, hence the lifetime rule in the header.
    sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void Statement::bindBlob(int index, std::string_view bytes)
{
    // SQLite copies the bytes, so the caller's buffer may go right after.
    sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

void Statement::bindText(int index, std::string_view text)
{
    sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool Statement::step(std::string_view action)
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset before throwing so the statement can be stepped again from its start.
    sqlite3_reset(m_stmt);
    raise(*m_connection, rc, action, m_sql);
}

// noexcept so StatementReset can call it from a destructor.
void Statement::reset() noexcept
{
    // Bindings stay: every use binds all its parameters again.
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

int Statement::columnStorageType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

std::int64_t Statement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

// A NULL column gives an empty view; the view holds only until the next step or reset.
std::string_view Statement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!text)
        return {};
    // The byte count is read after the text so it matches the converted text.
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))};
}

} // namespace brimora::dao::file
