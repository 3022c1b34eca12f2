/*
 * Checks how a number locale is chosen and how numbers and amounts are parsed and formatted under
 * it. Each test builds a NumberLocale with forName or fromEnvironment and passes it to a free
 * function: parseLocaleNumber, parseLocaleCurrency, formatStandard or adjustedComponentPrice.
 * Currency values are compared by raw, which counts ten-thousandths, so 12,5 is raw 125000. Most
 * tests run a table of cases in a loop and stream the locale name and input into each failure
 * message, so one run reports every case that fails.
 */
#include "converter/ImportRun.h"
#include "converter/LocaleNumbers.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace brimora;
using namespace brimora::converter;
using brimora::testing::ScopedEnv;

// The codeset and modifier after the territory (".UTF-8", ".ISO-8859-1@euro") never change the
// separators. The territory can: es_MX and es_ES differ. An unknown name such as xx_YY falls back
// to "." and ",", while C, C.UTF-8, POSIX and the empty name have no grouping at all.
TEST(NumberLocale, SeparatorsByLanguageAndTerritory)
{
    const struct {
        const char* name;
        const char* decimal;
        const char* grouping;
    } cases[] = {
        {"pt_BR.UTF-8", ",", "."},
        {"pt_BR", ",", "."},
        {"de_DE.ISO-8859-1@euro", ",", "."},
        {"en_US.UTF-8", ".", ","},
        {"C", ".", ""},
        {"C.UTF-8", ".", ""},
        {"POSIX", ".", ""},
        {"", ".", ""},
        {"es_MX.UTF-8", ".", ","},
        {"es_ES.UTF-8", ",", "."},
        {"de_CH.UTF-8", ".", "'"},
        {"fr_FR.UTF-8", ",", "\xE2\x80\xAF"},
        {"xx_YY.UTF-8", ".", ","},
    };
    for (const auto& c : cases) {
        const NumberLocale locale = NumberLocale::forName(c.name);
        EXPECT_EQ(locale.decimal, c.decimal) << c.name;
        EXPECT_EQ(locale.grouping, c.grouping) << c.name;
    }
}

// LC_ALL wins over LC_NUMERIC, which wins over LANG. With none of them set, the decimal is ".".
TEST(NumberLocale, EnvironmentOrder)
{
    const struct {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        const char* decimal;
    } cases[] = {
        {"pt_BR.UTF-8", "en_US.UTF-8", "en_US.UTF-8", ","},
        {nullptr, "pt_BR.UTF-8", "en_US.UTF-8", ","},
        {"", "pt_BR.UTF-8", "C", ","}, // an empty variable is unset
        {nullptr, nullptr, "de_DE.UTF-8", ","},
        {nullptr, nullptr, "en_US.UTF-8", "."},
        {nullptr, nullptr, nullptr, "."},
    };
    // The three ScopedEnv objects live for the whole loop. Every case sets all three variables,
    // even to nullptr, so no value from an earlier case carries into the next one.
    ScopedEnv lcAll("LC_ALL", nullptr), lcNumeric("LC_NUMERIC", nullptr), lang("LANG", nullptr);
    for (const auto& c : cases) {
        lcAll.set(c.lcAll);
        lcNumeric.set(c.lcNumeric);
        lang.set(c.lang);
        EXPECT_EQ(NumberLocale::fromEnvironment().decimal, c.decimal)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcNumeric ? c.lcNumeric : "-") << " " << (c.lang ? c.lang : "-");
    }
}

// Under pt_BR "." is only a grouping separator, so ".1" and "1." are rejected. ",5" is accepted as
// 0.5. A leading group may hold one to three digits ("1234.567" fails). Every later group,
// including the one before the decimal, needs exactly three ("1.23,5" and "1.234.56" fail). Under
// fr both a plain space and the locale's own grouping bytes separate groups.
TEST(ParseLocaleNumber, AsTheUserTypesIt)
{
    const NumberLocale br = NumberLocale::forName("pt_BR.UTF-8");
    const NumberLocale us = NumberLocale::forName("en_US.UTF-8");
    const NumberLocale c = NumberLocale::forName("C");
    const NumberLocale fr = NumberLocale::forName("fr_FR.UTF-8");
    const struct {
        const NumberLocale* locale;
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {&br, "2,5", 2.5},
        {&br, "10", 10.0},
        {&br, " -3,25 ", -3.25},
        {&br, "+4", 4.0},
        {&br, "1.234,5", 1234.5},
        // A grouping separator counts only between groups of three digits:
        // elsewhere it is a mistyped decimal and must not scale the value.
        {&br, "2.5", std::nullopt},
        {&br, "12.50", std::nullopt},
        {&br, "1.234.567", 1234567.0},
        {&br, "1234.567", std::nullopt},
        {&br, "1.2345", std::nullopt},
        {&br, "1.23,5", std::nullopt},
        {&br, "1.234.56", std::nullopt},
        {&br, ",5", 0.5},
        {&br, "", std::nullopt},
        {&br, "   ", std::nullopt},
        {&br, "abc", std::nullopt},
        {&br, "2,5,1", std::nullopt},
        {&br, "-", std::nullopt},
        {&br, "1.", std::nullopt},
        {&br, ".1", std::nullopt},
        {&br, "10%", std::nullopt},
        {&us, "2.5", 2.5},
        {&us, "1,234.5", 1234.5},
        {&us, "2,5", std::nullopt},
        {&us, "2,500", 2500.0},
        {&us, "-12,345,678.9", -12345678.9},
        {&us, "1,2345", std::nullopt},
        {&c, "2.5", 2.5},
        {&c, "2,5", std::nullopt},
        {&fr, "1 234,5", 1234.5},
        {&fr,
         "1\xE2\x80\xAF"
         "234,5",
         1234.5},
    };
    for (const auto& k : cases) {
        const auto value = parseLocaleNumber(k.text, *k.locale);
        EXPECT_EQ(value, k.value) << k.locale->name << " \"" << k.text << "\"";
    }
}

// Raw counts ten-thousandths: "12,5" gives 12.5 × 10000 = 125000. "1.250,00" gives 1250 whole
// units. "12.50" fails for the same reason parseLocaleNumber rejects it.
TEST(ParseLocaleCurrency, GroupingRuleHoldsForAmountsToo)
{
    const NumberLocale br = NumberLocale::forName("pt_BR.UTF-8");
    EXPECT_EQ(parseLocaleCurrency("12.50", br), std::nullopt);
    EXPECT_EQ(parseLocaleCurrency("1.250,00", br), Currency::fromUnits(1250));
    EXPECT_EQ(parseLocaleCurrency("12,5", br), Currency::fromRaw(125000));
}

// Doubles such as 1.005 and 2.675 sit just below the written half in binary, so printf-style
// "%.2f" would give 1.00 and 2.67. The expected 1,01 and 2,68 need rounding of the decimal value.
// -0.001 rounds to zero and is printed with no minus sign. 999.995 carries into a new thousands
// group. 1.1f widens to about 1.10000002, and times 10 it still prints 11.00. 922337203685477 is
// the whole-unit part of INT64_MAX ten-thousandths.
TEST(FormatStandard, GroupsAndRoundsHalvesAwayFromZero)
{
    const NumberLocale br = NumberLocale::forName("pt_BR.UTF-8");
    const NumberLocale us = NumberLocale::forName("en_US.UTF-8");
    const NumberLocale c = NumberLocale::forName("C");
    const struct {
        const NumberLocale* locale;
        double value;
        const char* text;
    } cases[] = {
        {&br, 1234.5, "1.234,50"},
        {&br, 0.0, "0,00"},
        {&br, 0.005, "0,01"},
        {&br, 1.005, "1,01"},
        {&br, 2.675, "2,68"},
        {&br, -2.675, "-2,68"},
        {&br, -0.001, "0,00"},
        {&br, 999.995, "1.000,00"},
        {&br, 1234567.891, "1.234.567,89"},
        {&br, 3.3333, "3,33"},
        {&us, 10.0 * static_cast<double>(1.1f), "11.00"},
        {&us, 1234.5, "1,234.50"},
        {&c, 1234.5, "1234.50"},
        {&br, 922337203685477.0, "922.337.203.685.477,00"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(formatStandard(k.value, *k.locale), k.text) << k.locale->name << " " << k.value;
}

// Reajuste is a percentage. Raw 100000 is 10.0000, and +10% gives 11.0000 (raw 110000). Raw 33333
// is 3.3333, which at 0% comes back as 3.33 (raw 33300). So the price is always rounded to two
// decimals, and the result must be the same under every locale listed.
TEST(AdjustedComponentPrice, TwoDecimalsReadBackUnderEveryLocale)
{
    const struct {
        std::int64_t priceRaw;
        double reajuste;
        std::int64_t expectedRaw;
    } cases[] = {
        {100000, 10.0, 110000},          {100000, -10.0, 90000}, {33333, 0.0, 33300},
        {12345678, 2.5, 12654300}, // 1234.5678 * 1.025 = 1265.4320 -> 1265.43
        {10000000000, 0.0, 10000000000},
    };
    for (const char* name : {"pt_BR.UTF-8", "en_US.UTF-8", "C", "fr_FR.UTF-8", "de_CH.UTF-8"}) {
        const NumberLocale locale = NumberLocale::forName(name);
        for (const auto& k : cases) {
            const auto price = adjustedComponentPrice(Currency::fromRaw(k.priceRaw), k.reajuste, locale);
            ASSERT_TRUE(price.has_value()) << name << " " << k.priceRaw;
            EXPECT_EQ(price->raw(), k.expectedRaw) << name << " " << k.priceRaw << " " << k.reajuste;
        }
    }
    // 900000000000000 units doubled by +100% is 1.8e15, past the largest Currency (about 9.22e14
    // units), so no price is returned.
    EXPECT_FALSE(adjustedComponentPrice(Currency::fromUnits(900000000000000), 100.0, NumberLocale::forName("pt_BR"))
                     .has_value());
}
