/*
 * Checks the value types the program shares across layers. Static asserts pin down that the stored
 * colour (OleColor), the resolved colour (RgbColor) and bare integers never convert implicitly
 * into one another. Runtime tests cover colour packing and printing, system-colour lookup through
 * a SystemColors table, half-open Rect edges, half-even rounding, Currency's fixed four decimals,
 * and Windows-1252 to UTF-8 conversion and validation.
 */
#include "common/CodePage.h"
#include "common/Currency.h"
#include "common/OleColor.h"
#include "common/Rect.h"
#include "common/Rounding.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <type_traits>

using namespace brimora;

// A stored colour reaches a pen, brush or pixel only through resolveColor:
// neither colour type stands in for the other or for a bare number.
static_assert(!std::is_convertible_v<OleColor, RgbColor>);
static_assert(!std::is_convertible_v<RgbColor, OleColor>);
// is_convertible tests only implicit conversion, so explicit construction such as
// OleColor{0x80000005} below still compiles.
static_assert(!std::is_convertible_v<std::uint32_t, OleColor>);
static_assert(!std::is_convertible_v<std::uint32_t, RgbColor>);
static_assert(!std::is_convertible_v<OleColor, std::uint32_t>);

TEST(OleColor, AnRgbValueIsStoredAsItsOwnNumber)
{
    // rgb packs red in the low byte: 0x38, 0x50, 0x98 give 0x00985038, and OleColor keeps that
    // number unchanged.
    EXPECT_EQ(OleColor(rgb(0x38, 0x50, 0x98)).value(), 0x00985038u);
    EXPECT_FALSE(isSystemColor(OleColor(rgb(255, 255, 255))));
    EXPECT_TRUE(isSystemColor(kSysButtonFace));
    std::ostringstream text;
    text << kSysButtonFace << " " << rgb(1, 2, 3);
    // Both types print as 0x followed by eight uppercase hex digits.
    EXPECT_EQ(text.str(), "0x8000000F 0x00030201");
}

TEST(OleColor, SystemColoursResolveThroughTheClassicScheme)
{
    const SystemColors& classic = classicSystemColors();
    EXPECT_EQ(resolveColor(kSysButtonFace, classic), rgb(212, 208, 200));
    EXPECT_EQ(resolveColor(kSysButtonText, classic), rgb(0, 0, 0));
    // A value with the high bit set is a system colour whose index is taken from the table; here 5
    // resolves to white in the classic scheme.
    EXPECT_EQ(resolveColor(OleColor{0x80000005}, classic), rgb(255, 255, 255));
    // Only the low byte names the system colour.
    EXPECT_EQ(resolveColor(OleColor{0x8000FF0F}, classic), rgb(212, 208, 200));
    // RGB values pass unchanged.
    EXPECT_EQ(resolveColor(OleColor{0x00985038}, classic), RgbColor{0x00985038});

    SystemColors changed = classic;
    // Index 15 is the low byte of kSysButtonFace. Changing a copy of the table changes only
    // lookups that pass that copy, so classic still resolves to its own value.
    changed[15] = rgb(1, 2, 3);
    EXPECT_EQ(resolveColor(kSysButtonFace, changed), rgb(1, 2, 3));
    EXPECT_EQ(resolveColor(kSysButtonFace, classic), rgb(212, 208, 200));
}

TEST(Rect, RightAndBottomAreExclusive)
{
    // Fields are left, top, right, bottom: width is 5−2=3, and x=5 or y=7 lie just outside. A
    // rectangle starting at x=5 only touches the edge, so the intersection is empty.
    const Rect r{2, 3, 5, 7};
    EXPECT_EQ(r.width(), 3);
    EXPECT_TRUE(r.contains(4, 6));
    EXPECT_FALSE(r.contains(5, 6));
    EXPECT_FALSE(r.contains(4, 7));
    EXPECT_TRUE(r.intersected(Rect{5, 0, 9, 9}).isEmpty());
}

TEST(Rounding, TiesGoToTheEvenNeighbour)
{
    struct Case {
        double in;
        std::int64_t out;
    };
    // Only exact halves go to the even neighbour (2.5→2, −1.5→−2); 2.4999 and 2.5001 round to the
    // nearest as usual.
    for (const Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}})
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(Currency, ConvertsToTheNearestTenThousandth)
{
    // raw is the value times 10000, rounded: 12.34567 gives 123456.7, which rounds to 123457. 1e15
    // gives 1e19, past the int64 maximum of about 9.22e18, so no value is returned;
    // 922337203685477.0 gives about 9.2233720368547e18, which still fits.
    EXPECT_EQ(Currency::fromDouble(12.5)->raw(), 125000);
    EXPECT_EQ(Currency::fromDouble(12.34567)->raw(), 123457);
    EXPECT_EQ(Currency::fromDouble(-3.33333)->raw(), -33333);
    EXPECT_FALSE(Currency::fromDouble(1e15).has_value());
    EXPECT_FALSE(Currency::fromDouble(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_TRUE(Currency::fromDouble(922337203685477.0).has_value());
}

TEST(Currency, PrintsPlainDecimalText)
{
    // Text keeps at least one decimal (0 prints "0.0") and drops trailing zeros; the most negative
    // raw value prints exactly, with all four decimals.
    EXPECT_EQ(Currency::fromRaw(125000).toString(), "12.5");
    EXPECT_EQ(Currency::fromRaw(0).toString(), "0.0");
    EXPECT_EQ(Currency::fromRaw(-31416).toString(), "-3.1416");
    EXPECT_EQ(Currency::fromRaw(std::numeric_limits<std::int64_t>::min()).toString(), "-922337203685477.5808");
}

TEST(CodePage, Windows1252RoundTripsThroughUtf8)
{
    // 0x81 has no Windows-1252 character, so it passes through as U+0081 and still converts back
    // to the same byte.
    const std::string cp1252 = "Pre\xE7o \x80 gal\xE3o \x96 \x81";
    const std::string utf8 = cp1252ToUtf8(cp1252);
    EXPECT_EQ(utf8, "Pre\xC3\xA7o \xE2\x82\xAC gal\xC3\xA3o \xE2\x80\x93 \xC2\x81");
    EXPECT_EQ(utf8ToCp1252(utf8), cp1252);
    // A character outside the code page becomes '?', so such text does not survive a round trip.
    EXPECT_EQ(utf8ToCp1252("\xE4\xB8\xAD"), "?");
}

TEST(CodePage, RecognisesValidUtf8)
{
    EXPECT_TRUE(isValidUtf8("plain"));
    EXPECT_TRUE(isValidUtf8("Pre\xC3\xA7o"));
    EXPECT_FALSE(isValidUtf8("Pre\xE7o"));
    EXPECT_FALSE(isValidUtf8("\xC3"));         // cut short
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));     // overlong
}
