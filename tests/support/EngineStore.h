#pragma once

// The database of one test on one engine (an SQLite file or a schema of its
// own on the throw-away PostgreSQL server), and a way to look into it that
// does not go through the code under test.

#include "platform/dao/Location.h"
#include "support/PgTestServer.h"
#include "support/SqlProbe.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brimora::testing {

enum class Engine { File, Server };

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::File ? "File" : "Server";
}

// The database of one test on one engine, and a way to look into it that
// does not go through the code under test.
class Store {
public:
    explicit Store(Engine engine) : m_engine(engine)
    {
        if (engine == Engine::File) {
            location = dao::Location::file(dir / "Brimora.mdb");
            return;
        }
        const brimora::testing::TestServer server = brimora::testing::testServer();
        if (server.url.empty()) {
            why = server.why;
            return;
        }
        m_schema = std::make_unique<brimora::testing::ServerSchema>(server.url);
        location = dao::Location::server(m_schema->url());
    }

    bool available() const { return why.empty(); }
    bool isServer() const { return m_engine == Engine::Server; }
    // The server schema this store works in; empty for a file.
    std::string schema() const { return m_schema ? m_schema->name() : std::string(); }

    // Old forms are written in the embedded engine's words; the server
    // spells a currency column as the numeric it is there.
    void exec(std::string sql)
    {
        if (!isServer()) {
            if (!std::filesystem::exists(location.path()))
                writeFile(location.path(), "");
            brimora::testing::Sql(location.path()).exec(sql);
            return;
        }
        for (std::size_t at; (at = sql.find("CURRENCY")) != std::string::npos;)
            sql.replace(at, 8, "NUMERIC(19,4)");
        brimora::testing::PgRaw(location.url()).exec(sql);
    }
    std::vector<std::string> rows(const std::string& sql)
    {
        if (!isServer())
            return brimora::testing::Sql(location.path()).rows(sql);
        return brimora::testing::PgRaw(location.url()).rows(sql);
    }

    TempDir dir;
    dao::Location location;
    std::string why;

private:
    Engine m_engine;
    std::unique_ptr<brimora::testing::ServerSchema> m_schema;
};


} // namespace brimora::testing
