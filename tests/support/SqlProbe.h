#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace brimora::testing {

// A plain SQLite connection outside the code under test, as another tool
// (or the sqlite3 shell) has: for setting a database up and reading it
// back. Every call checks what it ran and throws on failure, which fails
// the test that made it with SQLite's message and the SQL.
class Sql {
public:
    explicit Sql(const std::filesystem::path& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw std::runtime_error("cannot open " + path.string() + ": " + message);
        }
    }
    ~Sql() { sqlite3_close(m_db); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    // One or more statements.
    void exec(const std::string& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errmsg(m_db);
            sqlite3_free(message);
            throw std::runtime_error(text + " in " + sql);
        }
    }

    // Each row as "a|b|c"; NULL shows as "NULL".
    std::vector<std::string> rows(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in " + sql);
        std::vector<std::string> out;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (c)
                    row += '|';
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row += text ? text : "NULL";
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in " + sql);
        return out;
    }

    // The rows as one text, one line each.
    std::string text(const std::string& sql)
    {
        std::string out;
        for (const std::string& row : rows(sql))
            out += (out.empty() ? "" : "\n") + row;
        return out;
    }

    sqlite3* handle() { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

} // namespace brimora::testing
