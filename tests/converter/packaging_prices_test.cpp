/*
 * Checks loadPackagingPrices and savePackagingPrices, which read and write the two amounts Lata
 * and Galao in the first row of the Embalagem table of a SQLite file. A load reports what it could
 * read, plus an error text, and never creates or changes the file. A save returns a Result whose
 * failure text says the amounts were not stored and why, and a failed save leaves the file's bytes
 * unchanged. Tests build their databases with createDatabase or with raw SQL through Sql.
 */
#include "converter/PackagingPrices.h"

#include "converter/Schema.h"
#include "platform/dao/Database.h"
#include "support/SqlProbe.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <functional>
#include <gtest/gtest.h>

namespace brimora::converter {
namespace {

using brimora::testing::readFile;
using brimora::testing::Sql;
using brimora::testing::TempDir;
namespace fs = std::filesystem;

// The argument counts ten-thousandths, so amount(125000) is 12.50.
Currency amount(std::int64_t tenThousandths)
{
    return Currency::fromRaw(tenThousandths);
}

TEST(PackagingPrices, SaveAddsTheFirstRowThenEditsIt)
{
    TempDir dir;
    const fs::path path = dir / "Brimora.mdb";
    createDatabase(path);

    // A new database has an empty Embalagem table: loading finds no row, which is no error.
    const PackagingPrices empty = loadPackagingPrices(path);
    EXPECT_FALSE(empty.lata.has_value());
    EXPECT_FALSE(empty.galao.has_value());
    EXPECT_TRUE(empty.error.empty()) << empty.error;

    const Result<PackagingSave> first = savePackagingPrices(path, amount(125000), amount(450000));
    ASSERT_TRUE(first.ok()) << first.failure().why();
    // 12.50 is stored as the real 12.5, while the whole amount 45 is stored as an integer.
    EXPECT_EQ(Sql(path).text("SELECT typeof(Lata), Lata, typeof(Galao), Galao FROM Embalagem"), "real|12.5|integer|45");

    ASSERT_TRUE(savePackagingPrices(path, amount(99999), amount(-10000)).ok());
    // Raw 99999 is 9.9999 and raw -10000 is -1.
    EXPECT_EQ(Sql(path).text("SELECT Lata, Galao FROM Embalagem"), "9.9999|-1");

    const PackagingPrices loaded = loadPackagingPrices(path);
    EXPECT_EQ(loaded.lata, amount(99999));
    EXPECT_EQ(loaded.galao, amount(-10000));
}

TEST(PackagingPrices, OnlyTheFirstRowInTableOrderIsReadAndWritten)
{
    TempDir dir;
    const fs::path path = dir / "Brimora.mdb";
    // Galao comes first and there is an extra Nota column, so columns must be matched by name, not
    // position.
    Sql(path).exec("CREATE TABLE Embalagem (Galao CURRENCY, Lata CURRENCY, Nota TEXT);"
                   "INSERT INTO Embalagem VALUES (30, 9.5, 'primeira'), (1, 2, 'segunda');");

    const PackagingPrices loaded = loadPackagingPrices(path);
    EXPECT_EQ(loaded.lata, amount(95000));
    EXPECT_EQ(loaded.galao, amount(300000));

    ASSERT_TRUE(savePackagingPrices(path, amount(110000), amount(320000)).ok());
    // Only the first row by rowid changes, and its Nota is left alone.
    EXPECT_EQ(Sql(path).text("SELECT Galao, Lata, Nota FROM Embalagem ORDER BY rowid"), "32|11|primeira\n1|2|segunda");
}

TEST(PackagingPrices, LoadingReadsWhatItCanAndChangesNothing)
{
    TempDir dir;
    const fs::path nulls = dir / "nulls.mdb";
    Sql(nulls).exec("CREATE TABLE Embalagem (Lata CURRENCY, Galao CURRENCY); INSERT INTO Embalagem VALUES (NULL, 7);");
    const PackagingPrices partial = loadPackagingPrices(nulls);
    // A NULL amount loads as no value, while the other amount still loads.
    EXPECT_FALSE(partial.lata.has_value());
    EXPECT_EQ(partial.galao, amount(70000));

    const PackagingPrices missing = loadPackagingPrices(dir / "Brimora.mdb");
    EXPECT_FALSE(missing.lata || missing.galao);
    EXPECT_FALSE(missing.error.empty());
    // Loading a missing file reports an error and does not create the file.
    EXPECT_FALSE(fs::exists(dir / "Brimora.mdb"));

    const fs::path noTable = dir / "semtabela.mdb";
    Sql(noTable).exec("CREATE TABLE Produtos (Codigo TEXT);");
    EXPECT_FALSE(loadPackagingPrices(noTable).error.empty());
}

TEST(PackagingPrices, AFailedSaveIsReportedAndStoresNeitherAmount)
{
    TempDir dir;
    const fs::path base = dir / "base.mdb";
    // Both amounts are set to 5 and 6, so a save that stored only one of them would show.
    Sql(base).exec("CREATE TABLE Embalagem (Lata CURRENCY, Galao CURRENCY); INSERT INTO Embalagem VALUES (5, 6);");

    struct Case {
        const char* name;
        std::function<fs::path()> prepare;
        const char* mentions;
    };
    const Case cases[] = {
        {"missing database", [&] { return dir / "Brimora.mdb"; }, "não foi encontrado"},
        {"not an SQLite file",
         [&] {
             // Twenty bytes that do not start with the SQLite header.
             brimora::testing::writeFile(dir / "access.mdb", std::string("\x00\x01\x00\x00Standard Jet DB\x00", 20));
             return dir / "access.mdb";
         },
         "não é um banco de dados SQLite"},
        {"read-only file",
         [&] {
             fs::copy_file(base, dir / "ro.mdb");
             // Read-only for owner and group.
             fs::permissions(dir / "ro.mdb", fs::perms::owner_read | fs::perms::group_read);
             return dir / "ro.mdb";
         },
         "somente leitura"},
        {"no table",
         [&] {
             Sql(dir / "semtabela.mdb").exec("CREATE TABLE Produtos (Codigo TEXT);");
             return dir / "semtabela.mdb";
         },
         "Embalagem"},
        {"gallon refused by the database",
         [&] {
             fs::copy_file(base, dir / "trigger.mdb");
             Sql(dir / "trigger.mdb")
                 .exec("CREATE TRIGGER Sem_negativo BEFORE UPDATE ON Embalagem WHEN NEW.Galao < 0"
                       " BEGIN SELECT RAISE(ABORT, 'galão negativo'); END;");
             return dir / "trigger.mdb";
         },
         "galão negativo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.prepare();
        // Saves 8.00 and -0.0001 in every case. A file that does not exist counts as empty before
        // and after, so it also must not be created.
        const std::string before = fs::exists(path) ? readFile(path) : "";
        const Result<PackagingSave> result = savePackagingPrices(path, amount(80000), amount(-1));
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.failure().why().find("não foram gravados"), std::string::npos) << result.failure().why();
        EXPECT_NE(result.failure().why().find(c.mentions), std::string::npos) << result.failure().why();
        EXPECT_EQ(fs::exists(path) ? readFile(path) : "", before);
    }
    EXPECT_FALSE(fs::exists(dir / "Brimora.mdb"));
}

} // namespace
} // namespace brimora::converter
