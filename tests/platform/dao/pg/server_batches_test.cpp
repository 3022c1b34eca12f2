// An import streams its rows to the server in batches of bounded size, so
// that memory does not grow with the list: a code met again after its batch
// was merged is still found, and a batch the server refuses while the
// records still come keeps the whole transaction from being committed.

#include "platform/dao/Database.h"
#include "platform/dao/Location.h"
#include "platform/dao/Recordset.h"
#include "support/PgTestServer.h"

#include <memory>

namespace brimora::dao {
namespace {

using brimora::testing::PgRaw;
using brimora::testing::ServerSchema;

// More than one batch of the cursor.
constexpr int kRecords = 70000;

class ServerBatches : public ::testing::Test {
protected:
    void SetUp() override
    {
        const brimora::testing::TestServer server = brimora::testing::testServer();
        if (server.url.empty())
            GTEST_SKIP() << "PostgreSQL test server unavailable: " << server.why;
        schema = std::make_unique<ServerSchema>(server.url);
        PgRaw(schema->url())
            .exec("CREATE TABLE Produtos (Codigo TEXT, Descricao VARCHAR(20));"
                  "CREATE UNIQUE INDEX Id_codigo ON Produtos (lower(Codigo COLLATE \"C\"));"
                  "INSERT INTO Produtos VALUES ('K-1', 'Antigo')");
        db = Database::open(Location::server(schema->url()));
    }

    // Seek, then edit or add, as the import run stores a record.
    static bool store(Recordset& rs, const std::string& code, const std::string& descricao)
    {
        rs.seek("=", code);
        const bool found = !rs.noMatch();
        if (found)
            rs.edit();
        else
            rs.addNew();
        rs.setText("Codigo", code);
        rs.setText("Descricao", descricao);
        rs.update();
        return found;
    }

    std::string count(const std::string& where = "true")
    {
        return PgRaw(schema->url()).rows("SELECT count(*) FROM Produtos WHERE " + where).front();
    }

    std::unique_ptr<ServerSchema> schema;
    Database db;
};

TEST_F(ServerBatches, CodesMetAgainAfterTheirBatchAreFoundAndStoredOnce)
{
    Transaction transaction = db.beginTransaction();
    Recordset rs = db.openRecordset("Produtos");
    rs.setIndex("Id_codigo");
    int found = 0;
    for (int i = 0; i < kRecords; ++i)
        found += store(rs, "P" + std::to_string(i), "primeira") ? 1 : 0;
    EXPECT_EQ(found, 0);
    // Codes of the first batch, of the one still open, and new ones; and
    // the row that was there, in another case.
    for (int i = kRecords - 6000; i < kRecords + 4000; i += 2)
        found += store(rs, "p" + std::to_string(i), "segunda") ? 1 : 0;
    found += store(rs, "P1", "segunda") ? 1 : 0;
    found += store(rs, "k-1", "segunda") ? 1 : 0;
    EXPECT_EQ(found, 3000 + 2);
    rs.close();
    transaction.commit();
    EXPECT_EQ(count(), std::to_string(1 + kRecords + 2000));
    EXPECT_EQ(count("Descricao = 'segunda'"), std::to_string(5000 + 2));
    EXPECT_EQ(count("Codigo = 'p" + std::to_string(kRecords - 2) + "'"), "1");
}

TEST_F(ServerBatches, AFullBatchTheServerRefusesKeepsTheCommitFromStoringAnything)
{
    Transaction transaction = db.beginTransaction();
    Recordset rs = db.openRecordset("Produtos");
    rs.setIndex("Id_codigo");
    // Longer than the column's 20 characters: only the server knows, when
    // the first batch is merged, while later records are still stored.
    store(rs, "P0", "Uma descrição longa demais para a coluna");
    for (int i = 1; i < kRecords; ++i)
        EXPECT_NO_THROW(store(rs, "P" + std::to_string(i), "cabe")) << i;
    rs.close();
    try {
        transaction.commit();
        ADD_FAILURE() << "the commit stored what was left after a refused batch";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("gravar os registros em lote"), std::string::npos) << error.what();
    }
    EXPECT_EQ(count(), "1");
}

} // namespace
} // namespace brimora::dao
