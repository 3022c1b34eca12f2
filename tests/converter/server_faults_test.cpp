// What a server brings that a file does not: a connection that drops, a
// login refused, a table locked by another session, another workstation
// importing at the same time.

#include "converter/ChangeHistory.h"
#include "converter/ImportRun.h"
#include "converter/PackagingPrices.h"
#include "converter/Schema.h"
#include "platform/dao/Database.h"
#include "support/PgTestServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace brimora;
using namespace brimora::converter;
using brimora::testing::crlf;
using brimora::testing::PgRaw;
using brimora::testing::ServerSchema;
using brimora::testing::TempDir;
using brimora::testing::writeFile;

namespace {

// Builds count CRLF product lines coded 1 to count, all with one description and the same fixed
// fields, so the Descricao of a row shows which run wrote it; products(3, "Novo") gives codes 1, 2
// and 3.
std::string products(int count, const std::string& descricao)
{
    std::string out;
    for (int i = 1; i <= count; ++i)
        out +=
            crlf({std::to_string(i), descricao, "G", "2024", "GP", "U", "M", "1,00", "2,00", "3,00", "4,00", "N", ""});
    return out;
}

// Ignores messages and passes each progress counter to onProgress when one is set, which lets a
// test act on the server at a chosen record in the middle of a run.
class Reporter : public ImportReporter {
public:
    std::function<void(std::int64_t)> onProgress;
    void message(MessageIcon, std::string_view) override {}
    void progress(std::int64_t counter) override
    {
        if (onProgress)
            onProgress(counter);
    }
};

class ServerFaults : public ::testing::Test {
protected:
    // Skips the test when no server is found. Otherwise it makes a schema, creates the database in
    // it, seeds product 1 as 'Antigo' and sets up a products-only import of p.txt from dir; tests
    // that expect nothing stored check that this seed row is untouched.
    void SetUp() override
    {
        const brimora::testing::TestServer found = brimora::testing::testServer();
        if (found.url.empty())
            GTEST_SKIP() << "PostgreSQL test server unavailable: " << found.why;
        server = found.url;
        schema = std::make_unique<ServerSchema>(server);
        createDatabase(dao::Location::server(schema->url()));
        PgRaw(schema->url()).exec("INSERT INTO Produtos (Codigo, Descricao) VALUES ('1', 'Antigo')");
        request.directory = dir.path();
        request.database = dao::Location::server(schema->url());
        request.locale = NumberLocale::forName("pt_BR.UTF-8");
        request.produtos = "p.txt";
        request.ckProd = true;
    }
    // The schema's URL, with a lock waited for only this long.
    std::string impatient() const { return schema->url() + "%20-clock_timeout%3D300"; }
    // Each row as "Codigo:Descricao", sorted, so a whole table compares with one vector.
    std::vector<std::string> codes()
    {
        return PgRaw(schema->url()).rows("SELECT Codigo || ':' || Descricao FROM Produtos ORDER BY 1");
    }

    std::string server;
    std::unique_ptr<ServerSchema> schema;
    TempDir dir;
    ImportRequest request;
    Reporter reporter;
};

TEST_F(ServerFaults, ConnectionDroppedMidRunUndoesTheRunAndSaysSo)
{
    writeFile(dir / "p.txt", products(20000, "Novo"));
    const std::string name = schema->name();
    // Tagging the run's connections with the schema's name lets the kill below find its backend in
    // pg_stat_activity, and only that backend.
    request.database = dao::Location::server(schema->url() + "&application_name=" + name);
    reporter.onProgress = [&](std::int64_t counter) {
        // Counter 10000 is halfway through the 20000 records, so the connection drops in the
        // middle of the run's writes; the run must leave the seed row as it was.
        if (counter == 10000)
            PgRaw(server).exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '"
                               + name + "'");
    };
    const ImportResult result = runImport(request, reporter);
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_EQ(result.storedRecords(), 0) << result.message;
    EXPECT_NE(result.message.find("desfe"), std::string::npos) << result.message;
    EXPECT_FALSE(result.compacted);
    EXPECT_EQ(codes(), std::vector<std::string>{"1:Antigo"});
}

TEST_F(ServerFaults, RefusedLoginIsReportedWithItsReason)
{
    writeFile(dir / "p.txt", products(3, "Novo"));
    // The user name is added to the server's URL, so the login itself is refused; the import and
    // the packaging save must both say they could not connect, and the import must name the user.
    const std::string refused = server + "&user=brimora_refused";
    request.database = dao::Location::server(refused);
    const ImportResult result = runImport(request, reporter);
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_EQ(result.storedRecords(), 0);
    EXPECT_NE(result.message.find("Não foi possível conectar"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("brimora_refused"), std::string::npos) << result.message;

    const Result<PackagingSave> save = savePackagingPrices(dao::Location::server(refused), Currency{}, Currency{});
    ASSERT_FALSE(save.ok());
    EXPECT_NE(save.failure().why().find("Não foi possível conectar"), std::string::npos) << save.failure().why();
}

TEST_F(ServerFaults, TableLockedByAnotherSessionIsWaitedForThenReported)
{
    writeFile(dir / "p.txt", products(3, "Novo"));
    request.database = dao::Location::server(impatient());
    // A second session takes an exclusive lock on Produtos inside an open transaction and holds it
    // until the ROLLBACK below, so the run on the impatient URL gives up waiting for it.
    PgRaw other(schema->url());
    other.exec("BEGIN");
    other.exec("LOCK TABLE Produtos IN ACCESS EXCLUSIVE MODE");
    const ImportResult blocked = runImport(request, reporter);
    EXPECT_EQ(blocked.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_EQ(blocked.storedRecords(), 0);
    EXPECT_NE(blocked.message.find("em uso por outra estação"), std::string::npos) << blocked.message;
    other.exec("ROLLBACK");

    // With the lock released, the same request succeeds, replacing the seed row and adding 2 and
    // 3.
    const ImportResult after = runImport(request, reporter);
    EXPECT_EQ(after.outcome, ImportResult::Outcome::Succeeded) << after.message;
    EXPECT_EQ(codes(), (std::vector<std::string>{"1:Novo", "2:Novo", "3:Novo"}));
}

TEST_F(ServerFaults, AnotherWorkstationsImportIsWaitedForAndPackagingSavesWait)
{
    // Held as another workstation's run holds it.
    PgRaw other(schema->url());
    other.exec("BEGIN");
    // The lock is tied to the transaction, so the ROLLBACK below releases it; because it is keyed
    // on current_schema(), it blocks only runs against this schema.
    other.exec("SELECT pg_advisory_xact_lock(hashtext('brimora:' || current_schema()))");
    writeFile(dir / "p.txt", products(3, "Novo"));
    request.database = dao::Location::server(impatient());
    const ImportResult blocked = runImport(request, reporter);
    EXPECT_EQ(blocked.storedRecords(), 0);
    EXPECT_NE(blocked.message.find("em uso por outra estação"), std::string::npos) << blocked.message;
    const Result<PackagingSave> save =
        savePackagingPrices(dao::Location::server(impatient()), Currency::fromUnits(7), Currency::fromUnits(8));
    ASSERT_FALSE(save.ok());
    EXPECT_NE(save.failure().why().find("em uso por outra estação"), std::string::npos) << save.failure().why();
    // The refused save wrote no row at all to Embalagem.
    EXPECT_EQ(PgRaw(schema->url()).rows("SELECT count(*) FROM Embalagem"), std::vector<std::string>{"0"});
    other.exec("ROLLBACK");
    EXPECT_EQ(codes(), std::vector<std::string>{"1:Antigo"});
}

TEST_F(ServerFaults, TwoImportsAtOnceAreSerialisedNeverInterleaved)
{
    TempDir otherDir;
    writeFile(dir / "p.txt", products(5000, "A"));
    writeFile(otherDir / "p.txt", products(5000, "B"));
    ImportRequest second = request;
    second.directory = otherDir.path();
    ImportResult first;
    ImportResult other;
    // Each thread gets its own quiet reporter; the two runs share only the schema.
    std::thread a([&] {
        Reporter quiet;
        first = runImport(request, quiet);
    });
    std::thread b([&] {
        Reporter quiet;
        other = runImport(second, quiet);
    });
    a.join();
    b.join();
    EXPECT_EQ(first.outcome, ImportResult::Outcome::Succeeded) << first.message;
    EXPECT_EQ(other.outcome, ImportResult::Outcome::Succeeded) << other.message;
    // Whichever ran second wrote every row; none holds the other's text.
    const auto descriptions = PgRaw(schema->url()).rows("SELECT DISTINCT Descricao FROM Produtos");
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_TRUE(descriptions[0] == "A" || descriptions[0] == "B");
    // The count is 5000, not 5001, because codes 1 to 5000 include the seed row 1. The run that
    // went first updated only that row and inserted 4999; the one that went second updated all
    // 5000, giving 1 + 5000.
    EXPECT_EQ(PgRaw(schema->url()).rows("SELECT count(*) FROM Produtos"), std::vector<std::string>{"5000"});
    // The run that waited found the other's rows and updated them.
    EXPECT_EQ(first.products.updated + other.products.updated, 1 + 5000);
}

TEST_F(ServerFaults, AHandEditTheRunWaitedForIsWhatTheHistoryTakesBackTo)
{
    // Another program's edit of a row, not yet committed when the run
    // reaches the row: the run waits for it, and writes over the edit.
    PgRaw other(schema->url());
    other.exec("BEGIN");
    other.exec("UPDATE Produtos SET PrecoConcentrado = 9.5 WHERE Codigo = '1'");
    writeFile(dir / "p.txt", products(3, "Novo"));
    const std::string name = schema->name();
    request.database = dao::Location::server(schema->url() + "&application_name=" + name);
    ImportResult result;
    std::thread run([&] { result = runImport(request, reporter); });
    PgRaw watcher(server);
    bool waiting = false;
    // Polls up to 500 times, 20 ms apart, for the run's connection to show a Lock wait in
    // pg_stat_activity.
    for (int tries = 0; tries < 500 && !waiting; ++tries) {
        waiting = watcher.rows("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                               "application_name = '" + name + "'")
                  == std::vector<std::string>{"1"};
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Committing before the join lets the run go on even if the wait was never seen, and the
    // ASSERTs come after the join because returning with a joinable std::thread would call
    // std::terminate.
    other.exec("COMMIT");
    run.join();
    ASSERT_TRUE(waiting) << "the run never waited for the edited row";
    ASSERT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;

    // What the run replaced is the edit, so taking the run back restores it.
    const std::string changed = "SELECT antes FROM brimora_alteracoes WHERE importacao = "
                                + std::to_string(result.historyRun)
                                + " AND codigo = '1' AND coluna = 'PrecoConcentrado'";
    // The history's before-value for the row is 9.5, the committed edit, not the value the row
    // held before the edit.
    EXPECT_EQ(PgRaw(schema->url()).rows(changed), std::vector<std::string>{"9.5"});
    dao::Database db = dao::Database::open(dao::Location::server(schema->url()));
    // Undoing the run with a default request puts back the before-values, so the edit reappears;
    // changedSince is empty because nothing touched the row after the run.
    const UndoResult undone = undoRun(db, UndoRequest{});
    EXPECT_EQ(undone.outcome, UndoResult::Outcome::Done);
    EXPECT_TRUE(undone.changedSince.empty());
    EXPECT_EQ(PgRaw(schema->url()).rows("SELECT PrecoConcentrado FROM Produtos WHERE Codigo = '1'"),
              std::vector<std::string>{"9.5"});
}

} // namespace
