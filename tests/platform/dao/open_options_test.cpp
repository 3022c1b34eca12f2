// What a run asks of the database when it opens it: its page cache, and a
// check of the file's pages before anything is written.

#include "platform/dao/Database.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace brimora::dao {
namespace {

using brimora::testing::TempDir;
namespace fs = std::filesystem;

fs::path filledDb(const TempDir& dir)
{
    const fs::path path = dir / "Brimora.mdb";
    Database db = Database::create(path);
    db.execute("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT)");
    Transaction transaction = db.beginTransaction();
    for (int k = 0; k < 400; ++k)
        db.execute("INSERT INTO Produtos VALUES ('" + std::to_string(k) + "', '" + std::string(200, 'd') + "')");
    transaction.commit();
    return path;
}

// A page in the middle of the table overwritten, as a bad disk sector does.
void damagePage(const fs::path& path)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t page = 4096;
    ASSERT_GT(bytes.size(), 12 * page);
    for (std::size_t i = 6 * page; i < 6 * page + 64; ++i)
        bytes[i] = '\x5a';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(DatabaseOpenOptions, ThePageCacheIsTheOneAskedFor)
{
    TempDir dir;
    const fs::path path = filledDb(dir);
    OpenOptions options;
    options.pageCacheKiB = 16384;
    EXPECT_EQ(Database::open(path, options).texts("PRAGMA cache_size"), std::vector<std::string>{"-16384"});
    EXPECT_NE(Database::open(path).texts("PRAGMA cache_size"), std::vector<std::string>{"-16384"})
        << "other connections keep the default";
}

TEST(DatabaseDamage, ASoundFileHasNoneAndAnOverwrittenPageIsFound)
{
    TempDir dir;
    const fs::path path = filledDb(dir);
    EXPECT_TRUE(Database::open(path).checkDamage());

    damagePage(path);
    Database db = Database::open(path);
    const Result<void> damage = db.checkDamage();
    ASSERT_FALSE(damage);
    EXPECT_FALSE(damage.failure().why().empty());
    // Reading the damaged table says what kind of failure it is, so that a
    // run stops instead of writing on.
    try {
        db.texts("SELECT count(Descricao) FROM Produtos");
        ADD_FAILURE() << "the damaged page was read without complaint";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::Kind::Corrupt) << error.what();
    }
}

} // namespace
} // namespace brimora::dao
