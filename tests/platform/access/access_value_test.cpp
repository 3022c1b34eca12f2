#include "platform/access/AccessValue.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace brimora::access {
namespace {

std::vector<unsigned char> bytes(std::initializer_list<int> list)
{
    std::vector<unsigned char> out;
    for (int b : list)
        out.push_back(static_cast<unsigned char>(b));
    return out;
}

TEST(AccessValue, IntegersAreLittleEndianAndSignedAsAccessDeclaresThem)
{
    EXPECT_EQ(byteValue(bytes({0xFF})), 255);
    EXPECT_EQ(integerValue(bytes({0xFE, 0xFF})), -2);
    EXPECT_EQ(integerValue(bytes({0x34, 0x12})), 0x1234);
    EXPECT_EQ(longValue(bytes({0x00, 0x00, 0x00, 0x80})), INT32_MIN);
    EXPECT_EQ(longValue(bytes({0x78, 0x56, 0x34, 0x12})), 0x12345678);
    EXPECT_THROW(longValue(bytes({1, 2})), std::invalid_argument);
}

TEST(AccessValue, CurrencyIsAnExactCountOfTenThousandths)
{
    // 1995.5 is 19955000 ten-thousandths; -0.0001 is all ones.
    EXPECT_EQ(currencyValue(bytes({0x38, 0x7D, 0x30, 0x01, 0, 0, 0, 0})).raw(), 19955000);
    EXPECT_EQ(currencyValue(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})).raw(), -1);
    // The largest amount keeps every digit, which a double would not.
    EXPECT_EQ(currencyValue(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})).raw(), INT64_MAX);
}

TEST(AccessValue, SingleAndDouble)
{
    EXPECT_EQ(singleValue(bytes({0x00, 0x00, 0xC0, 0x3F})), 1.5);
    EXPECT_EQ(doubleValue(bytes({0, 0, 0, 0, 0, 0, 0xF8, 0xBF})), -1.5);
}

TEST(AccessValue, DecimalKeepsEveryDigitAndItsScale)
{
    struct Case {
        std::vector<unsigned char> raw;
        int scale;
        const char* text;
    };
    // Four 32-bit little-endian words, the most significant first.
    const Case cases[] = {
        {bytes({0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x39, 0x30, 0, 0}), 2, "123.45"},
        {bytes({0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0}), 4, "-0.0005"},
        {bytes({0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0, 0, 0}), 0, "7"},
        // 2^64 + 1: a value no 64-bit integer or double holds.
        {bytes({0x00, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0}), 0, "18446744073709551617"},
        // 28 nines with 10 decimals, the largest precision Access allows.
        {bytes({0x00, 0, 0, 0, 0, 0x5E, 0xCE, 0x4F, 0x20, 0x61, 0x02, 0x25, 0x3E, 0xFF, 0xFF, 0xFF, 0x0F}), 10,
         "999999999999999999.9999999999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decimalValue(c.raw, c.scale).toString(), c.text) << c.text;
}

TEST(AccessValue, DateTimesBeforeEighteenHundredAndTimesOfDay)
{
    struct Case {
        double serial;
        const char* iso;
    };
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {44532.0, "2021-12-02 00:00:00"},
        {0.5, "1899-12-30 12:00:00"}, // a time of day alone
        {0.75 + 1.0 / 86400, "1899-12-30 18:00:01"},
        {-1.0, "1899-12-29 00:00:00"},
        // Before 1899-12-30 the fraction still counts forward into the day.
        {-1.25, "1899-12-29 06:00:00"},
        {-0.5, "1899-12-30 12:00:00"},
        {-36522.0, "1800-01-01 00:00:00"},
        {-657434.0, "0100-01-01 00:00:00"}, // the first day Access accepts
        {2958465.999988426, "9999-12-31 23:59:59"},
        {1.0 - 0.1 / 86400, "1899-12-31 00:00:00"}, // rounds into the next day
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateTimeOfSerial(c.serial).toIso(), c.iso) << c.serial;
    EXPECT_TRUE(dateTimeOfSerial(0.5).exact);
    EXPECT_FALSE(dateTimeOfSerial(0.5 + 0.4 / 86400).exact);
    EXPECT_THROW(dateTimeOfSerial(1e300), std::invalid_argument);
}

TEST(AccessValue, UnicodeTextPlainCompressedAndWithNul)
{
    // "Olá" in UTF-16LE.
    EXPECT_EQ(unicodeText(bytes({'O', 0, 'l', 0, 0xE1, 0})), "Olá");
    // Compressed: FF FE, then one byte per character.
    EXPECT_EQ(unicodeText(bytes({0xFF, 0xFE, 'T', 'i', 'n', 't', 'a'})), "Tinta");
    // A zero byte switches to two bytes per character and back.
    EXPECT_EQ(unicodeText(bytes({0xFF, 0xFE, 'a', 0x00, 0xAC, 0x20, 0x00, 'b'})), "a€b");
    // A NUL character stays in the text (uncompressed form).
    const std::string withNul = unicodeText(bytes({'a', 0, 0, 0, 'b', 0}));
    EXPECT_EQ(withNul, std::string("a\0b", 3));
    // A surrogate pair is one character.
    EXPECT_EQ(unicodeText(bytes({0x3D, 0xD8, 0xA8, 0xDC})), "\xF0\x9F\x92\xA8");
}

TEST(AccessValue, Jet3TextIsConvertedFromItsCodePage)
{
    // "Tinta ação" in Windows-1252.
    EXPECT_EQ(codePageText(bytes({'a', 0xE7, 0xE3, 'o', ' ', 0x80}), 1252), "ação €");
    // The same bytes in the Central European code page.
    EXPECT_EQ(codePageText(bytes({0x9A, 0xE8}), 1250), "šč");
    EXPECT_EQ(codePageText(bytes({0xC0}), 1251), "А");
    EXPECT_THROW(codePageText(bytes({'a'}), 99999), std::invalid_argument);
}

TEST(AccessValue, GuidTextHasItsFirstThreeGroupsLittleEndian)
{
    EXPECT_EQ(guidValue(bytes(
                  {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF})),
              "{00112233-4455-6677-8899-AABBCCDDEEFF}");
}

} // namespace
} // namespace brimora::access
