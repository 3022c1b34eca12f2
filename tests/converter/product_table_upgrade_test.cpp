#include "converter/ProductTableUpgrade.h"

#include "converter/Schema.h"

#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "support/SqlProbe.h"
#include "support/TempDir.h"
#include "support/Odbc.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace brimora::converter {
namespace {

using brimora::testing::Sql;
using brimora::testing::TempDir;
namespace fs = std::filesystem;
using Outcome = ProductTableUpgrade::Outcome;

// Everything a failed upgrade must leave as it was: the schema and the rows.
std::string dump(const fs::path& path)
{
    // Rows are ordered by rowid, so a rebuild that reordered rows or changed rowids would show up
    // as a difference.
    Sql raw(path);
    std::string out = raw.text("SELECT type, name, sql FROM sqlite_schema ORDER BY name");
    // SELECT * on a missing table would fail, so rows are added to the snapshot only when the
    // schema lists Produtos.
    if (!raw.text("SELECT name FROM sqlite_schema WHERE name = 'Produtos'").empty())
        out += "\n" + raw.text("SELECT * FROM Produtos ORDER BY rowid");
    return out;
}

std::string indexSummary(const fs::path& path)
{
    // Gives one line per indexed column as name|unique flag|column, so a two-column index appears
    // twice. Tests search this text case-sensitively.
    return Sql(path).text("SELECT il.name, il.\"unique\", ii.name FROM pragma_index_list('Produtos') il"
                          " JOIN pragma_index_info(il.name) ii ORDER BY il.name");
}

// Numeric codes 123, 45 and 7, with NULL price and NULL Obs among them. Below, 123 is the code the
// seek looks for and 45 the one added again to prove the index is unique.
const char* const kOldRows =
    "INSERT INTO Produtos (Codigo, Descricao, Preco, Obs) VALUES"
    " (123, 'Tinta acrílica', 10.5, 'nota'), (45, 'Esmalte', 3, NULL), (7, 'Verniz', NULL, 'x');";

TEST(ProductTableUpgrade, BringsOldFormsToTextCodesUnderAUniqueIndex)
{
    struct Case {
        const char* name;
        const char* schema;
    };
    // The cases vary the code's declared type (INTEGER, LONG, none) and the index state
    // (non-unique upper case, unique lower case, absent, beside an unrelated index). All are
    // expected to end in the same form.
    const Case cases[] = {
        {"integer code with ID_CODIGO",
         "CREATE TABLE Produtos (Codigo INTEGER, Descricao TEXT, Preco CURRENCY, Obs MEMO);"
         "CREATE INDEX ID_CODIGO ON Produtos (Codigo);"},
        {"unique index in another case",
         "CREATE TABLE Produtos (Codigo LONG, Descricao TEXT, Preco CURRENCY, Obs MEMO);"
         "CREATE UNIQUE INDEX id_codigo ON Produtos (Codigo);"},
        {"no index at all", "CREATE TABLE Produtos (Codigo INTEGER, Descricao TEXT, Preco CURRENCY, Obs MEMO);"},
        {"code without a type", "CREATE TABLE Produtos (Codigo, Descricao TEXT, Preco CURRENCY, Obs MEMO);"
                                "CREATE INDEX ID_CODIGO ON Produtos (Codigo);"},
        {"index on another column stays",
         "CREATE TABLE Produtos (Codigo INTEGER, Descricao TEXT, Preco CURRENCY, Obs MEMO);"
         "CREATE INDEX ID_CODIGO ON Produtos (Codigo); CREATE INDEX Por_descricao ON Produtos (Descricao);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir / "Brimora.mdb";
        Sql(path).exec(std::string(c.schema) + kOldRows);
        // A snapshot of the non-code columns, taken before the upgrade so the check at 411 can
        // show they kept their values and order.
        const std::string others = Sql(path).text("SELECT Descricao, Preco, Obs FROM Produtos ORDER BY rowid");

        dao::Database db = dao::Database::open(path);
        const ProductTableUpgrade result = upgradeProductTable(db);
        EXPECT_EQ(result.outcome, Outcome::Upgraded) << result.error;

        Sql raw(path);
        // The expected listing puts the code last, spelled CODIGO, with every other column in its
        // old order and declared type.
        EXPECT_EQ(raw.text("SELECT name, type FROM pragma_table_info('Produtos') ORDER BY cid"),
                  "Descricao|TEXT\nPreco|CURRENCY\nObs|MEMO\nCODIGO|TEXT");
        // Every code is now stored as text, e.g. integer 123 reads back as text '123'.
        EXPECT_EQ(raw.text("SELECT typeof(Codigo), Codigo FROM Produtos ORDER BY rowid"), "text|123\ntext|45\ntext|7");
        EXPECT_EQ(raw.text("SELECT Descricao, Preco, Obs FROM Produtos ORDER BY rowid"), others);
        const std::string indexes = indexSummary(path);
        // Because find is case-sensitive, the first check matches only the new unique index on
        // CODIGO. The second shows the old upper-case ID_CODIGO is gone.
        EXPECT_NE(indexes.find("Id_codigo|1|CODIGO"), std::string::npos) << indexes;
        EXPECT_EQ(indexes.find("ID_CODIGO"), std::string::npos) << indexes;
        EXPECT_EQ(db.tableDef("Produtos").field("Codigo").type, dao::dbText);

        // The run's seek finds the old codes by their text, and the index is unique.
        dao::Recordset rs = db.openRecordset("Produtos");
        rs.setIndex("Id_codigo");
        // The seek passes the text "123", so it matches only because the stored code is text.
        rs.seek("=", "123");
        ASSERT_FALSE(rs.noMatch());
        EXPECT_EQ(rs.getText("Descricao"), "Tinta acrílica");
        rs.addNew();
        rs.setText("Codigo", "45");
        // A second row with code 45 must be refused by the unique index.
        EXPECT_THROW(rs.update(), dao::Error);

        // A second run on the same connection finds nothing left to do.
        EXPECT_EQ(upgradeProductTable(db).outcome, Outcome::AlreadyCurrent);
    }
}

TEST(ProductTableUpgrade, AcceptsADatabaseMadeWithTheSqliteShell)
{
    TempDir dir;
    const fs::path path = dir / "Brimora.mdb";
    const fs::path script = dir / "velho.sql";
    brimora::testing::writeFile(script, "CREATE TABLE Produtos (Codigo INTEGER, Descricao VARCHAR(60), Grupo TEXT,"
                                        " PrecoConcentrado MONEY, Estoque INTEGER);\n"
                                        "CREATE INDEX ID_CODIGO ON Produtos (Codigo);\n"
                                        "INSERT INTO Produtos VALUES (123, 'Tinta látex', 'G1', 19.9, 4);\n"
                                        "INSERT INTO Produtos VALUES (9001, 'Massa corrida', 'G2', 7, 0);\n");
    // The script is fed to the shell and its errors are discarded. A nonzero status skips the test
    // rather than failing it.
    const std::string command = "sqlite3 '" + path.string() + "' < '" + script.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "the sqlite3 shell is not installed";

    dao::Database db = dao::Database::open(path);
    const ProductTableUpgrade result = upgradeProductTable(db);
    ASSERT_EQ(result.outcome, Outcome::Upgraded) << result.error;
    // The MONEY column still prints 19.9 and 7, and the codes print as before, now as text.
    EXPECT_EQ(Sql(path).text("SELECT Codigo, Descricao, Grupo, PrecoConcentrado, Estoque FROM Produtos ORDER BY rowid"),
              "123|Tinta látex|G1|19.9|4\n9001|Massa corrida|G2|7|0");
    // Exactly one line: the old ID_CODIGO is gone and no other index exists.
    EXPECT_EQ(indexSummary(path), "Id_codigo|1|CODIGO");
}

TEST(ProductTableUpgrade, LeavesACurrentTableUntouched)
{
    // Three schemas the test expects to be taken as current. They include a NOCASE code under a
    // non-unique ID_CODIGO, a code with no index, and Embalagem spelled "numeric (19, 4)" with
    // spaces beside a MONEY Nota column.
    const char* schemas[] = {
        "CREATE TABLE Produtos (Codigo TEXT COLLATE NOCASE, Descricao TEXT, PrecoConcentrado NUMERIC(19,4));"
        "CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo COLLATE NOCASE);",
        "CREATE TABLE Produtos (Codigo TEXT COLLATE NOCASE, Descricao TEXT, Preco CURRENCY);"
        "CREATE INDEX ID_CODIGO ON Produtos (Codigo);",
        "CREATE TABLE Produtos (Descricao TEXT, Codigo VARCHAR(20) NOT NULL COLLATE nocase);"
        "CREATE TABLE Embalagem (Lata numeric (19, 4), Galao NUMERIC(19,4), Nota MONEY);",
    };
    for (const char* schema : schemas) {
        SCOPED_TRACE(schema);
        TempDir dir;
        const fs::path path = dir / "Brimora.mdb";
        // The code '0012' keeps its leading zeros only if nothing passes it through a number, so
        // dump would catch a conversion.
        Sql(path).exec(std::string(schema) + "INSERT INTO Produtos (Codigo, Descricao) VALUES ('0012', 'a');");
        const std::string before = dump(path);
        dao::Database db = dao::Database::open(path);
        EXPECT_EQ(upgradeProductTable(db).outcome, Outcome::AlreadyCurrent);
        EXPECT_EQ(dump(path), before);
    }
}

// Other programs read the file: the converter's amount columns are declared
// so that ODBC reports them as numbers, and the code so that a plain
// comparison ignores letter case. An existing file is brought to that once,
// everything else in it kept as it was.
TEST(ProductTableUpgrade, RedeclaresAnExistingFileKeepingEverythingElse)
{
    TempDir dir;
    const fs::path path = dir / "Brimora.mdb";
    // The fixture mixes NOT NULL, a DEFAULT, a quoted non-ASCII name, a CHECK, a bracketed name,
    // lower-case currency, MEMO, a trigger, a view and a second index. It also sets explicit
    // rowids 7 and 3 out of insert order, all of which must survive the redeclaration.
    Sql(path).exec(
        "CREATE TABLE Produtos (Codigo TEXT NOT NULL, Descricao TEXT DEFAULT 'sem nome', \"Preço Extra\" CURRENCY,"
        " CustoConcentrado CURRENCY, CustoDiluido MONEY, PrecoConcentrado CURRENCY CHECK (PrecoConcentrado >= 0),"
        " [PrecoDiluido] currency, Obs MEMO);"
        "CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo COLLATE NOCASE);"
        "CREATE INDEX Por_preco ON Produtos (PrecoConcentrado);"
        "CREATE TABLE Historico (Codigo TEXT, Quando TEXT);"
        "CREATE TRIGGER Anota AFTER UPDATE ON Produtos BEGIN INSERT INTO Historico VALUES (new.Codigo, 'x'); END;"
        "CREATE VIEW Caros AS SELECT Codigo FROM Produtos WHERE PrecoConcentrado > 10;"
        "CREATE TABLE Embalagem (Lata CURRENCY, Galao CURRENCY, Nota TEXT);"
        "INSERT INTO Produtos (rowid, Codigo, Descricao, \"Preço Extra\", CustoConcentrado, CustoDiluido,"
        " PrecoConcentrado, PrecoDiluido, Obs) VALUES (7, 'C001', 'Tinta', 1.5, 3, 7, 20, 0.5, 'a'),"
        " (3, 'x9', 'Massa', NULL, 0, 0, 9.99, 0, NULL);"
        "INSERT INTO Embalagem VALUES (12.5, 45, 'primeira'), (1, 2, 'segunda');");
    // Includes rowid, so the comparison at 511 requires rowids 3 and 7 to be kept.
    const std::string rows = Sql(path).text("SELECT rowid, * FROM Produtos ORDER BY rowid");
    const std::string packaging = Sql(path).text("SELECT rowid, * FROM Embalagem ORDER BY rowid");

    dao::Database db = dao::Database::open(path);
    const ProductTableUpgrade result = upgradeProductTable(db);
    ASSERT_EQ(result.outcome, Outcome::Upgraded) << result.error;

    Sql raw(path);
    // Only the four converter amount columns become NUMERIC(19,4), whether they were declared
    // CURRENCY, MONEY, bracketed or lower case. "Preço Extra" stays CURRENCY. NOT NULL on Codigo
    // and the default on Descricao remain.
    EXPECT_EQ(raw.text("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info('Produtos') ORDER BY cid"),
              "Codigo|TEXT|1|NULL\nDescricao|TEXT|0|'sem nome'\nPreço Extra|CURRENCY|0|NULL\n"
              "CustoConcentrado|NUMERIC(19,4)|0|NULL\nCustoDiluido|NUMERIC(19,4)|0|NULL\n"
              "PrecoConcentrado|NUMERIC(19,4)|0|NULL\nPrecoDiluido|NUMERIC(19,4)|0|NULL\nObs|MEMO|0|NULL");
    // Lata and Galao are redeclared the same way, while Nota stays TEXT.
    EXPECT_EQ(raw.text("SELECT name, type FROM pragma_table_info('Embalagem') ORDER BY cid"),
              "Lata|NUMERIC(19,4)\nGalao|NUMERIC(19,4)\nNota|TEXT");
    EXPECT_EQ(raw.text("SELECT rowid, * FROM Produtos ORDER BY rowid"), rows);
    EXPECT_EQ(raw.text("SELECT rowid, * FROM Embalagem ORDER BY rowid"), packaging);
    // The trigger, view, both indexes and the table still exist under their old names.
    EXPECT_EQ(raw.text("SELECT name FROM sqlite_schema WHERE tbl_name IN ('Produtos', 'Caros') ORDER BY name"),
              "Anota\nCaros\nId_codigo\nPor_preco\nProdutos");
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
    // The code compares as the converter compares it; the rest still works.
    EXPECT_EQ(raw.text("SELECT Descricao FROM Produtos WHERE Codigo = 'c001'"), "Tinta");
    EXPECT_EQ(raw.text("SELECT Codigo FROM Caros"), "C001");
    // The CHECK on PrecoConcentrado survived, so a negative price is refused.
    EXPECT_THROW(raw.exec("INSERT INTO Produtos (Codigo, PrecoConcentrado) VALUES ('n', -1)"), std::runtime_error);
    // 'X9' matches the stored 'x9' only because the comparison ignores case. The trigger still
    // fires and records the stored spelling x9.
    raw.exec("UPDATE Produtos SET Obs = 'b' WHERE Codigo = 'X9'");
    EXPECT_EQ(raw.text("SELECT Codigo FROM Historico"), "x9");
    const dao::TableDef produtos = db.tableDef("Produtos");
    // Through dao, NUMERIC(19,4) still reads as currency, as does the untouched CURRENCY column.
    EXPECT_EQ(produtos.field("PrecoConcentrado").type, dao::dbCurrency);
    EXPECT_EQ(produtos.field("Preço Extra").type, dao::dbCurrency);

    // Through Debian's SQLite ODBC driver the amounts are numbers now.
    const std::string odbc = brimora::testing::sqliteOdbc(path);
    // An empty driver result skips the ODBC check.
    if (!odbc.empty()) {
        brimora::testing::Odbc tool(odbc);
        const auto read = tool.query("SELECT PrecoConcentrado, Lata FROM Produtos, Embalagem ORDER BY 1 LIMIT 1");
        ASSERT_TRUE(tool.ok()) << tool.error();
        // Both the redeclared Produtos column and the redeclared Embalagem column are reported as
        // SQL_DOUBLE.
        EXPECT_EQ(read.types, (std::vector<SQLSMALLINT>{SQL_DOUBLE, SQL_DOUBLE}));
    }

    // Once.
    const std::string after = dump(path);
    // The redeclaration happens once: a second run is AlreadyCurrent and leaves dump unchanged.
    EXPECT_EQ(upgradeProductTable(db).outcome, Outcome::AlreadyCurrent);
    EXPECT_EQ(dump(path), after);
}

TEST(ProductTableUpgrade, ANewDatabaseIsAlreadyInTheCurrentForm)
{
    TempDir dir;
    const fs::path path = dir / "Brimora.mdb";
    // A freshly created database should already satisfy every check the upgrade applies.
    createDatabase(path);
    dao::Database db = dao::Database::open(path);
    const dao::TableDef produtos = db.tableDef("Produtos");
    struct Column {
        const char* name;
        int type;
    };
    const Column columns[] = {
        {"Codigo", dao::dbText},
        {"Descricao", dao::dbText},
        {"Grupo", dao::dbText},
        {"Ano", dao::dbText},
        {"GrupoPreco", dao::dbText},
        {"CodigoUniversal", dao::dbText},
        {"Marca", dao::dbText},
        {"Origem", dao::dbText},
        {"CustoConcentrado", dao::dbCurrency},
        {"CustoDiluido", dao::dbCurrency},
        {"PrecoConcentrado", dao::dbCurrency},
        {"PrecoDiluido", dao::dbCurrency},
    };
    for (const Column& c : columns)
        EXPECT_EQ(produtos.field(c.name).type, c.type) << c.name;
    ASSERT_NE(produtos.findIndex("Id_codigo"), nullptr);
    EXPECT_TRUE(produtos.findIndex("Id_codigo")->unique);
    // Embalagem's amounts read as currency through dao here as well.
    EXPECT_EQ(db.tableDef("Embalagem").field("Lata").type, dao::dbCurrency);
    EXPECT_EQ(db.tableDef("Embalagem").field("Galao").type, dao::dbCurrency);

    const std::string before = dump(path);
    EXPECT_EQ(upgradeProductTable(db).outcome, Outcome::AlreadyCurrent);
    EXPECT_EQ(dump(path), before);

    // Never over an existing file.
    EXPECT_THROW(createDatabase(path), dao::Error);
    EXPECT_EQ(dump(path), before);
}

TEST(ProductTableUpgrade, AFailureAtAnyStepLeavesTheTableAsItWasAndIsReported)
{
    struct Case {
        const char* name;
        const char* schema;
    };
    // Each schema blocks the upgrade at a different point: a composite index containing the code,
    // the code as INTEGER PRIMARY KEY, a view reading the code, a repeated 123 (this row plus the
    // one in kOldRows), a leftover TXTCODIGO column, and no Codigo column at all.
    const Case cases[] = {
        {"another index on the code",
         "CREATE TABLE Produtos (Codigo INTEGER, Descricao TEXT, Preco CURRENCY, Obs MEMO);"
         "CREATE INDEX ID_CODIGO ON Produtos (Codigo); CREATE INDEX Outro ON Produtos (Descricao, Codigo);"},
        {"code is the primary key",
         "CREATE TABLE Produtos (Codigo INTEGER PRIMARY KEY, Descricao TEXT, Preco CURRENCY, Obs MEMO);"},
        {"a view reads the code",
         "CREATE TABLE Produtos (Codigo INTEGER, Descricao TEXT, Preco CURRENCY, Obs MEMO);"
         "CREATE INDEX ID_CODIGO ON Produtos (Codigo); CREATE VIEW Lista AS SELECT Codigo FROM Produtos;"},
        {"codes repeat, so the unique index fails last",
         "CREATE TABLE Produtos (Codigo INTEGER, Descricao TEXT, Preco CURRENCY, Obs MEMO);"
         "CREATE INDEX ID_CODIGO ON Produtos (Codigo);"
         "INSERT INTO Produtos (Codigo, Descricao) VALUES (123, 'repetido');"},
        {"a temporary column left over",
         "CREATE TABLE Produtos (Codigo INTEGER, Descricao TEXT, Preco CURRENCY, Obs MEMO, TXTCODIGO TEXT);"},
        {"no code column", "CREATE TABLE Produtos (Descricao TEXT, Preco CURRENCY, Obs MEMO, Codigo2 INTEGER);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir / "Brimora.mdb";
        Sql raw(path);
        raw.exec(c.schema);
        // kOldRows inserts into Codigo and Preco, which the last schema lacks, so its rows are
        // skipped there.
        if (std::string(c.name) != "no code column")
            raw.exec(kOldRows);
        const std::string before = dump(path);

        dao::Database db = dao::Database::open(path);
        const ProductTableUpgrade result = upgradeProductTable(db);
        EXPECT_TRUE(result.failed());
        EXPECT_NE(result.error.find("Produtos"), std::string::npos) << result.error;
        if (std::string(c.name).starts_with("codes repeat")) {
            // The repeated code is reported once, as text.
            EXPECT_EQ(result.duplicates, std::vector<std::string>{"123"});
        }
        EXPECT_EQ(dump(path), before);
        // Nothing is left half done on the connection either.
        db.execute("UPDATE Produtos SET Descricao = Descricao");
    }

    TempDir dir;
    const fs::path path = dir / "Brimora.mdb";
    Sql(path).exec("CREATE TABLE Embalagem (Lata CURRENCY, Galao CURRENCY);");
    dao::Database db = dao::Database::open(path);
    // A file without Produtos fails, and 632 shows the upgrade does not create the table.
    EXPECT_TRUE(upgradeProductTable(db).failed());
    EXPECT_FALSE(db.hasTable("Produtos"));

    dao::Database closed;
    // A default-constructed Database, never opened, is reported as failed rather than thrown.
    EXPECT_TRUE(upgradeProductTable(closed).failed());
}

TEST(ProductTableUpgrade, FloatingPointCodesKeepTheirDigits)
{
    // The same digits are expected whatever floating or currency type declares the code.
    for (const char* type : {"DOUBLE", "REAL", "FLOAT", "CURRENCY"}) {
        SCOPED_TRACE(type);
        TempDir dir;
        const fs::path path = dir / "Brimora.mdb";
        Sql(path).exec(std::string("CREATE TABLE Produtos (Codigo ") + type
                       + ", Descricao TEXT);"
                         "INSERT INTO Produtos VALUES (123.0, 'a'), (7, 'b'), (12.5, 'c'), (-0.0, 'd'), (NULL, 'e');");
        dao::Database db = dao::Database::open(path);
        const ProductTableUpgrade result = upgradeProductTable(db);
        ASSERT_EQ(result.outcome, Outcome::Upgraded) << result.error;
        // 123.0 becomes '123', 7 becomes '7', 12.5 keeps its fraction, -0.0 becomes '0', and NULL
        // stays NULL.
        EXPECT_EQ(Sql(path).text("SELECT quote(Codigo) FROM Produtos ORDER BY rowid"), "'123'\n'7'\n'12.5'\n'0'\nNULL");
        // Only 12.5 has a fractional part, so it is the one code listed.
        EXPECT_EQ(result.fractionalCodes, std::vector<std::string>{"12.5"});
    }
}

TEST(ProductTableUpgrade, CodeIndexComesToIgnoreLetterCase)
{
    const std::string table = "CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT);";
    TempDir dir;
    const fs::path path = dir / "Brimora.mdb";
    // The unique index here has no NOCASE, so only its case handling is out of date.
    Sql(path).exec(table
                   + "CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo);"
                     "INSERT INTO Produtos VALUES ('ab-12', 'a'), ('0012', 'b');");
    {
        // Kept inside the block, so this connection is destroyed before the raw insert at 673
        // opens the file.
        dao::Database db = dao::Database::open(path);
        ASSERT_EQ(upgradeProductTable(db).outcome, Outcome::Upgraded);
        const dao::TableDef produtos = db.tableDef("Produtos");
        const dao::Index* index = produtos.findIndex("Id_codigo");
        ASSERT_NE(index, nullptr);
        EXPECT_TRUE(index->unique);
        EXPECT_TRUE(index->ignoreCase);
        EXPECT_EQ(upgradeProductTable(db).outcome, Outcome::AlreadyCurrent);
    }
    // 'AB-12' clashes with the stored 'ab-12' once case is ignored, so the insert is refused.
    EXPECT_THROW(Sql(path).exec("INSERT INTO Produtos VALUES ('AB-12', 'c')"), std::runtime_error);

    // Rows that differ only in case cannot share the index: they are named,
    // and the table stays as it was.
    TempDir other;
    const fs::path twice = other / "Brimora.mdb";
    Sql(twice).exec(table
                    + "CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo);"
                      "INSERT INTO Produtos VALUES ('ab-12', 'a'), ('AB-12', 'b'), ('x', 'c'), ('X', 'd');");
    const std::string before = dump(twice);
    dao::Database db = dao::Database::open(twice);
    const ProductTableUpgrade result = upgradeProductTable(db);
    EXPECT_TRUE(result.failed());
    // One entry per clashing pair, the upper-case spelling in both pairs.
    EXPECT_EQ(result.duplicates, (std::vector<std::string>{"AB-12", "X"}));
    EXPECT_EQ(dump(twice), before);
}

TEST(ProductTableUpgrade, InsideTheRunsTransactionItGoesWithTheRun)
{
    TempDir dir;
    const fs::path path = dir / "Brimora.mdb";
    Sql(path).exec("CREATE TABLE Produtos (Codigo INTEGER, Descricao TEXT, Preco CURRENCY, Obs MEMO);"
                   "CREATE INDEX ID_CODIGO ON Produtos (Codigo);"
                   + std::string(kOldRows));
    const std::string before = dump(path);
    dao::Database db = dao::Database::open(path);
    {
        // The transaction is never committed, so it ends when the block closes.
        dao::Transaction run = db.beginTransaction();
        EXPECT_EQ(upgradeProductTable(db).outcome, Outcome::Upgraded);
        // Inside the transaction the text code is already visible.
        EXPECT_EQ(db.tableDef("Produtos").field("Codigo").type, dao::dbText);
    }
    // After the uncommitted run ends, dump matches the file from before, so the upgrade was undone
    // along with the run.
    EXPECT_EQ(dump(path), before);
}

} // namespace
} // namespace brimora::converter
