// The server cursor's sets of code hashes, against a plain set: the sorted
// store is merged in place in memory, then rewritten into a temporary file
// by streaming, and its directory of buckets moved by every merge, so a slip
// there loses or invents codes. A store that cannot be written must say so,
// not answer.

#include "platform/dao/pg/KeySet.h"

#include "platform/dao/Error.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unordered_set>

namespace brimora::dao::pg {
namespace {

namespace fs = std::filesystem;

// Descriptors of this process open on files in `dir`.
std::vector<fs::path> openFilesIn(const fs::path& dir)
{
    std::vector<fs::path> out;
    const std::string prefix = fs::canonical(dir).string() + "/";
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target.string().rfind(prefix, 0) == 0)
            out.push_back(fd.path());
    }
    return out;
}

class KeySetStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brimora-keyset-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(KeySetStore, AnswersAsAPlainSetThroughManyMergesInMemoryAndInAFile)
{
    struct Distribution {
        const char* name;
        std::uint64_t (*hash)(std::mt19937_64& random, std::uint64_t i);
        std::uint64_t count;
    };
    const Distribution distributions[] = {
        {"uniform", [](std::mt19937_64& random, std::uint64_t) { return random(); }, 200000},
        // Few buckets, many hashes each: a bucket's run is longer than one
        // read of the file and is narrowed first.
        {"crowded buckets",
         [](std::mt19937_64& random, std::uint64_t) { return (random() % 3) << 62 | (random() >> 20); }, 40000},
        // The extremes of the range and neighbours that differ in the lowest bits.
        {"edges", [](std::mt19937_64&, std::uint64_t i) { return i % 2 ? ~std::uint64_t{0} - i * 2 : i * 2; }, 60000},
    };
    struct Placement {
        const char* name;
        std::size_t memoryKeys;
        bool inFile;
    };
    const Placement placements[] = {
        {"in memory", std::size_t{1} << 20, false},
        {"in a file from the first merge", 0, true},
        {"moving to a file midway", 20000, true},
    };
    for (const Placement& p : placements) {
        for (const Distribution& d : distributions) {
            SCOPED_TRACE(std::string(p.name) + ", " + d.name);
            std::mt19937_64 random(7);
            KeySet set(KeySet::Limits{dir, p.memoryKeys, 3000});
            std::unordered_set<std::uint64_t> plain;
            std::vector<std::uint64_t> order;
            for (std::uint64_t i = 0; i < d.count; ++i) {
                // Stored with the lowest bit set: the plain set compares the same way.
                const std::uint64_t h = d.hash(random, i);
                set.insert(h);
                if (plain.insert(h | 1u).second)
                    order.push_back(h);
                // A repeat, of a fresh hash or of one long merged, changes nothing.
                if (i % 997 == 0)
                    set.insert(h);
                if (i % 1009 == 0)
                    set.insert(order[random() % order.size()] ^ 1u);
            }
            EXPECT_EQ(set.inFile(), p.inFile);
            EXPECT_EQ(set.size(), plain.size());
            std::size_t missing = 0;
            for (std::uint64_t h : plain)
                missing += set.contains(h) ? 0 : 1;
            EXPECT_EQ(missing, 0u);
            std::size_t wrong = 0;
            std::mt19937_64 other(99);
            for (int k = 0; k < 100000; ++k) {
                const std::uint64_t h = d.hash(other, static_cast<std::uint64_t>(k) + d.count);
                if (set.contains(h) != (plain.count(h | 1u) == 1))
                    ++wrong;
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST_F(KeySetStore, TheFileIsUnnamedOwnerOnlyAndClosedByClear)
{
    KeySet set(KeySet::Limits{dir, 1000, 500});
    for (std::uint64_t i = 0; i < 900; ++i)
        set.insert(i << 40);
    EXPECT_FALSE(set.inFile());
    EXPECT_TRUE(openFilesIn(dir).empty());
    for (std::uint64_t i = 900; i < 5000; ++i)
        set.insert(i << 40);
    ASSERT_TRUE(set.inFile());
    // Nothing to find in the folder, to leave behind, or for others to read:
    // the store, and the log of the order the keys came in.
    EXPECT_TRUE(fs::is_empty(dir));
    const std::vector<fs::path> open = openFilesIn(dir);
    EXPECT_EQ(open.size(), 2u);
    for (const fs::path& file : open) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_nlink, 0u);
    }

    set.clear();
    EXPECT_TRUE(openFilesIn(dir).empty());
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(std::uint64_t{7} << 40));
    // And it fills again from nothing.
    for (std::uint64_t i = 0; i < 3000; ++i)
        set.insert(i << 41);
    EXPECT_EQ(set.size(), 3000u);
    EXPECT_TRUE(set.contains(std::uint64_t{2999} << 41));
    EXPECT_FALSE(set.contains(std::uint64_t{3000} << 41));
    {
        KeySet other(KeySet::Limits{dir, 0, 100});
        for (std::uint64_t i = 0; i < 300; ++i)
            other.insert(i);
        ASSERT_TRUE(other.inFile());
    }
    EXPECT_EQ(openFilesIn(dir).size(), 1u); // the log; the store is in memory again
}

// A list imported again comes mostly in the order the table's codes were
// read: those are answered from the log of that order. Codes left out,
// new codes between them and a list in another order must still be
// answered exactly.
TEST_F(KeySetStore, KeysSoughtInOrMostlyInTheOrderTheyCameAreAnsweredExactly)
{
    KeySet set(KeySet::Limits{dir, 0, 3000});
    std::vector<std::uint64_t> came;
    std::mt19937_64 random(3);
    for (int i = 0; i < 50000; ++i) {
        came.push_back(random() | 1u);
        set.insert(came.back());
    }
    std::unordered_set<std::uint64_t> plain(came.begin(), came.end());
    std::vector<std::uint64_t> sought;
    for (std::size_t i = 0; i < came.size(); ++i) {
        if (i % 100 == 7)
            i += i % 300 == 7 ? 20 : 3; // left out: fewer and more than the log looks ahead
        if (i % 50 == 0)
            sought.push_back(random()); // new
        if (i % 1000 == 999)
            sought.push_back(came[i - 500]); // met before
        if (i < came.size())
            sought.push_back(came[i]);
    }
    std::vector<std::uint64_t> shuffled = sought;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const auto& order : {sought, shuffled, sought}) {
        std::size_t wrong = 0;
        for (std::uint64_t h : order)
            wrong += set.contains(h) != (plain.count(h | 1u) == 1) ? 1 : 0;
        EXPECT_EQ(wrong, 0u);
    }
}

// The keys a set was given before its store failed, and whether it still
// answers for each of them.
std::size_t answeredOf(const KeySet& set, std::uint64_t count)
{
    std::size_t answered = 0;
    for (std::uint64_t i = 0; i < count; ++i)
        answered += set.contains(i * 0x9E3779B97F4A7C15u) ? 1 : 0;
    return answered;
}

TEST_F(KeySetStore, AFolderThatCannotHoldTheFileFailsClearlyAndTheSetStillAnswers)
{
    std::ofstream(dir / "plain-file") << "x";
    struct Case {
        const char* name;
        fs::path given;     // to the set
        const char* tmpdir; // the environment's, when none is given
        std::string shown;  // in the message
    };
    const std::string missing = (dir / "missing").string();
    const std::string notAFolder = (dir / "plain-file").string();
    const Case cases[] = {
        {"a folder that does not exist", missing, nullptr, missing},
        {"a file, not a folder", notAFolder, nullptr, notAFolder},
        {"TMPDIR names a folder that does not exist", {}, missing.c_str(), missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        KeySet set(KeySet::Limits{c.given, 2000, 1000});
        std::uint64_t given = 0;
        try {
            for (; given < 10000; ++given)
                set.insert(given * 0x9E3779B97F4A7C15u);
            ADD_FAILURE() << "the store moved nowhere without a word";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), Error::Kind::Io);
            EXPECT_NE(std::string(error.what()).find("\"" + c.shown + "\""), std::string::npos) << error.what();
        }
        // The key that could not be merged is kept, with all before it.
        EXPECT_EQ(given, 2999u);
        EXPECT_EQ(set.size(), given + 1);
        EXPECT_EQ(answeredOf(set, given + 1), given + 1);
        EXPECT_FALSE(set.contains(given + 1));
    }
}

// Writes beyond a file size limit fail as on a full disk (EFBIG instead of
// ENOSPC), without needing a small file system.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};

TEST_F(KeySetStore, ADiskThatFillsMidMergeFailsClearlyAndKeepsTheOldStore)
{
    KeySet set(KeySet::Limits{dir, 0, 1000});
    std::uint64_t given = 0;
    for (; given < 20000; ++given)
        set.insert(given * 0x9E3779B97F4A7C15u);
    ASSERT_TRUE(set.inFile());
    const std::size_t filesBefore = openFilesIn(dir).size();
    {
        // Room for the store as it is, not for the next one.
        FileSizeLimit limit(20000 * 6 + 3000);
        try {
            for (; given < 40000; ++given)
                set.insert(given * 0x9E3779B97F4A7C15u);
            ADD_FAILURE() << "a merge wrote less than it was given without a word";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), Error::Kind::Io);
            EXPECT_NE(std::string(error.what()).find("gravar"), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(given, 20999u);
    EXPECT_EQ(set.size(), given + 1);
    EXPECT_EQ(answeredOf(set, given + 1), given + 1);
    // The half-written store is gone; the old one is still open.
    EXPECT_LE(openFilesIn(dir).size(), filesBefore);
    EXPECT_GE(openFilesIn(dir).size(), 1u);
    // With room again, the set goes on.
    for (++given; given < 40000; ++given)
        set.insert(given * 0x9E3779B97F4A7C15u);
    EXPECT_EQ(set.size(), 40000u);
    EXPECT_EQ(answeredOf(set, 40000), 40000u);
}

TEST(HashSet, InsertTellsARepeatAndResetEmpties)
{
    HashSet set;
    EXPECT_TRUE(set.insert(42));
    EXPECT_FALSE(set.insert(42));
    EXPECT_FALSE(set.insert(43)); // the same once the lowest bit is set
    EXPECT_TRUE(set.insert(0));
    for (std::uint64_t i = 1; i < 5000; ++i)
        set.insert(i << 20);
    EXPECT_TRUE(set.contains(42));
    EXPECT_TRUE(set.contains(4999u << 20));
    set.reset();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(42));
    EXPECT_TRUE(set.insert(42));
}

} // namespace
} // namespace brimora::dao::pg
