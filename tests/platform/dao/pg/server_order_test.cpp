// A table without any index comes in the order its rows lie on the server,
// and an update moves a row to the end. Before the first edit the engine
// gives such a table an identity column as its order; a login that may not
// alter the table still edits it, in the server's order.

#include "platform/dao/Database.h"
#include "platform/dao/Location.h"
#include "platform/dao/Recordset.h"
#include "support/PgTestServer.h"

#include <memory>

namespace brimora::dao {
namespace {

using brimora::testing::PgRaw;
using brimora::testing::ServerSchema;

// Edits the first row, as the packaging save does.
void editFirst(const std::string& url, std::int64_t lata)
{
    Database db = Database::open(Location::server(url));
    Transaction transaction = db.beginTransaction();
    Recordset rs = db.openRecordset("Embalagem");
    ASSERT_FALSE(rs.eof());
    rs.edit();
    rs.setCurrency("Lata", Currency::fromUnits(lata));
    rs.update();
    rs.close();
    transaction.commit();
}

TEST(ServerOrder, ATableWithoutAnIndexKeepsItsFirstRowAcrossEdits)
{
    BRIMORA_REQUIRE_TEST_SERVER(server);
    struct Case {
        const char* name;
        bool owner;
        std::vector<std::string> columns; // of Embalagem afterwards
    };
    const Case cases[] = {
        {"the owner", true, {"lata", "galao", "brimora_ordem"}},
        {"a login that may only read and write rows", false, {"lata", "galao"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerSchema schema(server.url);
        PgRaw owner(schema.url());
        owner.exec("CREATE TABLE Embalagem (Lata NUMERIC(19,4), Galao NUMERIC(19,4));"
                   "INSERT INTO Embalagem VALUES (1, 2), (3, 4)");
        std::string url = schema.url();
        const std::string role = schema.name() + "_caixa";
        if (!c.owner) {
            owner.exec("CREATE ROLE " + role + " LOGIN; GRANT USAGE ON SCHEMA " + schema.name() + " TO " + role
                       + "; GRANT SELECT, INSERT, UPDATE ON Embalagem TO " + role);
            url.replace(url.find("user=brimora"), 12, "user=" + role);
        }
        for (std::int64_t lata : {10, 11, 12}) {
            editFirst(url, lata);
            if (c.owner) {
                EXPECT_EQ(owner.rows("SELECT Lata, Galao FROM Embalagem ORDER BY Lata"),
                          (std::vector<std::string>{"3|4", std::to_string(lata) + "|2"}));
            }
        }
        EXPECT_EQ(owner.rows("SELECT column_name FROM information_schema.columns WHERE table_schema = '" + schema.name()
                             + "' AND table_name = 'embalagem' ORDER BY ordinal_position"),
                  c.columns);
        if (!c.owner)
            owner.exec("DROP OWNED BY " + role + "; DROP ROLE " + role);
    }
}

} // namespace
} // namespace brimora::dao
