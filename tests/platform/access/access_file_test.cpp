/*
 * Opens sample Access files copied into a temporary folder and checks what AccessFile and its
 * TableReader return: the header's format and protection flags, the object list, column types, and
 * row values pulled one at a time through next until it returns false. Each test copies its sample
 * and passes the copied path to BRIMORA_REQUIRE_ACCESS_FILE before opening it. The last test
 * writes altered or foreign byte strings beside a genuine copy and expects open to throw an
 * AccessError of a given kind whose message names the file.
 */
#include "platform/access/AccessFile.h"

#include "support/AccessTestFiles.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace brimora::access {
namespace {

using testing::TempDir;

// Formats a cell as ISO text; std::get throws std::bad_variant_access if the cell holds anything
// but a DateTime, such as a Null, so callers use it only on cells expected to hold a date.
std::string iso(const Value& value)
{
    return std::get<DateTime>(value).toIso();
}

TEST(AccessFile, ReadsJet4DatesBefore1900AndTimesOfDayExactly)
{
    TempDir dir;
    const auto path = testing::copyAccessFile("DateTestDatabase.mdb", dir.path());
    BRIMORA_REQUIRE_ACCESS_FILE(path);
    const AccessFile file = AccessFile::open(path);
    EXPECT_EQ(file.header().format, Format::Jet4);
    EXPECT_FALSE(file.header().password);
    EXPECT_FALSE(file.header().encrypted);
    ASSERT_EQ(file.objects().size(), 1u);
    EXPECT_EQ(file.objects()[0].name, "DateTest");

    TableReader table = file.table("DateTest");
    ASSERT_EQ(table.columns().size(), 6u);
    EXPECT_EQ(table.columns()[1].type, ColumnType::DateTime);
    EXPECT_EQ(table.columns()[4].type, ColumnType::Memo);
    std::vector<std::vector<Value>> rows;
    std::vector<Value> row;
    while (table.next(row))
        rows.push_back(row);
    // Every row reached through next must be counted in declaredRows, so a reader that stops early
    // or reads past the last row fails here.
    ASSERT_EQ(static_cast<std::int64_t>(rows.size()), table.declaredRows());
    ASSERT_GE(rows.size(), 6u);
    // Rows 2 to 4 are the ones mdb-export prints as "01/00/00": their
    // stored serials say 9999, 1899 and 0999. Each column holds a date and
    // time, a date alone and a time alone.
    EXPECT_EQ(std::get<std::int64_t>(rows[0][0]), 1);
    EXPECT_EQ(iso(rows[0][1]), "2021-12-02 00:00:00");
    EXPECT_EQ(std::get<std::string>(rows[1][4]), "Year 9999");
    EXPECT_EQ(iso(rows[1][1]).substr(0, 4), "9999");
    EXPECT_EQ(std::get<std::string>(rows[2][4]), "Pre-1900 years");
    EXPECT_LT(std::get<DateTime>(rows[2][1]).day, 0);
    // The four-character year prefixes compare as strings, which orders them correctly only
    // because toIso pads the year to four digits: "1899" < "1900", and "0999" < "1000".
    EXPECT_LT(iso(rows[2][1]).substr(0, 4), "1900");
    EXPECT_LT(iso(rows[3][1]).substr(0, 4), "1000");
    EXPECT_EQ(std::get<std::string>(rows[4][4]), "Escaped new line \\r\\n in field");
    EXPECT_EQ(std::get<std::string>(rows[5][4]), "New line\r\nin field");
    EXPECT_EQ(std::get<std::string>(rows[5][5]), "No new line");
    // Columns 1 to 3 are the date columns; cells that are not DateTime, such as Null, are skipped
    // by get_if rather than failing.
    for (const auto& r : rows) {
        for (int c : {1, 2, 3}) {
            if (const auto* d = std::get_if<DateTime>(&r[static_cast<std::size_t>(c)])) {
                EXPECT_TRUE(d->exact) << d->toIso();
            }
        }
    }
}

TEST(AccessFile, ReadsAceTablesWithSpacesCurrencyAndNulls)
{
    TempDir dir;
    const auto path = testing::copyAccessFile("ASampleDatabase.accdb", dir.path());
    BRIMORA_REQUIRE_ACCESS_FILE(path);
    const AccessFile file = AccessFile::open(path);
    EXPECT_EQ(file.header().format, Format::Ace);
    TableReader table = file.table("Asset Items");
    EXPECT_EQ(table.columns()[8].name, "Cost");
    EXPECT_EQ(table.columns()[8].type, ColumnType::Currency);
    std::vector<Value> row;
    ASSERT_TRUE(table.next(row));
    EXPECT_EQ(std::get<std::string>(row[0]), "30050");
    EXPECT_EQ(std::get<std::string>(row[2]), "GEO Rocket");
    EXPECT_EQ(iso(row[7]), "1997-09-02 00:00:00");
    // Currency keeps its count of ten-thousandths, so 19955000 is an amount of 1995.5 with no
    // rounding.
    EXPECT_EQ(std::get<Currency>(row[8]).raw(), 19955000);
    EXPECT_EQ(std::get<std::int64_t>(row[9]), 12);
    EXPECT_TRUE(std::holds_alternative<Null>(row[12])); // an empty memo
    // Starts at 1 because the first row was already taken by the next call above.
    std::int64_t count = 1;
    while (table.next(row))
        ++count;
    EXPECT_EQ(count, table.declaredRows());
    bool hasPrimary = false;
    for (const IndexInfo& index : table.indexes())
        hasPrimary = hasPrimary || (index.primary && index.unique && !index.columns.empty());
    EXPECT_TRUE(hasPrimary);
}

TEST(AccessFile, RefusesWhatItCannotReadFaithfully)
{
    TempDir dir;
    const auto original = testing::copyAccessFile("DateTestDatabase.mdb", dir.path());
    BRIMORA_REQUIRE_ACCESS_FILE(original);
    const std::string bytes = testing::readFile(original);

    struct Case {
        const char* name;
        std::string content;
        AccessError::Kind kind;
    };
    std::string withPassword = bytes;
    // Rewrites the header fields within the first 4096 bytes of a copy to carry a password text;
    // the copy with a nonzero numeric field below must also be refused as Protected.
    encodeHeaderFields(std::span(reinterpret_cast<unsigned char*>(withPassword.data()), 4096), "segredo", 0);
    std::string encrypted = bytes;
    encodeHeaderFields(std::span(reinterpret_cast<unsigned char*>(encrypted.data()), 4096), "", 0x1234567);
    // A file cut 1000 bytes short counts as Damaged, while an SQLite header and an empty file
    // count as NotAccess.
    const Case cases[] = {
        {"senha.mdb", withPassword, AccessError::Kind::Protected},
        {"cripto.mdb", encrypted, AccessError::Kind::Protected},
        {"cortado.mdb", bytes.substr(0, bytes.size() - 1000), AccessError::Kind::Damaged},
        {"sqlite.mdb", std::string("SQLite format 3\0", 16) + std::string(4096, 'x'), AccessError::Kind::NotAccess},
        {"vazio.mdb", "", AccessError::Kind::NotAccess},
    };
    for (const Case& c : cases) {
        testing::writeFile(dir / c.name, c.content);
        try {
            AccessFile::open(dir / c.name);
            ADD_FAILURE() << c.name << " was opened";
        } catch (const AccessError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
            // The message must contain the file name so the user can tell which file was refused.
            EXPECT_NE(std::string(error.what()).find(c.name), std::string::npos) << error.what();
        }
    }
    // The genuine file's own header says neither.
    const auto header = readHeader(original);
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->password);
    EXPECT_FALSE(header->encrypted);
}

} // namespace
} // namespace brimora::access
