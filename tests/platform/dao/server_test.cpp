// The server engine behind the database interface: the same cursor
// semantics as the file, inside and outside a transaction, and the one place
// where the system's SQL is put in the server's dialect.

#include "platform/dao/Database.h"
#include "platform/dao/Location.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/pg/Dialect.h"
#include "support/PgTestServer.h"

#include <gtest/gtest.h>

namespace brimora::dao {
namespace {

using brimora::testing::PgRaw;
using brimora::testing::ServerSchema;

TEST(ServerDialect, SystemTextsInTheServersWords)
{
    struct Case {
        const char* sql;
        const char* server;
    };
    const Case cases[] = {
        {"Delete * from Produtos", "DELETE FROM Produtos"},
        {"ALTER TABLE PRODUTOS ADD COLUMN TXTCODIGO TEXT", "ALTER TABLE PRODUTOS ADD COLUMN TXTCODIGO TEXT"},
        {"UPDATE PRODUTOS SET TXTCODIGO = CODIGO",
         "UPDATE PRODUTOS SET TXTCODIGO = CASE WHEN CODIGO::numeric = trunc(CODIGO::numeric)"
         " THEN trunc(CODIGO::numeric)::text ELSE trim_scale(CODIGO::numeric)::text END"},
        {"UPDATE PRODUTOS SET CODIGO = TXTCODIGO", "UPDATE PRODUTOS SET CODIGO = TXTCODIGO"},
        {"CREATE TABLE Embalagem (Lata CURRENCY, Galao CURRENCY)",
         "CREATE TABLE Embalagem (Lata NUMERIC(19,4), Galao NUMERIC(19,4))"},
        {"CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo COLLATE NOCASE)",
         "CREATE UNIQUE INDEX Id_codigo ON Produtos (lower((Codigo) COLLATE \"C\"))"},
        {"SELECT min(Codigo) FROM Produtos WHERE Codigo IS NOT NULL GROUP BY Codigo COLLATE NOCASE HAVING count(*) > 1",
         "SELECT min(Codigo) FROM Produtos WHERE Codigo IS NOT NULL GROUP BY lower((Codigo) COLLATE \"C\") HAVING "
         "count(*) > 1"},
        {"PRAGMA cache_size = -16384", ""},
        {"SELECT 'Delete * from x'", "SELECT 'DELETE FROM x'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pg::translate(c.sql), c.server) << c.sql;
}

TEST(Location, UrlsNameServersAndNeverShowAPassword)
{
    struct Case {
        const char* text;
        bool server;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://loja@db1/kelvanto", true, "postgresql://loja@db1/kelvanto"},
        {"postgresql://loja:s3nh@@db1:5433/kelvanto?sslmode=require", true,
         "postgresql://loja:***@db1:5433/kelvanto?sslmode=require"},
        {"postgres:///kelvanto?host=/run/postgresql&Password=x&user=loja", true,
         "postgres:///kelvanto?host=/run/postgresql&Password=***&user=loja"},
        {"POSTGRESQL://db1/k?password=", true, "POSTGRESQL://db1/k?password=***"},
        {"dados/Brimora.mdb", false, "/loja/dados/Brimora.mdb"},
        {"/srv/Brimora.mdb", false, "/srv/Brimora.mdb"},
    };
    for (const Case& c : cases) {
        const Location location = Location::parse(c.text, "/loja");
        EXPECT_EQ(location.isServer(), c.server) << c.text;
        EXPECT_EQ(location.display(), c.shown) << c.text;
    }
}

// Every form in which libpq takes a password from a URL, and the forms a
// user may have meant as one, are found and hidden; URLs without one are
// neither refused nor changed.
TEST(Location, PasswordsInEveryFormLibpqReadsAreFoundAndHidden)
{
    struct Case {
        const char* url;
        bool password;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://user:ab?cd@/db", true, "postgresql://user:***@/db"},
        {"postgresql://user:ab#cd@db1/k", true, "postgresql://user:***@db1/k"},
        {"postgresql://user:@db1/k", true, "postgresql://user:***@db1/k"},
        {"postgresql://db1/k?user=loja&passwor%64=x", true, "postgresql://db1/k?user=loja&passwor%64=***"},
        {"postgresql://db1/k?%70assword=x&sslmode=require", true, "postgresql://db1/k?%70assword=***&sslmode=require"},
        {"postgresql://db1/k?sslpassword=chave", true, "postgresql://db1/k?sslpassword=***"},
        {"postgresql://db1/k?SSLPassword=chave", true, "postgresql://db1/k?SSLPassword=***"},
        {"postgresql://db1/k?password", true, "postgresql://db1/k?password"},
        {"postgresql://u:ab/cd@db1/k", true, "postgresql://u:***@db1/k"},
        {"postgresql://u:s3nh@@db1:5433/k", true, "postgresql://u:***@db1:5433/k"},
        {"postgresql://u:x@h/d?password=y", true, "postgresql://u:***@h/d?password=***"},
        {"postgresql://loja@db1:5433/k?sslmode=require", false, "postgresql://loja@db1:5433/k?sslmode=require"},
        {"postgresql://db1:5433/k?user=loja@matriz", false, "postgresql://db1:5433/k?user=loja@matriz"},
        {"postgresql://db1:5433/a@b", false, "postgresql://db1:5433/a@b"},
        {"postgresql:///k?host=/run/postgresql&passfile=/home/u/.pgpass", false,
         "postgresql:///k?host=/run/postgresql&passfile=/home/u/.pgpass"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(carriesPassword(c.url), c.password) << c.url;
        EXPECT_EQ(withoutPassword(c.url), c.shown) << c.url;
    }
}

class ServerRecordset : public ::testing::Test {
protected:
    void SetUp() override
    {
        const brimora::testing::TestServer server = brimora::testing::testServer();
        if (server.url.empty())
            GTEST_SKIP() << "PostgreSQL test server unavailable: " << server.why;
        schema = std::make_unique<ServerSchema>(server.url);
        PgRaw(schema->url())
            .exec("CREATE TABLE Produtos (Codigo TEXT, Descricao VARCHAR(20), CustoConcentrado NUMERIC(19,4),"
                  " Quantidade INTEGER);"
                  "CREATE UNIQUE INDEX Id_codigo ON Produtos (lower(Codigo COLLATE \"C\"));"
                  "INSERT INTO Produtos VALUES ('200', 'Verniz', 3.5, 1), ('ab-1', 'Esmalte', 7, 2);");
        db = Database::open(Location::server(schema->url()));
    }
    std::vector<std::string> rows()
    {
        return PgRaw(schema->url()).rows("SELECT Codigo, Descricao, CustoConcentrado FROM Produtos ORDER BY Codigo");
    }

    // Seek, then edit or add, as the import run stores a record.
    static bool store(Recordset& rs, const char* code, const char* descricao, std::int64_t custo)
    {
        rs.seek("=", code);
        const bool found = !rs.noMatch();
        if (found)
            rs.edit();
        else
            rs.addNew();
        rs.setText("Codigo", code);
        rs.setText("Descricao", descricao);
        rs.setCurrency("CustoConcentrado", Currency::fromRaw(custo));
        rs.update();
        return found;
    }

    std::unique_ptr<ServerSchema> schema;
    Database db;
};

TEST_F(ServerRecordset, SeekEditAndAddNewWithAndWithoutATransaction)
{
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "statement by statement");
        PgRaw(schema->url())
            .exec("DELETE FROM Produtos WHERE lower(Codigo) NOT IN ('200', 'ab-1');"
                  "UPDATE Produtos SET Descricao = 'Verniz', Codigo = '200' WHERE Codigo = '200';"
                  "UPDATE Produtos SET Descricao = 'Esmalte', Codigo = 'ab-1' WHERE lower(Codigo) = 'ab-1'");
        std::optional<Transaction> transaction;
        if (inTransaction)
            transaction.emplace(db.beginTransaction());
        Recordset rs = db.openRecordset("produtos");
        rs.setIndex("ID_CODIGO");
        // Found without regard to case; a code met twice in one run: the last wins.
        EXPECT_TRUE(store(rs, "AB-1", "Primeiro", 10000));
        EXPECT_FALSE(store(rs, "400", "Primer", 50000));
        EXPECT_TRUE(store(rs, "400", "Primer 2", 60000));
        EXPECT_TRUE(store(rs, "Ab-1", "Segundo", 1));
        // Reading the current row sees what was stored before it.
        rs.seek("=", "400");
        EXPECT_EQ(rs.getText("Descricao"), "Primer 2");
        EXPECT_EQ(rs.getCurrency("CustoConcentrado").raw(), 60000);
        // A second row with a code that is there is refused; nothing else is lost.
        rs.addNew();
        rs.setText("Codigo", "200");
        EXPECT_THROW(rs.update(), Error);
        rs.close();
        if (transaction)
            transaction->commit();
        EXPECT_EQ(rows(), (std::vector<std::string>{"200|Verniz|3.5", "400|Primer 2|6", "Ab-1|Segundo|0.0001"}));
    }
}

// As on a file: a row the server refuses fails at its own update and
// loses only that record; the transaction goes on and commits the rest.
TEST_F(ServerRecordset, ARowTheServerRefusesLosesOnlyThatRecord)
{
    Transaction transaction = db.beginTransaction();
    Recordset rs = db.openRecordset("Produtos");
    rs.setIndex("Id_codigo");
    store(rs, "500", "Cabe", 1);
    // Longer than the column's 20 characters: only the server knows.
    try {
        store(rs, "600", "Uma descrição longa demais para a coluna", 1);
        ADD_FAILURE() << "the server took a value longer than its column";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("incluir o registro"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(rs.isEditing());
    store(rs, "700", "Cabe também", 1);
    rs.close();
    transaction.commit();
    EXPECT_EQ(rows(), (std::vector<std::string>{"200|Verniz|3.5", "500|Cabe|0.0001", "700|Cabe também|0.0001",
                                                "ab-1|Esmalte|7"}));
}

TEST_F(ServerRecordset, TableOrderAndTypesAsTheConverterReadsThem)
{
    const TableDef def = db.tableDef("PRODUTOS");
    EXPECT_EQ(def.name(), "produtos");
    EXPECT_EQ(def.field("codigo").type, dbText);
    EXPECT_EQ(def.field("Descricao").type, dbText);
    EXPECT_EQ(def.field("CustoConcentrado").type, dbCurrency);
    EXPECT_EQ(def.field("Quantidade").type, dbLong);
    const Index* index = def.findIndex("Id_codigo");
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->unique);
    EXPECT_TRUE(index->ignoreCase);
    EXPECT_EQ(index->fields, std::vector<std::string>{"codigo"});

    Recordset rs = db.openRecordset("Produtos");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.getText("Codigo"), "200");
    EXPECT_EQ(std::get<std::int64_t>(rs.get("Quantidade")), 1);
    rs.moveNext();
    EXPECT_EQ(rs.getText("Codigo"), "ab-1");
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_FALSE(db.hasTable("Embalagem"));
    EXPECT_THROW(db.openRecordset("Embalagem"), Error);
}

// Another program can store in the server's columns what no currency amount
// holds: each is refused as not an amount, and the two ends of the range
// read back exactly.
TEST_F(ServerRecordset, ValuesOutsideTheCurrencyRangeAreRefusedAsNotAnAmount)
{
    PgRaw(schema->url())
        .exec("CREATE TABLE Embalagem (Lata NUMERIC(19,4), Galao TEXT, Quantia BIGINT);"
              "INSERT INTO Embalagem VALUES (0, '0', 0)");
    struct Case {
        const char* column;
        const char* value;
    };
    const Case refused[] = {
        {"Lata", "922337203685477.5808"},
        {"Lata", "999999999999999.9999"},
        {"Lata", "-922337203685478"},
        {"Lata", "-922337203685477.5809"},
        {"Galao", "'texto'"},
        {"Galao", "'-922337203685477.5809'"},
        {"Quantia", "9223372036854775807"},
        {"Quantia", "-922337203685478"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value);
        PgRaw(schema->url()).exec(std::string("UPDATE Embalagem SET ") + c.column + " = " + c.value);
        Recordset rs = db.openRecordset("Embalagem");
        try {
            rs.getCurrency(c.column);
            ADD_FAILURE() << "read as an amount";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("não é um valor monetário"), std::string::npos) << e.what();
        }
    }
    PgRaw(schema->url()).exec("UPDATE Embalagem SET Lata = -922337203685477.5808, Galao = '922337203685477.5807'");
    Recordset rs = db.openRecordset("Embalagem");
    EXPECT_EQ(rs.getCurrency("Lata"), Currency::fromRaw(INT64_MIN));
    EXPECT_EQ(rs.getCurrency("Galao"), Currency::fromRaw(INT64_MAX));
}

} // namespace
} // namespace brimora::dao
