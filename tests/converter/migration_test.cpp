/*
 * Runs migrateAccess from Access files into a SQLite file or a PostgreSQL schema and checks what
 * is left on disk. It covers in-place runs, where the original is kept under a new name and the
 * new database takes its name and mode. It also covers refusals and failures that must leave the
 * folder byte-for-byte as it was, a size limit hit mid-write, leftovers from an interrupted run,
 * dry runs, and type and name mapping on the server. Each test copies a sample file into its own
 * TempDir. The test is skipped through BRIMORA_REQUIRE_ACCESS_FILE or BRIMORA_REQUIRE_TEST_SERVER
 * when the file or server is not at hand.
 */
#include "converter/Migration.h"

#include "converter/Schema.h"
#include "platform/access/AccessFormat.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "support/AccessTestFiles.h"
#include "support/PgTestServer.h"
#include "support/SqlProbe.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brimora::converter {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Keeps only the table names announced by listStarted and the last progress counter. Messages are
// dropped.
class Counting final : public ImportReporter {
public:
    void message(MessageIcon, std::string_view) override {}
    void listStarted(std::string_view table) override { tables.emplace_back(table); }
    void progress(std::int64_t counter) override { last = counter; }
    std::vector<std::string> tables;
    std::int64_t last = 0;
};

// The reporter is local, so callers that do not inspect tables or progress use this.
MigrationResult migrate(MigrationRequest request)
{
    Counting reporter;
    return migrateAccess(request, reporter);
}

// No target is set: an in-place request writes the new database where the Access file was.
MigrationRequest inPlace(const fs::path& file)
{
    MigrationRequest request;
    request.accessFile = file;
    request.inPlace = true;
    return request;
}

// The return value of stat is ignored. On failure st stays zeroed and the mode reads 0. The 07777
// mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
mode_t modeOf(const fs::path& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// DateTest as the file stores it: rows 1, 5 and 6 as mdb-export prints
// them, rows 2 to 4 from the stored serials (2958101, -728/-363/2 and
// -463126/-462760/-462395 days from 1899-12-30), which mdb-export prints
// as "01/00/00".
const std::vector<std::string> kDateTestRows = {
    "1|2021-12-02 00:00:00|2021-12-02 00:00:00|2021-12-02 00:00:00|Hello|Hello",
    "2|9999-01-01 00:00:00|9999-01-01 00:00:00|9999-01-01 00:00:00|Year 9999|Year 1999",
    "3|1898-01-01 00:00:00|1899-01-01 00:00:00|1900-01-01 00:00:00|Pre-1900 years|Pre-1900 years",
    "4|0632-01-01 00:00:00|0633-01-01 00:00:00|0634-01-01 00:00:00|Pre-1000 years|Pre-1000 years",
    "5|2021-12-02 00:00:00|2021-12-02 00:00:00|2021-12-02 00:00:00|Escaped new line \\r\\n in field|Escaped new line "
    "\\r\\n in field",
    "6|2021-12-02 00:00:00|2021-12-02 00:00:00|2021-12-02 00:00:00|New line\r\nin field|No new line",
};

// The mode is set to 0640 first, so the check that the new file took it does not pass by chance
// with the default mode. The kept copy is named from the stem plus ".access" plus the extension.
// The last progress count, 6, matches the rows in DateTest.
TEST(Migration, InPlaceKeepsTheOriginalByteForByteAndTakesItsMode)
{
    TempDir dir;
    const fs::path file = testing::copyAccessFile("DateTestDatabase.mdb", dir.path(), "Brimora.mdb");
    BRIMORA_REQUIRE_ACCESS_FILE(file);
    ::chmod(file.c_str(), 0640);
    const std::string original = testing::readFile(file);
    // A temporary file an interrupted run left behind.
    testing::writeFile(dir / std::string(kMigrationTempName), "half a database");

    Counting reporter;
    const MigrationResult result = migrateAccess(inPlace(file), reporter);
    ASSERT_EQ(result.outcome, MigrationResult::Outcome::Succeeded) << result.message;
    EXPECT_EQ(reporter.tables, std::vector<std::string>{"DateTest"});
    EXPECT_EQ(reporter.last, 6);

    const fs::path kept = dir / "Brimora.access.mdb";
    EXPECT_EQ(testing::readFile(kept), original);
    EXPECT_TRUE(access::isAccessFile(kept));
    EXPECT_TRUE(dao::isSqliteFile(file));
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_FALSE(fs::exists(dir / std::string(kMigrationTempName)));
    ASSERT_TRUE(result.kept);
    EXPECT_NE(result.message.find("Brimora.access.mdb"), std::string::npos);
    ASSERT_EQ(result.tables.size(), 1u);
    EXPECT_EQ(result.tables[0].line(), "\"DateTest\": 6 registros, 6 colunas");

    testing::Sql sql(file);
    EXPECT_EQ(sql.rows("SELECT * FROM DateTest ORDER BY IDCol"), kDateTestRows);
    // Dates land in SQLite as text, not as numbers.
    EXPECT_EQ(sql.rows("SELECT typeof(IDCol), typeof(DateTimeCol), typeof(LongTextCol) FROM DateTest LIMIT 1"),
              std::vector<std::string>{"integer|text|text"});
}

TEST(Migration, AceTableWithSpacesIntoAnEmptyInitDbDatabase)
{
    TempDir dir;
    const fs::path accdb = testing::copyAccessFile("ASampleDatabase.accdb", dir.path());
    BRIMORA_REQUIRE_ACCESS_FILE(accdb);
    const fs::path target = dir / "Brimora.mdb";
    // The target already holds the converter's own tables, such as Produtos, and the import adds
    // to it.
    createDatabase(target);
    MigrationRequest request;
    request.accessFile = accdb;
    request.target = dao::Location::file(target);
    const std::string before = testing::readFile(accdb);
    const MigrationResult result = migrate(request);
    ASSERT_EQ(result.outcome, MigrationResult::Outcome::Succeeded) << result.message;
    // The source .accdb is only read.
    EXPECT_EQ(testing::readFile(accdb), before);
    ASSERT_GE(result.tables.size(), 1u);
    EXPECT_EQ(result.tables[0].line(), "\"Asset Items\": 65 registros, 13 colunas, 1 índice único");
    for (std::size_t i = 1; i < result.tables.size(); ++i)
        EXPECT_EQ(result.tables[i].status, TableSummary::Status::Skipped) << result.tables[i].line();

    testing::Sql sql(target);
    EXPECT_EQ(sql.rows("SELECT \"Asset No\", Make, Acquired, Cost, Warranty, Comments FROM \"Asset Items\""
                       " WHERE \"Asset No\" IN ('30050', '30051') ORDER BY 1"),
              (std::vector<std::string>{"30050|GEO Rocket|1997-09-02 00:00:00|1995.5|12|NULL",
                                        "30051|GEO Blast|1997-09-02 00:00:00|2450|12|NULL"}));
    // The primary key is a unique index that ignores case, as Access's did.
    EXPECT_THROW(sql.exec("INSERT INTO \"Asset Items\" (\"Asset No\") VALUES ('30050')"), std::runtime_error);
    // The converter's own tables are still there, and amounts read like prices.
    EXPECT_EQ(sql.rows("SELECT count(*) FROM Produtos"), std::vector<std::string>{"0"});
    dao::Database db = dao::Database::open(target);
    dao::Recordset rs = db.openRecordset("Asset Items");
    // Cost 1995.5 reads back through the DAO layer as raw 1995.5 × 10000 = 19955000.
    EXPECT_EQ(rs.getCurrency("Cost").raw(), 19955000);
}

// Every case gets a fresh folder. Its files are snapshotted by name and contents before and after
// the run, so any file added, changed or removed fails the case. written must stay false in all of
// them.
TEST(Migration, RefusalsLeaveEverythingAsItWas)
{
    TempDir dir;
    const fs::path source = testing::copyAccessFile("DateTestDatabase.mdb", dir.path(), "source.mdb");
    BRIMORA_REQUIRE_ACCESS_FILE(source);
    const std::string bytes = testing::readFile(source);

    struct Case {
        const char* name;
        // Prepares the folder; returns the request.
        std::function<MigrationRequest(const fs::path&)> setUp;
        MigrationResult::Outcome outcome;
        const char* says;
    };
    const Case cases[] = {
        {"kept name taken",
         [&](const fs::path& d) {
             testing::writeFile(d / "Brimora.mdb", bytes);
             // The kept name is already taken by a file with other contents, so it must not be
             // overwritten.
             testing::writeFile(d / "Brimora.access.mdb", "someone else's file");
             return inPlace(d / "Brimora.mdb");
         },
         MigrationResult::Outcome::Refused, "já existe"},
        {"truncated",
         [&](const fs::path& d) {
             // Cut to just over half the file.
             testing::writeFile(d / "Brimora.mdb", bytes.substr(0, bytes.size() / 2 + 100));
             return inPlace(d / "Brimora.mdb");
         },
         MigrationResult::Outcome::FinishedWithErrors, "danificado"},
        {"password",
         [&](const fs::path& d) {
             std::string protectedBytes = bytes;
             // Writes a password into the header fields of the first 4096-byte page.
             access::encodeHeaderFields(std::span(reinterpret_cast<unsigned char*>(protectedBytes.data()), 4096),
                                        "loja", 0);
             testing::writeFile(d / "Brimora.mdb", protectedBytes);
             return inPlace(d / "Brimora.mdb");
         },
         MigrationResult::Outcome::Refused, "senha"},
        {"target table holds rows",
         [&](const fs::path& d) {
             testing::writeFile(d / "a.mdb", bytes);
             // A target table with the same name that already holds rows is a refusal, not a
             // merge.
             testing::Sql(d / "Brimora.mdb").exec("CREATE TABLE DateTest (x); INSERT INTO DateTest VALUES (1)");
             MigrationRequest request;
             request.accessFile = d / "a.mdb";
             request.target = dao::Location::file(d / "Brimora.mdb");
             return request;
         },
         MigrationResult::Outcome::Refused, "\"DateTest\" já existe"},
        {"rows lost to a zero-filled page",
         [&](const fs::path& d) {
             // Page 19 holds DateTest's rows in this file.
             std::string damaged = bytes;
             // Zeroes bytes 19 × 4096 up to 20 × 4096, the page named above. Since the folder must
             // not change, novo.mdb must not be created either.
             std::fill(damaged.begin() + 19 * 4096, damaged.begin() + 20 * 4096, '\0');
             testing::writeFile(d / "a.mdb", damaged);
             MigrationRequest request;
             request.accessFile = d / "a.mdb";
             request.target = dao::Location::file(d / "novo.mdb");
             return request;
         },
         MigrationResult::Outcome::FinishedWithErrors, "nada foi gravado"},
        {"cancelled",
         [&](const fs::path& d) {
             // static keeps the flag alive after the lambda returns, because the request keeps a
             // pointer to it. It starts true, so the run is cancelled before it writes anything.
             static std::atomic<bool> stop{true};
             testing::writeFile(d / "Brimora.mdb", bytes);
             MigrationRequest request = inPlace(d / "Brimora.mdb");
             request.cancel = &stop;
             return request;
         },
         MigrationResult::Outcome::Cancelled, "cancelada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const MigrationRequest request = c.setUp(folder.path());
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            before[entry.path().filename()] = testing::readFile(entry.path());
        const MigrationResult result = migrate(request);
        EXPECT_EQ(result.outcome, c.outcome) << result.message;
        EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
        EXPECT_FALSE(result.written);
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            after[entry.path().filename()] = testing::readFile(entry.path());
        EXPECT_EQ(after, before) << "the folder changed";
    }
}

TEST(Migration, AFullDiskLeavesTheOriginalWhereItWas)
{
    TempDir dir;
    const fs::path file = testing::copyAccessFile("DateTestDatabase.mdb", dir.path(), "Brimora.mdb");
    BRIMORA_REQUIRE_ACCESS_FILE(file);
    const std::string original = testing::readFile(file);
    // In a child: the file size limit would hold for the whole test run.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Room for the kept copy's link (no data) but not for the new file.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const MigrationResult result = migrate(inPlace(file));
        ::_exit(result.outcome == MigrationResult::Outcome::FinishedWithErrors && !result.written ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // After the failure the original is back under its own name, with no kept copy and no
    // temporary file.
    EXPECT_EQ(testing::readFile(file), original);
    EXPECT_FALSE(fs::exists(dir / "Brimora.access.mdb"));
    EXPECT_FALSE(fs::exists(dir / std::string(kMigrationTempName)));
}

TEST(Migration, AnInterruptedRunsKeptLinkIsTakenAgain)
{
    TempDir dir;
    const fs::path file = testing::copyAccessFile("DateTestDatabase.mdb", dir.path(), "Brimora.mdb");
    BRIMORA_REQUIRE_ACCESS_FILE(file);
    // What a run killed after keeping the original leaves.
    fs::create_hard_link(file, dir / "Brimora.access.mdb");
    // The leftover temporary file starts like a SQLite file, and it must still be replaced.
    testing::writeFile(dir / std::string(kMigrationTempName), "SQLite format 3");
    const MigrationResult result = migrate(inPlace(file));
    ASSERT_EQ(result.outcome, MigrationResult::Outcome::Succeeded) << result.message;
    EXPECT_TRUE(access::isAccessFile(dir / "Brimora.access.mdb"));
    EXPECT_TRUE(dao::isSqliteFile(file));
}

TEST(Migration, DryRunReadsEverythingAndWritesNothing)
{
    TempDir dir;
    const fs::path file = testing::copyAccessFile("DateTestDatabase.mdb", dir.path(), "Brimora.mdb");
    BRIMORA_REQUIRE_ACCESS_FILE(file);
    MigrationRequest request = inPlace(file);
    request.dryRun = true;
    const MigrationResult result = migrate(request);
    EXPECT_EQ(result.outcome, MigrationResult::Outcome::Succeeded) << result.message;
    EXPECT_EQ(result.tables.at(0).rows, 6);
    EXPECT_NE(result.message.find("nada foi gravado"), std::string::npos);
    // Only the original file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Migration, IntoTheServerWithItsOwnTypesAndFoldedNames)
{
    BRIMORA_REQUIRE_TEST_SERVER(server);
    TempDir dir;
    const fs::path accdb = testing::copyAccessFile("ASampleDatabase.accdb", dir.path());
    const fs::path mdb = testing::copyAccessFile("DateTestDatabase.mdb", dir.path());
    BRIMORA_REQUIRE_ACCESS_FILE(accdb);
    testing::ServerSchema schema(server.url);
    // Both Access files are imported into the same schema, next to the converter's own tables.
    createDatabase(dao::Location::server(schema.url()));
    for (const fs::path& file : {accdb, mdb}) {
        MigrationRequest request;
        request.accessFile = file;
        request.target = dao::Location::server(schema.url());
        const MigrationResult result = migrate(request);
        ASSERT_EQ(result.outcome, MigrationResult::Outcome::Succeeded) << result.message;
    }
    testing::PgRaw pg(schema.url());
    // A name that cannot be written unquoted is kept as it is; others fold.
    EXPECT_EQ(pg.rows("SELECT table_name FROM information_schema.tables WHERE table_schema = '" + schema.name()
                      + "' ORDER BY 1"),
              (std::vector<std::string>{"Asset Items", "datetest", "embalagem", "produtos"}));
    EXPECT_EQ(pg.rows("SELECT column_name || ' ' || data_type FROM information_schema.columns WHERE table_schema = '"
                      + schema.name()
                      + "' AND table_name IN ('Asset Items', 'datetest')"
                        " AND column_name IN ('Asset No', 'acquired', 'cost', 'warranty', 'idcol',"
                        " 'timecol', 'longtextcol') ORDER BY 1"),
              (std::vector<std::string>{"Asset No text", "acquired timestamp without time zone", "cost numeric",
                                        "idcol integer", "longtextcol text", "timecol timestamp without time zone",
                                        "warranty integer"}));
    EXPECT_EQ(pg.rows("SELECT cost::text, acquired::text FROM \"Asset Items\" WHERE \"Asset No\" = '30050'"),
              std::vector<std::string>{"1995.5|1997-09-02 00:00:00"});
    // Amounts as the server keeps every amount.
    EXPECT_EQ(pg.rows("SELECT numeric_precision, numeric_scale FROM information_schema.columns WHERE table_schema = '"
                      + schema.name() + "' AND column_name = 'cost'"),
              std::vector<std::string>{"19|4"});
    EXPECT_EQ(pg.rows("SELECT count(*) FROM \"Asset Items\""), std::vector<std::string>{"65"});
    EXPECT_EQ(pg.rows("SELECT datetimecol::text, longtextcol FROM datetest WHERE idcol IN (3, 4) ORDER BY idcol"),
              (std::vector<std::string>{"1898-01-01 00:00:00|Pre-1900 years", "0632-01-01 00:00:00|Pre-1000 years"}));
    // The unique key came over.
    EXPECT_EQ(pg.rows("SELECT count(*) FROM pg_indexes WHERE schemaname = '" + schema.name()
                      + "' AND tablename = 'Asset Items'"),
              std::vector<std::string>{"1"});
}

} // namespace
} // namespace brimora::converter
