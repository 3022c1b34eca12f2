/*
 * Test helpers for the dao tests that reach files without going through the dao layer. RawDb owns
 * one sqlite3 connection, runs SQL through exec and returns a whole result as text through rows,
 * so expected values compare as single strings. fileBytes and writeBytes read and write whole
 * files in binary mode, for checks that a file's bytes stay unchanged.
 */
#pragma once

#include "support/TempDir.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace brimora::dao::test {

using TempDir = brimora::testing::TempDir;

// A plain SQLite connection, as another tool (or the sqlite3 shell) has.
class RawDb {
public:
    explicit RawDb(const std::filesystem::path& path)
    {
        // With the default flags sqlite3_open creates the file if it is missing, so a path that
        // does not exist yields a new empty database rather than an error.
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.string());
    }
    // Copying is deleted so that each handle is closed exactly once; sqlite3_close on a null
    // handle does nothing.
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql)
    {
        char* message = nullptr;
        // The error text is allocated by SQLite and must be released with sqlite3_free; "?" stands
        // in when no text was given.
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(text + " in " + sql);
        }
    }

    // Every row of the result, columns joined by '|' and rows by '\n'; NULL
    // shows as "NULL".
    std::string rows(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        // Only the first statement of sql is compiled, since the tail pointer is not kept; any
        // later statements are ignored.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in " + sql);
        std::string out;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!out.empty())
                out += '\n';
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (i)
                    out += '|';
                // sqlite3_column_text returns null for SQL NULL and converts numbers to text, so a
                // row ('A1', 10) becomes "A1|10".
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                out += text ? text : "NULL";
            }
        }
        // Finalizing before the check keeps the statement from leaking when the loop ended on an
        // error; any step result other than SQLITE_DONE, such as SQLITE_BUSY, is thrown.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in " + sql);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

inline std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from parsing as a function
    // declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace brimora::dao::test
