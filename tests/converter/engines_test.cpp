// The import, upgrade, packaging and refusal cases that matter, run on both
// engines from one table: an SQLite file and a PostgreSQL server.

#include "converter/ImportRun.h"
#include "converter/PackagingPrices.h"
#include "converter/Schema.h"
#include "platform/dao/Database.h"
#include "support/EngineStore.h"
#include "support/PgTestServer.h"
#include "support/SqlProbe.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace brimora;
using namespace brimora::converter;
using brimora::testing::component;
using brimora::testing::Engine;
using brimora::testing::engineName;
using brimora::testing::Store;
using brimora::testing::product;
using brimora::testing::TempDir;
using brimora::testing::writeFile;
namespace fs = std::filesystem;

namespace {

class CollectingReporter : public ImportReporter {
public:
    std::vector<std::string> messages;
    std::function<void(std::int64_t)> onProgress;
    void message(MessageIcon, std::string_view text) override { messages.emplace_back(text); }
    void progress(std::int64_t counter) override
    {
        if (onProgress)
            onProgress(counter);
    }
};

class BothEngines : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        store = std::make_unique<Store>(GetParam());
        if (!store->available())
            GTEST_SKIP() << "PostgreSQL test server unavailable: " << store->why;
        request.directory = store->dir.path();
        request.database = store->location;
        request.locale = NumberLocale::forName("pt_BR.UTF-8");
    }

    std::unique_ptr<Store> store;
    ImportRequest request;
    CollectingReporter reporter;
};

constexpr const char* kOldColumns =
    "Descricao TEXT, Grupo TEXT, Ano TEXT, GrupoPreco TEXT, CodigoUniversal TEXT, Marca TEXT, Origem TEXT,"
    " CustoConcentrado CURRENCY, CustoDiluido CURRENCY, PrecoConcentrado CURRENCY, PrecoDiluido CURRENCY";

struct ImportCase {
    const char* name;
    bool newTables; // made as init-db makes them, before the setup
    std::vector<std::string> setup;
    std::string products; // list text; empty: not ticked
    std::string components;
    bool wipe;
    bool dryRun;
    ImportResult::Outcome outcome;
    std::int64_t inserted;
    std::int64_t updated;
    // SELECT Codigo, Descricao, PrecoConcentrado FROM Produtos ORDER BY Codigo, Descricao
    std::vector<std::string> rows;
    std::string says;                     // part of the final message
    std::vector<std::string> backupCodes; // codes of the copy kept before a wipe
};

const std::string kOldTable = std::string("CREATE TABLE Produtos (Codigo INTEGER, ") + kOldColumns + ")";
const std::string kEmbalagem = "CREATE TABLE Embalagem (Lata CURRENCY, Galao CURRENCY)";

const ImportCase kImportCases[] = {
    {"InsertsAndUpdatesByCodeWithoutRegardToCase",
     true,
     {"INSERT INTO Produtos (Codigo, Descricao) VALUES ('ab-12', 'Antigo')"},
     product("0111", "Tinta A", "10,00") + product("0222", "Tinta B", "20,00")
         + product("01-11", "Tinta A revista", "11,00"),
     component("222", "Componente B", "10,00") + component("AB-12", "Primeiro", "1,00")
         + component("Ab-12", "Segundo", "3,00"),
     false,
     false,
     ImportResult::Outcome::Succeeded,
     2,
     4,
     {"111|Tinta A revista|11", "222|Componente B|11", "Ab-12|Segundo|3.3"},
     "Importação finalizada com sucesso !",
     {}},
    {"OldIntegerCodesAreUpgradedToText",
     false,
     {kOldTable, "CREATE INDEX ID_CODIGO ON Produtos (Codigo)",
      "INSERT INTO Produtos (Codigo, Descricao, PrecoConcentrado) VALUES (123, 'Velho', 1)", kEmbalagem},
     product("0123", "Novo", "9,99") + product("0456", "Outro", "1,00"),
     "",
     false,
     false,
     ImportResult::Outcome::Succeeded,
     1,
     1,
     {"123|Novo|9.99", "456|Outro|1"},
     "",
     {}},
    {"FloatingPointCodesKeepTheirDigits",
     false,
     {std::string("CREATE TABLE Produtos (Codigo FLOAT, ") + kOldColumns + ")",
      "INSERT INTO Produtos (Codigo, Descricao, PrecoConcentrado) VALUES (123.0, 'a', 1), (7.5, 'b', 2)", kEmbalagem},
     product("0123", "Novo", "1,00"),
     "",
     false,
     false,
     ImportResult::Outcome::FinishedWithErrors,
     0,
     1,
     {"123|Novo|1", "7.5|b|2"},
     "\"7.5\"",
     {}},
    {"RepeatedOldCodesStopTheRunBeforeItStoresAnything",
     false,
     {kOldTable,
      "INSERT INTO Produtos (Codigo, Descricao, PrecoConcentrado) VALUES (123, 'a', 1), (123, 'b', 2), (9, 'c', 3)",
      kEmbalagem},
     product("0123", "Nova", "1,00") + product("55", "Outra", "1,00"),
     "",
     true,
     false,
     ImportResult::Outcome::FinishedWithErrors,
     0,
     0,
     {"9|c|3", "123|a|1", "123|b|2"},
     "nada foi importado",
     {}},
    {"CaseTellingCodeIndexIsRebuiltCaseBlind",
     false,
     {std::string("CREATE TABLE Produtos (Codigo TEXT, ") + kOldColumns + ")",
      "CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo)",
      "INSERT INTO Produtos (Codigo, Descricao, PrecoConcentrado) VALUES ('ab-1', 'Antigo', 1)", kEmbalagem},
     "",
     component("AB-1", "Novo", "1,00"),
     false,
     false,
     ImportResult::Outcome::Succeeded,
     0,
     1,
     {"AB-1|Novo|1.1"},
     "",
     {}},
    {"WipeKeepsACopyFirst",
     true,
     {"INSERT INTO Produtos (Codigo, Descricao) VALUES ('old', 'Antigo')"},
     "",
     component("C1", "Novo", "1,00"),
     true,
     false,
     ImportResult::Outcome::Succeeded,
     1,
     0,
     {"C1|Novo|1.1"},
     "",
     {"old"}},
    {"DryRunChangesNothing",
     true,
     {"INSERT INTO Produtos (Codigo, Descricao) VALUES ('5', 'Antigo')"},
     product("05", "Novo", "1,00") + product("6", "Outro", "1,00"),
     "",
     true,
     true,
     ImportResult::Outcome::Succeeded,
     2,
     0,
     {"5|Antigo|NULL"},
     "Simulação",
     {}},
};

TEST_P(BothEngines, ImportCases)
{
    for (const ImportCase& c : kImportCases) {
        SCOPED_TRACE(c.name);
        store = std::make_unique<Store>(GetParam());
        request.database = store->location;
        request.directory = store->dir.path();
        if (c.newTables)
            createDatabase(store->location);
        for (const std::string& sql : c.setup)
            store->exec(sql);
        writeFile(store->dir / "p.txt", c.products);
        writeFile(store->dir / "c.txt", c.components);
        request.produtos = "p.txt";
        request.componentes = "c.txt";
        request.ckProd = !c.products.empty();
        request.ckComp = !c.components.empty();
        request.ckApagar = c.wipe;
        request.dryRun = c.dryRun;
        request.reajuste = "10";

        const ImportResult result = runImport(request, reporter);
        EXPECT_EQ(result.outcome, c.outcome) << result.message;
        EXPECT_EQ(result.products.inserted + result.components.inserted, c.inserted) << result.message;
        EXPECT_EQ(result.products.updated + result.components.updated, c.updated) << result.message;
        EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
        EXPECT_EQ(store->rows("SELECT Codigo, Descricao, PrecoConcentrado FROM Produtos ORDER BY Codigo, Descricao"),
                  c.rows);
        if (!c.backupCodes.empty()) {
            if (store->isServer()) {
                EXPECT_EQ(result.backupTable, "Produtos_bak");
                EXPECT_EQ(store->rows("SELECT Codigo FROM Produtos_bak"), c.backupCodes);
            } else {
                ASSERT_TRUE(result.backup);
                EXPECT_EQ(brimora::testing::Sql(*result.backup).rows("SELECT Codigo FROM Produtos"), c.backupCodes);
            }
        }
    }
}

// A rule of the table (one a shop's other program might have put there)
// refuses some records: on either engine only those are lost, each told
// with its number, and the run commits the rest.
TEST_P(BothEngines, RecordsTheTableRefusesLoseOnlyThemselves)
{
    {
        if (!store->isServer())
            dao::Database::create(store->location.path());
        dao::Database db = dao::Database::open(store->location);
        db.execute("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT CHECK (Descricao <> 'RECUSADO'), Grupo TEXT,"
                   " Ano TEXT, GrupoPreco TEXT, CodigoUniversal TEXT, Marca TEXT, Origem TEXT,"
                   " CustoConcentrado CURRENCY, CustoDiluido CURRENCY, PrecoConcentrado CURRENCY,"
                   " PrecoDiluido CURRENCY)");
        db.execute("CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo COLLATE NOCASE)");
    }
    std::string list;
    for (int k = 1; k <= 9; ++k)
        list += product(std::to_string(k), k == 3 || k == 7 ? "RECUSADO" : "Tinta " + std::to_string(k), "1,00");
    list += product("3", "Tinta 3 afinal", "2,00");
    writeFile(store->dir / "p.txt", list);
    request.produtos = "p.txt";
    request.ckProd = true;

    const ImportResult result = runImport(request, reporter);
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors) << result.message;
    EXPECT_EQ(result.products.inserted, 8);
    EXPECT_EQ(result.products.updated, 0);
    EXPECT_EQ(result.products.notStored, 2);
    ASSERT_EQ(result.failures.size(), 2u) << result.message;
    EXPECT_EQ(result.failures[0].record, 3);
    EXPECT_EQ(result.failures[1].record, 7);
    EXPECT_EQ(result.failures[0].what.rfind("o registro (código \"3\") não pôde ser gravado: ", 0), 0u)
        << result.failures[0].what;
    EXPECT_EQ(store->rows("SELECT Codigo, Descricao FROM Produtos ORDER BY Codigo"),
              (std::vector<std::string>{"1|Tinta 1", "2|Tinta 2", "3|Tinta 3 afinal", "4|Tinta 4", "5|Tinta 5",
                                        "6|Tinta 6", "8|Tinta 8", "9|Tinta 9"}));
}

TEST_P(BothEngines, MissingTablesAreReportedAndNothingIsStored)
{
    store->exec(kEmbalagem);
    writeFile(store->dir / "p.txt", product("1", "Um", "1,00"));
    request.produtos = "p.txt";
    request.ckProd = true;
    const ImportResult noProducts = runImport(request, reporter);
    EXPECT_EQ(noProducts.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_EQ(noProducts.storedRecords(), 0);
    EXPECT_NE(noProducts.message.find("Produtos"), std::string::npos) << noProducts.message;

    // A database without `Embalagem`: loading says why, saving stores nothing.
    Store other(GetParam());
    other.exec(kOldTable);
    const PackagingPrices loaded = loadPackagingPrices(other.location);
    EXPECT_FALSE(loaded.lata.has_value());
    EXPECT_NE(loaded.error.find("Embalagem"), std::string::npos) << loaded.error;
    const Result<PackagingSave> saved = savePackagingPrices(other.location, Currency::fromUnits(1), Currency::fromUnits(2));
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.failure().why().find("não foram gravados"), std::string::npos) << saved.failure().why();
}

TEST_P(BothEngines, PackagingSaveAddsTheFirstRowThenEditsItExactly)
{
    createDatabase(store->location);
    const PackagingPrices empty = loadPackagingPrices(store->location);
    EXPECT_FALSE(empty.lata.has_value());
    EXPECT_TRUE(empty.error.empty()) << empty.error;

    ASSERT_TRUE(savePackagingPrices(store->location, Currency::fromRaw(125000), Currency::fromRaw(450000)).ok());
    EXPECT_EQ(store->rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"12.5|45"});
    // Four decimals of a large amount read back as stored.
    const Currency large = Currency::fromRaw(12345678901234);
    const Result<PackagingSave> second = savePackagingPrices(store->location, large, Currency::fromRaw(-10000));
    ASSERT_TRUE(second.ok()) << second.failure().why();
    EXPECT_EQ(store->rows("SELECT count(*) FROM Embalagem"), std::vector<std::string>{"1"});
    const PackagingPrices loaded = loadPackagingPrices(store->location);
    ASSERT_TRUE(loaded.lata && loaded.galao) << loaded.error;
    EXPECT_EQ(loaded.lata->raw(), large.raw());
    EXPECT_EQ(loaded.galao->raw(), -10000);
}

// The packaging prices live in the table's first row. On the server an
// update moves a row to the end of the table's physical order, so without
// an order of its own the second save would edit the other row.
TEST_P(BothEngines, PackagingSavesKeepEditingTheSameFirstRow)
{
    store->exec(kEmbalagem);
    store->exec("INSERT INTO Embalagem (Lata, Galao) VALUES (1, 2)");
    store->exec("INSERT INTO Embalagem (Lata, Galao) VALUES (3, 4)");
    for (int save = 0; save < 3; ++save) {
        SCOPED_TRACE("save " + std::to_string(save + 1));
        const PackagingPrices before = loadPackagingPrices(store->location);
        ASSERT_TRUE(before.lata && before.galao) << before.error;
        EXPECT_EQ(before.lata->raw(), save == 0 ? 10000 : (9 + save) * 10000);
        ASSERT_TRUE(
            savePackagingPrices(store->location, Currency::fromUnits(10 + save), Currency::fromUnits(20 + save)).ok());
        const PackagingPrices after = loadPackagingPrices(store->location);
        ASSERT_TRUE(after.lata && after.galao) << after.error;
        EXPECT_EQ(after.lata->raw(), (10 + save) * 10000);
        EXPECT_EQ(after.galao->raw(), (20 + save) * 10000);
        EXPECT_EQ(store->rows("SELECT Lata, Galao FROM Embalagem ORDER BY Lata"),
                  (std::vector<std::string>{"3|4", std::to_string(10 + save) + "|" + std::to_string(20 + save)}));
    }
    // Other programs on the server find the row first by the order column.
    if (store->isServer()) {
        EXPECT_EQ(store->rows("SELECT Lata FROM Embalagem ORDER BY brimora_ordem LIMIT 1"),
                  std::vector<std::string>{"12"});
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BothEngines, ::testing::Values(Engine::File, Engine::Server), engineName);

} // namespace
