/*
 * Checks how price-list text files are read and turned into records. PriceListFile opens only
 * regular files and guesses the encoding from the whole file, UTF-8 or Windows-1252, handing out
 * lines as UTF-8. It splits lines on CR LF or a lone CR, on LF only when the file has no CR, and
 * cuts lines longer than kMaxLineBytes. Carrega_Registro reads thirteen lines into a
 * RegistroProduto and readComponentRecord reads four, each returning a RecordRead whose status and
 * line tell what went wrong. The helpers productCode, trimSpaces and parseMoney shape single
 * fields, with money held as Currency in ten-thousandths.
 */
#include "converter/PriceList.h"
#include "converter/PriceListFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace brimora;
using namespace brimora::converter;
using brimora::testing::crlf;
using brimora::testing::TempDir;
using brimora::testing::writeFile;

// Only digits are kept, then one leading zero is removed if there is one: " 0012-3 " gives
// "00123", then "0123". "0" gives "", and "00" gives "0".
TEST(ProductCode, DigitFilterThenOneLeadingZero)
{
    const struct {
        const char* line;
        const char* code;
    } cases[] = {
        {" 0012-3 ", "0123"}, {"0", ""}, {"ABC", ""}, {"00", "0"}, {"12.345/6", "123456"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(productCode(c.line), c.code) << c.line;
    EXPECT_EQ(Somente_Digitos("a1 b2-3"), "123");
}

TEST(Trim, SpacesOnly)
{
    // Only the space character is trimmed. Tabs stay, and a line of spaces becomes empty.
    EXPECT_EQ(trimSpaces("  a b  "), "a b");
    EXPECT_EQ(trimSpaces("\tabc\t"), "\tabc\t");
    EXPECT_EQ(trimSpaces("    "), "");
}

// Input that does not start with a number reads as zero, not as a failure ("R$ 5,00", "abc", "").
// Text after the number is ignored. Either ',' or '.' is the decimal mark, and E or D starts an
// exponent. A fifth decimal rounds half to even: 0,00015 is 1.5 ten-thousandths, giving 2, and
// 0,00025 is 2.5, also giving 2. Only values beyond the int64 range fail: 1E15 is 1e19
// ten-thousandths, above INT64_MAX (about 9.22e18).
TEST(ParseMoney, ReadsAmountsAsTheListsWriteThem)
{
    constexpr std::int64_t kMax = INT64_MAX;
    const struct {
        const char* text;
        std::optional<std::int64_t> raw; // ten-thousandths; nullopt: out of range
    } cases[] = {
        {"12,50", 125000},
        {"12.50", 125000},
        {"1.234,56", 12340}, // the second point ends the number
        {"R$ 5,00", 0},
        {"abc", 0},
        {"", 0},
        {" - 1 2 , 5 ", -125000}, // blanks are skipped anywhere
        {"\t7\n", 70000},
        {"+3", 30000},
        {".5", 5000},
        {"5.", 50000},
        {"12,5abc", 125000},
        {"1E2", 1000000},
        {"1D-2", 100},
        {"2,5e+1", 250000},
        {"5E", 50000},  // an exponent without digits is not taken
        {"0,00005", 0}, // ties to even
        {"0,00015", 2},
        {"0,00025", 2},
        {"0,000251", 3},
        {"-0,00015", -2},
        {"0,12345678901234567890123", 1235},
        {"1e-400", 0},
        {"922337203685477,5807", kMax},
        {"922337203685477,5808", std::nullopt},
        {"-922337203685477,5808", INT64_MIN},
        {"-922337203685477,5809", std::nullopt},
        {"1E15", std::nullopt},
        {"1e400", std::nullopt},
        {"00000000000000000000000000012,5", 125000},
    };
    for (const auto& c : cases) {
        const auto amount = parseMoney(c.text);
        if (c.raw) {
            ASSERT_TRUE(amount.has_value()) << c.text;
            EXPECT_EQ(amount->raw(), *c.raw) << c.text;
        } else {
            EXPECT_FALSE(amount.has_value()) << c.text;
        }
    }
}

namespace {

// EXPECT rather than ASSERT, so a failed open gives an empty list and the caller's comparison
// reports the case.
std::vector<std::string> readAll(const std::filesystem::path& path)
{
    PriceListFile file;
    const Result<void> opened = file.open(path);
    EXPECT_TRUE(opened.ok()) << opened.failure().why();
    std::vector<std::string> lines;
    PriceListFile::Line line;
    while (file.readLine(line))
        lines.push_back(line.text);
    return lines;
}

} // namespace

// LF alone ends a line only in a file that has no CR anywhere. Otherwise it stays in the text, as
// in "a\nb". "\r\r\n" is a lone CR followed by a CR LF, hence the empty line between.
TEST(PriceListFile, LineEnds)
{
    using Lines = std::vector<std::string>;
    const struct {
        const char* name;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lone cr", "a\rb\rc", {"a", "b", "c"}},
        {"lf inside a cr file", "a\nb\r\nc", {"a\nb", "c"}},
        {"unix file", "a\nb\n\nc", {"a", "b", "", "c"}},
        {"no final break", "a\r\nb", {"a", "b"}},
        {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeFile(dir / "list.txt", c.bytes);
        EXPECT_EQ(readAll(dir / "list.txt"), c.lines) << c.name;
    }
}

TEST(PriceListFile, CrLfSplitAcrossBlocks)
{
    TempDir dir;
    // The CR is the last byte of the first 64 KiB block, its LF the first of the next.
    std::string first(64 * 1024 - 1, 'x');
    // Without joining the CR and LF across blocks, an extra empty line would appear between the
    // two.
    writeFile(dir / "list.txt", first + "\r\nsecond\r\n");
    const auto lines = readAll(dir / "list.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), first.size());
    EXPECT_EQ(lines[1], "second");
}

TEST(PriceListFile, RecordsAcrossBlocksReadWhole)
{
    // Records of Windows-1252 text, one with a NUL late in the file: every
    // line that crosses a 64 KiB block, decoded or not, comes out whole.
    TempDir dir;
    std::string bytes;
    int records = 0;
    // Each record is thirteen lines, repeated until the file spans at least three 64 KiB blocks.
    while (bytes.size() < 3 * 64 * 1024) {
        bytes += crlf({"0" + std::to_string(1000 + records), "Tinta Acr\xEDlica " + std::to_string(records),
                       "Acr\xEDlico", "2024", "GP", "U1", "Kelvanto", "1,5", "2,5", "3,5", "4,5", "Nacional", ""});
        ++records;
    }
    bytes += crlf({"0999", std::string_view("Com\0nulo", 8), "G", "A", "GP", "U", "M", "1", "2", "3", "4", "O", ""});
    writeFile(dir / "p.txt", bytes);
    PriceListFile file;
    const Result<void> opened = file.open(dir / "p.txt");
    ASSERT_TRUE(opened.ok()) << opened.failure().why();
    RegistroProduto r;
    for (int k = 0; k < records; ++k) {
        ASSERT_TRUE(Carrega_Registro(file, r, false).ok()) << k;
        // The code "01000" loses its one leading zero through productCode.
        EXPECT_EQ(r.Codigo, std::to_string(1000 + k));
        EXPECT_EQ(r.Descricao, "Tinta Acrílica " + std::to_string(k));
        EXPECT_EQ(r.Grupo, "Acrílico");
        EXPECT_EQ(r.PrecoDiluido, Currency::fromRaw(45000));
    }
    // The record with a NUL in its description fails as NotText, and r still holds the last good
    // record.
    EXPECT_EQ(Carrega_Registro(file, r, false).status, RecordRead::Status::NotText);
    EXPECT_EQ(r.Codigo, std::to_string(1000 + records - 1));
}

TEST(PriceListFile, Encodings)
{
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        const char* firstLine; // UTF-8
    } cases[] = {
        {"windows-1252", "Descri\xE7\xE3o \x80\r\n", TextEncoding::Windows1252, "Descrição €"},
        {"utf-8", "Descri\xC3\xA7\xC3\xA3o\r\n", TextEncoding::Utf8, "Descrição"},
        {"utf-8 with bom", "\xEF\xBB\xBFTinta\r\n", TextEncoding::Utf8, "Tinta"},
        {"ascii", "Tinta\r\n", TextEncoding::Windows1252, "Tinta"},
        // Valid UTF-8 at the start, not further on: the whole file decides.
        {"late invalid byte", "Descri\xC3\xA7\xC3\xA3o\r\n" + std::string(100000, 'x') + "\xE7\r\n",
         TextEncoding::Windows1252, "DescriÃ§Ã£o"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeFile(dir / "list.txt", c.bytes);
        PriceListFile file;
        const Result<void> opened = file.open(dir / "list.txt");
        ASSERT_TRUE(opened.ok()) << c.name << ": " << opened.failure().why();
        EXPECT_EQ(file.encoding(), c.encoding) << c.name;
        PriceListFile::Line line;
        ASSERT_TRUE(file.readLine(line));
        EXPECT_EQ(line.text, c.firstLine) << c.name;
    }
}

TEST(PriceListFile, LongLineIsCutAndFlagged)
{
    TempDir dir;
    // A 1 MiB line is cut to kMaxLineBytes and the rest of it is skipped, so the next read starts
    // at "next".
    writeFile(dir / "list.txt", std::string(1 << 20, '7') + "\r\nnext\r\n");
    PriceListFile file;
    const Result<void> opened = file.open(dir / "list.txt");
    ASSERT_TRUE(opened.ok());
    PriceListFile::Line line;
    ASSERT_TRUE(file.readLine(line));
    EXPECT_TRUE(line.truncated);
    EXPECT_EQ(line.text.size(), PriceListFile::kMaxLineBytes);
    ASSERT_TRUE(file.readLine(line));
    EXPECT_FALSE(line.truncated);
    EXPECT_EQ(line.text, "next");
    EXPECT_TRUE(file.atEnd());
}

TEST(PriceListFile, RefusesWhatIsNotATextFile)
{
    TempDir dir;
    // Both files contain NUL bytes within their first bytes, which open refuses.
    writeFile(dir / "zeros.txt", std::string(4096, '\0'));
    writeFile(dir / "binary.txt", std::string("\x7F"
                                              "ELF\x02\x01\x01\0\0\0",
                                              10)
                                      + "\r\n");
    std::filesystem::create_directory(dir / "folder");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"zeros.txt", "bytes nulos"},
        {"binary.txt", "bytes nulos"},
        {"folder", "pasta"},
        {"missing.txt", "não foi encontrado"},
    };
    for (const auto& c : cases) {
        PriceListFile file;
        const Result<void> opened = file.open(dir / c.name);
        ASSERT_FALSE(opened.ok()) << c.name;
        EXPECT_NE(opened.failure().why().find(c.reason), std::string::npos) << c.name << ": " << opened.failure().why();
    }
}

namespace {

std::string productRecord(const std::string& code, const std::string& line9, const std::string& line10)
{
    return crlf({code, "  Tinta acrílica\t ", " Grupo ", "2024", "GP1", " U-77 ", " Marca ", "1,25", line9, line10,
                 "8,75", "  origem  ", "fim"});
}

} // namespace

TEST(CarregaRegistro, ReadsThirteenLinesAndSwapsNineAndTenForTheWindowsProgram)
{
    TempDir dir;
    writeFile(dir / "p.txt", productRecord(" 0012-3 ", "5,00", "7,00"));
    for (const bool windows : {false, true}) {
        PriceListFile file;
        const Result<void> opened = file.open(dir / "p.txt");
        ASSERT_TRUE(opened.ok());
        RegistroProduto r;
        const RecordRead read = Carrega_Registro(file, r, windows);
        ASSERT_TRUE(read.ok()) << describe(read, kProductLines);
        EXPECT_EQ(r.Codigo, "0123");
        EXPECT_EQ(r.Descricao, "Tinta acrílica\t");
        EXPECT_EQ(r.Grupo, "Grupo");
        EXPECT_EQ(r.CodigoUniversal, "U-77");
        EXPECT_EQ(r.CustoConcentrado, Currency::fromRaw(12500));
        EXPECT_EQ(r.PrecoDiluido, Currency::fromRaw(87500));
        EXPECT_EQ(r.Origem, "  origem  ");
        EXPECT_EQ(r.Linha13, "fim");
        EXPECT_EQ(r.CustoDiluido, Currency::fromUnits(windows ? 7 : 5)) << windows;
        EXPECT_EQ(r.PrecoConcentrado, Currency::fromUnits(windows ? 5 : 7)) << windows;
        EXPECT_TRUE(file.atEnd());
    }
}

TEST(CarregaRegistro, RecordCutShortLeavesNothingBehind)
{
    TempDir dir;
    const std::string full = productRecord("111", "1", "2");
    // The second record stops after five lines.
    writeFile(dir / "p.txt", full + crlf({"222", "Outra", "G", "2020", "GP"}));
    PriceListFile file;
    const Result<void> opened = file.open(dir / "p.txt");
    ASSERT_TRUE(opened.ok());
    RegistroProduto r;
    ASSERT_TRUE(Carrega_Registro(file, r, false).ok());
    const RecordRead cut = Carrega_Registro(file, r, false);
    EXPECT_EQ(cut.status, RecordRead::Status::CutShort);
    // line is the record's first missing line (6), and fileLine counts from the start of the file:
    // 13 + 6 = 19.
    EXPECT_EQ(cut.line, 6);
    EXPECT_EQ(cut.fileLine, 19u);
    // The record still holds the first one, whole.
    EXPECT_EQ(r.Codigo, "111");
    EXPECT_EQ(r.Descricao, "Tinta acrílica\t");
}

TEST(CarregaRegistro, TrailingBlankLinesAreNoRecord)
{
    TempDir dir;
    // After the record come an empty line and a line of two spaces.
    writeFile(dir / "p.txt", productRecord("111", "1", "2") + "\r\n  \r\n");
    PriceListFile file;
    const Result<void> opened = file.open(dir / "p.txt");
    ASSERT_TRUE(opened.ok());
    RegistroProduto r;
    ASSERT_TRUE(Carrega_Registro(file, r, false).ok());
    ASSERT_FALSE(file.atEnd());
    // Blank lines at the end are not reported as a short record.
    EXPECT_EQ(Carrega_Registro(file, r, false).status, RecordRead::Status::NoRecord);
}

TEST(CarregaRegistro, BadAmountFailsTheRecordButKeepsTheNextInStep)
{
    TempDir dir;
    writeFile(dir / "p.txt", productRecord("111", "9E20", "2") + productRecord("222", "3", "4"));
    PriceListFile file;
    const Result<void> opened = file.open(dir / "p.txt");
    ASSERT_TRUE(opened.ok());
    RegistroProduto r;
    const RecordRead bad = Carrega_Registro(file, r, false);
    EXPECT_EQ(bad.status, RecordRead::Status::BadAmount);
    EXPECT_EQ(bad.line, 9);
    EXPECT_NE(describe(bad, kProductLines).find("9E20"), std::string::npos);
    // The bad record still used up all thirteen of its lines, so the next read starts at "222".
    const RecordRead good = Carrega_Registro(file, r, false);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(r.Codigo, "222");
    EXPECT_EQ(r.CustoDiluido, Currency::fromUnits(3));
}

TEST(ComponentRecord, FourLinesTouchOnlyTheirFields)
{
    TempDir dir;
    // A component record is four lines: code, an ignored line, description and price. The third
    // record has only two lines.
    writeFile(dir / "c.txt", crlf({" 0123 ", "ignored", "  Pigmento azul ", "12,3456"})
                                 + crlf({"AB-12", "x", "Base", "1"}) + crlf({"CD", "y"}));
    PriceListFile file;
    const Result<void> opened = file.open(dir / "c.txt");
    ASSERT_TRUE(opened.ok());
    RegistroProduto r;
    r.Grupo = "kept";
    r.CustoDiluido = Currency::fromUnits(4);
    ASSERT_TRUE(readComponentRecord(file, r).ok());
    // The code is only trimmed, not digit-filtered: "0123" keeps its zero and "AB-12" is accepted.
    EXPECT_EQ(r.Codigo, "0123");
    EXPECT_EQ(r.Descricao, "Pigmento azul");
    EXPECT_EQ(r.PrecoConcentrado, Currency::fromRaw(123456));
    EXPECT_EQ(r.Grupo, "kept");
    EXPECT_EQ(r.CustoDiluido, Currency::fromUnits(4));
    ASSERT_TRUE(readComponentRecord(file, r).ok());
    EXPECT_EQ(r.Codigo, "AB-12");
    const RecordRead cut = readComponentRecord(file, r);
    EXPECT_EQ(cut.status, RecordRead::Status::CutShort);
    EXPECT_EQ(r.Codigo, "AB-12");
}

TEST(PriceListFile, NulInsideALaterLineFailsThatRecord)
{
    TempDir dir;
    std::string bytes;
    // A thousand records push the NUL past the part of the file read when it is opened, so open
    // succeeds.
    for (int k = 0; k < 1000; ++k) // past the sniffed start of the file
        bytes += productRecord(std::to_string(k + 1), "1", "2");
    // Thirteen lines: the code, a description holding a NUL, and eleven empty lines.
    bytes += crlf({"9999"}) + std::string("De\0sc", 5) + "\r\n" + crlf({"", "", "", "", "", "", "", "", "", "", ""});
    writeFile(dir / "p.txt", bytes);
    PriceListFile file;
    const Result<void> opened = file.open(dir / "p.txt");
    ASSERT_TRUE(opened.ok()) << opened.failure().why();
    RegistroProduto r;
    for (int k = 0; k < 1000; ++k)
        ASSERT_TRUE(Carrega_Registro(file, r, false).ok());
    const RecordRead read = Carrega_Registro(file, r, false);
    EXPECT_EQ(read.status, RecordRead::Status::NotText);
    EXPECT_EQ(read.line, 2);
    // The failed record still consumes its remaining lines, reaching the end of the file.
    EXPECT_TRUE(file.atEnd());
}

TEST(PriceListFile, LongUtf8LineIsCutBetweenCharacters)
{
    TempDir dir;
    // "ç" is two bytes; the cut falls inside one of them for one of the two fillers.
    for (const std::size_t filler : {std::size_t{0}, std::size_t{1}}) {
        std::string line(filler, 'a');
        while (line.size() < PriceListFile::kMaxLineBytes + 10)
            line += "\xC3\xA7";
        writeFile(dir / "u.txt", line + "\r\nfim\r\n");
        PriceListFile file;
        const Result<void> opened = file.open(dir / "u.txt");
        ASSERT_TRUE(opened.ok());
        ASSERT_EQ(file.encoding(), TextEncoding::Utf8);
        PriceListFile::Line read;
        ASSERT_TRUE(file.readLine(read));
        EXPECT_TRUE(read.truncated);
        EXPECT_GE(read.text.size(), PriceListFile::kMaxLineBytes - 1);
        // The cut backs off to a character boundary, so the text still ends with a whole two-byte
        // character.
        EXPECT_EQ(read.text.substr(read.text.size() - 2), "\xC3\xA7") << filler;
        ASSERT_TRUE(file.readLine(read));
        EXPECT_EQ(read.text, "fim");
    }
}

// What was opened is judged, not the name: a pipe (one with a writer that
// never ends, or none at all) or a device is refused at once, before a
// byte of it is read.
TEST(PriceListFile, OnlyARegularFileIsReadPipesAndDevicesAreRefusedUnread)
{
    brimora::testing::TempDir dir;
    // A FIFO with no writer: opening it for reading the usual way would block.
    ASSERT_EQ(::mkfifo((dir / "fila").c_str(), 0600), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Three bytes wait in the pipe, so any read by open would show in the read below.
    ASSERT_EQ(::write(fds[1], "1\r\n", 3), 3);
    const std::string paths[] = {(dir / "fila").string(), "/dev/fd/" + std::to_string(fds[0]), "/dev/zero"};
    for (const std::string& path : paths) {
        PriceListFile file;
        const Result<void> opened = file.open(path);
        ASSERT_FALSE(opened.ok()) << path;
        EXPECT_EQ(opened.failure().why(), "não é um arquivo comum (é um pipe, um dispositivo ou um socket)") << path;
        EXPECT_FALSE(file.isOpen());
    }
    char left[4] = {};
    // All three bytes are still in the pipe, so open did not consume any of them.
    EXPECT_EQ(::read(fds[0], left, sizeof left), 3) << "the pipe was read";
    ::close(fds[0]);
    ::close(fds[1]);
}
