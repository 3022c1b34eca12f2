#pragma once

// The throw-away PostgreSQL server of the tests (scripts/pg-test-server.sh,
// started and stopped by CTest), a fresh schema on it per test, and a plain
// libpq connection beside the code under test, as another workstation has.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace brimora::testing {

struct TestServer {
    std::string url; // empty when there is none
    std::string why; // why there is none
};

inline TestServer testServer()
{
    const char* variable = std::getenv("BRIMORA_PG_TEST_DIR");
    const std::filesystem::path dir = variable && *variable ? variable : BRIMORA_PG_TEST_DIR;
    TestServer server;
    auto firstLine = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    };
    if (std::filesystem::exists(dir / "url"))
        server.url = firstLine(dir / "url");
    else if (std::filesystem::exists(dir / "unavailable"))
        server.why = firstLine(dir / "unavailable");
    else
        server.why = "no server in " + dir.string() + " (CTest starts it; by hand: scripts/pg-test-server.sh start "
                     + dir.string() + ")";
    return server;
}

class PgRaw {
public:
    explicit PgRaw(const std::string& url) : m_connection(PQconnectdb(url.c_str()))
    {
        if (PQstatus(m_connection) != CONNECTION_OK)
            ADD_FAILURE() << "cannot connect: " << PQerrorMessage(m_connection);
        PQsetNoticeProcessor(
            m_connection, [](void*, const char*) {}, nullptr);
    }
    ~PgRaw() { PQfinish(m_connection); }
    PgRaw(const PgRaw&) = delete;
    PgRaw& operator=(const PgRaw&) = delete;

    void exec(const std::string& sql)
    {
        PGresult* result = PQexec(m_connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            << PQresultErrorMessage(result) << " in " << sql;
        PQclear(result);
    }
    // Rows as "a|b|c"; NULL as "NULL"; numbers with a fraction without
    // their trailing zeros ("12.5000" is "12.5", "3.0000" is "3"), as the
    // embedded engine shows them.
    std::vector<std::string> rows(const std::string& sql)
    {
        std::vector<std::string> out;
        PGresult* result = PQexec(m_connection, sql.c_str());
        EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQresultErrorMessage(result) << " in " << sql;
        for (int r = 0; r < PQntuples(result); ++r) {
            std::string row;
            for (int c = 0; c < PQnfields(result); ++c) {
                if (c)
                    row += '|';
                row += PQgetisnull(result, r, c) ? std::string("NULL") : plainNumber(PQgetvalue(result, r, c));
            }
            out.push_back(row);
        }
        PQclear(result);
        return out;
    }
    int backendPid() const { return PQbackendPID(m_connection); }

    static std::string plainNumber(std::string text)
    {
        const std::size_t point = text.find('.');
        if (point == std::string::npos || point == 0 || text.find_first_not_of("-0123456789.") != std::string::npos)
            return text;
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
        return text;
    }

private:
    PGconn* m_connection;
};

// A schema of its own for one test: tests that run at once never meet, and
// it is dropped with everything in it afterwards.
class ServerSchema {
public:
    explicit ServerSchema(const std::string& serverUrl) : m_serverUrl(serverUrl)
    {
        std::random_device random;
        m_name = "t_" + std::to_string(random()) + std::to_string(random());
        PgRaw(serverUrl).exec("CREATE SCHEMA " + m_name);
        m_url =
            serverUrl + (serverUrl.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + m_name;
    }
    ~ServerSchema() { PgRaw(m_serverUrl).exec("DROP SCHEMA " + m_name + " CASCADE"); }
    ServerSchema(const ServerSchema&) = delete;
    ServerSchema& operator=(const ServerSchema&) = delete;

    const std::string& name() const { return m_name; }
    // The URL whose sessions work in this schema.
    const std::string& url() const { return m_url; }

private:
    std::string m_serverUrl;
    std::string m_name;
    std::string m_url;
};

} // namespace brimora::testing

// Skips the test, saying why, when the throw-away server is not there.
#define BRIMORA_REQUIRE_TEST_SERVER(server)                                                                            \
    const ::brimora::testing::TestServer server = ::brimora::testing::testServer();                                    \
    if (server.url.empty())                                                                                            \
    GTEST_SKIP() << "PostgreSQL test server unavailable: " << server.why
