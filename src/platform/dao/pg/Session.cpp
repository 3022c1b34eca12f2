/*
 * Wraps one libpq connection as a Session that runs statements, turns server failures into Error
 * kinds with messages, and streams COPY data in and out. Result owns a single pg_result and frees
 * it through the Libpq table it came from. With transactionDepth at 0, statements run directly.
 * Inside a transaction, each statement is fenced by the savepoint brimora_step, so a failure
 * undoes only that statement. Prepared statements are cached per session under their SQL text. The
 * COPY calls go in the order begin, put, end or start, line, finish, with nothing else run on the
 * connection in between.
 */
#include "platform/dao/pg/Session.h"

#include "platform/dao/pg/Libpq.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace brimora::dao::pg {

// ---- Result

Result::Result(Result&& other) noexcept : m_pq(other.m_pq), m_result(std::exchange(other.m_result, nullptr)) {}

// The current result is freed before the other's is taken; the self check keeps a self-move from
// freeing the result it would keep.
Result& Result::operator=(Result&& other) noexcept
{
    if (this != &other) {
        if (m_result)
            m_pq->clear(m_result);
        m_pq = other.m_pq;
        m_result = std::exchange(other.m_result, nullptr);
    }
    return *this;
}

Result::~Result()
{
    if (m_result)
        m_pq->clear(m_result);
}

int Result::rows() const
{
    // An empty or moved-from Result reports zero rows instead of passing a null to libpq.
    return m_result ? m_pq->ntuples(m_result) : 0;
}

bool Result::isNull(int row, int column) const
{
    // Assumes a held result and a row and column in range.
    return m_pq->getisnull(m_result, row, column) != 0;
}

std::string_view Result::text(int row, int column) const
{
    // The view points into the result's own memory and is valid only while this Result still holds
    // it.
    return std::string_view(m_pq->getvalue(m_result, row, column),
                            static_cast<std::size_t>(m_pq->getlength(m_result, row, column)));
}

std::int64_t Result::affected() const
{
    // cmdTuples gives the count as text, such as "3" after "INSERT 0 3", and is empty for commands
    // that count nothing; empty text and a null result both give 0.
    const char* text = m_result ? m_pq->cmdTuples(m_result) : "";
    return *text ? std::strtoll(text, nullptr, 10) : 0;
}

std::string_view Result::commandTag() const
{
    // The view points into the result, so it must not outlive this Result.
    return m_result ? std::string_view(m_pq->cmdStatus(m_result)) : std::string_view();
}

// ---- Errors

namespace {

// The server's notices (a VACUUM skipping a table it may not touch) are
// not the user's business; libpq would print them on standard error.
void ignoreNotice(void*, const char*) {}

Error::Kind kindOf(std::string_view state)
{
    // An empty state, classes 08 and 57P, and 25P02 (a transaction already aborted) are I/O; lock
    // timeout, deadlock, serialization failure and 55006 are Busy; class 23 is a constraint; 25006
    // and 42501 read-only; missing table, column, object or database NotFound; 42P07 and 42701
    // AlreadyExists; everything else Sql.
    if (state.empty() || state.starts_with("08") || state.starts_with("57P") || state == "25P02")
        return Error::Kind::Io;
    if (state == "55P03" || state == "40P01" || state == "40001" || state == "55006")
        return Error::Kind::Busy;
    if (state.starts_with("23"))
        return Error::Kind::Constraint;
    if (state == "25006" || state == "42501")
        return Error::Kind::ReadOnly;
    if (state == "42P01" || state == "42703" || state == "42704" || state == "3D000")
        return Error::Kind::NotFound;
    if (state == "42P07" || state == "42701")
        return Error::Kind::AlreadyExists;
    return Error::Kind::Sql;
}

std::string trimmed(const char* text)
{
    // Strips the trailing newline and spaces libpq leaves on its messages; a null text gives an
    // empty string.
    std::string out = text ? text : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

} // namespace

void Session::raise(const pg_result* result, std::string_view action, std::string_view subject) const
{
    const char* stateText = result ? m_pq->resultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string state = stateText ? stateText : "";
    // A connection no longer CONNECTION_OK overrides whatever state the result carried with 08006,
    // so every such failure is classed I/O and gets the lost-connection message.
    const bool lost = m_pq->status(m_connection) != CONNECTION_OK;
    if (lost)
        state = "08006";
    const Error::Kind kind = kindOf(state);
    std::string message;
    if (lost) {
        message = "A conexão com o servidor " + m_display + " foi perdida ao " + std::string(action)
                  + "; o servidor desfez o que não foi confirmado.";
        const std::string why = trimmed(m_pq->errorMessage(m_connection));
        if (!why.empty())
            message += " (" + why + ")";
    } else if (kind == Error::Kind::Busy) {
        message = "O banco de dados " + m_display
                  + " está em uso por outra estação (uma importação ou uma gravação em andamento); ao "
                  + std::string(action) + " a espera terminou. Tente de novo quando ela terminar.";
    } else {
        // The primary message comes from the result when there is one, otherwise from the
        // connection's last error, with the server's context appended when given.
        std::string why = trimmed(result ? m_pq->resultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
        if (why.empty())
            why = trimmed(m_pq->errorMessage(m_connection));
        message = "Não foi possível " + std::string(action) + " no servidor " + m_display + ": " + why;
        if (const char* context = result ? m_pq->resultErrorField(result, PG_DIAG_CONTEXT) : nullptr)
            message += " (" + trimmed(context) + ")";
        message += ".";
    }
    // 25P02 is classed Io but goes through the generic branch above, so the note that the
    // transaction was undone is added here.
    if (kind == Error::Kind::Io && !lost && state == "25P02")
        message += " A transação foi desfeita.";
    // Always throws.
    throw Error(kind, message, 0, std::string(subject));
}

// ---- Session

Session::Session(const Libpq& pq, pg_conn* connection, std::string display)
    : m_pq(&pq)
    , m_connection(connection)
    , m_display(std::move(display))
{
}

Session::~Session()
{
    if (m_connection)
        m_pq->finish(m_connection);
}

std::shared_ptr<Session> Session::connect(const Location& location, int busyTimeoutMs)
{
    // The URL goes to libpq as it is: its password file, service file and
    // environment supply what it leaves out, and its sslmode decides TLS.
    const char* keywords[] = {"dbname", "fallback_application_name", nullptr};
    const char* values[] = {location.url().c_str(), "brimora", nullptr};
    const Libpq& pq = libpq();
    // The final 1 is expand_dbname, so libpq parses the dbname value as a whole connection URL
    // rather than a bare database name.
    pg_conn* connection = pq.connectdbParams(keywords, values, 1);
    if (!connection)
        throw Error(Error::Kind::Io, "Sem memória para conectar ao servidor " + location.display() + ".");
    if (pq.status(connection) != CONNECTION_OK) {
        // libpq's message names the host and the user, never the password.
        const std::string why = trimmed(pq.errorMessage(connection));
        // The failed connection is closed only after its message has been copied out.
        pq.finish(connection);
        throw Error(Error::Kind::Io,
                    "Não foi possível conectar ao servidor de banco de dados " + location.display() + ": " + why, 0,
                    location.display());
    }
    pq.setNoticeProcessor(connection, ignoreNotice, nullptr);
    // The session is built before the lock_timeout statement, so if that statement throws, the
    // shared_ptr unwinds and its destructor closes the connection; a busyTimeoutMs of 5000 is sent
    // as "5000ms".
    std::shared_ptr<Session> session(new Session(pq, connection, location.display()));
    // A lock held by another workstation is waited for as long as a file
    // database waits for another writer, unless the server, the role or
    // the URL already chose a limit.
    session->exec("SELECT set_config('lock_timeout', $1, false) WHERE current_setting('lock_timeout') = '0'",
                  Parameters{std::to_string(busyTimeoutMs) + "ms"}, "conectar ao banco de dados");
    return session;
}

namespace {

bool succeeded(const Libpq& pq, pg_result* result)
{
    // A null result counts as a fatal error; only command-ok and tuples-ok succeed, so COPY states
    // count as failures here.
    const ExecStatusType status = result ? pq.resultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

Result Session::exec(std::string_view sql, std::string_view action, std::string_view subject)
{
    return exec(sql, Parameters{}, action, subject);
}

Result Session::control(std::string_view sql, std::string_view action)
{
    // Runs the text outside the savepoint handling and passes the SQL itself as the subject, so a
    // failure names the statement.
    return run(sql, Parameters{}, action, sql);
}

// A statement inside a transaction runs under a savepoint of its own, so
// that its failure leaves the transaction usable. The savepoint, the
// statement (prepared first when it is new) and the release go to the
// server together, as one pipeline: one round trip, not three.
Result Session::step(std::string_view sql, const Parameters& parameters, std::string_view action,
                     std::string_view subject, bool prepare)
{
    const std::string text(sql);
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& p : parameters)
        values.push_back(p ? p->c_str() : nullptr);
    const int count = static_cast<int>(values.size());
    // A new text gets the next name from the cache size, "brimora_1", "brimora_2" and so on; it is
    // recorded only after the prepare is seen to succeed.
    std::string name;
    bool fresh = false;
    if (prepare) {
        const auto found = m_prepared.find(text);
        fresh = found == m_prepared.end();
        name = fresh ? "brimora_" + std::to_string(m_prepared.size() + 1) : found->second;
    }

    // A null result makes raise report the connection's own error message.
    if (m_pq->enterPipelineMode(m_connection) != 1)
        raise(nullptr, action, subject.empty() ? sql : subject);
    bool sent = m_pq->sendQueryParams(m_connection, "SAVEPOINT brimora_step", 0, nullptr, nullptr, nullptr, nullptr, 0)
                == 1;
    // The prepare is sent only on a text's first use; later uses send just the execute.
    if (sent && fresh)
        sent = m_pq->sendPrepare(m_connection, name.c_str(), text.c_str(), count, nullptr) == 1;
    if (sent)
        sent = (prepare ? m_pq->sendQueryPrepared(m_connection, name.c_str(), count, values.data(), nullptr, nullptr, 0)
                        : m_pq->sendQueryParams(m_connection, text.c_str(), count, nullptr, values.data(), nullptr,
                                                nullptr, 0))
               == 1;
    if (sent)
        sent = m_pq->sendQueryParams(m_connection, "RELEASE SAVEPOINT brimora_step", 0, nullptr, nullptr, nullptr,
                                     nullptr, 0)
               == 1;
    if (sent)
        sent = m_pq->pipelineSync(m_connection) == 1;

    // The answers, in the order sent: each query's results end with a null,
    // the pipeline with its sync.
    Result answer;
    Result failed;
    bool prepared = false;
    if (sent) {
        // Fresh: savepoint (0), prepare (1), statement (2), release (3); otherwise savepoint,
        // statement, release, with main indexing the statement.
        const int queries = fresh ? 4 : 3;
        const int main = fresh ? 2 : 1;
        for (int q = 0; q < queries; ++q) {
            bool first = true;
            while (pg_result* raw = m_pq->getResult(m_connection)) {
                Result held(*m_pq, raw);
                const ExecStatusType status = m_pq->resultStatus(raw);
                const bool good = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
                // The first real error is kept for raise, and results of queries after it arrive
                // PIPELINE_ABORTED and are dropped; only the main query's first result becomes the
                // answer, and a good result at q 1 marks the prepare done.
                if (!good && status != PGRES_PIPELINE_ABORTED && !failed.handle())
                    failed = std::move(held);
                else if (q == main && first)
                    answer = std::move(held);
                else if (fresh && q == 1 && good)
                    prepared = true;
                first = false;
            }
        }
        // Reads up to the sync that closes the pipeline, freeing what comes before it, so the
        // connection can leave pipeline mode.
        while (pg_result* raw = m_pq->getResult(m_connection)) {
            const bool sync = m_pq->resultStatus(raw) == PGRES_PIPELINE_SYNC;
            m_pq->clear(raw);
            if (sync)
                break;
        }
    }
    m_pq->exitPipelineMode(m_connection);
    // Recorded whenever the prepare succeeded, even when the statement after it failed.
    if (prepared)
        m_prepared.emplace(text, name);
    if (sent && !failed.handle() && answer.handle())
        return answer;
    // Any failure rolls back and releases the savepoint so the enclosing transaction stays usable;
    // raise then throws, so control never passes the end. If sending failed, failed holds nothing
    // and raise reports the connection's error.
    execQuietly("ROLLBACK TO SAVEPOINT brimora_step; RELEASE SAVEPOINT brimora_step");
    raise(failed.handle(), action, subject.empty() ? sql : subject);
}

Result Session::direct(std::string_view sql, std::string_view action, std::string_view subject)
{
    return run(sql, Parameters{}, action, subject);
}

Result Session::directPrepared(std::string_view sql, const Parameters& parameters, std::string_view action,
                               std::string_view subject)
{
    return runPrepared(sql, parameters, action, subject);
}

Result Session::exec(std::string_view sql, const Parameters& parameters, std::string_view action,
                     std::string_view subject)
{
    // At depth 0 the text runs straight; with parameters it goes through step's single pipeline.
    if (transactionDepth == 0)
        return run(sql, parameters, action, subject);
    if (!parameters.empty())
        return step(sql, parameters, action, subject, false);
    // A text without parameters may hold several statements, which only
    // the simple protocol runs: its savepoint goes apart.
    run("SAVEPOINT brimora_step", Parameters{}, action, subject);
    try {
        Result result = run(sql, parameters, action, subject);
        run("RELEASE SAVEPOINT brimora_step", Parameters{}, action, subject);
        return result;
    } catch (...) {
        // Undoes only this statement, then rethrows its error; execQuietly swallows any failure of
        // its own.
        execQuietly("ROLLBACK TO SAVEPOINT brimora_step; RELEASE SAVEPOINT brimora_step");
        throw;
    }
}

Result Session::execPrepared(std::string_view sql, const Parameters& parameters, std::string_view action,
                             std::string_view subject)
{
    // Outside a transaction the prepared statement runs as is; inside, step wraps it in the
    // savepoint pipeline.
    if (transactionDepth == 0)
        return runPrepared(sql, parameters, action, subject);
    return step(sql, parameters, action, subject, true);
}

Result Session::runPrepared(std::string_view sql, const Parameters& parameters, std::string_view action,
                            std::string_view subject)
{
    const std::string text(sql);
    auto found = m_prepared.find(text);
    // Parameter types are left for the server to infer, and the name is cached only once the
    // prepare succeeds.
    if (found == m_prepared.end()) {
        const std::string name = "brimora_" + std::to_string(m_prepared.size() + 1);
        Result prepared(*m_pq, m_pq->prepare(m_connection, name.c_str(), text.c_str(),
                                             static_cast<int>(parameters.size()), nullptr));
        if (!succeeded(*m_pq, prepared.handle()))
            raise(prepared.handle(), action, subject.empty() ? sql : subject);
        found = m_prepared.emplace(text, name).first;
    }
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& p : parameters)
        values.push_back(p ? p->c_str() : nullptr);
    Result result(*m_pq, m_pq->execPrepared(m_connection, found->second.c_str(), static_cast<int>(values.size()),
                                            values.data(), nullptr, nullptr, 0));
    if (!succeeded(*m_pq, result.handle()))
        raise(result.handle(), action, subject.empty() ? sql : subject);
    return result;
}

Result Session::run(std::string_view sql, const Parameters& parameters, std::string_view action,
                    std::string_view subject)
{
    const std::string text(sql);
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& p : parameters)
        values.push_back(p ? p->c_str() : nullptr);
    // Without parameters the simple protocol runs the text, so it may hold several statements;
    // with them, each parameter goes as text and an empty one as SQL NULL.
    Result result(*m_pq, parameters.empty()
                             ? m_pq->exec(m_connection, text.c_str())
                             : m_pq->execParams(m_connection, text.c_str(), static_cast<int>(values.size()), nullptr,
                                                values.data(), nullptr, nullptr, 0));
    if (!succeeded(*m_pq, result.handle()))
        raise(result.handle(), action, subject.empty() ? sql : subject);
    return result;
}

void Session::execQuietly(const char* sql) noexcept
{
    // Skipped when the connection is down; the result is freed unread, so no failure here ever
    // surfaces.
    if (m_pq->status(m_connection) == CONNECTION_OK)
        m_pq->clear(m_pq->exec(m_connection, sql));
}

void Session::copyInBegin(std::string_view sql, std::string_view action)
{
    const std::string text(sql);
    Result result(*m_pq, m_pq->exec(m_connection, text.c_str()));
    // Only a statement that leaves the connection in COPY IN is accepted; anything else is raised
    // with the SQL as subject.
    if (!result.handle() || m_pq->resultStatus(result.handle()) != PGRES_COPY_IN)
        raise(result.handle(), action, sql);
}

void Session::copyInPut(std::string_view data, std::string_view action)
{
    // Any return other than 1 counts as failure and reports the connection's error.
    if (m_pq->putCopyData(m_connection, data.data(), static_cast<int>(data.size())) != 1)
        raise(nullptr, action, {});
}

void Session::copyInEnd(std::string_view action)
{
    if (m_pq->putCopyEnd(m_connection, nullptr) != 1)
        raise(nullptr, action, {});
    // After the end marker the first result carries COPY's outcome; the rest are drained before
    // checking, so the connection is idle even when raise throws.
    Result result(*m_pq, m_pq->getResult(m_connection));
    // Drain whatever follows, so that the connection is ready again.
    while (pg_result* more = m_pq->getResult(m_connection))
        m_pq->clear(more);
    if (!succeeded(*m_pq, result.handle()))
        raise(result.handle(), action, {});
}

void Session::copyInCancel() noexcept
{
    // Sending an error text with the end marker makes the server abort the COPY; the results are
    // discarded and failures ignored.
    m_pq->putCopyEnd(m_connection, "cancelada");
    while (pg_result* more = m_pq->getResult(m_connection))
        m_pq->clear(more);
}

void Session::copyOutStart(std::string_view sql, std::string_view action)
{
    const std::string text(sql);
    Result result(*m_pq, m_pq->exec(m_connection, text.c_str()));
    if (!result.handle() || m_pq->resultStatus(result.handle()) != PGRES_COPY_OUT)
        raise(result.handle(), action, sql);
}

bool Session::copyOutLine(std::string& line, std::string_view action)
{
    char* buffer = nullptr;
    // With async 0 the call blocks for a whole row; -1 means the COPY is over and any other
    // negative value an error.
    const int n = m_pq->getCopyData(m_connection, &buffer, 0);
    if (n == -1)
        return false;
    if (n < 0)
        raise(nullptr, action, {});
    line.assign(buffer, static_cast<std::size_t>(n));
    m_pq->freemem(buffer);
    // Each row arrives with its newline, removed here: "a\tb\n" becomes "a\tb".
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return true;
}

void Session::copyOutFinish(std::string_view action)
{
    // Called after copyOutLine has returned false; this result is COPY's final status.
    Result result(*m_pq, m_pq->getResult(m_connection));
    while (pg_result* more = m_pq->getResult(m_connection))
        m_pq->clear(more);
    if (!succeeded(*m_pq, result.handle()))
        raise(result.handle(), action, {});
}

// ---- Text helpers

std::string quoteIdentifier(std::string_view name)
{
    // Doubles each quote inside and wraps the whole: my"tab becomes "my""tab".
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Escapes backslash, tab, newline and carriage return for COPY's text format, appending the runs
// between them whole; a tab becomes a backslash followed by t.
void appendCopyText(std::string& out, std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '\\' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        out.append(run, p);
        if (p == end)
            break;
        out += '\\';
        out += *p == '\t' ? 't' : *p == '\n' ? 'n' : *p == '\r' ? 'r' : '\\';
        ++p;
    }
}

// Decodes the escapes for b, f, n, r, t and v; any other escaped character, digits included,
// stands for itself, so two backslashes give one, and a lone trailing backslash is kept as it is.
std::string unescapeCopyText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace brimora::dao::pg
