#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "support/SqlProbe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace brimora::dao {
namespace {

using brimora::testing::Sql;
using brimora::testing::TempDir;
namespace fs = std::filesystem;

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir / "Brimora.mdb";
        Sql raw(path);
        raw.exec("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT, Grupo TEXT, Ano TEXT,"
                 " CustoConcentrado CURRENCY, Quantidade INTEGER, Peso REAL);"
                 "CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo);"
                 "CREATE INDEX Por_descricao ON Produtos (Descricao);"
                 "INSERT INTO Produtos VALUES ('200', 'Verniz', 'G1', '2020', 3.5, 1, 0.9);"
                 "INSERT INTO Produtos VALUES ('100', 'Esmalte', 'G2', '2021', 7, 2, 1.8);"
                 "INSERT INTO Produtos VALUES ('300', 'Acrílica', 'G3', '2022', 12.25, 3, 3.6);");
        db = Database::open(path);
    }

    std::string rows(const std::string& sql) { return Sql(path).text(sql); }

    TempDir dir;
    fs::path path;
    Database db;
};

template <typename F>
Error::Kind kindOf(F&& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no dao::Error thrown";
    return Error::Kind::Io;
}

TEST_F(RecordsetTest, MovesInTableOrderAndReadsFieldsByNameInAnyCase)
{
    Recordset rs = db.openRecordset("produtos", dbOpenTable);
    std::vector<std::string> codes;
    for (; !rs.eof(); rs.moveNext())
        codes.push_back(rs.getText("CODIGO"));
    EXPECT_EQ(codes, (std::vector<std::string>{"200", "100", "300"}));
    EXPECT_EQ(kindOf([&] { rs.getText("Codigo"); }), Error::Kind::Usage);

    rs.moveFirst();
    EXPECT_EQ(rs.get("Descricao"), Value{std::string("Verniz")});
    EXPECT_EQ(rs.get("custoconcentrado"), Value{Currency::fromRaw(35000)});
    EXPECT_EQ(rs.get("Quantidade"), Value{std::int64_t{1}});
    EXPECT_EQ(rs.get("Peso"), Value{0.9});
    EXPECT_EQ(kindOf([&] { rs.get("Nada"); }), Error::Kind::NotFound);

    EXPECT_THROW(db.openRecordset("Nada"), Error);
    EXPECT_TRUE(db.tableDef("Produtos").fields().size() == 7u);
}

TEST_F(RecordsetTest, SeeksThroughTheIndexNamedInAnyCase)
{
    Recordset rs = db.openRecordset("Produtos");
    EXPECT_EQ(kindOf([&] { rs.seek("=", "100"); }), Error::Kind::Usage);
    EXPECT_EQ(kindOf([&] { rs.setIndex("Nada"); }), Error::Kind::NotFound);
    rs.setIndex("ID_CODIGO");
    EXPECT_EQ(rs.index(), "Id_codigo");

    struct Case {
        const char* comparison;
        const char* key;
        const char* found; // nullptr: no match
    };
    const Case cases[] = {
        {"=", "100", "Esmalte"}, {"=", "300", "Acrílica"}, {"=", "150", nullptr},
        {"=", "", nullptr},      {">=", "150", "Verniz"},  {">", "200", "Acrílica"},
        {"<=", "250", "Verniz"}, {"<", "100", nullptr},    {">", "300", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.comparison) + " " + c.key);
        rs.seek(c.comparison, c.key);
        EXPECT_EQ(rs.noMatch(), c.found == nullptr);
        EXPECT_EQ(rs.eof(), c.found == nullptr);
        if (c.found) {
            EXPECT_EQ(rs.getText("Descricao"), c.found);
        }
    }
    EXPECT_EQ(kindOf([&] { rs.seek("~", "1"); }), Error::Kind::Usage);

    rs.setIndex("por_descricao");
    rs.seek("=", "Verniz");
    ASSERT_FALSE(rs.noMatch());
    EXPECT_EQ(rs.getText("Codigo"), "200");
}

TEST_F(RecordsetTest, SeekThenEditOrAddNewInsertsOrUpdatesByCode)
{
    Recordset rs = db.openRecordset("Produtos");
    rs.setIndex("Id_codigo");
    struct Record {
        const char* code;
        const char* descricao;
        std::int64_t custo; // ten-thousandths
    };
    const Record records[] = {
        {"100", "Esmalte sintético", 81234},
        {"400", "Primer", 50000},
        {"400", "Primer 2", 60000},
        {"500", "Massa", 1},
    };
    for (const Record& r : records) {
        rs.seek("=", r.code);
        if (rs.noMatch())
            rs.addNew();
        else
            rs.edit();
        rs.setText("Codigo", r.code);
        rs.setText("Descricao", r.descricao);
        rs.setCurrency("CustoConcentrado", Currency::fromRaw(r.custo));
        rs.update(dbUpdateRegular);
    }
    EXPECT_EQ(rows("SELECT Codigo, Descricao, Grupo, CustoConcentrado FROM Produtos ORDER BY Codigo"),
              "100|Esmalte sintético|G2|8.1234\n200|Verniz|G1|3.5\n300|Acrílica|G3|12.25\n"
              "400|Primer 2|NULL|6\n500|Massa|NULL|0.0001");

    // A second row with an existing code is refused, and only that row is lost.
    rs.addNew();
    rs.setText("Codigo", "200");
    rs.setText("Descricao", "duplicado");
    EXPECT_EQ(kindOf([&] { rs.update(); }), Error::Kind::Constraint);
    EXPECT_FALSE(rs.isEditing());
    rs.addNew();
    rs.setText("Codigo", "600");
    rs.update();
    EXPECT_EQ(rows("SELECT count(*), sum(Codigo = '200'), sum(Descricao = 'duplicado') FROM Produtos"), "6|1|0");
}

TEST_F(RecordsetTest, AssignsByPositionAsTheImportRunDoes)
{
    Recordset rs = db.openRecordset("Produtos");
    rs.setIndex("Id_codigo");
    const int codigo = rs.fieldIndex("codigo");
    const int custo = rs.fieldIndex("CUSTOCONCENTRADO");
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(custo, 4);
    EXPECT_EQ(rs.fieldIndex("Nada"), -1);

    for (const char* code : {"100", "800"}) {
        rs.seek("=", Value{std::string(code)});
        rs.noMatch() ? rs.addNew() : rs.edit();
        rs.setText(codigo, code);
        rs.set(custo, Value{Currency::fromRaw(15000)});
        rs.update(dbUpdateRegular);
    }
    EXPECT_EQ(rows("SELECT Codigo, Descricao, CustoConcentrado FROM Produtos WHERE Codigo IN ('100', '800')"
                   " ORDER BY Codigo"),
              "100|Esmalte|1.5\n800|NULL|1.5");

    // Texts bound in place and amounts by position convert as set() does.
    const int descricao = rs.fieldIndex("Descricao");
    const int quantidade = rs.fieldIndex("Quantidade");
    std::string text = "Fundo branco";
    const std::string count = "5";
    rs.seek("=", "800");
    rs.edit();
    rs.setTextView(descricao, text);
    rs.setTextView(quantidade, count);
    rs.setCurrency(custo, Currency::fromRaw(123456));
    rs.update();
    text = "changed after update";
    rs.addNew();
    rs.setTextView(codigo, "900");
    rs.setCurrency(quantidade, Currency::fromRaw(25000));
    rs.update();
    EXPECT_EQ(rows("SELECT Codigo, Descricao, CustoConcentrado, Quantidade FROM Produtos"
                   " WHERE Codigo IN ('800', '900') ORDER BY Codigo"),
              "800|Fundo branco|12.3456|5\n900|NULL|NULL|2");
    rs.addNew();
    EXPECT_EQ(kindOf([&] { rs.setTextView(quantidade, "cinco"); }), Error::Kind::Usage);
    EXPECT_EQ(kindOf([&] { rs.setCurrency(-1, Currency{}); }), Error::Kind::NotFound);
    rs.cancelUpdate();

    rs.addNew();
    EXPECT_EQ(kindOf([&] { rs.setText(-1, "x"); }), Error::Kind::NotFound);
    EXPECT_EQ(kindOf([&] { rs.set(7, Value{std::int64_t{1}}); }), Error::Kind::NotFound);
}

TEST_F(RecordsetTest, EditingRulesFollowTheCursorState)
{
    Recordset rs = db.openRecordset("Produtos");
    rs.setIndex("Id_codigo");
    EXPECT_EQ(kindOf([&] { rs.setText("Descricao", "x"); }), Error::Kind::Usage);
    EXPECT_EQ(kindOf([&] { rs.update(); }), Error::Kind::Usage);

    rs.seek("=", "999");
    EXPECT_EQ(kindOf([&] { rs.edit(); }), Error::Kind::Usage);

    // Moving drops an edit that was not stored.
    rs.seek("=", "100");
    rs.edit();
    rs.setText("Descricao", "não gravado");
    rs.seek("=", "200");
    EXPECT_FALSE(rs.isEditing());
    EXPECT_EQ(rows("SELECT Descricao FROM Produtos WHERE Codigo = '100'"), "Esmalte");

    // Only assigned columns are written; the current row stays current.
    rs.edit();
    rs.setText("Grupo", "novo");
    rs.update();
    EXPECT_EQ(rs.getText("Grupo"), "novo");
    EXPECT_EQ(rs.getText("Descricao"), "Verniz");
    rs.addNew();
    rs.setText("Codigo", "700");
    rs.update();
    EXPECT_EQ(rs.getText("Codigo"), "200");

    EXPECT_EQ(kindOf([&] {
                  rs.addNew();
                  rs.setText("Nada", "x");
              }),
              Error::Kind::NotFound);
}

TEST_F(RecordsetTest, ValuesAreStoredInTheColumnsOwnTypes)
{
    Recordset rs = db.openRecordset("Produtos");
    struct Case {
        const char* column;
        Value value;
        const char* stored; // typeof|value as SQLite keeps it
    };
    const Case cases[] = {
        {"CustoConcentrado", Currency::fromRaw(125000), "real|12.5"},
        {"CustoConcentrado", Currency::fromUnits(3), "integer|3"},
        {"CustoConcentrado", Currency::fromRaw(-1), "real|-0.0001"},
        {"CustoConcentrado", std::string("11.00"), "integer|11"},
        {"CustoConcentrado", std::string(" 2.5 "), "real|2.5"},
        {"CustoConcentrado", std::int64_t{0}, "integer|0"},
        {"CustoConcentrado", 3.33333, "real|3.3333"},
        {"CustoConcentrado", Null{}, "null|NULL"},
        {"Quantidade", 2.5, "integer|2"},
        {"Quantidade", std::string("7"), "integer|7"},
        {"Peso", Currency::fromRaw(36000), "real|3.6"},
        {"Descricao", std::int64_t{123}, "text|123"},
        {"Descricao", Currency::fromRaw(125000), "text|12.5"},
        {"Descricao", std::string("Tinta óleo"), "text|Tinta óleo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column + std::string(" <- ") + c.stored);
        rs.moveFirst();
        rs.edit();
        rs.set(c.column, c.value);
        rs.update();
        EXPECT_EQ(
            rows("SELECT typeof(" + std::string(c.column) + "), " + c.column + " FROM Produtos WHERE Codigo = '200'"),
            c.stored);
    }

    for (const char* bad : {"", "11,00", "abc", "1e999", "nan"}) {
        SCOPED_TRACE(bad);
        rs.edit();
        EXPECT_EQ(kindOf([&] { rs.setText("CustoConcentrado", bad); }), Error::Kind::Usage);
    }
    rs.cancelUpdate();

    rs.moveFirst();
    rs.edit();
    rs.setCurrency("CustoConcentrado", Currency::fromRaw(99999));
    rs.update();
    EXPECT_EQ(rs.getCurrency("CustoConcentrado"), Currency::fromRaw(99999));
}

TEST_F(RecordsetTest, AmountsReadBackExactlyAcrossTheCurrencyRange)
{
    // Whole amounts as INTEGER units and others as REAL where a REAL holds
    // them to the ten-thousandth. Any other amount (a fraction on more than
    // about 5.5e11 that a REAL cannot hold) is refused: stored as INTEGER ten-thousandths, other
    // programs would read it 10,000 times too large.
    const struct {
        std::int64_t raw;
        const char* stored; // null: refused
    } cases[] = {
        {125000, "real|12.5"},
        {-1, "real|-0.0001"},
        {549755813887999, "real|54975581388.7999"},
        {12345678901234567, nullptr},
        {INT64_MAX, nullptr},
        // No REAL holds the lowest amount (the nearest lies beyond the range).
        {INT64_MIN, nullptr},
        {INT64_MAX / 10000 * 10000, "integer|922337203685477"},
        {-(INT64_MAX / 10000 * 10000), "integer|-922337203685477"},
    };
    Recordset rs = db.openRecordset("Produtos");
    for (const auto& c : cases) {
        const Currency amount = Currency::fromRaw(c.raw);
        SCOPED_TRACE(amount.toString());
        for (const bool asText : {false, true}) {
            const std::string before = rows("SELECT CustoConcentrado FROM Produtos WHERE Codigo = '200'");
            rs.moveFirst();
            rs.edit();
            try {
                if (asText)
                    rs.setText("CustoConcentrado", amount.toString());
                else
                    rs.setCurrency("CustoConcentrado", amount);
                rs.update();
                EXPECT_TRUE(c.stored) << "stored, should have been refused";
            } catch (const Error& error) {
                rs.cancelUpdate();
                EXPECT_FALSE(c.stored) << error.what();
                EXPECT_EQ(error.kind(), Error::Kind::Usage);
                EXPECT_NE(std::string(error.what()).find("outros programas o leriam errado"), std::string::npos)
                    << error.what();
                EXPECT_EQ(rows("SELECT CustoConcentrado FROM Produtos WHERE Codigo = '200'"), before);
                continue;
            }
            EXPECT_EQ(rs.getCurrency("CustoConcentrado"), amount);
            EXPECT_EQ(rows("SELECT typeof(CustoConcentrado), CustoConcentrado FROM Produtos WHERE Codigo = '200'"),
                      c.stored);
        }
    }
    // Such amounts written by earlier versions still read back.
    Sql(path).exec("UPDATE Produtos SET CustoConcentrado = 12345678901234567 WHERE Codigo = '200'");
    rs.moveFirst();
    EXPECT_EQ(rs.getCurrency("CustoConcentrado"), Currency::fromRaw(12345678901234567));
}

// What another program may leave in an amount column: anything that is not
// an amount of the range is refused as such, never bent onto its edge.
TEST_F(RecordsetTest, ValuesOutsideTheCurrencyRangeAreRefusedAsNotAnAmount)
{
    const char* const stored[] = {
        "'922337203685477.5808'", "'-922337203685477.5809'", "9.3e20", "-922337203685477.625", "'abc'", "x'00ff'",
    };
    for (const char* value : stored) {
        SCOPED_TRACE(value);
        Sql(path).exec(std::string("UPDATE Produtos SET CustoConcentrado = ") + value + " WHERE Codigo = '200'");
        Recordset rs = db.openRecordset("Produtos");
        try {
            rs.getCurrency("CustoConcentrado");
            ADD_FAILURE() << "read as an amount";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("não é um valor monetário"), std::string::npos) << e.what();
        }
    }
}

TEST_F(RecordsetTest, OldNumericCodesAreFoundByTheirText)
{
    Sql(path).exec("CREATE TABLE Velha (Codigo INTEGER, Nome TEXT); CREATE INDEX ID_VELHA ON Velha (Codigo);"
                   "INSERT INTO Velha VALUES (123, 'a'), (45, 'b');");
    Recordset rs = db.openRecordset("Velha");
    rs.setIndex("id_velha");
    rs.seek("=", "123");
    ASSERT_FALSE(rs.noMatch());
    EXPECT_EQ(rs.getText("Nome"), "a");
    EXPECT_EQ(rs.getText("Codigo"), "123");
}

TEST_F(RecordsetTest, ACursorOutlivesItsDatabaseObject)
{
    Recordset rs = db.openRecordset("Produtos");
    db.close();
    EXPECT_EQ(rs.getText("Codigo"), "200");
    rs.close();
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(kindOf([&] { rs.eof(); }), Error::Kind::Usage);
    EXPECT_EQ(kindOf([&] { db.execute("DELETE FROM Produtos"); }), Error::Kind::Usage);
}

} // namespace
} // namespace brimora::dao
