/*
 * Exercises an INI-style settings store through readProfileString and writeProfileString, which
 * take a section and a key, then either a default with a size limit or a new value, and an
 * optional file path. Reads match section and key without regard to case, give the default for a
 * missing, unreadable or corrupt file, and return at most size minus one characters. Writes change
 * only the key's own line and add keys and sections where needed. They keep the file's line ends,
 * byte-order mark, UTF-16 encoding, mode, owner and hard links, and leave the file untouched when
 * they refuse. Without a path, both functions use settingsFilePath, which follows XDG_CONFIG_HOME
 * or HOME.
 */
#include "platform/profile/Profile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace brimora::profile {
namespace {

namespace fs = std::filesystem;

using brimora::testing::readFile;
using brimora::testing::ScopedEnv;
using brimora::testing::TempDir;
using brimora::testing::writeFile;

// The fixture has CRLF line ends, a comment line, a lower-case section name padded with spaces, an
// upper-case key padded around '=', a quoted value and an empty value. The write tests locate the
// padded line by its exact text, so that text must not change.
const char* const kSettings = "; Kelvanto\r\n"
                              "[Tintas]\r\n"
                              "Arquivo Brimora=C:\\Listas\\produtos.txt\r\n"
                              "\r\n"
                              "[ reajuste ]\r\n"
                              "  ARQUIVO BRIMORA  =  2,5  \r\n"
                              "[CKTintas]\r\n"
                              "Outra=1\r\n"
                              "[Aspas]\r\n"
                              "Arquivo Brimora=\"com aspas\"\r\n"
                              "[Vazio]\r\n"
                              "Arquivo Brimora=\r\n";

TEST(ProfileRead, FindsSectionAndKeyWithoutRegardToCaseOrGivesTheDefault)
{
    TempDir dir;
    const fs::path file = dir / "Kelvanto.ini";
    writeFile(file, kSettings);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // A section without the key and an absent section both give the default. An empty stored value
    // gives an empty result, not the default, and quotes around a value are stripped.
    const Case cases[] = {
        {"Tintas", "Arquivo Brimora", "C:\\Listas\\produtos.txt"},
        {"TINTAS", "arquivo brimora", "C:\\Listas\\produtos.txt"},
        {"Reajuste", "Arquivo Brimora", "2,5"},
        {"CKTintas", "Arquivo Brimora", "padrão"},  // section without the key
        {"CKWindows", "Arquivo Brimora", "padrão"}, // no section
        {"Aspas", "Arquivo Brimora", "com aspas"},
        {"Vazio", "Arquivo Brimora", ""},
        {"Tintas", "Outra", "padrão"}, // key of another section
    };
    for (const Case& c : cases)
        EXPECT_EQ(readProfileString(c.section, c.key, "padrão", 100, file), c.expected) << c.section << " / " << c.key;

    // A missing file and a path that is a directory both give the default instead of failing.
    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "0", 100, dir / "nada.ini"), "0");
    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "0", 100, dir.path()), "0");
}

TEST(ProfileRead, GivesBackAtMostSizeMinusOneCharacters)
{
    TempDir dir;
    const fs::path file = dir / "Kelvanto.ini";
    // The path is longer than the 100-character limit: the read is cut to 99 characters, while the
    // file keeps it whole.
    const std::string longPath = "/home/maria/" + std::string(150, 'p') + ".txt";
    // 98 ASCII letters followed by two two-byte characters make 100 characters. Size 100 keeps 99,
    // so the cut falls on a character boundary, not a byte boundary.
    const std::string accented = std::string(98, 'a') + "çã";
    ASSERT_TRUE(writeProfileString("Tintas", "Arquivo Brimora", longPath, file));
    ASSERT_TRUE(writeProfileString("TintasComp", "Arquivo Brimora", accented, file));

    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "", 100, file), longPath.substr(0, 99));
    EXPECT_NE(readFile(file).find(longPath), std::string::npos) << "stored whole";
    // 99 characters, the last one whole although it takes two bytes.
    EXPECT_EQ(readProfileString("TintasComp", "Arquivo Brimora", "", 100, file), std::string(98, 'a') + "ç");
    // Size 5 gives four characters, and sizes 1 and 0 both give an empty result.
    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "", 5, file), "/hom");
    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "", 1, file), "");
    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "", 0, file), "");
    // The default is capped in the same way as a stored value.
    EXPECT_EQ(readProfileString("Nada", "Arquivo Brimora", std::string(120, 'd'), 100, file), std::string(99, 'd'));
    // Bytes that are not UTF-8 count one each: a file cannot pass the limit
    // with a run of stray continuation bytes.
    writeFile(file, "[Tintas]\nArquivo Brimora=\x93" + std::string(300, '\x81') + "\n");
    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "", 100, file), "\x93" + std::string(98, '\x81'));
}

TEST(ProfileRead, ACorruptFileReadsAsDefaults)
{
    TempDir dir;
    std::string binary;
    for (int i = 0; i < 3000; ++i)
        binary.push_back(static_cast<char>((i * 131) & 0xff));
    // All zero bytes, arbitrary binary, a key before any section, a NUL inside the header, a key
    // with no '=', and a tangle of brackets and equals signs: none of these yields a Tintas value.
    const std::string cases[] = {
        std::string(4096, '\0'),       binary,
        "Arquivo Brimora=sem seção\n", std::string("[Tintas\0]\nArquivo Brimora=x\n", 28),
        "[Tintas]\nArquivo Brimora",   "[[[[]]]]\n=\n==\n[",
    };
    for (const std::string& bytes : cases) {
        const fs::path file = dir / "Kelvanto.ini";
        writeFile(file, bytes);
        EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "0", 100, file), "0");
    }

    // A NUL inside a value ends it, as it ends a C string.
    const fs::path file = dir / "nul.ini";
    writeFile(file, std::string("[Tintas]\nArquivo Brimora=ab\0cd\n", 32));
    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "0", 100, file), "ab");
}

TEST(ProfileWrite, CreatesFolderFileAndSectionThenKeepsEveryOtherLine)
{
    TempDir dir;
    const fs::path file = dir / "config" / "sub" / "Kelvanto.ini";
    // The missing folders, file and section are all created, and a new file gets LF line ends.
    ASSERT_TRUE(writeProfileString("CKTintas", "Arquivo Brimora", "1", file));
    EXPECT_EQ(readFile(file), "[CKTintas]\nArquivo Brimora=1\n");

    ASSERT_TRUE(writeProfileString("Tintas", "Arquivo Brimora", "/dados/produtos.txt", file));
    // The match is case-insensitive. The existing header keeps its spelling, but the key line is
    // rewritten with the caller's spelling. The new Tintas section was appended after CKTintas.
    ASSERT_TRUE(writeProfileString("cktintas", "ARQUIVO BRIMORA", "0", file));
    EXPECT_EQ(readFile(file), "[CKTintas]\nARQUIVO BRIMORA=0\n[Tintas]\nArquivo Brimora=/dados/produtos.txt\n");
    EXPECT_EQ(readProfileString("CKTintas", "Arquivo Brimora", "", 100, file), "0");
}

TEST(ProfileWrite, ChangesOnlyItsOwnLineInAnExistingFile)
{
    TempDir dir;
    const fs::path file = dir / "Kelvanto.ini";
    writeFile(file, kSettings);

    ASSERT_TRUE(writeProfileString("Reajuste", "Arquivo Brimora", "10", file));
    std::string expected = kSettings;
    // The padded 27-character line is replaced whole by the plain key=value form, with its padding
    // and spaces dropped.
    expected.replace(expected.find("  ARQUIVO BRIMORA  =  2,5  "), 27, "Arquivo Brimora=10");
    EXPECT_EQ(readFile(file), expected);

    // A new key goes at the end of its section, before the blank lines and
    // the next section; line ends follow the file's own.
    ASSERT_TRUE(writeProfileString("Tintas", "Nova", "sim", file));
    // The +2 skips the CRLF that ends the Tintas key line, so Nova lands before the blank line
    // that precedes the next section.
    expected.insert(expected.find("\r\n\r\n[ reajuste ]") + 2, "Nova=sim\r\n");
    EXPECT_EQ(readFile(file), expected);

    ASSERT_TRUE(writeProfileString("CKWindows", "Arquivo Brimora", "1", file));
    // A missing section goes at the very end of the file, in the file's CRLF form.
    expected += "[CKWindows]\r\nArquivo Brimora=1\r\n";
    EXPECT_EQ(readFile(file), expected);
    EXPECT_EQ(readProfileString("Reajuste", "Arquivo Brimora", "", 100, file), "10");
    EXPECT_EQ(readProfileString("Tintas", "Nova", "", 100, file), "sim");
}

TEST(ProfileWrite, RefusesWhatItCannotStoreAndLeavesTheFileAsItWas)
{
    TempDir dir;
    const fs::path file = dir / "Kelvanto.ini";
    writeFile(file, kSettings);
    struct Case {
        const char* name;
        std::string section, key, value;
    };
    // A line break or NUL in the value could forge extra lines. A bracket in the section name, an
    // '=' in the key, and an empty key or section are refused as well.
    const Case cases[] = {
        {"line break in value", "Tintas", "Arquivo Brimora", "a\n[Injetada]\nx=1"},
        {"carriage return", "Tintas", "Arquivo Brimora", "a\rb"},
        {"NUL", "Tintas", "Arquivo Brimora", std::string("a\0b", 3)},
        {"bracket in section", "Tin]tas", "Arquivo Brimora", "x"},
        {"equals in key", "Tintas", "a=b", "x"},
        {"empty key", "Tintas", "", "x"},
        {"empty section", "", "Arquivo Brimora", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(writeProfileString(c.section, c.key, c.value, file)) << c.name;
        // Each refusal leaves the file byte for byte as it was.
        EXPECT_EQ(readFile(file), kSettings) << c.name;
    }

    // Folder in the way of the file, and a file in the way of the folder.
    fs::create_directory(dir / "pasta.ini");
    // The first path is a directory, and the second needs a folder where a regular file already
    // is.
    EXPECT_FALSE(writeProfileString("Tintas", "Arquivo Brimora", "x", dir / "pasta.ini"));
    EXPECT_TRUE(fs::is_directory(dir / "pasta.ini"));
    EXPECT_FALSE(writeProfileString("Tintas", "Arquivo Brimora", "x", file / "Kelvanto.ini"));
    EXPECT_EQ(readFile(file), kSettings);

    // No temporary file is left behind.
    int entries = 0;
    // Only the settings file and pasta.ini should remain in the folder.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

TEST(ProfileWrite, AFileNobodyMayWriteIsLeftAsItWas)
{
    TempDir dir;
    const fs::path file = dir / "Kelvanto.ini";
    writeFile(file, kSettings);
    // Read-only for everyone, so the write must refuse rather than replace the file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto inode = [&] {
        struct stat info {};
        ::stat(file.c_str(), &info);
        return info.st_ino;
    };
    const auto before = inode();
    EXPECT_FALSE(writeProfileString("Tintas", "Arquivo Brimora", "novo", file));
    EXPECT_EQ(readFile(file), kSettings);
    // An unchanged inode shows the file was neither renamed over nor recreated.
    EXPECT_EQ(inode(), before);
}

TEST(ProfileFile, AByteOrderMarkIsReadPastAndKept)
{
    TempDir dir;
    const fs::path file = dir / "Kelvanto.ini";
    const std::string mark = "\xEF\xBB\xBF";
    // The read skips the mark so that the first section is found. The write keeps both the mark
    // and the file's line-end style.
    for (const std::string eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(eol.size());
        writeFile(file, mark + "[Tintas]" + eol + "Arquivo Brimora=C:\\listas\\p.txt" + eol);
        EXPECT_EQ(readProfileString("tintas", "Arquivo Brimora", "", 100, file), "C:\\listas\\p.txt");
        ASSERT_TRUE(writeProfileString("Tintas", "Arquivo Brimora", "novo.txt", file));
        EXPECT_EQ(readFile(file), mark + "[Tintas]" + eol + "Arquivo Brimora=novo.txt" + eol);
    }
    // A file holding only the mark has no line ends to follow, so the new lines use LF.
    writeFile(file, mark);
    ASSERT_TRUE(writeProfileString("Reajuste", "Arquivo Brimora", "10", file));
    EXPECT_EQ(readFile(file), mark + "[Reajuste]\nArquivo Brimora=10\n");
}

// A Windows editor's "Unicode" save: UTF-16 with its byte-order mark, in
// either byte order. Read as text, and written back in the same encoding.
TEST(ProfileFile, AUtf16FileIsReadAndWrittenBackInItsOwnEncoding)
{
    // Builds the file bytes: a byte-order mark, then each UTF-16 unit, with the low byte first
    // when little is true. The musical symbol is a surrogate pair, so reading must join the pair
    // into one character.
    auto utf16 = [](std::u16string_view text, bool little) {
        std::string bytes;
        for (const char16_t u : std::u16string(1, u'\uFEFF') + std::u16string(text)) {
            const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
            bytes += little ? low : high;
            bytes += little ? high : low;
        }
        return bytes;
    };
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "UTF-16LE" : "UTF-16BE");
        TempDir dir;
        const fs::path file = dir / "Kelvanto.ini";
        writeFile(file, utf16(u"[Tintas]\r\nArquivo Brimora=C:\\Listas\\Ação 𝄞.txt\r\n[Reajuste]\r\n"
                              u"Arquivo Brimora=2,5\r\n",
                              little));
        // A size of 1000 keeps the read from being cut.
        EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "", 1000, file), "C:\\Listas\\Ação 𝄞.txt");
        EXPECT_EQ(readProfileString("Reajuste", "Arquivo Brimora", "", 1000, file), "2,5");
        ASSERT_TRUE(writeProfileString("Reajuste", "Arquivo Brimora", "10", file));
        ASSERT_TRUE(writeProfileString("CKTintas", "Arquivo Brimora", "1", file));
        // Both the changed line and the new section come back in UTF-16 with the same byte order
        // and CRLF line ends.
        EXPECT_EQ(readFile(file), utf16(u"[Tintas]\r\nArquivo Brimora=C:\\Listas\\Ação 𝄞.txt\r\n[Reajuste]\r\n"
                                        u"Arquivo Brimora=10\r\n[CKTintas]\r\nArquivo Brimora=1\r\n",
                                        little));
    }
}

// Root writing a user's 640 settings file leaves it the user's, readable by
// them; a second name of the file sees the new setting too.
TEST(ProfileWrite, TheFileKeepsItsOwnerModeAndHardLinks)
{
    TempDir dir;
    const fs::path file = dir / "Kelvanto.ini";
    writeFile(file, "[Tintas]\nArquivo Brimora=a.txt\n");
    // The hard link exists before the write, so copia.ini sees the new setting only if the file is
    // rewritten in place.
    fs::create_hard_link(file, dir / "copia.ini");
    ::chmod(file.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(writeProfileString("Reajuste", "Arquivo Brimora", "10", file));
    EXPECT_EQ(readProfileString("Reajuste", "Arquivo Brimora", "", 100, dir / "copia.ini"), "10");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }
}

TEST(ProfileWrite, WritesOverACorruptFileWithoutLosingIt)
{
    TempDir dir;
    const fs::path file = dir / "Kelvanto.ini";
    const std::string junk("\x01\x02\0\xff lixo", 9);
    writeFile(file, junk);
    ASSERT_TRUE(writeProfileString("Tintas", "Arquivo Brimora", "ok", file));
    // The junk is kept, and a newline is added before the new section because the junk has no line
    // end of its own.
    EXPECT_EQ(readFile(file), junk + "\n[Tintas]\nArquivo Brimora=ok\n");
    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "", 100, file), "ok");
}

TEST(ProfileFile, LivesInTheUsersConfigFolder)
{
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/tmp/xdg-teste");
        EXPECT_EQ(settingsFilePath(), fs::path("/tmp/xdg-teste/Kelvanto.ini"));
    }
    ScopedEnv home("HOME", "/home/maria");
    // An unset, empty or relative XDG_CONFIG_HOME is ignored in favour of HOME/.config.
    for (const char* unset : {static_cast<const char*>(nullptr), "", "relativo"}) {
        ScopedEnv config("XDG_CONFIG_HOME", unset);
        EXPECT_EQ(settingsFilePath(), fs::path("/home/maria/.config/Kelvanto.ini"));
    }

    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "cfg").c_str());
    // With no path, the first read finds no file and gives the default, and the write creates the
    // cfg folder and the file.
    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "vazio"), "vazio");
    ASSERT_TRUE(writeProfileString("Tintas", "Arquivo Brimora", "/listas/produtos.txt"));
    EXPECT_EQ(readProfileString("Tintas", "Arquivo Brimora", "vazio"), "/listas/produtos.txt");
    EXPECT_TRUE(fs::exists(dir / "cfg" / "Kelvanto.ini"));
}

} // namespace
} // namespace brimora::profile
