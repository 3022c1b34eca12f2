/*
 * Drives runImport and checkImport end to end against a real database file in a fresh temporary
 * directory, checking what is stored, what the user is told and which settings get written.
 * ImportRunTest creates the schema database in SetUp and points the request at that directory, a
 * pt_BR number locale and a settings store that only records writes. run() passes the request to
 * runImport with a CollectingReporter that keeps every message and progress counter. Each test
 * writes product or component lists with the helper builders, sets the request's flags, and then
 * compares the ImportResult, the rows read back through Sql, the reporter's record and the
 * settings writes. Tests that loop over cases reuse one fixture, so each pass removes and
 * recreates the database and clears whatever it later asserts on.
 */
#include "converter/ImportRun.h"
#include "converter/Schema.h"
#include "converter/Settings.h"
#include "support/ScopedEnv.h"
#include "support/SqlProbe.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace brimora;
using namespace brimora::converter;
using brimora::testing::component;
using brimora::testing::crlf;
using brimora::testing::product;
using brimora::testing::readFile;
using brimora::testing::Sql;
using brimora::testing::TempDir;
using brimora::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Keeps every message with its icon, and every progress counter, in the order the run reports
// them, so a test can assert the exact text shown and how far each list was counted. The other
// reporter hooks keep the base class behaviour; tests that need them derive from this class.
class CollectingReporter : public ImportReporter {
public:
    std::vector<std::pair<MessageIcon, std::string>> messages;
    std::vector<std::int64_t> counters;
    void message(MessageIcon icon, std::string_view text) override { messages.emplace_back(icon, std::string(text)); }
    void progress(std::int64_t counter) override { counters.push_back(counter); }
};

// Holds no settings: read hands back the caller's default, so the run always sees an empty store,
// and write records the section and value in call order and reports success.
class MapStore : public SettingsStore {
public:
    std::vector<std::pair<std::string, std::string>> writes;
    std::string read(std::string_view, std::string_view, std::string_view d, std::size_t) override
    {
        return std::string(d);
    }
    bool write(std::string_view section, std::string_view key, std::string_view value) override
    {
        // Every write is expected under kSettingsKey, which is why only the section and value are
        // recorded.
        EXPECT_EQ(key, kSettingsKey);
        writes.emplace_back(std::string(section), std::string(value));
        return true;
    }
};

class ImportRunTest : public ::testing::Test {
protected:
    // Runs before each test, so every test starts with a fresh database that has the expected
    // schema and no rows.
    void SetUp() override
    {
        createDatabase(db());
        // Relative list names such as "p.txt" are looked up here; absolute paths are accepted as
        // given.
        request.directory = dir.path();
        // In this locale a comma is the decimal separator and a dot groups thousands in threes, so
        // "10,00" is ten and "1.500" is fifteen hundred, while "1.5" is refused.
        request.locale = NumberLocale::forName("pt_BR.UTF-8");
        request.settings = &settings;
    }
    fs::path db() const { return dir / "Brimora.mdb"; }
    // Uses the fixture's reporter; tests that need a hook of their own call runImport directly
    // with their own reporter.
    ImportResult run() { return runImport(request, reporter); }
    // Each row comes back as its column values joined by '|', ordered by Codigo. For example, the
    // default columns give "111|Tinta A revista|Grupo|1|2|11|4|Nacional".
    std::vector<std::string> table(const std::string& columns = "Codigo, Descricao, Grupo, CustoConcentrado, "
                                                                "CustoDiluido, PrecoConcentrado, PrecoDiluido, Origem")
    {
        return Sql(db()).rows("SELECT " + columns + " FROM Produtos ORDER BY Codigo");
    }

    TempDir dir;
    ImportRequest request;
    CollectingReporter reporter;
    MapStore settings;
};

} // namespace

TEST_F(ImportRunTest, ImportsBothListsInsertingAndUpdatingByCode)
{
    writeFile(dir / "p.txt", product("0111", "Tinta A", "10,00") + product("0222", "Tinta B", "20,00")
                                 + product("01-11", "Tinta A revista", "11,00"));
    writeFile(dir / "c.txt", component("222", "Componente B", "10,00") + component("C9", "Pigmento", "3,3333"));
    request.produtos = "p.txt";
    request.componentes = (dir / "c.txt").string();
    request.ckProd = request.ckComp = true;
    request.reajuste = "10";

    const ImportResult result = run();
    // Streams the result's message, so a failure shows why the run did not succeed.
    ASSERT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
    EXPECT_EQ(result.products.read, 3);
    EXPECT_EQ(result.products.inserted, 2);
    EXPECT_EQ(result.products.updated, 1);
    EXPECT_EQ(result.components.inserted, 1);
    EXPECT_EQ(result.components.updated, 1);
    EXPECT_TRUE(result.compacted);
    // Compaction finished and removed its working copy.
    EXPECT_FALSE(fs::exists(dir / "BrimoraNew.mdb"));
    const std::vector<std::string> expected = {
        "111|Tinta A revista|Grupo|1|2|11|4|Nacional",
        // found in both files: the component takes the row over
        "222|Componente B||0|0|11|0|",
        "C9|Pigmento||0|0|3.67|0|",
    };
    EXPECT_EQ(table(), expected);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].first, MessageIcon::Information);
    EXPECT_EQ(reporter.messages[0].second, "Importação finalizada com sucesso !");
    // Counting restarts for each list: three products, then two components.
    EXPECT_EQ(reporter.counters, (std::vector<std::int64_t>{1, 2, 3, 1, 2}));
    // The product path is stored as typed and the component path as the absolute path it was
    // given. The adjustment is written last.
    const std::vector<std::pair<std::string, std::string>> writes = {
        {"Tintas", "p.txt"}, {"TintasComp", (dir / "c.txt").string()}, {"Reajuste", "10"}};
    EXPECT_EQ(settings.writes, writes);
}

// Checks run in a fixed order. The first refusal found is returned as text, and nullopt means the
// request is accepted. The cases with removeDb that still get the adjustment or list refusal show
// that those checks come before the database check.
TEST_F(ImportRunTest, ChecksRefuseInOrderWithTheSystemsMessages)
{
    writeFile(dir / "p.txt", product("1", "x", "1"));
    // One FIFO serves both the refused pipe case and the unticked one that must be ignored.
    ASSERT_EQ(::mkfifo((dir / "fila").c_str(), 0600), 0);
    // Each case names what differs from a ticked product list "p.txt", no
    // component list, an adjustment of 0 and a database in place.
    const struct {
        const char* name;
        std::string reajuste = "0";
        std::string produtos = "p.txt";
        bool ckProd = true;
        std::string componentes = "";
        bool ckComp = false;
        bool removeDb = false;
        // nullopt marks a case that checkImport must accept.
        std::optional<std::string> refusal = std::nullopt;
    } cases[] = {
        {.name = "empty adjustment",
         .reajuste = "",
         .removeDb = true,
         .refusal = "Favor informar um válor válido para o reajuste."},
        {.name = "not a number", .reajuste = "dez", .refusal = "Favor informar um válor válido para o reajuste."},
        {.name = "grouping not in threes",
         .reajuste = "1.5",
         .refusal = "Favor informar um válor válido para o reajuste."},
        {.name = "grouping in threes", .reajuste = "1.500"},
        {.name = "missing product list",
         .produtos = "nada.txt",
         .removeDb = true,
         .refusal = "Arquivo - nada.txt - não foi encontrado."},
        {.name = "folder as list", .produtos = ".", .refusal = "Arquivo - . - não foi encontrado."},
        {.name = "missing component list",
         .reajuste = "2,5",
         .componentes = "nada.txt",
         .ckComp = true,
         .refusal = "Arquivo - nada.txt - não foi encontrado."},
        {.name = "unticked missing list is fine",
         .produtos = "nada.txt",
         .ckProd = false,
         .componentes = "p.txt",
         .ckComp = true},
        // Such a list would hold the run, and the database's lock, for ever.
        {.name = "named pipe as list",
         .produtos = "fila",
         .refusal = "Arquivo - fila - não é um arquivo comum (é um pipe, um dispositivo ou um socket); informe um "
                    "arquivo de texto."},
        {.name = "device as list",
         .componentes = "/dev/zero",
         .ckComp = true,
         .refusal = "Arquivo - /dev/zero - não é um arquivo comum (é um pipe, um dispositivo ou um socket); informe "
                    "um arquivo de texto."},
        {.name = "unticked pipe is fine", .produtos = "fila", .ckProd = false, .componentes = "p.txt", .ckComp = true},
        {.name = "missing database", .removeDb = true, .refusal = "Banco de dados - Brimora.mdb - não foi encontrado."},
    };
    for (const auto& c : cases) {
        // Removing and then optionally recreating gives each case the database state it names,
        // whatever the previous case left.
        fs::remove(db());
        if (!c.removeDb)
            createDatabase(db());
        request.reajuste = c.reajuste;
        request.produtos = c.produtos;
        request.ckProd = c.ckProd;
        request.componentes = c.componentes;
        request.ckComp = c.ckComp;
        settings.writes.clear();
        // checkImport is compared as an optional string, so an accepted case must return no text
        // at all.
        EXPECT_EQ(checkImport(request), c.refusal) << c.name;
        // A refused request must also be refused by runImport itself: one critical message and no
        // settings written.
        if (c.refusal) {
            reporter.messages.clear();
            const ImportResult result = run();
            EXPECT_EQ(result.outcome, ImportResult::Outcome::Refused) << c.name;
            ASSERT_EQ(reporter.messages.size(), 1u);
            EXPECT_EQ(reporter.messages[0].first, MessageIcon::Critical);
            EXPECT_TRUE(settings.writes.empty()) << c.name;
        }
    }
}

// Each case puts its bytes in the product list on a fresh database. The run must finish with
// errors, keep only the records before the bad one, and report a single critical message. That
// message names the failure, uses the right count phrase, includes the list's full path and
// contains no raw escape byte.
TEST_F(ImportRunTest, BadListsAreReportedAndStoreNothingOfTheirs)
{
    const std::string good = product("10", "Boa", "5,00");
    const struct {
        const char* name;
        std::string bytes;
        std::int64_t stored;
        const char* failure; // part of the final message
    } cases[] = {
        {"empty", "", 0, "o arquivo está vazio"},
        {"nul filled", std::string(5000, '\0'), 0, "bytes nulos"},
        {"last record cut short", good + crlf({"20", "Cortado", "G", "2020", "GP", "U", "M", "1,00"}), 1,
         "registro 2: o arquivo termina no meio do registro"},
        {"one huge line", std::string(3 << 20, 'x'), 0, "registro 1: linha longa demais"},
        {"amount out of range", good + product("30", "Cara", "1E300"), 1, "registro 2: valor fora da faixa"},
        // A terminal would set its title and clear the screen.
        {"terminal escapes in an amount", good + product("30", "Cara", "1E300\x1B]0;dono\x07\x1B[2J"), 1,
         "valor fora da faixa permitida \"1E300\\x1B]0;dono\\x07\\x1B[2J\""},
        {"only blank lines", crlf({"", "", "", "", "", "", "", "", "", "", "", "", ""}), 0,
         "registro 1: o registro não tem código e não foi gravado"},
        {"a code without digits", good + product("ABC", "Sem código", "1,00"), 1,
         "registro 2: o registro não tem código e não foi gravado"},
    };
    for (const auto& c : cases) {
        fs::remove(db());
        createDatabase(db());
        writeFile(dir / "p.txt", c.bytes);
        request.produtos = "p.txt";
        request.ckProd = true;
        reporter.messages.clear();
        const ImportResult result = run();
        EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors) << c.name;
        EXPECT_EQ(result.storedRecords(), c.stored) << c.name;
        EXPECT_EQ(table("Codigo").size(), static_cast<std::size_t>(c.stored)) << c.name;
        ASSERT_EQ(reporter.messages.size(), 1u) << c.name;
        EXPECT_EQ(reporter.messages[0].first, MessageIcon::Critical) << c.name;
        EXPECT_NE(reporter.messages[0].second.find(c.failure), std::string::npos)
            << c.name << ": " << reporter.messages[0].second;
        // No raw ESC byte may reach the message, whatever the list held.
        EXPECT_EQ(reporter.messages[0].second.find('\x1B'), std::string::npos) << c.name;
        // One record takes the singular phrase; any other count, zero included, takes the plural,
        // as in "Foram gravados 0 registros ".
        const std::string stored =
            c.stored == 1 ? "Foi gravado 1 registro " : "Foram gravados " + std::to_string(c.stored) + " registros ";
        EXPECT_NE(reporter.messages[0].second.find(stored), std::string::npos) << reporter.messages[0].second;
        EXPECT_NE(reporter.messages[0].second.find((dir / "p.txt").string()), std::string::npos);
    }
    // The cut-short record left nothing of an earlier record in any row.
    fs::remove(db());
    createDatabase(db());
    // The second record ends after two fields. Only the first record's row may exist, with no
    // field of it carried into another row.
    writeFile(dir / "p.txt", good + crlf({"20", "Cortado"}));
    run();
    EXPECT_EQ(table("Codigo, Descricao"), std::vector<std::string>{"10|Boa"});
}

// The list is swapped for a named pipe between the checks and its reading,
// and something holds the pipe's other end open: the run must not wait on
// it, holding the database's write lock.
TEST_F(ImportRunTest, AListSwappedForAPipeAfterTheChecksIsRefusedUnread)
{
    // listStarted fires once the run begins a list, after checkImport has passed. Here it replaces
    // the regular file with a FIFO of the same name.
    class Swapper : public CollectingReporter {
    public:
        fs::path list;
        int writer = -1;
        void listStarted(std::string_view) override
        {
            fs::remove(list);
            ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
            // Opening the FIFO read-write does not block and keeps a writer attached. A reader
            // that opened the pipe would therefore wait for data that never comes, and would not
            // see end of file.
            writer = ::open(list.c_str(), O_RDWR | O_CLOEXEC);
        }
    } swapper;
    swapper.list = dir / "p.txt";
    writeFile(swapper.list, product("1", "Um", "1,00"));
    request.produtos = "p.txt";
    request.ckProd = true;
    // Bounds a reader that would wait on the pipe: it then sees its end.
    std::promise<void> finished;
    // Closes the writer after three seconds, or as soon as the run returns, whichever comes first.
    // A stuck reader then sees end of file, so the test ends even if the run opened the pipe.
    std::thread release([&, done = finished.get_future()] {
        done.wait_for(std::chrono::seconds(3));
        if (swapper.writer >= 0)
            ::close(std::exchange(swapper.writer, -1));
    });
    const ImportResult result = runImport(request, swapper);
    // Wakes the release thread early when the run has already returned.
    finished.set_value();
    release.join();
    // The swap is caught during the run, not by the checks, so the outcome is FinishedWithErrors
    // rather than Refused.
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_NE(result.message.find("não é um arquivo comum"), std::string::npos) << result.message;
    EXPECT_TRUE(table("Codigo").empty());
}

// A list that is there but may not be read is not "not found". Root reads
// anything, so the check runs as an ordinary user.
TEST_F(ImportRunTest, AListThatCannotBeReadIsNotReportedAsMissing)
{
    writeFile(dir / "p.txt", product("1", "Um", "1,00"));
    // The file keeps existing but loses every permission bit. The directory gets all of them, so
    // only the file's own bits stand in the way.
    fs::permissions(dir / "p.txt", fs::perms::none);
    fs::permissions(dir.path(), fs::perms::all);
    request.produtos = "p.txt";
    request.ckProd = true;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The check runs in a child process so that, when started as root, it can drop to uid and gid
    // 65534 without changing the test process. The group is set first because setgid fails once
    // the user id is no longer root.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        // The placeholder text makes an accepted request show up readably in the final comparison.
        const std::string refusal = checkImport(request).value_or("(nenhuma recusa)");
        // Exit code 3 means the drop in privilege failed and 4 means a short write. Either one
        // fails the status check below.
        const bool written = ::write(fds[1], refusal.data(), refusal.size()) == static_cast<ssize_t>(refusal.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(fds[1]);
    std::string refusal;
    char buffer[256];
    // Reads until read returns 0, which happens once the child's write end is closed at exit.
    // Closing the parent's own copy first is what lets that end of file arrive.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        refusal.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that failed or crashed fails here, before its missing text could be mistaken for a
    // wrong refusal.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(refusal, "Arquivo - p.txt - não pode ser lido (sem permissão de leitura).");
}

// With ckApagar set, the existing rows are removed only after a backup of the database has been
// made beside it. A backup that cannot be made cancels the wipe, but the import still goes on.
TEST_F(ImportRunTest, WipeKeepsABackupFirst)
{
    Sql(db()).exec("INSERT INTO Produtos (Codigo, Descricao) VALUES ('old', 'Antigo')");
    writeFile(dir / "c.txt", component("C1", "Novo", "1,00"));
    request.componentes = "c.txt";
    request.ckComp = true;
    request.ckApagar = true;
    // A private database gets a private backup.
    fs::permissions(db(), fs::perms::owner_read | fs::perms::owner_write);
    const ImportResult result = run();
    ASSERT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
    EXPECT_EQ(fs::status(dir / "Brimora.bak.mdb").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(result.wiped);
    // The single 'old' row was wiped.
    EXPECT_EQ(result.wipedRows, 1);
    EXPECT_EQ(table("Codigo"), std::vector<std::string>{"C1"});
    ASSERT_TRUE(result.backup);
    EXPECT_EQ(*result.backup, dir / "Brimora.bak.mdb");
    // The backup holds the table as it stood before the wipe.
    EXPECT_EQ(Sql(*result.backup).rows("SELECT Codigo FROM Produtos"), std::vector<std::string>{"old"});

    // Replaced on the next wipe.
    EXPECT_EQ(run().outcome, ImportResult::Outcome::Succeeded);
    EXPECT_EQ(Sql(dir / "Brimora.bak.mdb").rows("SELECT Codigo FROM Produtos"), std::vector<std::string>{"C1"});

    // No copy, no wipe: the rows stay and the run says why.
    fs::remove(dir / "Brimora.bak.mdb");
    // A non-empty directory under the backup's name cannot be replaced, so no backup can be made.
    fs::create_directories(dir / "Brimora.bak.mdb" / "in-the-way");
    writeFile(dir / "c.txt", component("C2", "Outro", "1,00"));
    const ImportResult blocked = run();
    EXPECT_EQ(blocked.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_FALSE(blocked.wiped);
    EXPECT_NE(blocked.message.find("a cópia de segurança não pôde ser feita"), std::string::npos) << blocked.message;
    // With no wipe, C1 stays and C2 is added next to it.
    EXPECT_EQ(table("Codigo"), (std::vector<std::string>{"C1", "C2"}));
    // No partial copy is left under the .tmp name.
    EXPECT_FALSE(fs::exists(dir / "Brimora.bak.mdb.tmp"));
}

// The empty file is reopened as a new SQLite database, so only the hand-made table below exists.
TEST_F(ImportRunTest, TableThatCannotBeUpgradedTakesNoRecords)
{
    writeFile(db(), "");
    // An old numeric code column holding one code twice.
    Sql(db()).exec("CREATE TABLE Produtos (Codigo INTEGER, Descricao TEXT, PrecoConcentrado CURRENCY);"
                   "INSERT INTO Produtos VALUES (123, 'a', 1), (123, 'b', 2), (9, 'c', 3);");
    const std::vector<std::string> before = table("Codigo, Descricao");
    writeFile(dir / "p.txt", product("0123", "Nova", "1,00") + product("55", "Outra", "1,00"));
    request.produtos = "p.txt";
    request.ckProd = true;
    request.ckApagar = true;
    const ImportResult result = run();
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_EQ(result.storedRecords(), 0);
    EXPECT_FALSE(result.wiped);
    EXPECT_NE(result.message.find("nada foi importado"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("\"123\""), std::string::npos) << result.message;
    EXPECT_EQ(table("Codigo, Descricao"), before);
    // The column is still an integer, so none of the upgrade was kept.
    EXPECT_EQ(Sql(db()).rows("SELECT typeof(Codigo) FROM Produtos LIMIT 1"), std::vector<std::string>{"integer"});
}

TEST_F(ImportRunTest, CodesMatchWithoutRegardToLetterCase)
{
    Sql(db()).exec("INSERT INTO Produtos (Codigo, Descricao) VALUES ('ab-12', 'Antigo')");
    writeFile(dir / "c.txt", component("AB-12", "Primeiro", "1,00") + component("xy9", "Outro", "2,00")
                                 + component("Ab-12", "Segundo", "3,00"));
    request.componentes = "c.txt";
    request.ckComp = true;
    const ImportResult result = run();
    ASSERT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
    EXPECT_EQ(result.components.inserted, 1);
    EXPECT_EQ(result.components.updated, 2);
    // The row keeps the code as the last record wrote it.
    EXPECT_EQ(table("Codigo, Descricao"), (std::vector<std::string>{"Ab-12|Segundo", "xy9|Outro"}));
}

TEST_F(ImportRunTest, DamagedDatabaseIsRefusedBeforeAnythingIsWritten)
{
    {
        // 400 rows of about 200 bytes each fill well over 12 pages of 4096 bytes.
        Sql fill(db());
        fill.exec("BEGIN");
        for (int k = 0; k < 400; ++k)
            fill.exec("INSERT INTO Produtos (Codigo, Descricao) VALUES ('" + std::to_string(k) + "', '"
                      + std::string(200, 'd') + "')");
        fill.exec("COMMIT");
    }
    // A page in the middle of the table overwritten, as a bad disk sector does.
    std::string bytes = readFile(db());
    const std::size_t page = 4096;
    // Makes sure page 6, whose first 64 bytes are overwritten next, lies inside the table's data.
    ASSERT_GT(bytes.size(), 12 * page);
    for (std::size_t i = 6 * page; i < 6 * page + 64; ++i)
        bytes[i] = '\x5a';
    writeFile(db(), bytes);

    writeFile(dir / "p.txt", product("1", "Um", "1"));
    request.produtos = "p.txt";
    request.ckProd = true;
    request.ckApagar = true;
    // The damage is reported the same way whether or not a backup exists. Without one, the message
    // points to ".recover". With one, it names the backup.
    for (const bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup);
        if (withBackup)
            writeFile(dir / "Brimora.bak.mdb", "a good copy");
        const ImportResult result = run();
        EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
        EXPECT_EQ(result.storedRecords(), 0);
        EXPECT_NE(result.message.find("está danificado"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(db().string()), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(withBackup ? "cópia de segurança \"" : ".recover"), std::string::npos)
            << result.message;
        // The damaged file must stay byte for byte as it was: nothing stored, wiped or compacted.
        EXPECT_TRUE(readFile(db()) == bytes);
        EXPECT_FALSE(result.compacted);
    }
    // The existing backup is not overwritten with a copy of the damaged file, even though a wipe
    // was requested.
    EXPECT_EQ(readFile(dir / "Brimora.bak.mdb"), "a good copy");
}

TEST_F(ImportRunTest, DryRunChangesNothing)
{
    Sql(db()).exec("INSERT INTO Produtos (Codigo, Descricao) VALUES ('5', 'Antigo')");
    const std::string before = readFile(db());
    // The wipe runs first in the transaction, so "05" no longer finds '5'. Both records are
    // inserted, and the count is 2 rather than 1 insert and 1 update.
    writeFile(dir / "p.txt", product("05", "Novo", "1,00") + product("6", "Outro", "1,00"));
    // A real run removes this leftover. A dry run must leave it untouched.
    writeFile(dir / "BrimoraNew.mdb", "left over");
    request.produtos = "p.txt";
    request.ckProd = true;
    request.ckApagar = true;
    request.dryRun = true;
    // Nor does it need the right to change anything: a database nobody may
    // write is previewed on a private copy, which goes away with the run.
    fs::create_directory(dir / "tmp");
    // Points TMPDIR at a folder inside the test directory for this scope only, so the test can
    // check that the private copy was removed.
    const brimora::testing::ScopedEnv tmpdir("TMPDIR", (dir / "tmp").c_str());
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only database" : "writable database");
        if (readOnly)
            fs::permissions(db(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const ImportResult result = run();
        EXPECT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
        EXPECT_EQ(result.products.inserted, 2); // the wipe ran first, inside the transaction
        EXPECT_NE(result.message.find("Simulação"), std::string::npos);
        EXPECT_TRUE(readFile(db()) == before);
        EXPECT_FALSE(fs::exists(dir / "Brimora.bak.mdb"));
        EXPECT_EQ(readFile(dir / "BrimoraNew.mdb"), "left over");
        EXPECT_TRUE(settings.writes.empty());
        // Whatever was placed in the temporary folder is gone once the run returns.
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

TEST_F(ImportRunTest, OldFormTableMadeByHandIsUpgraded)
{
    fs::remove(db());
    // An integer code with a non-unique index, an extra Estoque column and another table, as an
    // older form of the database would have.
    Sql(db()).exec("CREATE TABLE Produtos (Codigo INTEGER, Descricao TEXT, Grupo TEXT, Ano TEXT, GrupoPreco TEXT,"
                   " CodigoUniversal TEXT, Marca TEXT, Origem TEXT, CustoConcentrado CURRENCY,"
                   " CustoDiluido CURRENCY, PrecoConcentrado CURRENCY, PrecoDiluido CURRENCY, Estoque LONG);"
                   "CREATE INDEX ID_CODIGO ON Produtos (Codigo);"
                   "INSERT INTO Produtos (Codigo, Descricao, Estoque) VALUES (123, 'Velho', 7);"
                   "CREATE TABLE Embalagem (Lata CURRENCY, Galao CURRENCY);");
    writeFile(dir / "p.txt", product("0123", "Novo", "9,99") + product("0456", "Outro", "1,00"));
    request.produtos = "p.txt";
    request.ckProd = true;
    const ImportResult result = run();
    ASSERT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
    EXPECT_TRUE(result.upgraded);
    EXPECT_EQ(result.products.updated, 1);
    EXPECT_EQ(result.products.inserted, 1);
    // "0123" updates row 123 and keeps its Estoque of 7. The new row 456 has no Estoque value,
    // which the joined row shows as "NULL".
    EXPECT_EQ(table("Codigo, Descricao, Estoque, PrecoConcentrado"),
              (std::vector<std::string>{"123|Novo|7|9.99", "456|Outro|NULL|1"}));
}

TEST_F(ImportRunTest, RowThatCannotBeStoredLosesOnlyThatRecord)
{
    fs::remove(db());
    // The CHECK constraint rejects any row described as 'RECUSADO', so only the records that carry
    // it fail.
    Sql(db()).exec("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT CHECK (Descricao <> 'RECUSADO'), Grupo TEXT,"
                   " Ano TEXT, GrupoPreco TEXT, CodigoUniversal TEXT, Marca TEXT, Origem TEXT,"
                   " CustoConcentrado CURRENCY, CustoDiluido CURRENCY, PrecoConcentrado CURRENCY,"
                   " PrecoDiluido CURRENCY);"
                   "CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo);");
    writeFile(dir / "p.txt", product("1", "Um", "1") + product("2", "RECUSADO", "1") + product("3", "Três", "1")
                                 + product("1", "RECUSADO", "1"));
    request.produtos = "p.txt";
    request.ckProd = true;
    const ImportResult result = run();
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_EQ(result.products.notStored, 2);
    EXPECT_EQ(result.failureCount, 2);
    // Failures are numbered by the record's 1-based position in the list.
    EXPECT_EQ(result.failures[0].record, 2);
    EXPECT_EQ(result.failures[1].record, 4);
    EXPECT_EQ(table("Codigo, Descricao"), (std::vector<std::string>{"1|Um", "3|Três"}));
    EXPECT_NE(result.message.find("Foram gravados 2 registros e houve 2 falhas"), std::string::npos) << result.message;
}

TEST_F(ImportRunTest, DatabaseProblemsAreReportedAndLeaveTheFileAsItWas)
{
    writeFile(dir / "p.txt", product("1", "Um", "1"));
    request.produtos = "p.txt";
    request.ckProd = true;

    // Not an SQLite database (for example a genuine Access file).
    const std::string access = std::string("\0\x01\0\0Standard Jet DB\0", 19) + std::string(2000, 'j');
    writeFile(db(), access);
    ImportResult result = run();
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_EQ(result.storedRecords(), 0);
    // Contents that are not an SQLite database must not be touched.
    EXPECT_TRUE(readFile(db()) == access);
    EXPECT_NE(result.message.find("Brimora.mdb"), std::string::npos);

    // Read-only file.
    fs::remove(db());
    createDatabase(db());
    const std::string before = readFile(db());
    // Read permission only for owner and group, so the run cannot open the file for writing.
    fs::permissions(db(), fs::perms::owner_read | fs::perms::group_read);
    result = run();
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
    EXPECT_NE(result.message.find("somente leitura"), std::string::npos) << result.message;
    EXPECT_TRUE(readFile(db()) == before);
    // Gives the owner write permission back once this case is done.
    fs::permissions(db(), fs::perms::owner_write, fs::perm_options::add);
}

// Another program holding the file is waited for, past the old 5 s limit,
// for as long as the user lets the run wait; a cancel ends the wait and
// the run, which stores nothing.
TEST_F(ImportRunTest, LockedDatabaseIsWaitedForUntilCancelled)
{
    writeFile(dir / "p.txt", product("1", "Um", "1"));
    request.produtos = "p.txt";
    request.ckProd = true;
    Sql other(db());
    // BEGIN IMMEDIATE takes the database's write lock and holds it, with the uncommitted row,
    // until the rollback below.
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO Produtos (Codigo) VALUES ('other')");
    std::atomic<bool> cancel{false};
    request.cancel = &cancel;
    struct Waiting : CollectingReporter {
        std::atomic<bool>* cancel = nullptr;
        std::vector<std::int64_t> seconds;
        // Called with the whole seconds waited so far. Raising the flag at 6 lets the wait run
        // past five seconds before the cancel ends it.
        void waitingForDatabase(std::int64_t waited, std::string_view) override
        {
            seconds.push_back(waited);
            if (waited >= 6)
                *cancel = true;
        }
    } waiting;
    waiting.cancel = &cancel;
    const ImportResult result = runImport(request, waiting);
    EXPECT_EQ(result.outcome, ImportResult::Outcome::Cancelled) << result.message;
    ASSERT_FALSE(waiting.seconds.empty());
    // The first report comes after one second and the last at the cancel. No report follows once
    // the flag is raised.
    EXPECT_EQ(waiting.seconds.front(), 1);
    EXPECT_EQ(waiting.seconds.back(), 6);
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_FALSE(fs::exists(dir / "BrimoraNew.mdb"));
    other.exec("ROLLBACK");
    // After the other connection rolls back, the table is empty, so the cancelled run stored
    // nothing either.
    EXPECT_TRUE(table("Codigo").empty());
}

TEST_F(ImportRunTest, CompactionLeftoverIsRemovedOrReported)
{
    writeFile(dir / "p.txt", product("1", "Um", "1"));
    request.produtos = "p.txt";
    request.ckProd = true;

    // A copy left over by an earlier version is removed first.
    writeFile(dir / "BrimoraNew.mdb", "stale");
    // The stale file is removed and compaction still completes, leaving nothing under that name.
    ImportResult result = run();
    EXPECT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
    EXPECT_TRUE(result.compacted);
    EXPECT_FALSE(fs::exists(dir / "BrimoraNew.mdb"));

    // One that cannot be removed is said, and no longer stands in the way.
    fs::create_directory(dir / "BrimoraNew.mdb");
    writeFile(dir / "BrimoraNew.mdb" / "blocker", "x");
    writeFile(dir / "p.txt", product("2", "Dois", "1"));
    result = run();
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
    // Compaction still completes even though the leftover stays, and the run reports the leftover
    // as an error.
    EXPECT_TRUE(result.compacted);
    EXPECT_NE(result.message.find("não pôde ser apagado"), std::string::npos) << result.message;
    // The first run stored 1 and the second stored 2, so both imports went through.
    EXPECT_EQ(table("Codigo"), (std::vector<std::string>{"1", "2"}));
    // The blocking directory and its contents are left as they were.
    EXPECT_EQ(readFile(dir / "BrimoraNew.mdb" / "blocker"), "x");
}

// The database is shared: compaction must leave the very file in place.
TEST_F(ImportRunTest, CompactionKeepsTheFileItsLinksAndItsReaders)
{
    const fs::path real = dir / "shared" / "real.mdb";
    fs::create_directory(dir / "shared");
    fs::rename(db(), real);
    // The database path becomes a symlink to the real file, which also has a hard link. Compaction
    // must work through the symlink and keep both names pointing at one file.
    fs::create_symlink(real, db());
    fs::create_hard_link(real, dir / "shared" / "hard.mdb");
    // Owner, group and mode are set to values the run could not produce by chance, so a file
    // created anew would show up in the checks below.
    ASSERT_EQ(::chown(real.c_str(), 65534, 65534), 0);
    fs::permissions(real, static_cast<fs::perms>(0660));
    struct stat before {};
    ASSERT_EQ(::stat(real.c_str(), &before), 0);

    // Another program keeps the database open across the import.
    Sql other(db());
    other.exec("INSERT INTO Produtos (Codigo, Descricao) VALUES ('X', 'antes')");
    // Enough rows deleted to leave free pages for the compaction to drop.
    for (int k = 0; k < 200; ++k)
        other.exec("INSERT INTO Produtos (Codigo, Descricao) VALUES ('del" + std::to_string(k) + "', '"
                   + std::string(500, 'x') + "')");
    // 200 deleted rows of about 500 bytes each leave free pages, so a compaction done in place
    // must make the file smaller.
    other.exec("DELETE FROM Produtos WHERE Codigo LIKE 'del%'");
    const auto sizeBefore = fs::file_size(real);

    writeFile(dir / "p.txt", product("1", "Um", "1"));
    request.produtos = "p.txt";
    request.ckProd = true;
    const ImportResult result = run();
    ASSERT_EQ(result.outcome, ImportResult::Outcome::Succeeded) << result.message;
    ASSERT_TRUE(result.compacted);

    EXPECT_TRUE(fs::is_symlink(db()));
    struct stat after {};
    ASSERT_EQ(::stat(real.c_str(), &after), 0);
    // Same inode, link count, owner, group and mode as before, with a smaller size: the file was
    // shrunk in place, not replaced.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    EXPECT_LT(static_cast<std::uintmax_t>(after.st_size), sizeBefore);
    EXPECT_FALSE(fs::exists(dir / "BrimoraNew.mdb"));

    // The other connection still writes into the file everyone sees.
    other.exec("INSERT INTO Produtos (Codigo, Descricao) VALUES ('Y', 'depois')");
    EXPECT_EQ(Sql(dir / "shared" / "hard.mdb").rows("SELECT Codigo FROM Produtos ORDER BY Codigo"),
              (std::vector<std::string>{"1", "X", "Y"}));
}

TEST_F(ImportRunTest, UnwritableSettingsAreReported)
{
    writeFile(dir / "p.txt", product("1", "Um", "1"));
    request.produtos = "p.txt";
    request.ckProd = true;
    // A folder where the settings file should be: no write can succeed there.
    fs::create_directory(dir / "Kelvanto.ini");
    ProfileSettingsStore store(dir / "Kelvanto.ini");
    request.settings = &store;
    const ImportResult result = run();
    EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors);
    // Settings are written after the records are stored, so the one record stays even though the
    // run ends with errors.
    EXPECT_EQ(result.storedRecords(), 1);
    EXPECT_NE(result.message.find("configurações não puderam ser gravadas"), std::string::npos) << result.message;
}

TEST_F(ImportRunTest, TablesThatCannotTakeTheRowsAsTheyAre)
{
    writeFile(dir / "p.txt", product("1", "Um", "1"));
    request.produtos = "p.txt";
    request.ckProd = true;
    const struct {
        const char* name;
        const char* schema;
        std::int64_t stored;
        const char* failure;
        std::vector<std::string> rows; // Codigo, Descricao
    } cases[] = {
        {"text code without an index: no seek, nothing stored",
         "CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT, Grupo TEXT, Ano TEXT, GrupoPreco TEXT,"
         " CodigoUniversal TEXT, Marca TEXT, Origem TEXT, CustoConcentrado CURRENCY, CustoDiluido CURRENCY,"
         " PrecoConcentrado CURRENCY, PrecoDiluido CURRENCY);"
         "INSERT INTO Produtos (Codigo, Descricao) VALUES ('9', 'Intocado');",
         0,
         "Id_codigo",
         {"9|Intocado"}},
        {"columns missing: rows stored without them",
         "CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT, PrecoConcentrado CURRENCY);"
         "CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo);",
         1,
         "não tem as colunas Grupo, Ano, GrupoPreco, CodigoUniversal, Marca, CustoConcentrado",
         {"1|Um"}},
    };
    for (const auto& c : cases) {
        fs::remove(db());
        // The path was just removed, so this creates a database holding only the case's schema.
        Sql(db()).exec(c.schema);
        const ImportResult result = run();
        EXPECT_EQ(result.outcome, ImportResult::Outcome::FinishedWithErrors) << c.name;
        EXPECT_EQ(result.storedRecords(), c.stored) << c.name;
        EXPECT_NE(result.message.find(c.failure), std::string::npos) << c.name << ": " << result.message;
        EXPECT_EQ(table("Codigo, Descricao"), c.rows) << c.name;
    }
}

// A cancel during a run that wipes and imports must undo the wipe and every stored record, write
// no settings and skip compaction.
TEST_F(ImportRunTest, CancelledRunRollsBackAndWritesNoSetting)
{
    Sql(db()).exec("INSERT INTO Produtos (Codigo, Descricao) VALUES ('900', 'Antes')");
    writeFile(dir / "p.txt", product("111", "A", "1,00") + product("222", "B", "2,00") + product("333", "C", "3,00"));
    writeFile(dir / "c.txt", component("444", "D", "4,00"));
    request.produtos = "p.txt";
    request.componentes = "c.txt";
    request.ckProd = request.ckComp = true;
    request.ckApagar = true;

    // The flag is raised from the reporter, as a window's cancel arrives
    // while the run is between two records.
    struct CancellingReporter : CollectingReporter {
        std::atomic<bool>* flag = nullptr;
        void progress(std::int64_t counter) override
        {
            CollectingReporter::progress(counter);
            // Raising the flag after the second record's progress means the run sees the cancel
            // before the third record. That is why the counters stop at 1, 2.
            if (counter == 2)
                flag->store(true);
        }
    } cancelling;
    std::atomic<bool> cancel{false};
    cancelling.flag = &cancel;
    request.cancel = &cancel;

    const ImportResult result = runImport(request, cancelling);
    EXPECT_EQ(result.outcome, ImportResult::Outcome::Cancelled);
    EXPECT_EQ(cancelling.counters, (std::vector<std::int64_t>{1, 2}));
    // The row that existed before the run is back, so the wipe was undone along with the inserts.
    EXPECT_EQ(table("Codigo, Descricao"), (std::vector<std::string>{"900|Antes"}));
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_FALSE(result.compacted);
    EXPECT_FALSE(fs::exists(dir / "BrimoraNew.mdb"));
    ASSERT_EQ(cancelling.messages.size(), 1u);
    EXPECT_EQ(cancelling.messages[0].second, kImportCancelledMessage);
}
