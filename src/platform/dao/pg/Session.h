#pragma once

// Internal to the database layer: one libpq connection and what the server
// engine's database, table definitions, cursors and transactions share.
// Keeps libpq-fe.h out of every header but Libpq.h, which only the engine's
// sources include.

#include "platform/dao/Error.h"
#include "platform/dao/Location.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace brimora::dao::pg {

struct Libpq;

// One result of the server, freed with it.
class Result {
public:
    Result() = default;
    Result(const Libpq& pq, pg_result* result) : m_pq(&pq), m_result(result) {}
    Result(Result&& other) noexcept;
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result();

    int rows() const;
    bool isNull(int row, int column) const;
    std::string_view text(int row, int column) const;
    std::int64_t affected() const;
    std::string_view commandTag() const;
    pg_result* handle() const { return m_result; }

private:
    const Libpq* m_pq = nullptr;
    pg_result* m_result = nullptr;
};

using Parameters = std::vector<std::optional<std::string>>;

class Session {
public:
    // Connects, with libpq's own sources of passwords and settings (the
    // password file, the service file, the PG* environment). Throws Error:
    // Io when the server cannot be reached or refuses the login, or when
    // libpq is not installed.
    static std::shared_ptr<Session> connect(const Location& location, int busyTimeoutMs);

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    const std::string& display() const { return m_display; }

    // A statement as written. Throws Error.
    // Inside a transaction a failing statement changes nothing and leaves
    // the transaction usable, as on the embedded engine: it runs under a
    // savepoint of its own (the server would otherwise refuse everything
    // after it until the end of the transaction).
    Result exec(std::string_view sql, std::string_view action, std::string_view subject = {});
    Result exec(std::string_view sql, const Parameters& parameters, std::string_view action,
                std::string_view subject = {});
    // As exec, prepared on the server the first time this text is run on
    // the session and reused after: for the statements a cursor repeats
    // row after row.
    Result execPrepared(std::string_view sql, const Parameters& parameters, std::string_view action,
                        std::string_view subject = {});
    // Transaction control (BEGIN, SAVEPOINT, COMMIT, ...): as written.
    Result control(std::string_view sql, std::string_view action);
    // A statement as written, without a savepoint of its own: for a caller
    // that holds one around a series of statements and undoes them together.
    Result direct(std::string_view sql, std::string_view action, std::string_view subject);
    // As direct, prepared the first time this text is run on the session.
    Result directPrepared(std::string_view sql, const Parameters& parameters, std::string_view action,
                          std::string_view subject);

    // COPY ... FROM STDIN: start, send rows in COPY's text form, end.
    void copyInBegin(std::string_view sql, std::string_view action);
    void copyInPut(std::string_view data, std::string_view action);
    void copyInEnd(std::string_view action);
    void copyInCancel() noexcept;
    // COPY ... TO STDOUT: each row, without its newline, in COPY's text form.
    template <typename Row>
    void copyOut(std::string_view sql, std::string_view action, Row row);

    // Runs a statement and ignores its outcome (rollback paths).
    void execQuietly(const char* sql) noexcept;

    int transactionDepth = 0;

    [[noreturn]] void raise(const pg_result* result, std::string_view action, std::string_view subject) const;

private:
    Session(const Libpq& pq, pg_conn* connection, std::string display);
    Result run(std::string_view sql, const Parameters& parameters, std::string_view action, std::string_view subject);
    Result runPrepared(std::string_view sql, const Parameters& parameters, std::string_view action,
                       std::string_view subject);
    Result step(std::string_view sql, const Parameters& parameters, std::string_view action, std::string_view subject,
                bool prepare);
    bool copyOutLine(std::string& line, std::string_view action);
    void copyOutStart(std::string_view sql, std::string_view action);
    void copyOutFinish(std::string_view action);

    const Libpq* m_pq = nullptr;
    pg_conn* m_connection = nullptr;
    std::string m_display;
    // The statements prepared on this connection, by their text.
    std::unordered_map<std::string, std::string> m_prepared;
};

template <typename Row>
void Session::copyOut(std::string_view sql, std::string_view action, Row row)
{
    copyOutStart(sql, action);
    std::string line;
    while (copyOutLine(line, action))
        row(std::string_view(line));
    copyOutFinish(action);
}

// An identifier as the server must see it: quoted, inner quotes doubled.
std::string quoteIdentifier(std::string_view name);
// A literal in COPY's text form, appended to `out`.
void appendCopyText(std::string& out, std::string_view text);
// Undoes COPY's text escapes.
std::string unescapeCopyText(std::string_view text);

} // namespace brimora::dao::pg
