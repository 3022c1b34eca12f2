#pragma once

#include "common/Currency.h"

#include <optional>
#include <string>
#include <string_view>

namespace brimora::converter {

// How the user's locale writes numbers. Taken from our own table of
// languages and territories, so it works whether or not the locale is
// generated on the machine.
struct NumberLocale {
    std::string name;          // as the environment gave it, e.g. "pt_BR.UTF-8"
    std::string decimal = "."; // UTF-8
    std::string grouping;      // UTF-8; empty: the locale groups no digits

    // "C"/"POSIX" and anything not in the table: point, no grouping.
    static NumberLocale forName(std::string_view localeName);
    // LC_ALL, then LC_NUMERIC, then LANG (the first one set and not empty).
    static NumberLocale fromEnvironment();
};

// A number as the user types it: blanks around it, an optional sign, digits
// with the locale's grouping separators between them, the locale's decimal
// separator and more digits. Empty text, or anything else, is not a number.
std::optional<double> parseLocaleNumber(std::string_view text, const NumberLocale& locale);

// Same syntax read exactly into a currency (four decimals, ties to even).
// Empty when the text is not a number or the amount does not fit.
std::optional<Currency> parseLocaleCurrency(std::string_view text, const NumberLocale& locale);

// The named number format "standard": grouping separators, at least one
// digit before the decimal separator and exactly two after it, halves
// rounded away from zero. The value is taken at 15 significant digits first,
// as the platform's number formatting does, so 1.005 gives "1.01".
std::string formatStandard(double value, const NumberLocale& locale);

// The amount formatStandard shows, as a currency, whatever the locale.
// Empty when the value is not finite or the amount does not fit.
std::optional<Currency> roundStandard(double value);

// An amount written with the locale's decimal separator and no grouping,
// two to four decimals ("12,50", "0,1234" under pt_BR), for messages.
std::string formatAmount(Currency amount, const NumberLocale& locale);

} // namespace brimora::converter
