/*
 * Reads and writes numbers the way a user's locale does, using a built-in table of decimal and
 * grouping separators keyed by language and territory. NumberLocale::forName resolves a locale
 * name against that table. canonical turns typed text into a plain form such as "-1234.5", which
 * parseLocaleNumber hands to from_chars and parseLocaleCurrency hands to parseMoney. For output,
 * standardHundredths rounds a magnitude to whole hundredths as a digit string; formatStandard
 * groups and punctuates it, and roundStandard turns it into a Currency.
 */
#include "converter/LocaleNumbers.h"

#include "converter/PriceList.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brimora::converter {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";           // U+00A0
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF"; // U+202F

// One entry of kRules: the separators used under a language, or under a language with a territory.
// Both fields are UTF-8 and may be more than one byte long.
struct LanguageRule {
    std::string_view language; // "pt", or "pt_PT" for a territory of its own
    std::string_view decimal;
    std::string_view grouping;
};

// Territories first: a lookup tries "ll_TT", then "ll".
constexpr std::array kRules = {
    LanguageRule{"pt_PT", ",", kNoBreakSpace},
    LanguageRule{"fr_CA", ",", kNoBreakSpace},
    LanguageRule{"de_CH", ".", "'"},
    LanguageRule{"de_LI", ".", "'"},
    LanguageRule{"it_CH", ".", "'"},
    LanguageRule{"fr_CH", ",", kNarrowNoBreakSpace},
    LanguageRule{"es_MX", ".", ","},
    LanguageRule{"es_US", ".", ","},
    LanguageRule{"es_PR", ".", ","},
    LanguageRule{"es_DO", ".", ","},
    LanguageRule{"es_GT", ".", ","},
    LanguageRule{"es_HN", ".", ","},
    LanguageRule{"es_NI", ".", ","},
    LanguageRule{"es_PA", ".", ","},
    LanguageRule{"es_SV", ".", ","},
    LanguageRule{"en_ZA", ",", kNoBreakSpace},
    // Decimal comma, point grouping.
    LanguageRule{"pt", ",", "."},
    LanguageRule{"de", ",", "."},
    LanguageRule{"es", ",", "."},
    LanguageRule{"it", ",", "."},
    LanguageRule{"nl", ",", "."},
    LanguageRule{"da", ",", "."},
    LanguageRule{"tr", ",", "."},
    LanguageRule{"el", ",", "."},
    LanguageRule{"id", ",", "."},
    LanguageRule{"vi", ",", "."},
    LanguageRule{"ro", ",", "."},
    LanguageRule{"hr", ",", "."},
    LanguageRule{"sl", ",", "."},
    LanguageRule{"sr", ",", "."},
    LanguageRule{"bs", ",", "."},
    LanguageRule{"ca", ",", "."},
    LanguageRule{"gl", ",", "."},
    LanguageRule{"eu", ",", "."},
    LanguageRule{"is", ",", "."},
    LanguageRule{"az", ",", "."},
    LanguageRule{"ka", ",", "."},
    LanguageRule{"mk", ",", "."},
    // Decimal comma, space grouping.
    LanguageRule{"fr", ",", kNarrowNoBreakSpace},
    LanguageRule{"ru", ",", kNarrowNoBreakSpace},
    LanguageRule{"pl", ",", kNarrowNoBreakSpace},
    LanguageRule{"cs", ",", kNarrowNoBreakSpace},
    LanguageRule{"sk", ",", kNarrowNoBreakSpace},
    LanguageRule{"uk", ",", kNarrowNoBreakSpace},
    LanguageRule{"be", ",", kNarrowNoBreakSpace},
    LanguageRule{"bg", ",", kNarrowNoBreakSpace},
    LanguageRule{"hu", ",", kNarrowNoBreakSpace},
    LanguageRule{"fi", ",", kNarrowNoBreakSpace},
    LanguageRule{"sv", ",", kNarrowNoBreakSpace},
    LanguageRule{"nb", ",", kNarrowNoBreakSpace},
    LanguageRule{"nn", ",", kNarrowNoBreakSpace},
    LanguageRule{"no", ",", kNarrowNoBreakSpace},
    LanguageRule{"et", ",", kNarrowNoBreakSpace},
    LanguageRule{"lt", ",", kNarrowNoBreakSpace},
    LanguageRule{"lv", ",", kNarrowNoBreakSpace},
    LanguageRule{"kk", ",", kNarrowNoBreakSpace},
    LanguageRule{"sq", ",", kNarrowNoBreakSpace},
    LanguageRule{"af", ",", kNarrowNoBreakSpace},
};

// True for the plain space and the two no-break space constants. A locale whose grouping is any of
// these accepts all three when parsing.
bool isSpaceGrouping(std::string_view grouping)
{
    return grouping == " " || grouping == kNoBreakSpace || grouping == kNarrowNoBreakSpace;
}

// Length of the grouping separator at text[i], or 0. Where the locale groups
// with a space, any of the usual spaces is taken, as people type them.
std::size_t groupingAt(std::string_view text, std::size_t i, const NumberLocale& locale)
{
    // An empty grouping means the locale groups no digits, so no separator is ever recognised.
    if (locale.grouping.empty())
        return 0;
    const std::string_view rest = text.substr(i);
    if (isSpaceGrouping(locale.grouping)) {
        for (const std::string_view space : {std::string_view(" "), kNoBreakSpace, kNarrowNoBreakSpace}) {
            if (rest.starts_with(space))
                return space.size();
        }
        return 0;
    }
    // Other separators must match exactly, e.g. "'" under de_CH.
    return rest.starts_with(locale.grouping) ? locale.grouping.size() : 0;
}

// The number in plain form ("-1234.5"), or empty when the text is not one.
std::string canonical(std::string_view text, const NumberLocale& locale)
{
    // Only space and tab are trimmed. A no-break space before or after the number reaches the loop
    // as a separator with no group around it and is rejected.
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);

    std::string out;
    std::size_t i = 0;
    // A leading '+' is accepted and dropped; only '-' reaches the output.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            out += '-';
        ++i;
    }
    bool anyDigit = false;
    bool inFraction = false;
    // A grouping separator only counts where it splits the whole part into
    // groups of three: "2,5" under a comma grouping is a typo for 2.5, not
    // 25, and reading it as 25 would silently scale the value.
    bool grouped = false;
    std::size_t groupDigits = 0; // whole-part digits since the last separator
    // True before any separator has been seen, or when the group after the last separator has
    // exactly three digits.
    auto groupsClosed = [&] { return !grouped || groupDigits == 3; };
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            out += c;
            anyDigit = true;
            if (!inFraction)
                ++groupDigits;
            ++i;
            continue;
        }
        // The decimal separator is tried before grouping, so it wins where both could match. Once
        // in the fraction, a second decimal or grouping separator makes the text invalid.
        if (!inFraction && text.substr(i).starts_with(locale.decimal)) {
            if (!groupsClosed())
                return {};
            out += '.';
            inFraction = true;
            i += locale.decimal.size();
            continue;
        }
        const std::size_t group = inFraction ? 0 : groupingAt(text, i, locale);
        // The first group may have one to three digits. Under pt, "1.234,5" passes: 1 digit,
        // separator, 3 digits, then the decimal, giving "1234.5". "12345.678" fails because five
        // digits precede the separator.
        const bool firstGroupFits = !grouped && groupDigits >= 1 && groupDigits <= 3;
        if (group > 0 && (firstGroupFits || (grouped && groupDigits == 3))) {
            grouped = true;
            groupDigits = 0;
            i += group;
            continue;
        }
        return {};
    }
    // Rejects a sign alone and text with no digits. Also rejects a whole part whose last group is
    // short, e.g. "1.23" under pt, where "." groups.
    if (!anyDigit || (!inFraction && !groupsClosed()))
        return {};
    return out;
}

} // namespace

// Strips "@modifier" and ".codeset": "pt_BR.UTF-8" looks up "pt_BR" and then "pt". The table has
// no pt_BR entry, so it gets comma decimal and point grouping.
NumberLocale NumberLocale::forName(std::string_view localeName)
{
    NumberLocale locale;
    locale.name = std::string(localeName);
    std::string_view base = localeName;
    if (const auto at = base.find('@'); at != std::string_view::npos)
        base = base.substr(0, at);
    if (const auto dot = base.find('.'); dot != std::string_view::npos)
        base = base.substr(0, dot);
    // Empty, "C" and "POSIX" keep the defaults: decimal point, no grouping.
    if (base.empty() || base == "C" || base == "POSIX")
        return locale;
    // With no '_', find gives npos and substr keeps the whole base, so the same key is looked up
    // twice.
    const std::string_view language = base.substr(0, base.find('_'));
    for (const std::string_view key : {base, language}) {
        for (const auto& rule : kRules) {
            if (rule.language == key) {
                locale.decimal = std::string(rule.decimal);
                locale.grouping = std::string(rule.grouping);
                return locale;
            }
        }
    }
    // Every other language: point and comma, as in English.
    locale.grouping = ",";
    return locale;
}

NumberLocale NumberLocale::fromEnvironment()
{
    // The first set, non-empty variable decides, even when its value is not in the table. LC_ALL=C
    // therefore wins over any LANG.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return forName(value);
    }
    return forName("C");
}

std::optional<double> parseLocaleNumber(std::string_view text, const NumberLocale& locale)
{
    const std::string plain = canonical(text, locale);
    if (plain.empty())
        return std::nullopt;
    double value = 0;
    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    // from_chars always reads '.', whatever the C locale, which matches canonical's output.
    const auto result = std::from_chars(first, last, value);
    // Text too large for a double gives an error code and is rejected, as is any non-finite value.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Currency> parseLocaleCurrency(std::string_view text, const NumberLocale& locale)
{
    const std::string plain = canonical(text, locale);
    if (plain.empty())
        return std::nullopt;
    return parseMoney(plain);
}

namespace {

// Adds one to a string of decimal digits.
void increment(std::string& digits)
{
    // Carries from the right: "199" becomes "200", and "99" becomes "100" through the inserted
    // leading one.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Puts the separator before each run of three digits counted from the right: "1234567" with "."
// gives "1.234.567".
std::string group(std::string_view integer, const std::string& separator)
{
    if (separator.empty())
        return std::string(integer);
    std::string out;
    const std::size_t n = integer.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0 && (n - k) % 3 == 0)
            out += separator;
        out += integer[k];
    }
    return out;
}

} // namespace

namespace {

// The hundredths of a magnitude as the standard format rounds them: at 15
// significant digits first, then halves away from zero. At least three digits.
std::string standardHundredths(double magnitude)
{
    // Fifteen significant digits, rounded as printf's "%.14e" rounds them.
    char buffer[64];
    // Scientific form with 14 digits after the point gives 15 significant digits; 1.005 becomes
    // "1.00500000000000e+00".
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    *written.ptr = '\0';
    // buffer: d.dddddddddddddde[+-]xx
    std::string mantissa;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            mantissa += *p;
    }
    // The exponent says where the mantissa's first digit sits: 0 for ones, 2 for hundreds.
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Only a zero magnitude gives an all-zero mantissa.
    const bool zero = mantissa.find_first_not_of('0') == std::string::npos;

    // Hundredths: the digits up to the second decimal.
    const int keep = zero ? 0 : exponent + 1 + 2;
    std::string cents;
    // keep counts the exponent + 1 whole digits plus two decimals. For 1.005: exponent 0, keep 3,
    // cents "100"; the next digit '5' rounds it up to "101". Below 0.001 the exponent is -4 or
    // less, keep is negative, and the result is zero.
    if (zero || keep < 0) {
        cents = "0";
    } else if (keep >= static_cast<int>(mantissa.size())) {
        cents = mantissa + std::string(static_cast<std::size_t>(keep) - mantissa.size(), '0');
    } else {
        // keep 0 means only the rounding digit matters: 0.005 has mantissa "5...", so "0" becomes
        // "1", one hundredth.
        cents = keep == 0 ? "0" : mantissa.substr(0, static_cast<std::size_t>(keep));
        if (mantissa[static_cast<std::size_t>(keep)] >= '5')
            increment(cents);
    }
    // Padding to three digits leaves at least one whole digit: "1" (0.01) becomes "001".
    while (cents.size() < 3)
        cents.insert(cents.begin(), '0');
    return cents;
}

} // namespace

std::string formatStandard(double value, const NumberLocale& locale)
{
    if (!std::isfinite(value))
        return {};
    const bool negative = std::signbit(value);
    const std::string cents = standardHundredths(std::fabs(value));
    // The last two digits are the hundredths; everything before them is the whole part.
    const std::size_t integerDigits = cents.size() - 2;
    const bool resultZero = cents.find_first_not_of('0') == std::string::npos;

    std::string out;
    // No minus sign when the rounded result is zero, so -0.001 shows as "0,00" under pt.
    if (negative && !resultZero)
        out += '-';
    out += group(std::string_view(cents).substr(0, integerDigits), locale.grouping);
    out += locale.decimal;
    out += cents.substr(integerDigits);
    return out;
}

std::optional<Currency> roundStandard(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const std::string cents = standardHundredths(std::fabs(value));
    const std::size_t integerDigits = cents.size() - 2;
    // The plain form always uses '.', since parseMoney reads it, whatever the locale.
    std::string plain = std::signbit(value) ? "-" : "";
    plain.append(cents, 0, integerDigits);
    plain += '.';
    plain.append(cents, integerDigits);
    return parseMoney(plain);
}

std::string formatAmount(Currency amount, const NumberLocale& locale)
{
    // Pads to at least two decimals and swaps the point: "12.5" becomes "12,50" under pt. Text
    // without a point is returned unchanged.
    std::string text = amount.toString();
    const auto point = text.find('.');
    if (point != std::string::npos) {
        while (text.size() - point - 1 < 2)
            text += '0';
        text.replace(point, 1, locale.decimal);
    }
    return text;
}

} // namespace brimora::converter
