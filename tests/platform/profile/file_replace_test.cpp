// A user file given new contents keeps what makes it the user's: its link,
// its protection, its mode, owner, group and hard links.

#include "platform/profile/FileReplace.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace brimora::profile {
namespace {

namespace fs = std::filesystem;

using brimora::testing::readFile;
using brimora::testing::TempDir;
using brimora::testing::writeFile;

struct stat statOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(FileReplace, ALinkStaysALinkAndItsTargetIsWritten)
{
    TempDir dir;
    fs::create_directory(dir / "real");
    writeFile(dir / "real" / "Converte.form", "velho");
    fs::create_symlink("real/Converte.form", dir / "Converte.form");
    std::string error;
    ASSERT_TRUE(replaceFileContent(dir / "Converte.form", "novo", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "Converte.form"));
    EXPECT_EQ(fs::read_symlink(dir / "Converte.form"), "real/Converte.form");
    EXPECT_EQ(readFile(dir / "real" / "Converte.form"), "novo");
}

TEST(FileReplace, AReadOnlyFileIsRefusedAndLeftAsItWas)
{
    TempDir dir;
    writeFile(dir / "Converte.form", "velho");
    ::chmod((dir / "Converte.form").c_str(), 0444);
    std::string error;
    EXPECT_FALSE(replaceFileContent(dir / "Converte.form", "novo", error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(readFile(dir / "Converte.form"), "velho");
    EXPECT_EQ(statOf(dir / "Converte.form").st_mode & 07777, 0444u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A name someone planted beside the file, as a link to another file, is
// never written through.
TEST(FileReplace, NothingPlantedBesideTheFileIsFollowed)
{
    TempDir dir;
    writeFile(dir / "alvo", "de outro");
    writeFile(dir / "Converte.form", "velho");
    fs::create_symlink(dir / "alvo", dir / "Converte.form.new");
    std::string error;
    ASSERT_TRUE(replaceFileContent(dir / "Converte.form", "novo", error)) << error;
    EXPECT_EQ(readFile(dir / "alvo"), "de outro");
    EXPECT_TRUE(fs::is_symlink(dir / "Converte.form.new"));
    EXPECT_FALSE(fs::is_symlink(dir / "Converte.form"));
    EXPECT_EQ(readFile(dir / "Converte.form"), "novo");
}

// Root writing a user's file leaves it the user's, with its mode; a file
// with a second name is rewritten where it is, so both names see it.
TEST(FileReplace, ModeOwnerGroupAndHardLinksStay)
{
    TempDir dir;
    const fs::path file = dir / "Kelvanto.ini";
    writeFile(file, "[Tintas]\nArquivo Brimora=velho\n");
    ::chmod(file.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    std::string error;
    ASSERT_TRUE(replaceFileContent(file, "um", error)) << error;
    struct stat info = statOf(file);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }

    fs::create_hard_link(file, dir / "outro-nome.ini");
    ASSERT_TRUE(replaceFileContent(file, "dois, mais longo", error)) << error;
    EXPECT_EQ(readFile(dir / "outro-nome.ini"), "dois, mais longo");
    ASSERT_TRUE(replaceFileContent(file, "3", error)) << error;
    EXPECT_EQ(readFile(dir / "outro-nome.ini"), "3");
    info = statOf(file);
    EXPECT_EQ(info.st_nlink, 2u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 65534u);
    }
}

TEST(FileReplace, AMissingFileIsCreatedPrivateWithItsFolder)
{
    TempDir dir;
    const fs::path file = dir / "config" / "Kelvanto.ini";
    std::string error;
    ASSERT_TRUE(replaceFileContent(file, "x", error)) << error;
    EXPECT_EQ(readFile(file), "x");
    EXPECT_EQ(statOf(file).st_mode & 07777, 0600u);
    EXPECT_FALSE(replaceFileContent(dir.path(), "x", error)); // a folder is not a file
}

} // namespace
} // namespace brimora::profile
