#pragma once

// Internal to the database layer: the shared connection and the prepared
// statement handle. Keeps sqlite3.h out of the public headers.

#include "common/NoCase.h"
#include "platform/dao/Error.h"
#include "platform/dao/Types.h"
#include "platform/dao/Database.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace brimora::dao::file {

struct Connection {
    sqlite3* db = nullptr;
    std::filesystem::path path;
    bool readOnly = false;
    int busyTimeoutMs = 0;
    int transactionDepth = 0;
    // The wait beyond the timeout (OpenOptions::onBusy) and how it went.
    std::function<bool(const BusyWait&)> onBusy;
    std::chrono::steady_clock::time_point busySince{};
    std::chrono::steady_clock::time_point nextBusyReport{};
    std::int64_t waitedMs = 0;
    bool busyGivenUp = false;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* handle() const; // throws Usage when closed
};

// Throws the Error for an SQLite result code on this connection, with the
// action that failed ("gravar o registro") and the SQL or name involved.
[[noreturn]] void raise(const Connection& connection, int rc, std::string_view action, std::string subject = {});

std::string quoteIdentifier(std::string_view name);

// SQLite's busy handler of a connection (its `data`): waits within the
// busy timeout, or for as long as the connection's onBusy lets it.
int waitWhileBusy(void* data, int attempt);

class Statement {
public:
    Statement() = default;
    Statement(const Connection& connection, std::string_view sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool isPrepared() const { return m_stmt != nullptr; }
    const std::string& sql() const { return m_sql; }

    void bindNull(int index);
    void bindInt(int index, std::int64_t value);
    void bindDouble(int index, double value);
    // The text must stay alive until the statement is stepped and reset.
    void bindTextStatic(int index, std::string_view text);
    void bindText(int index, std::string_view text);
    void bindBlob(int index, std::string_view bytes);

    // true while a row is available; false when done. Throws Error.
    bool step(std::string_view action);
    void reset() noexcept;

    int columnStorageType(int column) const; // SQLITE_INTEGER, ...
    std::int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    std::string_view columnText(int column) const;

private:
    const Connection* m_connection = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::string m_sql;
};

// Resets a statement when it goes out of scope, so no read stays open.
class StatementReset {
public:
    explicit StatementReset(Statement& statement) : m_statement(statement) {}
    ~StatementReset() { m_statement.reset(); }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    Statement& m_statement;
};

} // namespace brimora::dao::file
