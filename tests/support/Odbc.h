#pragma once

// Another program reaching the database through ODBC, as the shop's report
// tools do: unixODBC with Debian's own drivers (libsqliteodbc for a file,
// odbc-postgresql for the server), each named by its path in the
// connection string, so nothing system-wide needs configuring.

#include <sql.h>
#include <sqlext.h>

#include <glob.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace brimora::testing {

// The driver library of that name in Debian's ODBC folder; empty when the
// package is not installed.
inline std::string odbcDriver(const std::string& library)
{
    glob_t found{};
    std::string path;
    if (::glob(("/usr/lib/*/odbc/" + library).c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        path = found.gl_pathv[0];
    ::globfree(&found);
    return path;
}

// A file database through libsqliteodbc.
inline std::string sqliteOdbc(const std::filesystem::path& database)
{
    const std::string driver = odbcDriver("libsqlite3odbc.so");
    return driver.empty() ? std::string() : "DRIVER=" + driver + ";Database=" + database.string();
}

// A server database through odbc-postgresql: the test server's URL
// ("postgresql:///db?host=/socket/dir&user=u...") and the schema to work in.
inline std::string postgresOdbc(const std::string& url, const std::string& schema)
{
    const std::string driver = odbcDriver("psqlodbcw.so");
    if (driver.empty())
        return {};
    auto parameter = [&](const std::string& key) {
        const std::size_t at = url.find(key + "=");
        if (at == std::string::npos)
            return std::string();
        const std::size_t begin = at + key.size() + 1;
        return url.substr(begin, url.find('&', begin) - begin);
    };
    const std::size_t slash = url.find("///");
    const std::string database = url.substr(slash + 3, url.find('?') - slash - 3);
    return "DRIVER=" + driver + ";Servername=" + parameter("host") + ";Database=" + database
           + ";Username=" + parameter("user") + ";ConnSettings=SET search_path TO " + schema;
}

class Odbc {
public:
    struct Result {
        std::vector<SQLSMALLINT> types;         // SQL_DOUBLE, SQL_NUMERIC, SQL_VARCHAR, ...
        std::vector<std::vector<std::string>> text; // each row's values as text
        std::vector<std::vector<double>> numbers;   // and as numbers (SQL_C_DOUBLE)
    };

    explicit Odbc(const std::string& connection)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        const SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, (SQLCHAR*)connection.c_str(), SQL_NTS, nullptr, 0,
                                              nullptr, SQL_DRIVER_NOPROMPT);
        m_connected = SQL_SUCCEEDED(rc);
        if (!m_connected)
            m_error = diagnostic(SQL_HANDLE_DBC, m_dbc);
    }
    ~Odbc()
    {
        if (m_connected)
            SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    Odbc(const Odbc&) = delete;
    Odbc& operator=(const Odbc&) = delete;

    bool ok() const { return m_connected && m_error.empty(); }
    const std::string& error() const { return m_error; }

    // pyodbc's default: a transaction starts with the first statement and
    // lasts until a commit.
    void autocommit(bool on)
    {
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    }

    Result query(const std::string& sql)
    {
        Result result;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement);
        if (!SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)sql.c_str(), SQL_NTS))) {
            m_error = diagnostic(SQL_HANDLE_STMT, statement) + " in " + sql;
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
            return result;
        }
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement, &columns);
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            SQLCHAR name[128];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(statement, c, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
            result.types.push_back(type);
        }
        while (SQL_SUCCEEDED(SQLFetch(statement))) {
            std::vector<std::string> text;
            std::vector<double> numbers;
            for (SQLSMALLINT c = 1; c <= columns; ++c) {
                // A value is read once (a driver may not give it twice): a
                // number as a number, anything else as text.
                const SQLSMALLINT type = result.types[c - 1];
                const bool numeric = type != SQL_VARCHAR && type != SQL_LONGVARCHAR && type != SQL_WVARCHAR
                                     && type != SQL_WLONGVARCHAR && type != SQL_CHAR && type != SQL_WCHAR;
                SQLLEN indicator = 0;
                double number = 0;
                char buffer[256] = {};
                if (numeric) {
                    SQLGetData(statement, c, SQL_C_DOUBLE, &number, sizeof number, &indicator);
                    std::snprintf(buffer, sizeof buffer, "%.10g", number);
                } else {
                    SQLGetData(statement, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
                }
                text.push_back(indicator == SQL_NULL_DATA ? "NULL" : buffer);
                numbers.push_back(number);
            }
            result.text.push_back(std::move(text));
            result.numbers.push_back(std::move(numbers));
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return result;
    }

private:
    static std::string diagnostic(SQLSMALLINT kind, SQLHANDLE handle)
    {
        SQLCHAR state[6] = {}, message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(kind, handle, 1, state, &native, message, sizeof message, &length)))
            return "ODBC call failed";
        return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
    }

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    std::string m_error;
};

// A report tool left idle in another process, named `name`: it connects
// through ODBC with autocommit off, runs one SELECT, reads it whole and
// then does nothing, its transaction open, until it is ended.
class IdleReader {
public:
    IdleReader(const std::string& connection, const std::string& select, const char* name)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::prctl(PR_SET_NAME, name);
            Odbc reader(connection);
            if (reader.ok()) {
                reader.autocommit(false);
                reader.query(select);
            }
            if (!reader.ok()) {
                const std::string why = reader.error();
                (void)!::write(ready[1], why.data(), why.size());
                ::_exit(1);
            }
            (void)!::write(ready[1], "", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        char buffer[512] = {};
        if (m_pid > 0 && ::poll(&wait, 1, 20000) == 1) {
            const ssize_t got = ::read(ready[0], buffer, sizeof buffer - 1);
            m_ready = got == 1 && buffer[0] == '\0';
            if (!m_ready)
                m_error = got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "the reader ended";
        } else {
            m_error = "the reader did not answer";
        }
        ::close(ready[0]);
    }
    ~IdleReader() { end(); }
    IdleReader(const IdleReader&) = delete;
    IdleReader& operator=(const IdleReader&) = delete;

    bool ready() const { return m_ready; }
    const std::string& error() const { return m_error; }
    pid_t pid() const { return m_pid; }

    // The tool is closed (its process ends, its locks go with it).
    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
    std::string m_error;
};

} // namespace brimora::testing
