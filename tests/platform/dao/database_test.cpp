/*
 * Exercises dao::Database and its companions against real files in temporary folders: refusing
 * files that are not SQLite databases, creating, read-only access, waiting on locks held by other
 * connections, Jet-style SQL in execute, mapping declared column types to field types, table and
 * index definitions, nested transactions, recovery after a killed process, and compaction. makeDb
 * builds the shared fixture, a Produtos table with two rows and a unique index, through a separate
 * Sql connection; the same kind of connection later checks results from outside the Database.
 * errorOf runs a callable and returns the dao::Error it throws, so each test can check the kind,
 * the message text and the file's bytes afterwards.
 */
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "support/SqlProbe.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brimora::dao {
namespace {

using namespace std::chrono_literals;
using brimora::testing::readFile;
using brimora::testing::Sql;
using brimora::testing::TempDir;
using brimora::testing::writeFile;
namespace fs = std::filesystem;

// Builds the fixture through its own Sql connection, which closes when the function returns, so
// the Database under test is the only connection open unless a test opens another.
fs::path makeDb(const TempDir& dir, const std::string& name = "Brimora.mdb")
{
    const fs::path path = dir / name;
    Sql raw(path);
    raw.exec("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT, PrecoConcentrado CURRENCY);"
             "CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo);"
             "INSERT INTO Produtos VALUES ('A1', 'Tinta acrílica', 10), ('B2', 'Esmalte', 12.5);");
    return path;
}

// Returns the thrown dao::Error by value; if nothing is thrown it records a non-fatal failure and
// returns a placeholder Usage error, so later checks still run, and the test has already failed
// even where a Usage kind is expected.
template <typename F>
Error errorOf(F&& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e;
    }
    ADD_FAILURE() << "no dao::Error thrown";
    return Error(Error::Kind::Usage, "none");
}

// ---- Opening

TEST(DatabaseOpen, RefusesWhatIsNotAnSqliteDatabaseAndLeavesItUntouched)
{
    TempDir dir;
    // The explicit lengths keep the embedded NUL bytes, which a plain C-string constructor would
    // stop at.
    std::string jet("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    for (int i = 0; i < 4096; ++i)
        jet.push_back(static_cast<char>(i * 7));
    std::string garbage("SQLite format 2\0", 16);
    garbage += std::string(1000, '\xff');

    struct Case {
        const char* name;
        std::string bytes;
        Error::Kind kind;
    };
    const Case cases[] = {
        {"access", jet, Error::Kind::NotADatabase},
        {"text", "Codigo;Descricao\r\n1;Tinta\r\n", Error::Kind::NotADatabase},
        {"empty", "", Error::Kind::NotADatabase},
        {"almost sqlite", garbage, Error::Kind::NotADatabase},
        {"nuls", std::string(8192, '\0'), Error::Kind::NotADatabase},
    };
    // Each case writes its bytes under a .mdb name, so the extension alone never makes a file
    // acceptable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / (std::string(c.name) + ".mdb");
        writeFile(path, c.bytes);
        const Error e = errorOf([&] { Database::open(path); });
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        // Opening must not write anything: the bytes stay the same and no journal file is left
        // beside the file.
        EXPECT_EQ(readFile(path), c.bytes);
        EXPECT_FALSE(fs::exists(path.string() + "-journal"));
    }
}

TEST(DatabaseOpen, MissingFileOrFolderIsAnErrorAndNothingIsCreated)
{
    TempDir dir;
    const Error missing = errorOf([&] { Database::open(dir / "Brimora.mdb"); });
    EXPECT_EQ(missing.kind(), Error::Kind::NotFound);
    EXPECT_NE(std::string(missing.what()).find("não foi encontrado"), std::string::npos);
    // The failed open must not leave a new empty file behind, as a plain sqlite3_open would.
    EXPECT_FALSE(fs::exists(dir / "Brimora.mdb"));

    fs::create_directory(dir / "pasta.mdb");
    // A folder under a database name exists, so it is reported as NotADatabase rather than
    // NotFound.
    EXPECT_EQ(errorOf([&] { Database::open(dir / "pasta.mdb"); }).kind(), Error::Kind::NotADatabase);
}

TEST(DatabaseCreate, RefusesToOverwriteAndMakesAFileThatOpens)
{
    TempDir dir;
    const fs::path path = dir / "novo.mdb";
    {
        Database db = Database::create(path);
        EXPECT_TRUE(db.isOpen());
    }
    Database reopened = Database::open(path);
    EXPECT_TRUE(reopened.isOpen());

    const fs::path other = dir / "outro.mdb";
    writeFile(other, "not a database");
    // An existing file is refused even when it is not a database, and its contents are left as
    // they were.
    EXPECT_EQ(errorOf([&] { Database::create(other); }).kind(), Error::Kind::AlreadyExists);
    EXPECT_EQ(readFile(other), "not a database");
}

TEST(DatabaseOpen, ReadOnlyFileReadsButRefusesWritesClearly)
{
    TempDir dir;
    const fs::path path = makeDb(dir);
    // With every write bit removed, open still succeeds but reports the database as read-only.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = readFile(path);

    Database db = Database::open(path);
    EXPECT_TRUE(db.isReadOnly());
    Recordset rs = db.openRecordset("Produtos");
    EXPECT_EQ(rs.getText("Codigo"), "A1");

    const Error e = errorOf([&] { db.execute("Delete * from Produtos"); });
    EXPECT_EQ(e.kind(), Error::Kind::ReadOnly);
    EXPECT_NE(std::string(e.what()).find("somente leitura"), std::string::npos) << e.what();

    // Editing and setting a field are accepted; the refusal comes only when update tries to write.
    rs.edit();
    rs.setText("Descricao", "mudou");
    EXPECT_EQ(errorOf([&] { rs.update(); }).kind(), Error::Kind::ReadOnly);
    rs.close();
    db.close();
    EXPECT_EQ(readFile(path), before);
}

// ---- Another process holding the database

TEST(DatabaseLock, WaitsForTheBusyTimeoutThenReportsTheDatabaseInUse)
{
    TempDir dir;
    const fs::path path = makeDb(dir);
    struct Case {
        const char* name;
        const char* holderBegins;
        bool openFails; // an exclusive lock keeps even readers out
    };
    // BEGIN IMMEDIATE lets readers in, so open succeeds and the update then fails; BEGIN EXCLUSIVE
    // with a write keeps readers out, so open itself throws Busy.
    const Case cases[] = {
        {"writer", "BEGIN IMMEDIATE; UPDATE Produtos SET Descricao = 'x';", false},
        {"exclusive", "BEGIN EXCLUSIVE; UPDATE Produtos SET Descricao = 'x';", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql holder(path);
        holder.exec(c.holderBegins);
        OpenOptions shortWait;
        // A 200 ms timeout keeps each case short while still making the Database wait before
        // giving up.
        shortWait.busyTimeout = 200ms;
        Error e = errorOf([&] {
            Database db = Database::open(path, shortWait);
            EXPECT_FALSE(c.openFails) << "open went through an exclusive lock";
            db.execute("UPDATE Produtos SET Descricao = 'y'");
        });
        EXPECT_EQ(e.kind(), Error::Kind::Busy);
        EXPECT_NE(std::string(e.what()).find("em uso por outro programa"), std::string::npos) << e.what();
        // Rolling back releases the lock so the next case starts from an unlocked file; the holder
        // closes at the end of each pass.
        holder.exec("ROLLBACK");
    }
}

// Given a way to go on, a wait lasts beyond the timeout for as long as the
// caller says, seeing who holds the file; the caller may give up.
TEST(DatabaseLock, WaitsBeyondTheTimeoutWhileTheCallerLetsIt)
{
    TempDir dir;
    const fs::path path = makeDb(dir);
    for (const bool giveUp : {false, true}) {
        SCOPED_TRACE(giveUp ? "given up" : "waited out");
        auto holder = std::make_unique<Sql>(path);
        // A deferred transaction that has read a table keeps holding the file until it ends, so a
        // writer cannot commit.
        holder->exec("BEGIN; SELECT count(*) FROM Produtos;");
        std::vector<long long> reports;
        OpenOptions patient;
        patient.busyTimeout = 200ms;
        // Each busy report records how long the wait has lasted; returning true keeps waiting and
        // false gives up. When waited out, the third report drops the holder and returns true, so
        // the write then succeeds with three reports; when given up, the second report returns
        // false, so the write fails as Busy with two reports.
        patient.onBusy = [&](const BusyWait& wait) {
            reports.push_back(wait.waited.count());
            if (reports.size() == 3 && !giveUp)
                holder.reset(); // the reader lets go
            return !(giveUp && reports.size() == 2);
        };
        Database db = Database::open(path, patient);
        auto write = [&] {
            Transaction t = db.beginTransaction();
            db.execute("UPDATE Produtos SET Descricao = 'y'");
            t.commit();
        };
        if (giveUp) {
            const Error e = errorOf(write);
            EXPECT_EQ(e.kind(), Error::Kind::Busy);
            EXPECT_NE(std::string(e.what()).find("interrompida"), std::string::npos) << e.what();
            EXPECT_EQ(reports.size(), 2u);
        } else {
            write();
            ASSERT_EQ(reports.size(), 3u);
            EXPECT_GE(reports[2], 2900);
            EXPECT_EQ(Sql(path).text("SELECT DISTINCT Descricao FROM Produtos"), "y");
        }
    }
}

TEST(DatabaseLock, GoesAheadWhenTheOtherProcessLetsGoWithinTheWait)
{
    TempDir dir;
    const fs::path path = makeDb(dir);
    Sql holder(path);
    // The holder's pending update sets every Descricao, so the final rows show whether our update
    // ran after its commit.
    holder.exec("BEGIN IMMEDIATE; UPDATE Produtos SET Descricao = 'do outro';");
    // The commit comes after 150 ms, well within the 10 s timeout, so the transaction below waits
    // instead of failing.
    std::thread release([&] {
        std::this_thread::sleep_for(150ms);
        holder.exec("COMMIT");
    });
    OpenOptions longWait;
    longWait.busyTimeout = 10s;
    Database db = Database::open(path, longWait);
    Transaction transaction = db.beginTransaction();
    db.execute("UPDATE Produtos SET Descricao = 'nosso' WHERE Codigo = 'A1'");
    transaction.commit();
    release.join();
    // A1 shows our value and B2 the holder's, proving our update came after the holder's commit
    // rather than being lost to it.
    EXPECT_EQ(Sql(path).text("SELECT Descricao FROM Produtos ORDER BY Codigo"), "nosso\ndo outro");
}

// ---- Execute

TEST(DatabaseExecute, JetDeleteStarMeansDeleteFrom)
{
    // Jet's DELETE * form in various cases, spacing and with a quoted table name, alongside the
    // plain SQL form; each must remove both fixture rows.
    const char* texts[] = {
        "Delete * from Produtos", "DELETE * FROM Produtos",     "  delete\t*\nfrom   Produtos  ",
        "DELETE FROM Produtos",   "Delete * from \"Produtos\"",
    };
    for (const char* sql : texts) {
        SCOPED_TRACE(sql);
        // A fresh folder and fixture per text, so every statement starts from the same two rows.
        TempDir dir;
        Database db = Database::open(makeDb(dir));
        db.execute(sql);
        EXPECT_EQ(db.recordsAffected(), 2);
        EXPECT_TRUE(db.openRecordset("Produtos").eof());
    }
}

TEST(DatabaseExecute, ReportsSqlAndCodeAndRunsOneStatementOnly)
{
    TempDir dir;
    Database db = Database::open(makeDb(dir));
    const Error bad = errorOf([&] { db.execute("UPDATE Nada SET x = 1"); });
    EXPECT_EQ(bad.kind(), Error::Kind::Sql);
    EXPECT_NE(bad.sqliteCode(), 0);
    EXPECT_EQ(bad.subject(), "UPDATE Nada SET x = 1");

    // Text with two statements is refused before any part runs: the table still exists and still
    // has rows.
    EXPECT_EQ(errorOf([&] { db.execute("DELETE FROM Produtos; DROP TABLE Produtos"); }).kind(), Error::Kind::Usage);
    // hasTable matches the name regardless of case.
    EXPECT_TRUE(db.hasTable("produtos"));
    EXPECT_FALSE(db.openRecordset("Produtos").eof());
}

// ---- Table definitions

TEST(FieldType, FollowsTheDeclaredColumnType)
{
    struct Case {
        const char* declared;
        int type;
    };
    // Only NUMERIC(19,4) exactly, with any spacing and case, reads as currency; any other
    // precision or scale, extra words such as NOT NULL, or DECIMAL reads as decimal. An empty
    // declaration reads as long binary.
    const Case cases[] = {
        {"TEXT", dbText},
        {"text", dbText},
        {"VARCHAR(50)", dbText},
        {"CHAR(10)", dbText},
        {"MEMO", dbText},
        {"CURRENCY", dbCurrency},
        {"money", dbCurrency},
        {"INTEGER", dbLong},
        {"LONG", dbLong},
        {"INT", dbLong},
        {"REAL", dbDouble},
        {"DOUBLE", dbDouble},
        {"FLOAT", dbDouble},
        {"DATETIME", dbDate},
        {"BOOLEAN", dbBoolean},
        {"BLOB", dbLongBinary},
        {"", dbLongBinary},
        {"UNSIGNED BIG INT", dbLong},
        {"NATIVE CHARACTER(70)", dbText},
        {"NUMERIC", dbDecimal},
        // An amount column as ODBC reads it as a number; other decimals stay decimals.
        {"NUMERIC(19,4)", dbCurrency},
        {"numeric ( 19 , 4 )", dbCurrency},
        {"NUMERIC(10,2)", dbDecimal},
        {"NUMERIC(19,2)", dbDecimal},
        {"NUMERIC(19,4) NOT NULL", dbDecimal},
        {"DECIMAL(19,4)", dbDecimal},
        {"NUMERIC(119,4)", dbDecimal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldTypeOf(c.declared), c.type) << c.declared;
}

// A column created for a field type is read back as that type.
TEST(FieldType, DeclaredColumnsReadBackAsTheirType)
{
    // Every field type must survive a round trip through its declared column text, both plain and
    // with the second argument, which gives text columns "TEXT COLLATE NOCASE".
    for (const int type : {dbBoolean, dbByte, dbInteger, dbLong, dbCurrency, dbSingle, dbDouble, dbDate, dbBinary,
                           dbText, dbLongBinary, dbMemo, dbDecimal}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(fieldTypeOf(fileColumnType(type)), type);
        EXPECT_EQ(fieldTypeOf(fileColumnType(type, true)), type);
    }
    EXPECT_EQ(fileColumnType(dbCurrency), "NUMERIC(19,4)");
    EXPECT_EQ(fileColumnType(dbText, true), "TEXT COLLATE NOCASE");
    EXPECT_THROW(fileColumnType(999), Error);

    TempDir dir;
    Database db = Database::create(dir / "tipos.mdb");
    std::string columns;
    for (const int type : {dbCurrency, dbText, dbLong, dbDouble})
        columns += std::string(columns.empty() ? "" : ", ") + "c" + std::to_string(type) + " " + db.columnType(type);
    db.execute("CREATE TABLE Tipos (" + columns + ")");
    const TableDef def = db.tableDef("Tipos");
    for (const int type : {dbCurrency, dbText, dbLong, dbDouble})
        EXPECT_EQ(def.field("c" + std::to_string(type)).type, type);
}

TEST(TableDefinition, ReadsFieldsAndIndexesAndChangesIndexesByNameInAnyCase)
{
    TempDir dir;
    const fs::path path = makeDb(dir);
    // A second index is added through another connection before opening, so the Database must read
    // indexes it did not create.
    Sql(path).exec("CREATE INDEX ID_CODIGO2 ON Produtos (Descricao)");
    Database db = Database::open(path);

    // Lookup ignores case, while name() gives the name as stored.
    TableDef def = db.tableDef("PRODUTOS");
    EXPECT_EQ(def.name(), "Produtos");
    ASSERT_EQ(def.fields().size(), 3u);
    EXPECT_EQ(def.field("codigo").type, dbText);
    EXPECT_EQ(def.field("PrecoConcentrado").type, dbCurrency);
    EXPECT_EQ(errorOf([&] { def.field("Nada"); }).kind(), Error::Kind::NotFound);
    ASSERT_NE(def.findIndex("ID_CODIGO"), nullptr);
    EXPECT_TRUE(def.findIndex("id_codigo")->unique);
    EXPECT_EQ(def.findIndex("Id_codigo")->fields, std::vector<std::string>{"Codigo"});

    def.deleteIndex("id_codigo2");
    EXPECT_EQ(def.findIndex("ID_CODIGO2"), nullptr);
    EXPECT_EQ(db.tableDef("Produtos").indexes().size(), 1u);
    EXPECT_EQ(errorOf([&] { def.deleteIndex("ID_CODIGO2"); }).kind(), Error::Kind::NotFound);

    // A unique index refuses rows that break it, and the table keeps its old indexes.
    db.execute("INSERT INTO Produtos (Codigo, Descricao) VALUES ('C3', 'Esmalte')");
    Index byName = def.createIndex("Por_descricao");
    byName.appendField("Descricao").unique = true;
    EXPECT_EQ(errorOf([&] { def.appendIndex(byName); }).kind(), Error::Kind::Constraint);
    EXPECT_EQ(def.findIndex("Por_descricao"), nullptr);

    byName.unique = false;
    def.appendIndex(byName);
    // The definition is re-read before the new index is looked up by name.
    def.refresh();
    ASSERT_NE(def.findIndex("por_descricao"), nullptr);
    EXPECT_FALSE(def.findIndex("por_descricao")->unique);

    EXPECT_EQ(errorOf([&] { db.tableDef("Nada"); }).kind(), Error::Kind::NotFound);
}

// ---- Transactions

TEST(DatabaseTransaction, RollsBackUnlessCommittedAndNests)
{
    TempDir dir;
    const fs::path path = makeDb(dir);
    Database db = Database::open(path);
    {
        // Leaving scope without commit rolls the delete back, which the outside connection
        // confirms with both rows still present.
        Transaction t = db.beginTransaction();
        db.execute("Delete * from Produtos");
    }
    EXPECT_EQ(Sql(path).text("SELECT count(*) FROM Produtos"), "2");

    {
        // The first inner transaction ends uncommitted and undoes only its own delete of B2; the
        // second commits its insert of C3; the outer commit then keeps A1's delete and the insert,
        // leaving B2 and C3.
        Transaction outer = db.beginTransaction();
        db.execute("DELETE FROM Produtos WHERE Codigo = 'A1'");
        {
            Transaction inner = db.beginTransaction();
            db.execute("DELETE FROM Produtos WHERE Codigo = 'B2'");
        }
        {
            Transaction inner = db.beginTransaction();
            db.execute("INSERT INTO Produtos (Codigo) VALUES ('C3')");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(Sql(path).text("SELECT Codigo FROM Produtos ORDER BY Codigo"), "B2\nC3");
}

TEST(DatabaseTransaction, AProcessKilledInTheMiddleLeavesTheDatabaseAsItWas)
{
    TempDir dir;
    const fs::path path = makeDb(dir);
    const std::string before = Sql(path).text("SELECT * FROM Produtos ORDER BY Codigo");

    // The child opens the database, deletes all rows and adds 2000 in one transaction, then kills
    // itself with SIGKILL so nothing is committed or closed; if anything throws first, it exits
    // with status 3 instead, which the parent tells apart by WIFSIGNALED.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            Database db = Database::open(path);
            Transaction t = db.beginTransaction();
            db.execute("Delete * from Produtos");
            Recordset rs = db.openRecordset("Produtos");
            for (int i = 0; i < 2000; ++i) {
                rs.addNew();
                rs.setText("Codigo", "K" + std::to_string(i));
                rs.update();
            }
            ::kill(::getpid(), SIGKILL);
        } catch (...) {
        }
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not get as far as the kill";

    // Opening after the crash lets the interrupted transaction be rolled back before the rows are
    // compared with those read beforehand.
    Database db = Database::open(path);
    EXPECT_EQ(Sql(path).text("SELECT * FROM Produtos ORDER BY Codigo"), before);
}

// ---- Compaction

TEST(Compaction, CopyIsNoMoreReadableThanTheSource)
{
    TempDir dir;
    const fs::path source = makeDb(dir);
    // Owner and group of the source are taken where the process may set
    // them; the tests run as root, where it may.
    const bool root = ::geteuid() == 0;
    // Each case gives the source a mode, owner and group that the copy must carry over.
    const struct {
        unsigned mode;
        unsigned uid;
        unsigned gid;
    } cases[] = {{0600, 0, 0}, {0640, 65534, 65534}, {0400, 0, 65534}};
    for (const auto& c : cases) {
        // Only root may change the owner, so elsewhere only the mode is checked.
        if (root) {
            ASSERT_EQ(::chown(source.c_str(), c.uid, c.gid), 0);
        }
        fs::permissions(source, static_cast<fs::perms>(c.mode));
        const fs::path target = dir / "copia.mdb";
        // The previous pass's copy is removed, since compactDatabase refuses an existing target.
        fs::remove(target);
        compactDatabase(source, target);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        // The mask keeps the permission bits together with the setuid, setgid and sticky bits.
        EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << c.mode;
        if (root) {
            EXPECT_EQ(info.st_uid, c.uid);
            EXPECT_EQ(info.st_gid, c.gid);
        }
        EXPECT_EQ(Sql(target).text("SELECT count(*) FROM Produtos"), "2");
    }
}

TEST(Compaction, InPlaceKeepsTheFileAndWaitsForReaders)
{
    TempDir dir;
    const fs::path path = makeDb(dir);
    Sql other(path);
    // Filling a 200000-byte table and dropping it leaves free pages, so compaction has space to
    // reclaim and the file must shrink.
    other.exec("CREATE TABLE Lixo (x BLOB); INSERT INTO Lixo VALUES (zeroblob(200000)); DROP TABLE Lixo;");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    // The short busy timeout lets the blocked compaction below fail quickly.
    Database db = Database::open(path, {.busyTimeout = 100ms});
    {
        Transaction t = db.beginTransaction();
        // Compacting inside an open transaction is refused as a usage error.
        EXPECT_EQ(errorOf([&] { db.compact(); }).kind(), Error::Kind::Usage);
    }
    // A reader in the middle of a read holds the file: the compaction waits,
    // then says so, and the file is as it was.
    other.exec("BEGIN; SELECT count(*) FROM Produtos;");
    EXPECT_EQ(errorOf([&] { db.compact(); }).kind(), Error::Kind::Busy);
    other.exec("COMMIT");

    db.compact();
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The same inode shows the file was rewritten in place rather than replaced, which is why the
    // other connection can go on writing to it below.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_LT(after.st_size, before.st_size);
    // The other connection goes on in the same file.
    other.exec("INSERT INTO Produtos VALUES ('C3', 'Verniz', 3)");
    EXPECT_EQ(Sql(path).text("SELECT Codigo FROM Produtos ORDER BY Codigo"), "A1\nB2\nC3");
}

TEST(Compaction, CopiesTheDataAndRefusesAnExistingTarget)
{
    TempDir dir;
    const fs::path source = makeDb(dir);
    // The dropped blob leaves free pages, so the copy must come out smaller than the source.
    Sql(source).exec("CREATE TABLE Lixo (x BLOB); INSERT INTO Lixo VALUES (zeroblob(200000)); DROP TABLE Lixo;");
    const std::string sourceBytes = readFile(source);

    const fs::path target = dir / "BrimoraNew.mdb";
    compactDatabase(source, target);
    EXPECT_EQ(readFile(source), sourceBytes);
    EXPECT_LT(fs::file_size(target), fs::file_size(source));
    // Currency values come back through the text columns as 10 and 12.5.
    EXPECT_EQ(Sql(target).text("SELECT Codigo, PrecoConcentrado FROM Produtos ORDER BY Codigo"), "A1|10\nB2|12.5");

    // An existing target, even one that is not a database, is refused and its contents are kept.
    writeFile(target, "resto de uma execução anterior");
    const Error e = errorOf([&] { compactDatabase(source, target); });
    EXPECT_EQ(e.kind(), Error::Kind::AlreadyExists);
    EXPECT_EQ(readFile(target), "resto de uma execução anterior");

    EXPECT_EQ(errorOf([&] { compactDatabase(dir / "nada.mdb", dir / "n.mdb"); }).kind(), Error::Kind::NotFound);
    // A target in a missing folder fails, and the folder is not created.
    EXPECT_THROW(compactDatabase(source, dir / "sem-pasta" / "x.mdb"), Error);
    EXPECT_FALSE(fs::exists(dir / "sem-pasta"));
}

} // namespace
} // namespace brimora::dao
