// A table with more codes than the cursor keeps in memory: its code hashes
// go to a temporary file, and seeks are still answered exactly. Where that
// file cannot be made, the seek fails clearly and nothing is stored.

#include "platform/dao/Database.h"
#include "platform/dao/Location.h"
#include "platform/dao/Recordset.h"
#include "support/PgTestServer.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace brimora::dao {
namespace {

namespace fs = std::filesystem;
using brimora::testing::PgRaw;
using brimora::testing::ServerSchema;

// More than the cursor keeps in memory (98,304 keys merged, 65,536 fresh).
constexpr int kRows = 200000;

class ServerKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        BRIMORA_REQUIRE_TEST_SERVER(server);
        schema = std::make_unique<ServerSchema>(server.url);
        PgRaw(schema->url())
            .exec("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT);"
                  "CREATE UNIQUE INDEX Id_codigo ON Produtos (lower(Codigo COLLATE \"C\"));");
        char pattern[] = "/tmp/brimora-keys-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        temp = pattern;
    }
    void TearDown() override
    {
        if (!temp.empty())
            fs::remove_all(temp);
    }

    void fill(int rows)
    {
        PgRaw(schema->url())
            .exec("INSERT INTO Produtos SELECT 'P' || i, 'antes' FROM generate_series(0, " + std::to_string(rows - 1)
                  + ") AS i");
    }
    std::vector<std::string> counts()
    {
        return PgRaw(schema->url()).rows("SELECT count(*), count(*) FILTER (WHERE Descricao = 'depois') FROM Produtos");
    }

    std::unique_ptr<ServerSchema> schema;
    fs::path temp;
};

// Codes the table holds, in another case, and codes it does not, in turn.
std::string soughtCode(int i)
{
    return i % 2 ? "p" + std::to_string(i * 37 % kRows) : "N" + std::to_string(i);
}

TEST_F(ServerKeys, MoreCodesThanMemoryHoldsAreSoughtExactly)
{
    fill(kRows);
    testing::ScopedEnv tmpdir("TMPDIR", temp.c_str());
    Database db = Database::open(Location::server(schema->url()));
    Transaction transaction = db.beginTransaction();
    Recordset rs = db.openRecordset("Produtos");
    rs.setIndex("Id_codigo");
    int found = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string code = soughtCode(i);
        rs.seek("=", code);
        // As the import stores a record: the code is written either way.
        if (!rs.noMatch()) {
            ++found;
            rs.edit();
        } else {
            rs.addNew();
        }
        rs.setText("Codigo", code);
        rs.setText("Descricao", "depois");
        rs.update();
    }
    EXPECT_EQ(found, 2000);
    // The file is there but cannot be seen, nor be left behind.
    EXPECT_TRUE(fs::is_empty(temp));
    rs.close();
    transaction.commit();
    EXPECT_EQ(counts(), std::vector<std::string>{std::to_string(kRows + 2000) + "|4000"});
}

TEST_F(ServerKeys, NoFolderForTheCodesFailsTheSeekAndStoresNothing)
{
    fill(kRows);
    const std::string missing = (temp / "missing").string();
    testing::ScopedEnv tmpdir("TMPDIR", missing.c_str());
    Database db = Database::open(Location::server(schema->url()));
    {
        Transaction transaction = db.beginTransaction();
        db.execute("UPDATE Produtos SET Descricao = 'depois' WHERE Codigo = 'P3'");
        Recordset rs = db.openRecordset("Produtos");
        rs.setIndex("Id_codigo");
        try {
            rs.seek("=", "p1");
            ADD_FAILURE() << "a seek answered without the table's codes";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), Error::Kind::Io);
            EXPECT_NE(std::string(error.what()).find("\"" + missing + "\""), std::string::npos) << error.what();
        }
        // The run gives up, as the import does on any failure.
    }
    EXPECT_EQ(counts(), std::vector<std::string>{std::to_string(kRows) + "|0"});
    // The session read the codes' stream to its end and goes on.
    Transaction again = db.beginTransaction();
    db.execute("UPDATE Produtos SET Descricao = 'depois' WHERE Codigo = 'P7'");
    again.commit();
    EXPECT_EQ(counts(), std::vector<std::string>{std::to_string(kRows) + "|1"});
}

TEST_F(ServerKeys, NoFolderForTheCodesMidRunKeepsTheCommitFromStoringAnything)
{
    fill(2);
    const std::string missing = (temp / "missing").string();
    testing::ScopedEnv tmpdir("TMPDIR", missing.c_str());
    Database db = Database::open(Location::server(schema->url()));
    Transaction transaction = db.beginTransaction();
    Recordset rs = db.openRecordset("Produtos");
    rs.setIndex("Id_codigo");
    int stored = 0;
    try {
        for (; stored < kRows; ++stored) {
            const std::string code = "N" + std::to_string(stored);
            rs.seek("=", code);
            ASSERT_TRUE(rs.noMatch()) << code;
            rs.addNew();
            rs.setText("Codigo", code);
            rs.setText("Descricao", "depois");
            rs.update();
        }
        ADD_FAILURE() << "the codes went nowhere without a word";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::Kind::Io);
        EXPECT_NE(std::string(error.what()).find("\"" + missing + "\""), std::string::npos) << error.what();
    }
    // Whole batches were merged into the table before the failure.
    EXPECT_GT(stored, 65536);
    rs.close();
    try {
        transaction.commit();
        ADD_FAILURE() << "the commit stored a run that lost its codes";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("\"" + missing + "\""), std::string::npos) << error.what();
    }
    EXPECT_EQ(counts(), std::vector<std::string>{"2|0"});
}

} // namespace
} // namespace brimora::dao
