/*
 * Tests how converter settings are read and written through a SettingsStore. A recording store
 * logs each read as section, key, default and buffer size, so loadSettings can be checked for
 * order and defaults. checkBoxState is checked against a table of texts. ProfileSettingsStore is
 * run against a real ini file, with a long non-ASCII value, a corrupt file and a folder in the
 * file's place.
 */
#include "converter/Settings.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace brimora::converter;
using brimora::testing::readFile;
using brimora::testing::TempDir;
using brimora::testing::writeFile;

namespace {

// Records the calls, to check order, key and buffer size.
class RecordingStore : public SettingsStore {
public:
    // Values are keyed by section alone, since every read here uses the same key.
    std::map<std::string, std::string> values;
    std::vector<std::string> reads;

    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue,
                     std::size_t bufferSize) override
    {
        // kWholeSetting is logged as "whole", so the expected list shows that each read asks for
        // the full value rather than a fixed size.
        reads.push_back(std::string(section) + "|" + std::string(key) + "|" + std::string(defaultValue) + "|"
                        + (bufferSize == kWholeSetting ? "whole" : std::to_string(bufferSize)));
        const auto it = values.find(std::string(section));
        return it == values.end() ? std::string(defaultValue) : it->second;
    }
    bool write(std::string_view section, std::string_view, std::string_view value) override
    {
        values[std::string(section)] = std::string(value);
        return true;
    }
};

} // namespace

TEST(Settings, StartUpReadsSixSectionsInOrderWithDefaults)
{
    RecordingStore store;
    const ConverterSettings s = loadSettings(store);
    const std::vector<std::string> expected = {
        "Tintas|Arquivo Brimora||whole",    "TintasComp|Arquivo Brimora||whole", "CKTintasComp|Arquivo Brimora|0|whole",
        "CKTintas|Arquivo Brimora|0|whole", "Reajuste|Arquivo Brimora|0|whole",  "CKWindows|Arquivo Brimora|0|whole",
    };
    EXPECT_EQ(store.reads, expected);
    EXPECT_EQ(s.produtos, "");
    EXPECT_EQ(s.componentes, "");
    EXPECT_EQ(s.reajuste, "0");
    EXPECT_EQ(s.ckProd, 0);
    EXPECT_EQ(s.ckComp, 0);
    EXPECT_EQ(s.ckWindows, 0);
}

TEST(Settings, CheckBoxValues)
{
    // Only text whose integer value is exactly 1 gives 1, with spaces, a plus sign or leading
    // zeros allowed; 2, -1, 70000, words, fractions, empty text and trailing characters all give
    // 0.
    const struct {
        const char* text;
        std::int16_t state;
    } cases[] = {
        {"1", 1},  {"0", 0},     {" 1 ", 1}, {"+1", 1},  {"01", 1}, {"2", 0},
        {"-1", 0}, {"70000", 0}, {"sim", 0}, {"1.0", 0}, {"", 0},   {"1x", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkBoxState(c.text), c.state) << '"' << c.text << '"';
}

TEST(Settings, ProfileFileRoundTrip)
{
    TempDir dir;
    const auto file = dir / "config" / "Kelvanto.ini";
    // The test does not make the config folder, yet every write below is expected to succeed.
    ProfileSettingsStore store(file);
    // Longer than the 99 characters a fixed receiving buffer returns.
    const std::string longPath = "/srv/listas/" + std::string(150, 'p') + "/ação.txt";
    EXPECT_TRUE(writeSetting(store, kSectionTintas, longPath));
    EXPECT_TRUE(writeSetting(store, kSectionReajuste, "2,5"));
    EXPECT_TRUE(writeCheckBox(store, kSectionCKTintas, 1));
    EXPECT_TRUE(writeSetting(store, kSectionTintasComp, "/dados/Ação/comp.txt"));

    const std::string text = readFile(file);
    EXPECT_NE(text.find("[Tintas]"), std::string::npos);
    EXPECT_NE(text.find("[Tintas]\nArquivo Brimora=" + longPath + "\n"), std::string::npos); // stored whole

    const ConverterSettings s = loadSettings(store);
    EXPECT_EQ(s.produtos, longPath); // and read back whole
    EXPECT_EQ(s.componentes, "/dados/Ação/comp.txt");
    EXPECT_EQ(s.reajuste, "2,5");
    EXPECT_EQ(s.ckProd, 1);
    EXPECT_EQ(s.ckComp, 0);
}

TEST(Settings, CorruptOrUnwritableFile)
{
    TempDir dir;
    const auto file = dir / "Kelvanto.ini";
    // Holds a NUL, invalid UTF-8 bytes and a section header that is never closed; building the
    // std::string from a length keeps everything after the NUL.
    static const char garbage[] = "\0\xFF\xFE garbage [[[ \n=\n[CKTintas\nArquivo Brimora=1\n";
    writeFile(file, std::string(garbage, sizeof garbage - 1));
    ProfileSettingsStore store(file);
    const ConverterSettings s = loadSettings(store);
    EXPECT_EQ(s.reajuste, "0");

    // A folder in the way of the file: nothing can be written there.
    std::filesystem::create_directory(dir / "folder.ini");
    // A folder sits where the file would be, so the write fails and loading falls back to an empty
    // products path.
    ProfileSettingsStore blocked(dir / "folder.ini");
    EXPECT_FALSE(writeSetting(blocked, kSectionTintas, "x"));
    EXPECT_EQ(loadSettings(blocked).produtos, "");
}
