// What an import changed, kept in the database, summarised, and taken
// back: on both engines, looked at through the database itself.

#include "converter/ChangeHistory.h"
#include "converter/ImportRun.h"
#include "converter/Schema.h"
#include "platform/dao/Database.h"
#include "support/EngineStore.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

using namespace brimora;
using namespace brimora::converter;
using brimora::testing::component;
using brimora::testing::Engine;
using brimora::testing::engineName;
using brimora::testing::product;
using brimora::testing::Store;
using brimora::testing::writeFile;

namespace {

// Keeps each message's text, ignoring its icon, so imports run without showing anything and the
// tests judge only outcomes and the database.
class QuietReporter : public ImportReporter {
public:
    std::vector<std::string> messages;
    void message(MessageIcon, std::string_view text) override { messages.emplace_back(text); }
};

// Each test runs once per engine listed at the end of the file, on a fresh store whose schema is
// made in SetUp.
class History : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        store = std::make_unique<Store>(GetParam());
        // The skip message names the server, since only the server engine can be unavailable.
        if (!store->available())
            GTEST_SKIP() << "PostgreSQL test server unavailable: " << store->why;
        createDatabase(store->location);
    }

    // Writes the given product list to p.txt and imports only that list; wipe sets ckApagar, so
    // products missing from the list are removed.
    ImportResult import(const std::string& products, bool wipe = false, bool dryRun = false,
                        HistoryOptions options = {})
    {
        writeFile(store->dir / "p.txt", products);
        ImportRequest request;
        request.directory = store->dir.path();
        request.database = store->location;
        // The pt_BR locale reads "10,00" as ten, which is why the lists write amounts with a
        // comma.
        request.locale = NumberLocale::forName("pt_BR.UTF-8");
        request.produtos = "p.txt";
        request.ckProd = true;
        request.ckApagar = wipe;
        request.dryRun = dryRun;
        request.compact = false;
        request.history = options;
        QuietReporter reporter;
        return runImport(request, reporter);
    }

    // Opens its own connection for each call; with no run given, the tests show the latest import
    // not yet undone being taken back.
    UndoResult undo(std::optional<std::int64_t> run = std::nullopt, bool skipChanged = false, bool dryRun = false)
    {
        dao::Database db = dao::Database::open(store->location);
        UndoRequest request;
        request.run = run;
        request.skipChanged = skipChanged;
        request.dryRun = dryRun;
        return undoRun(db, request);
    }

    // Rows come back as "Codigo|PrecoConcentrado", for example "1|10".
    std::vector<std::string> prices()
    {
        return store->rows("SELECT Codigo, PrecoConcentrado FROM Produtos ORDER BY Codigo");
    }
    // The server's probe writes a whole amount without its ".0": so do
    // these rows, whichever engine holds them.
    std::vector<std::string> changes(std::int64_t run)
    {
        std::vector<std::string> rows = store->rows("SELECT codigo, coluna, tipo, antes, depois FROM brimora_alteracoes WHERE importacao = "
                           + std::to_string(run) + " ORDER BY ordem");
        for (std::string& row : rows)
            row = std::regex_replace(row, std::regex(R"(\.0(\||$))"), "$1");
        return rows;
    }

    std::unique_ptr<Store> store;
};

// Three products priced 10, 20 and 30, the base most tests start from.
const std::string kFirst = product("1", "Azul", "10,00") + product("2", "Branco", "20,00")
                           + product("3", "Cinza", "30,00");

TEST_P(History, RecordsOnlyWhatMovedAndNewRowsAsNew)
{
    const ImportResult first = import(kFirst);
    ASSERT_EQ(first.outcome, ImportResult::Outcome::Succeeded) << first.message;
    EXPECT_EQ(first.historyRun, 1);
    ASSERT_TRUE(first.changes);
    EXPECT_EQ(first.changes->newProducts, 3);
    // On an empty database each product is new, with a NULL before, and gets two rows: its listed
    // price and a PrecoDiluido of 4.
    EXPECT_EQ(changes(1), (std::vector<std::string>{"1|PrecoConcentrado|novo|NULL|10",
                                                    "1|PrecoDiluido|novo|NULL|4",
                                                    "2|PrecoConcentrado|novo|NULL|20",
                                                    "2|PrecoDiluido|novo|NULL|4",
                                                    "3|PrecoConcentrado|novo|NULL|30",
                                                    "3|PrecoDiluido|novo|NULL|4"}));

    // 1 rises 10 %, 2 stays, 3 twice in the list: one product, measured
    // from before the run to its last value.
    const ImportResult second = import(product("1", "Azul", "11,00") + product("2", "Branco", "20,00")
                                       + product("3", "Cinza", "33,00") + product("3", "Cinza claro", "60,00")
                                       + product("4", "Dourado", "5,00"));
    ASSERT_EQ(second.outcome, ImportResult::Outcome::Succeeded) << second.message;
    EXPECT_EQ(second.historyRun, 2);
    // Product 2 did not move, so it has no rows. Product 3 is listed twice, so its rows follow the
    // list: 30 to 33, then the new description and 33 to 60.
    EXPECT_EQ(changes(2), (std::vector<std::string>{"1|PrecoConcentrado|alterado|10|11",
                                                    "3|PrecoConcentrado|alterado|30|33",
                                                    "3|Descricao|alterado|Cinza|Cinza claro",
                                                    "3|PrecoConcentrado|alterado|33|60",
                                                    "4|PrecoConcentrado|novo|NULL|5",
                                                    "4|PrecoDiluido|novo|NULL|4"}));
    ASSERT_TRUE(second.changes);
    const ChangeSummary& s = *second.changes;
    // Product 3 is measured from 30 before the run to its last value 60, so it counts once as a
    // rise of 100 %.
    EXPECT_EQ(s.rose, 2);
    EXPECT_EQ(s.fell, 0);
    EXPECT_EQ(s.stayed, 1); // B2
    EXPECT_EQ(s.newProducts, 1);
    // Only product 3 is beyond 50 %; product 1's rise is 10 %.
    EXPECT_EQ(s.flagged, 1); // C3: 30 -> 60, +100 %
    ASSERT_EQ(s.largestRises.size(), 2u);
    EXPECT_EQ(s.largestRises[0].code, "3");
    EXPECT_DOUBLE_EQ(s.largestRises[0].percent, 100.0);
    // The description shown is the one from the product's last row.
    EXPECT_EQ(s.largestRises[0].description, "Cinza claro");
    EXPECT_DOUBLE_EQ(s.largestRises[1].percent, 10.0);

    const std::vector<std::string> runs =
        store->rows("SELECT id, tipo, inseridos, atualizados, sem_alteracao FROM brimora_importacoes ORDER BY id");
    // One run row per import, with the counts of inserted, updated and unchanged products.
    EXPECT_EQ(runs, (std::vector<std::string>{"1|importacao|3|0|0", "2|importacao|1|4|1"}));
}

TEST_P(History, AWipeRunIsMeasuredAgainstTheRowsItRemoved)
{
    ASSERT_EQ(import(kFirst).outcome, ImportResult::Outcome::Succeeded);
    const ImportResult wipe = import(product("1", "Azul", "5,00") + product("2", "Branco", "20,00"), true);
    ASSERT_EQ(wipe.outcome, ImportResult::Outcome::Succeeded) << wipe.message;
    // Product 2 keeps its price and gets no row, while product 3, absent from a wiping list, is
    // recorded as removed.
    EXPECT_EQ(changes(2), (std::vector<std::string>{"1|PrecoConcentrado|alterado|10|5",
                                                    "3|PrecoConcentrado|removido|30|NULL"}));
    ASSERT_TRUE(wipe.changes);
    EXPECT_EQ(wipe.changes->fell, 1);
    EXPECT_EQ(wipe.changes->newProducts, 0);
    EXPECT_EQ(wipe.changes->removedProducts, 1);
    // Product 1 going from 10 to 5 is exactly -50 %, which counts as a fall but is not flagged.
    EXPECT_EQ(wipe.changes->flagged, 0); // -50 % is not beyond 50 %

    // Taken back from the copy kept before the wipe.
    const UndoResult back = undo();
    // A wipe run is undone by putting back the copy kept before it, shown by fromBackup.
    ASSERT_EQ(back.outcome, UndoResult::Outcome::Done) << back.message;
    EXPECT_TRUE(back.fromBackup);
    EXPECT_EQ(prices(), (std::vector<std::string>{"1|10", "2|20", "3|30"}));
}

TEST_P(History, AWipeUndoKeepsRowsAddedSinceOnRequestAndStopsWhenTheCopyIsGone)
{
    ASSERT_EQ(import(kFirst).outcome, ImportResult::Outcome::Succeeded);
    ASSERT_EQ(import(product("1", "Azul", "5,00"), true).outcome, ImportResult::Outcome::Succeeded);
    // Another program adds a product after the wipe: the copy does not
    // have it, so putting the copy back would lose it.
    store->exec("INSERT INTO Produtos (Codigo, Descricao, PrecoConcentrado) VALUES ('9', 'Vinho', 90)");

    // Product 9 is not in the copy, so the undo stops and names it.
    const UndoResult refused = undo();
    ASSERT_EQ(refused.outcome, UndoResult::Outcome::Refused) << refused.message;
    ASSERT_EQ(refused.changedSince.size(), 1u);
    EXPECT_EQ(refused.changedSince[0].code, "9");
    EXPECT_EQ(refused.changedSince[0].why, "o produto foi gravado depois da importação");

    // Nothing was stored by the refusal; with the copy gone, nothing is
    // stored either, and the message names the copy.
    std::string copy;
    {
        // The copy's name is read from the run's history: a file path on the File engine, a table
        // name on the server.
        dao::Database db = dao::Database::open(store->location);
        copy = HistoryReader(db).run(2)->backup;
    }
    ASSERT_FALSE(copy.empty());
    const std::string moved = copy + "_aside";
    // The copy is moved aside in the way each engine stores it, by renaming the file or the table.
    if (GetParam() == Engine::File)
        std::filesystem::rename(copy, moved);
    else
        store->exec("ALTER TABLE " + copy + " RENAME TO " + moved);
    // Even with skipChanged, a missing copy fails the undo, and the message must name the copy;
    // the prices show nothing was changed.
    const UndoResult gone = undo(std::nullopt, true);
    EXPECT_EQ(gone.outcome, UndoResult::Outcome::Failed);
    EXPECT_NE(gone.message.find("não existe mais; nada foi desfeito"), std::string::npos) << gone.message;
    EXPECT_NE(gone.message.find(copy), std::string::npos) << gone.message;
    EXPECT_EQ(prices(), (std::vector<std::string>{"1|5", "9|90"}));

    if (GetParam() == Engine::File)
        std::filesystem::rename(moved, copy);
    else
        store->exec("ALTER TABLE " + moved + " RENAME TO " + copy);
    // Once the copy is back, skipChanged restores it and keeps product 9, which was added after
    // the wipe.
    const UndoResult skipped = undo(std::nullopt, true);
    ASSERT_EQ(skipped.outcome, UndoResult::Outcome::Done) << skipped.message;
    EXPECT_TRUE(skipped.fromBackup);
    EXPECT_EQ(prices(), (std::vector<std::string>{"1|10", "2|20", "3|30", "9|90"}));
}

TEST_P(History, ADryRunRecordsNothing)
{
    ASSERT_EQ(import(kFirst, false, true).outcome, ImportResult::Outcome::Succeeded);
    dao::Database db = dao::Database::open(store->location);
    // A dry run must not create the runs table or any history.
    EXPECT_FALSE(db.hasTable(kRunsTable));
    EXPECT_FALSE(HistoryReader(db).exists());
}

TEST_P(History, KeepsTheNewestRunsOnly)
{
    HistoryOptions two;
    two.runsKept = 2;
    for (const char* price : {"1,00", "2,00", "3,00"})
        ASSERT_EQ(import(product("1", "Azul", price), false, false, two).outcome, ImportResult::Outcome::Succeeded);
    // With runsKept at two, the three imports leave ids 2 and 3 in both tables. The ids are not
    // renumbered, and the changes of run 1 go with it.
    EXPECT_EQ(store->rows("SELECT id FROM brimora_importacoes ORDER BY id"), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(store->rows("SELECT DISTINCT importacao FROM brimora_alteracoes ORDER BY importacao"),
              (std::vector<std::string>{"2", "3"}));
}

TEST_P(History, UndoTakesBackTheLastRunAndIsRecorded)
{
    ASSERT_EQ(import(kFirst).outcome, ImportResult::Outcome::Succeeded);
    ASSERT_EQ(import(product("1", "Azul", "11,00") + product("4", "Dourado", "5,00")).outcome,
              ImportResult::Outcome::Succeeded);

    // A dry undo reports WouldDo and leaves every price as the second import set it.
    const UndoResult dry = undo(std::nullopt, false, true);
    EXPECT_EQ(dry.outcome, UndoResult::Outcome::WouldDo) << dry.message;
    EXPECT_EQ(prices(), (std::vector<std::string>{"1|11", "2|20", "3|30", "4|5"}));

    const UndoResult done = undo();
    ASSERT_EQ(done.outcome, UndoResult::Outcome::Done) << done.message;
    EXPECT_EQ(done.run, 2);
    EXPECT_EQ(done.undoRun, 3);
    EXPECT_EQ(done.restored, 1);
    // Run 2 changed product 1 and added product 4, so the undo restores one row and deletes one.
    EXPECT_EQ(done.deleted, 1);
    EXPECT_EQ(prices(), (std::vector<std::string>{"1|10", "2|20", "3|30"}));
    // The undo is itself run 3 of type desfazer. It points back to run 2 through desfaz, and run 2
    // names it in desfeita_por.
    EXPECT_EQ(store->rows("SELECT id, tipo, desfaz, desfeita_por FROM brimora_importacoes ORDER BY id"),
              (std::vector<std::string>{"1|importacao|NULL|NULL", "2|importacao|NULL|3", "3|desfazer|2|NULL"}));
    // The undo records its own changes: 11 back to 10, and product 4 removed.
    EXPECT_EQ(changes(3), (std::vector<std::string>{"1|PrecoConcentrado|alterado|11|10",
                                                    "4|PrecoConcentrado|removido|5|NULL"}));

    // Again: the run before it, then nothing is left.
    ASSERT_EQ(undo().outcome, UndoResult::Outcome::Done);
    // The second undo skips run 3, which is an undo, and run 2, which is already undone, so it
    // takes back run 1 and removes the three products it inserted.
    EXPECT_TRUE(prices().empty());
    const UndoResult nothing = undo();
    EXPECT_EQ(nothing.outcome, UndoResult::Outcome::Refused);
    EXPECT_NE(nothing.message.find("Não há importação a desfazer"), std::string::npos) << nothing.message;
}

TEST_P(History, AnOlderRunIsUndoneOnlyWhenNoLaterRunTouchedItsRows)
{
    ASSERT_EQ(import(kFirst).outcome, ImportResult::Outcome::Succeeded);
    ASSERT_EQ(import(product("1", "Azul", "11,00")).outcome, ImportResult::Outcome::Succeeded);
    ASSERT_EQ(import(product("1", "Azul", "12,00") + product("2", "Branco", "21,00")).outcome,
              ImportResult::Outcome::Succeeded);

    // Run 3 also changed product 1, so undoing run 2 is refused; the message names both run 3 and
    // the product.
    const UndoResult refused = undo(2);
    EXPECT_EQ(refused.outcome, UndoResult::Outcome::Refused);
    EXPECT_NE(refused.message.find("a importação 3"), std::string::npos) << refused.message;
    EXPECT_NE(refused.message.find("1"), std::string::npos) << refused.message;
    EXPECT_EQ(prices(), (std::vector<std::string>{"1|12", "2|21", "3|30"}));

    // An id with no run is refused, and the message names the id.
    const UndoResult unknown = undo(42);
    EXPECT_EQ(unknown.outcome, UndoResult::Outcome::Refused);
    EXPECT_NE(unknown.message.find("42"), std::string::npos);

    // Once the later run is taken back, the older one can go too.
    ASSERT_EQ(undo(3).outcome, UndoResult::Outcome::Done);
    // After run 3 is undone, nothing later touches run 2's rows, so it can go; a second request
    // for it is refused.
    const UndoResult older = undo(2);
    ASSERT_EQ(older.outcome, UndoResult::Outcome::Done) << older.message;
    EXPECT_EQ(prices(), (std::vector<std::string>{"1|10", "2|20", "3|30"}));
    EXPECT_EQ(undo(2).outcome, UndoResult::Outcome::Refused); // already undone
}

TEST_P(History, RowsChangedSinceAreNamedThenSkippedOnRequest)
{
    ASSERT_EQ(import(kFirst).outcome, ImportResult::Outcome::Succeeded);
    ASSERT_EQ(import(product("1", "Azul", "11,00") + product("2", "Branco", "22,00")).outcome,
              ImportResult::Outcome::Succeeded);
    // Another program changes B2 after the run.
    store->exec("UPDATE Produtos SET PrecoConcentrado = 25 WHERE Codigo = '2'");

    // Product 2 now differs from what the run left, so the undo is refused and the message quotes
    // its code.
    const UndoResult refused = undo();
    EXPECT_EQ(refused.outcome, UndoResult::Outcome::Refused);
    ASSERT_EQ(refused.changedSince.size(), 1u);
    EXPECT_EQ(refused.changedSince[0].code, "2");
    EXPECT_NE(refused.message.find("\"2\""), std::string::npos) << refused.message;
    EXPECT_EQ(prices(), (std::vector<std::string>{"1|11", "2|25", "3|30"}));

    // Skipping leaves product 2 at 25 and still puts product 1 back to 10.
    const UndoResult skipped = undo(std::nullopt, true);
    ASSERT_EQ(skipped.outcome, UndoResult::Outcome::Done) << skipped.message;
    EXPECT_EQ(skipped.skipped, 1);
    EXPECT_EQ(prices(), (std::vector<std::string>{"1|10", "2|25", "3|30"}));
}

TEST_P(History, UndoSetsBackOnlyTheRunsColumnsAndNamesEachKindOfLaterChange)
{
    ASSERT_EQ(import(kFirst + product("5", "Ocre", "50,00")).outcome, ImportResult::Outcome::Succeeded);
    // Row 1 gets a new price, row 2 a new description, 4 is new, 3 and 5
    // move too.
    ASSERT_EQ(import(product("1", "Azul", "11,00") + product("2", "Branco neve", "20,00") + product("3", "Cinza", "31,00")
                     + product("4", "Dourado", "5,00") + product("5", "Ocre", "51,00"))
                  .outcome,
              ImportResult::Outcome::Succeeded);
    // Since the run: another program changes columns the run left alone in
    // 1 and 5 (kept, not a change that stops the undo), removes 3, edits
    // the new 4.
    store->exec("UPDATE Produtos SET PrecoDiluido = 9 WHERE Codigo = '1'");
    // This and the line before change columns the run left alone, so they neither stop the undo
    // nor are undone.
    store->exec("UPDATE Produtos SET Descricao = 'Ocre escuro' WHERE Codigo = '5'");
    store->exec("UPDATE Produtos SET Descricao = 'Cinza claro' WHERE Codigo = '2'");
    store->exec("DELETE FROM Produtos WHERE Codigo = '3'");
    store->exec("UPDATE Produtos SET PrecoConcentrado = 6 WHERE Codigo = '4'");

    const UndoResult refused = undo();
    ASSERT_EQ(refused.outcome, UndoResult::Outcome::Refused) << refused.message;
    std::vector<std::string> named;
    for (const ChangedSince& c : refused.changedSince)
        named.push_back(c.code + ": " + c.why);
    // Each reason names the column with its current value and the value the run left. These values
    // keep ".0", since changes() strips it only from its own rows.
    EXPECT_EQ(named, (std::vector<std::string>{"2: Descricao é Cinza claro, a importação deixou Branco neve",
                                               "3: o produto foi apagado depois da importação",
                                               "4: PrecoConcentrado é 6.0, a importação deixou 5.0"}));

    // Products 1 and 5 get their prices back, 10 and 50, and keep the other program's edits.
    // Product 4 is skipped, not deleted, so deleted is 0 and 2, 3 and 4 are the three skipped.
    const UndoResult skipped = undo(std::nullopt, true);
    ASSERT_EQ(skipped.outcome, UndoResult::Outcome::Done) << skipped.message;
    EXPECT_EQ(skipped.restored, 2);
    EXPECT_EQ(skipped.deleted, 0);
    EXPECT_EQ(skipped.skipped, 3);
    EXPECT_EQ(store->rows("SELECT Codigo, Descricao, PrecoConcentrado, PrecoDiluido FROM Produtos ORDER BY Codigo"),
              (std::vector<std::string>{"1|Azul|10|9", "2|Cinza claro|20|4", "4|Dourado|6|4", "5|Ocre escuro|50|4"}));
}

TEST_P(History, ADamagedHistoryStopsTheRunWithNothingStored)
{
    // A runs table with the wrong columns makes the import finish with errors before any product
    // is stored.
    store->exec("CREATE TABLE brimora_importacoes (id INTEGER, quando TEXT)");
    const ImportResult result = import(kFirst);
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_NE(result.message.find("brimora_importacoes"), std::string::npos) << result.message;
    EXPECT_TRUE(prices().empty());
    EXPECT_EQ(result.storedRecords(), 0);

    dao::Database db = dao::Database::open(store->location);
    // With that table in place, an undo with default settings finds nothing it can take back.
    const UndoResult undone = undoRun(db, {});
    EXPECT_EQ(undone.outcome, UndoResult::Outcome::Refused);
}

TEST_P(History, AProductsHistoryFollowsItsCodeInAnyLetterCase)
{
    // Component codes keep their letters.
    auto components = [&](const std::string& list) {
        writeFile(store->dir / "c.txt", list);
        ImportRequest request;
        request.directory = store->dir.path();
        request.database = store->location;
        request.locale = NumberLocale::forName("pt_BR.UTF-8");
        request.componentes = "c.txt";
        request.ckComp = true;
        request.compact = false;
        request.history = HistoryOptions{};
        QuietReporter reporter;
        return runImport(request, reporter);
    };
    // "ab1" and "AB1" end up as one product row, and its history follows it whatever the case of
    // the code.
    ASSERT_EQ(components(component("ab1", "Base", "10,00")).outcome, ImportResult::Outcome::Succeeded);
    ASSERT_EQ(components(component("AB1", "Base", "11,00")).outcome, ImportResult::Outcome::Succeeded);
    EXPECT_EQ(store->rows("SELECT count(*) FROM Produtos"), std::vector<std::string>{"1"});
    dao::Database db = dao::Database::open(store->location);
    HistoryReader reader(db);
    // Both runs are found for a third spelling of the code, the new row first and then 10 to 11.
    const std::vector<Change> ab1 = reader.changesOf("Ab1");
    ASSERT_EQ(ab1.size(), 2u);
    EXPECT_EQ(ab1[0].run, 1);
    EXPECT_EQ(ab1[0].kind, ChangeKind::Inserted);
    EXPECT_EQ(ab1[1].run, 2);
    // History keeps amounts as decimal text, which is why "10.0" is shown here and changes()
    // strips it.
    EXPECT_EQ(ab1[1].before, "10.0");
    EXPECT_EQ(ab1[1].after, "11.0");
    // A code that may not go into a statement is matched all the same.
    EXPECT_TRUE(reader.changesOf("x' OR '1'='1").empty());
    // runs() lists the newest run first.
    ASSERT_EQ(reader.runs().size(), 2u);
    EXPECT_EQ(reader.runs()[0].id, 2);
    // Closed before undo() opens its own connection to the same store.
    db.close();

    // Undo finds the row whatever case its code was stored in.
    const UndoResult back = undo();
    // The undo finds the row stored as "AB1" and sets its price back to 10.
    ASSERT_EQ(back.outcome, UndoResult::Outcome::Done) << back.message;
    EXPECT_EQ(store->rows("SELECT PrecoConcentrado FROM Produtos"), std::vector<std::string>{"10"});
}

// Each test is named with its engine, File or Server.
INSTANTIATE_TEST_SUITE_P(Engines, History, ::testing::Values(Engine::File, Engine::Server), engineName);

// The summary alone, from a table of changes.
TEST(ChangeSummary, CountsFlagsAndLargestMoves)
{
    // A null before or after leaves that side of the change unset.
    auto price = [](const char* code, const char* before, const char* after) {
        Change c;
        c.code = code;
        c.column = ProductColumn::PrecoConcentrado;
        c.kind = ChangeKind::Changed;
        if (before)
            c.before = before;
        if (after)
            c.after = after;
        return c;
    };
    // Eleven price changes over ten codes, plus a description change and a new product, covering
    // each way summarize counts a move.
    std::vector<Change> changes = {
        price("1", "10.0", "11.0"),  // +10 %
        price("2", "10.0", "5.0"),   // -50 %: not beyond 50 %
        price("3", "10.0", "4.0"),   // -60 %: flagged
        price("4", "0.0", "7.0"),    // from nothing: flagged, no percentage
        price("5", "1.0", "100.0"),  // +9900 %
        price("6", "8.0", "8.8"),    // +10 %
        price("7", "8.0", "8.4"),    // +5 %
        price("8", "8.0", "8.08"),   // +1 %
        price("9", "8.0", "8.16"),   // +2 %
        price("11", "10.0", "12.0"), // twice in the run, back where it was:
        price("11", "12.0", "10.0"), // stayed, and among neither list
    };
    Change other;
    other.code = "1";
    other.column = ProductColumn::Descricao;
    other.before = "x";
    other.after = "y";
    changes.push_back(other);
    Change added;
    added.code = "10";
    added.kind = ChangeKind::Inserted;
    added.after = "3.0";
    changes.push_back(added);

    // With a threshold of 50 %, codes 3 (-60 %), 4 (rising from nothing, with no percentage) and 5
    // (+9900 %) are the three flagged.
    const ChangeSummary s = summarize(changes, 50.0, 4);
    // The rises are codes 1, 4, 5, 6, 7, 8 and 9, the falls codes 2 and 3; the Descricao change
    // counts only as other.
    EXPECT_EQ(s.rose, 7);
    EXPECT_EQ(s.fell, 2);
    EXPECT_EQ(s.stayed, 5);
    EXPECT_EQ(s.newProducts, 1);
    EXPECT_EQ(s.otherChanges, 1);
    EXPECT_EQ(s.flagged, 3);
    // Five rises are kept, largest first: code 5 leads, and at the end code 9's 2 % keeps its
    // place over code 8's 1 %.
    ASSERT_EQ(s.largestRises.size(), 5u);
    EXPECT_EQ(s.largestRises[0].code, "5");
    EXPECT_EQ(s.largestRises[4].code, "9"); // 2 % beats 1 %
    ASSERT_EQ(s.largestFalls.size(), 2u);
    EXPECT_EQ(s.largestFalls[0].code, "3");
    // At 5 %, codes 1 and 6 (10 %) and 2 (-50 %) join the three from before. Code 7's 5 % is not
    // beyond the threshold, which gives 6.
    EXPECT_EQ(summarize(changes, 5.0).flagged, 6); // the threshold is a setting

    // A history amount uses a point and four raw decimal places, so "-12.3456" is raw -123456; a
    // comma decimal is rejected.
    EXPECT_EQ(parseHistoryAmount("-12.3456"), Currency::fromRaw(-123456));
    EXPECT_EQ(parseHistoryAmount("12"), Currency::fromUnits(12));
    EXPECT_FALSE(parseHistoryAmount("12,5"));
    EXPECT_FALSE(parseHistoryAmount(""));
}

} // namespace
