// The database is the shop's: its report tools read it through ODBC while
// the converter writes it. These tests are such a tool, with Debian's own
// drivers, on both engines.

#include "converter/ImportRun.h"
#include "converter/PackagingPrices.h"
#include "converter/Schema.h"
#include "support/EngineStore.h"
#include "support/Odbc.h"
#include "support/PgTestServer.h"
#include "support/SqlProbe.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace brimora;
using namespace brimora::converter;
using brimora::testing::Engine;
using brimora::testing::engineName;
using brimora::testing::IdleReader;
using brimora::testing::Odbc;
using brimora::testing::product;
using brimora::testing::Store;
using brimora::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Keeps every message and each wait report as "seconds|holders", and calls onWait or onCompacting
// when set, so a test can end a reader, cancel, or open a reader at those moments.
class Reporter : public ImportReporter {
public:
    std::vector<std::string> messages;
    std::vector<std::string> waits; // "seconds|holders" of each report of a wait
    std::function<void(std::int64_t, std::string_view)> onWait;
    std::function<void()> onCompacting;
    void message(MessageIcon, std::string_view text) override { messages.emplace_back(text); }
    void waitingForDatabase(std::int64_t seconds, std::string_view holders) override
    {
        waits.push_back(std::to_string(seconds) + "|" + std::string(holders));
        if (onWait)
            onWait(seconds, holders);
    }
    void compacting() override
    {
        if (onCompacting)
            onCompacting();
    }
};

class SharedDatabase : public ::testing::TestWithParam<Engine> {
protected:
    // Skips when the server engine has no test server or when no ODBC connection string can be
    // built for the engine; otherwise creates the database and points a pt_BR import at the
    // store's folder and database.
    void SetUp() override
    {
        store = std::make_unique<Store>(GetParam());
        if (!store->available())
            GTEST_SKIP() << "PostgreSQL test server unavailable: " << store->why;
        odbc = store->isServer() ? brimora::testing::postgresOdbc(store->location.url(), store->schema())
                                 : brimora::testing::sqliteOdbc(store->location.path());
        if (odbc.empty())
            GTEST_SKIP() << "the ODBC driver is not installed (libsqliteodbc, odbc-postgresql)";
        createDatabase(store->location);
        request.directory = store->dir.path();
        request.database = store->location;
        request.locale = NumberLocale::forName("pt_BR.UTF-8");
    }

    // Writes the list to p.txt and runs a products import with the fixture's reporter; fields a
    // test sets on request, such as componentes, ckApagar or cancel, stay set for later calls.
    ImportResult importProducts(const std::string& list)
    {
        writeFile(store->dir / "p.txt", list);
        request.produtos = "p.txt";
        request.ckProd = true;
        return runImport(request, reporter);
    }

    std::unique_ptr<Store> store;
    std::string odbc;
    ImportRequest request;
    Reporter reporter;
};

// The ODBC types a report tool can sort and sum as numbers; character types fall to false, so a
// price column handed over as text fails the checks.
bool isNumberType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_INTEGER:
    case SQL_BIGINT: return true;
    default: return false;
    }
}

// Column c of every row, as the driver's text.
std::vector<std::string> column(const Odbc::Result& result, std::size_t c)
{
    std::vector<std::string> out;
    for (const auto& row : result.text)
        out.push_back(row[c]);
    return out;
}

} // namespace

// A report tool sorts and sums the prices: they must come as numbers, not
// as text that sorts "99.9" above 113.2.
TEST_P(SharedDatabase, ReportToolReadsAmountsAsNumbers)
{
    // Imported in the same run as the four products, the component lands in Produtos too, between
    // 0,3333 and 12,00 when ordered by price.
    writeFile(store->dir / "c.txt", brimora::testing::component("Cx01", "Acrílica", "5,00"));
    request.componentes = "c.txt";
    request.ckComp = true;
    const ImportResult imported =
        importProducts(product("11", "Esmalte", "113,20") + product("22", "Fundo", "99,90")
                       + product("33", "Verniz", "12,00") + product("44", "Massa", "0,3333"));
    ASSERT_EQ(imported.outcome, ImportResult::Outcome::Succeeded) << imported.message;
    // fromRaw(125000) reads back below as 12.5 and fromUnits(45) as 45.0, so raw values count
    // ten-thousandths.
    ASSERT_TRUE(savePackagingPrices(store->location, Currency::fromRaw(125000), Currency::fromUnits(45)).ok());

    Odbc tool(odbc);
    ASSERT_TRUE(tool.ok()) << tool.error();
    const Odbc::Result prices =
        tool.query("SELECT Codigo, PrecoConcentrado, CustoConcentrado FROM Produtos ORDER BY PrecoConcentrado");
    ASSERT_TRUE(tool.ok()) << tool.error();
    ASSERT_EQ(prices.types.size(), 3u);
    EXPECT_TRUE(isNumberType(prices.types[1])) << "SQL type " << prices.types[1];
    EXPECT_TRUE(isNumberType(prices.types[2])) << "SQL type " << prices.types[2];
    // Numeric order is 0.3333, 5, 12, 99.9, 113.2; as text, 99.9 would come after 113.2.
    EXPECT_EQ(column(prices, 0), (std::vector<std::string>{"44", "Cx01", "33", "22", "11"}));
    ASSERT_EQ(prices.numbers.size(), 5u);
    EXPECT_DOUBLE_EQ(prices.numbers[0][1], 0.3333);
    EXPECT_DOUBLE_EQ(prices.numbers[2][1], 12.0);
    EXPECT_DOUBLE_EQ(prices.numbers[4][1], 113.2);

    const Odbc::Result sum = tool.query("SELECT SUM(PrecoConcentrado) FROM Produtos");
    ASSERT_EQ(sum.numbers.size(), 1u) << tool.error();
    // 113.2 + 99.9 + 12 + 5 + 0.3333 = 230.4333, with the component's price included.
    EXPECT_NEAR(sum.numbers[0][0], 230.4333, 1e-9);

    const Odbc::Result packaging = tool.query("SELECT Lata, Galao FROM Embalagem");
    ASSERT_EQ(packaging.numbers.size(), 1u) << tool.error();
    EXPECT_TRUE(isNumberType(packaging.types[0]) && isNumberType(packaging.types[1]));
    EXPECT_DOUBLE_EQ(packaging.numbers[0][0], 12.5);
    EXPECT_DOUBLE_EQ(packaging.numbers[0][1], 45.0);

    // A code is found whatever its letter case: plainly in a file; on a
    // server by the form the README gives, which the code index serves.
    const std::string byCode = store->isServer()
                                   ? "SELECT Descricao FROM Produtos WHERE lower(Codigo COLLATE \"C\") = lower('cX01')"
                                   : "SELECT Descricao FROM Produtos WHERE Codigo = 'cX01'";
    const Odbc::Result found = tool.query(byCode);
    ASSERT_TRUE(tool.ok()) << tool.error();
    // Both forms must find the component stored as Cx01 from the query's cX01.
    EXPECT_EQ(column(found, 0), std::vector<std::string>{"Acrílica"});
}

// An amount with a fraction beyond what a REAL holds to the ten-thousandth
// would have to be stored as an integer of ten-thousandths, which other
// programs read 10,000 times too large: it is refused instead. A server
// keeps it exactly.
TEST_P(SharedDatabase, AmountsOthersWouldMisreadAreRefused)
{
    // Code 71 has a fraction of .0003 at 600 billion, 72 has no fraction and 73 is small. Only 71
    // is in question: on a file it alone is refused, as record 1, with its amount in the message.
    const ImportResult result = importProducts(product("71", "Grande", "600000000000,0003")
                                               + product("72", "Grande inteiro", "600000000000,00")
                                               + product("73", "Pequeno", "1234567,8912"));
    std::vector<std::string> expected = {"72|600000000000", "73|1234567.8912"};
    if (store->isServer()) {
        EXPECT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
        expected.insert(expected.begin(), "71|600000000000.0003");
    } else {
        EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
        EXPECT_EQ(result.products.notStored, 1);
        EXPECT_NE(result.message.find("registro 1"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("600000000000.0003"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("outros programas o leriam errado"), std::string::npos) << result.message;
    }
    // On a server all three rows are stored, with 71 sorting first.
    EXPECT_EQ(store->rows("SELECT Codigo, PrecoConcentrado FROM Produtos ORDER BY Codigo"), expected);

    // 6000000000000003 raw is 600000000000.0003 in units, the amount record 71 carried, so the
    // save must follow the same rule.
    const Result<PackagingSave> save =
        savePackagingPrices(store->location, Currency::fromRaw(6000000000000003), Currency::fromUnits(1));
    EXPECT_EQ(save.ok(), store->isServer()) << (save.ok() ? "" : save.failure().why());
}

// A report tool left idle with its transaction open (pyodbc's default).
// On a server it blocks nobody; a file cannot be written until it lets go,
// so the run waits for it, naming it, instead of failing after 5 s.
TEST_P(SharedDatabase, ImportWaitsForAnIdleReaderNamingIt)
{
    // A first run stores 11, so the second run has a row to update while the reader's open
    // transaction holds the file.
    ASSERT_EQ(importProducts(product("11", "Antigo", "1,00")).outcome, ImportResult::Outcome::Succeeded);
    IdleReader reader(odbc, "SELECT Codigo, PrecoConcentrado FROM Produtos", "relatorio");
    ASSERT_TRUE(reader.ready()) << reader.error();
    // The pid is kept to check that the holder is named with its process.
    const pid_t readerPid = reader.pid();

    std::string holders;
    // Records who holds the database at each report and ends the reader once a report says six
    // seconds or more, so the file run waits past the old limit.
    reporter.onWait = [&](std::int64_t seconds, std::string_view who) {
        holders = std::string(who);
        // The tool is closed after a while; the run then goes on.
        if (seconds >= 6)
            reader.end();
    };
    const auto started = std::chrono::steady_clock::now();
    const ImportResult result = importProducts(product("11", "Atualizado", "2,00") + product("22", "Novo", "3,00"));
    ASSERT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
    EXPECT_EQ(store->rows("SELECT Codigo, Descricao FROM Produtos ORDER BY Codigo"),
              (std::vector<std::string>{"11|Atualizado", "22|Novo"}));
    // On a server the reader blocks nothing: there are no wait reports, and the run ends within 5
    // s.
    if (store->isServer()) {
        EXPECT_TRUE(reporter.waits.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    } else {
        // Past the old 5 s limit, and the holder named by its name and process.
        ASSERT_GE(reporter.waits.size(), 5u);
        EXPECT_NE(holders.find("relatorio (processo " + std::to_string(readerPid) + ")"), std::string::npos)
            << holders;
    }
}

TEST_P(SharedDatabase, CancellingTheWaitRollsTheRunBack)
{
    if (store->isServer())
        GTEST_SKIP() << "a server's readers do not hold its writers";
    ASSERT_EQ(importProducts(product("11", "Antigo", "1,00")).outcome, ImportResult::Outcome::Succeeded);
    IdleReader reader(odbc, "SELECT * FROM Produtos", "relatorio");
    ASSERT_TRUE(reader.ready()) << reader.error();
    // request.cancel points at this flag, which the run checks while it waits.
    std::atomic<bool> cancel{false};
    request.cancel = &cancel;
    // Cancelling at the first wait report ends the run there, so exactly one wait is reported and
    // the outcome is Cancelled.
    reporter.onWait = [&](std::int64_t, std::string_view) { cancel = true; };
    request.settings = nullptr;
    const ImportResult result = importProducts(product("11", "Atualizado", "2,00"));
    EXPECT_EQ(result.outcome, ImportResult::Outcome::Cancelled) << result.message;
    EXPECT_EQ(reporter.waits.size(), 1u);
    // The reader is ended only after the count, so the row is read back free of it; it still reads
    // "Antigo" because the update was rolled back.
    reader.end();
    EXPECT_EQ(store->rows("SELECT Codigo, Descricao FROM Produtos"), std::vector<std::string>{"11|Antigo"});
}

TEST_P(SharedDatabase, PackagingSaveWaitsForAnIdleReader)
{
    ASSERT_TRUE(savePackagingPrices(store->location, Currency::fromUnits(1), Currency::fromUnits(2)).ok());
    IdleReader reader(odbc, "SELECT Lata, Galao FROM Embalagem", "relatorio");
    ASSERT_TRUE(reader.ready()) << reader.error();
    std::vector<std::string> waits;
    // Only the can's amount is given. The callback gets the seconds waited and the holders,
    // returns true to keep waiting and ends the reader at six seconds; the gallon stays 2.
    const Result<PackagingSave> save = savePackagingPrices(
        store->location, PackagingUpdate{Currency::fromUnits(5), std::nullopt, std::nullopt, std::nullopt},
        [&](std::int64_t seconds, const std::string& holders) {
            waits.push_back(holders);
            if (seconds >= 6)
                reader.end();
            return true;
        });
    ASSERT_TRUE(save.ok()) << save.failure().why();
    EXPECT_EQ(store->rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"5|2"});
    if (store->isServer()) {
        EXPECT_TRUE(waits.empty());
    } else {
        ASSERT_GE(waits.size(), 5u);
        EXPECT_NE(waits.back().find("relatorio"), std::string::npos) << waits.back();
    }

    // Given up: nothing stored, and the failure names who held the file.
    if (!store->isServer()) {
        IdleReader again(odbc, "SELECT Lata FROM Embalagem", "relatorio");
        ASSERT_TRUE(again.ready()) << again.error();
        // A callback that returns false gives up at its first call: the save fails, names the
        // holder and its process, and Lata keeps the 5 stored before.
        const Result<PackagingSave> refused =
            savePackagingPrices(store->location, PackagingUpdate{Currency::fromUnits(7), std::nullopt, {}, {}},
                                [](std::int64_t, const std::string&) { return false; });
        ASSERT_FALSE(refused.ok());
        EXPECT_NE(refused.failure().why().find("relatorio (processo"), std::string::npos) << refused.failure().why();
        again.end();
        EXPECT_EQ(store->rows("SELECT Lata FROM Embalagem"), std::vector<std::string>{"5"});
    }
}

// Compaction rewrites the whole file: beside another program's reader it
// is left for a later run, and the run still succeeds.
TEST_P(SharedDatabase, CompactionBesideAReaderIsSkippedNotFailed)
{
    std::unique_ptr<IdleReader> reader;
    // The reader is opened only when the run reports compacting, so the import's writes go through
    // before it exists.
    reporter.onCompacting = [&] { reader = std::make_unique<IdleReader>(odbc, "SELECT * FROM Produtos", "relatorio"); };
    const ImportResult result = importProducts(product("11", "Tinta", "1,00"));
    ASSERT_TRUE(reader && reader->ready()) << (reader ? reader->error() : "no reader");
    EXPECT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
    EXPECT_EQ(result.failureCount, 0);
    // A server compacts anyway; a file skips compaction, names the holder in compactionSkipped and
    // still counts no failure.
    if (store->isServer()) {
        EXPECT_TRUE(result.compacted);
    } else {
        EXPECT_FALSE(result.compacted);
        EXPECT_NE(result.compactionSkipped.find("relatorio"), std::string::npos) << result.compactionSkipped;
    }
    // The reader is ended only after the checks; the row stored before compaction is there.
    reader->end();
    EXPECT_EQ(store->rows("SELECT Codigo FROM Produtos"), std::vector<std::string>{"11"});
}

// A wipe keeps the rows it removes; a run that does not complete leaves
// the earlier copy as it was.
TEST_P(SharedDatabase, CancelledWipeKeepsTheEarlierBackup)
{
    // The first run stores 11 and 12; the second wipes with ckApagar and keeps them in the backup,
    // which is a Produtos_bak table on a server and Brimora.bak.mdb beside a file.
    ASSERT_EQ(importProducts(product("11", "Um", "1,00") + product("12", "Dois", "2,00")).outcome,
              ImportResult::Outcome::Succeeded);
    request.ckApagar = true;
    ASSERT_EQ(importProducts(product("21", "Tres", "3,00")).outcome, ImportResult::Outcome::Succeeded);
    auto backup = [&] {
        if (store->isServer())
            return store->rows("SELECT Codigo FROM Produtos_bak ORDER BY Codigo");
        return brimora::testing::Sql(store->dir / "Brimora.bak.mdb").rows("SELECT Codigo FROM Produtos ORDER BY Codigo");
    };
    ASSERT_EQ(backup(), (std::vector<std::string>{"11", "12"}));

    std::atomic<bool> cancel{false};
    request.cancel = &cancel;
    reporter.onWait = nullptr;
    // Sets cancel at the second progress report, inside a third run that would wipe 21 and store
    // three new rows.
    struct CancelAt : Reporter {
        std::atomic<bool>* cancel = nullptr;
        void progress(std::int64_t counter) override
        {
            if (counter == 2)
                *cancel = true;
        }
    } cancelling;
    cancelling.cancel = &cancel;
    writeFile(store->dir / "p.txt", product("31", "Quatro", "4,00") + product("32", "Cinco", "5,00")
                                        + product("33", "Seis", "6,00"));
    const ImportResult cancelled = runImport(request, cancelling);
    EXPECT_EQ(cancelled.outcome, ImportResult::Outcome::Cancelled) << cancelled.message;
    // The cancelled wipe leaves the second run's backup and the table as the second run left it,
    // and no half-written .tmp copy remains.
    EXPECT_EQ(backup(), (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(store->rows("SELECT Codigo FROM Produtos"), std::vector<std::string>{"21"});
    EXPECT_FALSE(fs::exists(store->dir / "Brimora.bak.mdb.tmp"));
}

// A row another program commits while the run waits to begin is in the
// wipe's copy: the copy is taken under the run's write lock.
TEST(SharedFileDatabase, WipeCopyIncludesARowCommittedWhileTheRunWaited)
{
    // File only. Another connection takes the write lock with BEGIN IMMEDIATE and inserts X9
    // without committing; the run, started in a thread, must wait for it, and the COMMIT comes 500
    // ms later.
    brimora::testing::TempDir dir;
    createDatabase(dir / "Brimora.mdb");
    writeFile(dir / "p.txt", product("81", "Novo", "1,00"));
    brimora::testing::Sql other(dir / "Brimora.mdb");
    other.exec("BEGIN IMMEDIATE; INSERT INTO Produtos (Codigo, Descricao) VALUES ('X9', 'do outro programa')");

    ImportRequest request;
    request.directory = dir.path();
    request.produtos = "p.txt";
    request.ckProd = true;
    request.ckApagar = true;
    request.locale = NumberLocale::forName("pt_BR.UTF-8");
    Reporter reporter;
    ImportResult result;
    std::thread run([&] { result = runImport(request, reporter); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    other.exec("COMMIT");
    run.join();
    ASSERT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
    // The new database held only X9, so the wipe removes one row and the backup holds exactly that
    // row.
    EXPECT_EQ(result.wipedRows, 1);
    EXPECT_EQ(brimora::testing::Sql(dir / "Brimora.bak.mdb").rows("SELECT Codigo FROM Produtos"),
              std::vector<std::string>{"X9"});
}

// "brimora packaging --lata 5" reads the gallon's amount it keeps inside
// its own transaction: another program's change committed meanwhile stays.
TEST_P(SharedDatabase, SavingOneAmountKeepsAnotherProgramsChangeToTheOther)
{
    // Stores 1 and 2 first. Each engine's second session then changes the gallon to 99 in an open
    // write transaction; the can-only save, started in a thread, waits until the COMMIT 500 ms
    // later.
    ASSERT_TRUE(savePackagingPrices(store->location, Currency::fromUnits(1), Currency::fromUnits(2)).ok());
    std::optional<Result<PackagingSave>> save;
    std::thread saving;
    if (store->isServer()) {
        brimora::testing::PgRaw other(store->location.url());
        other.exec("BEGIN; UPDATE Embalagem SET Galao = 99");
        saving = std::thread([&] {
            save = savePackagingPrices(store->location,
                                       PackagingUpdate{Currency::fromUnits(5), std::nullopt, std::nullopt, std::nullopt});
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        other.exec("COMMIT");
        saving.join();
    } else {
        brimora::testing::Sql other(store->location.path());
        other.exec("BEGIN IMMEDIATE; UPDATE Embalagem SET Galao = 99");
        saving = std::thread([&] {
            save = savePackagingPrices(store->location,
                                       PackagingUpdate{Currency::fromUnits(5), std::nullopt, std::nullopt, std::nullopt});
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        other.exec("COMMIT");
        saving.join();
    }
    ASSERT_TRUE(save && save->ok()) << (save ? save->failure().why() : "no save");
    // Lata 5 with Galao 99 shows that the save read the gallon after the other program committed,
    // not before it waited.
    EXPECT_EQ(store->rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"5|99"});

    // An amount the caller showed and left as it was is not written over a
    // newer one: the stored one stays, and the save says so.
    store->exec("UPDATE Embalagem SET Galao = 120");
    // The last field is the gallon amount the caller showed, 99, which no longer matches the
    // stored 120: the can becomes 6, the gallon stays 120, and galaoKept says so.
    const Result<PackagingSave> window = savePackagingPrices(
        store->location, PackagingUpdate{Currency::fromUnits(6), std::nullopt, std::nullopt, Currency::fromUnits(99)});
    ASSERT_TRUE(window.ok()) << window.failure().why();
    EXPECT_EQ(store->rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"6|120"});
    EXPECT_EQ(window->galao, Currency::fromUnits(120));
    EXPECT_FALSE(window->lataKept);
    EXPECT_TRUE(window->galaoKept);
    EXPECT_EQ(keptMessage(*window, NumberLocale::forName("pt_BR.UTF-8")),
              "O preço do galão foi alterado por outro programa depois de mostrado e não foi mudado aqui: ficou o "
              "valor gravado, 120,00.");
}

// Other programs are told to read the first packaging row in the order of
// "brimora_ordem": it is there from the first save on, an empty table's too.
TEST_P(SharedDatabase, FirstPackagingSaveGivesTheServerTableItsOrder)
{
    if (!store->isServer())
        GTEST_SKIP() << "a file keeps its rows in order by itself";
    // The first save on a table with no order yet gives its row brimora_ordem 1.
    ASSERT_TRUE(savePackagingPrices(store->location, Currency::fromUnits(3), Currency::fromUnits(4)).ok());
    EXPECT_EQ(store->rows("SELECT Lata, Galao, brimora_ordem FROM Embalagem ORDER BY brimora_ordem"),
              std::vector<std::string>{"3|4|1"});
    store->exec("INSERT INTO Embalagem (Lata, Galao) VALUES (8, 9)");
    // The row inserted by hand orders after it, so the save updates the first row, 3|4, and leaves
    // 8|9.
    ASSERT_TRUE(savePackagingPrices(store->location, Currency::fromUnits(5), Currency::fromUnits(6)).ok());
    EXPECT_EQ(store->rows("SELECT Lata, Galao FROM Embalagem ORDER BY brimora_ordem"),
              (std::vector<std::string>{"5|6", "8|9"}));
}

// Runs every TEST_P once per engine, with engineName naming each instance.
INSTANTIATE_TEST_SUITE_P(Engines, SharedDatabase, ::testing::Values(Engine::File, Engine::Server), engineName);
