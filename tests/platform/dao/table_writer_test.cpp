// Whole tables written through the database layer: each engine declares its
// own column types, and every kind of value comes back as it went in.
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "support/PgTestServer.h"
#include "support/SqlProbe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace brimora::dao {
namespace {

// Ten columns in a fixed order, the two decimal ones with precision and scale (28/10 and 10/4);
// writeRows gives exactly one value per column per row in this order, so adding or reordering a
// column means changing writeRows too.
const std::vector<ColumnSpec> kColumns = {
    {"Código", dbText},          {"Ativo", dbBoolean},         {"Qtd", dbByte},
    {"Preço", dbCurrency},       {"Peso", dbSingle},           {"Data", dbDate},
    {"Foto", dbLongBinary},      {"Exato", dbDecimal, 28, 10}, {"Obs", dbMemo},
    {"Curto", dbDecimal, 10, 4},
};

// Writes one fully filled row and one all-null row. nulInText chooses whether the memo column gets
// three bytes with a NUL in the middle, which the server engine reports it cannot hold.
void writeRows(Database& db, bool nulInText)
{
    // The table creation and both rows are committed together, and the row count is checked only
    // after the commit.
    Transaction transaction = db.beginTransaction();
    db.createTable("Itens da Loja", kColumns);
    RowWriter out = db.appendRows("Itens da Loja");
    out.text("A\t1\\x");
    out.integer(1);
    out.integer(255);
    out.currency(Currency::fromRaw(922337203685477580));
    out.real(1.5);
    // The date goes in as text, and both tests expect exactly this text back.
    out.text("1899-12-29 06:00:00");
    out.blob(std::string("\0\x01\xFF\\", 4));
    out.text("123456789012345678.1234567891");
    if (nulInText)
        out.text(std::string("a\0b", 3));
    else
        out.null();
    out.text("-12345.6789");
    out.endRow();
    // Ten nulls, one for each column of kColumns. The file test finds this row by its NULL Ativo
    // and Obs.
    for (int i = 0; i < 10; ++i)
        out.null();
    out.endRow();
    out.finish();
    transaction.commit();
    EXPECT_EQ(db.rowCount("Itens da Loja"), 2);
}

TEST(TableWriter, FileKeepsEveryValueExactly)
{
    testing::TempDir dir;
    const auto path = dir / "Brimora.mdb";
    {
        Database db = Database::create(path);
        writeRows(db, true);
        // On the file engine storedName gives names back unchanged, whether they contain spaces or
        // not.
        EXPECT_EQ(db.storedName("Itens da Loja"), "Itens da Loja");
        EXPECT_EQ(db.storedName("Produtos"), "Produtos");
        RowWriter out = db.appendRows("Itens da Loja");
        out.null();
        // Only one value is given for a ten-column row, so endRow throws instead of padding the
        // row.
        EXPECT_THROW(out.endRow(), Error); // a row short of values
    }
    // The inner block has already closed the Database, so this plain SQL probe reads what reached
    // the file.
    testing::Sql sql(path);
    // Preço is stored as its raw integer. Curto reads as real, while Exato, too precise for a
    // double, is kept as text. Obs's hex shows the memo bytes with the embedded NUL still inside.
    EXPECT_EQ(
        sql.rows("SELECT \"Código\", Ativo, Qtd, typeof(\"Preço\"), Peso, Data, hex(Foto), Exato,"
                 " hex(CAST(Obs AS BLOB)), Curto, typeof(Curto), typeof(Exato) FROM \"Itens da Loja\" WHERE Ativo = 1"),
        std::vector<std::string>{"A\t1\\x|1|255|integer|1.5|1899-12-29 06:00:00|0001FF5C|"
                                 "123456789012345678.1234567891|610062|-12345.6789|real|text"});
    EXPECT_EQ(sql.rows("SELECT count(*) FROM \"Itens da Loja\" WHERE Ativo IS NULL AND Obs IS NULL"),
              std::vector<std::string>{"1"});
    // The amount reads back like any price.
    Database db = Database::open(path);
    Recordset rs = db.openRecordset("Itens da Loja");
    // The raw amount survives the round trip, and the column still reports dbCurrency, so the type
    // is recovered from the file itself.
    EXPECT_EQ(rs.getCurrency("Preço").raw(), 922337203685477580);
    EXPECT_EQ(db.tableDef("Itens da Loja").field("Preço").type, dbCurrency);
}

TEST(TableWriter, ServerDeclaresItsOwnTypesAndFoldsPlainNames)
{
    BRIMORA_REQUIRE_TEST_SERVER(server);
    testing::ServerSchema schema(server.url);
    Database db = Database::open(Location::server(schema.url()));
    // This is why writeRows is called with false on this engine.
    EXPECT_FALSE(db.textHoldsNul());
    // A plain name is folded to lower case, while a name with spaces keeps its case.
    EXPECT_EQ(db.storedName("Produtos"), "produtos");
    EXPECT_EQ(db.storedName("Itens da Loja"), "Itens da Loja");
    writeRows(db, false);
    // Creating a table whose name differs only in case from the existing one throws Error.
    EXPECT_THROW(db.createTable("itens da loja", kColumns), Error);
    testing::PgRaw pg(schema.url());
    // Only the accented column names keep their case here. Currency maps to numeric and byte to
    // smallint.
    EXPECT_EQ(pg.rows("SELECT column_name || ' ' || data_type FROM information_schema.columns WHERE table_schema = '"
                      + schema.name() + "' ORDER BY ordinal_position"),
              (std::vector<std::string>{"Código text", "ativo boolean", "qtd smallint", "Preço numeric", "peso real",
                                        "data timestamp without time zone", "foto bytea", "exato numeric", "obs text",
                                        "curto numeric"}));
    // The currency reads back as numeric with its four implied decimals, the trailing zero
    // dropped, and bytea hex comes back in lower case.
    EXPECT_EQ(pg.rows("SELECT \"Código\", ativo::text, qtd, \"Preço\"::text, peso, data::text, encode(foto, 'hex'),"
                      " exato::text, curto::text FROM \"Itens da Loja\" WHERE ativo"),
              std::vector<std::string>{"A\t1\\x|true|255|92233720368547.758|1.5|1899-12-29 06:00:00|0001ff5c|"
                                       "123456789012345678.1234567891|-12345.6789"});
}

} // namespace
} // namespace brimora::dao
