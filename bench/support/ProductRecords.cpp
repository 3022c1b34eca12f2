/*
 * Builds synthetic product records: productValues derives a record's twelve values from its code
 * and index, money formats its four prices, and appendProductRecord lays the record out as a price
 * list's lines.
 */
#include "ProductRecords.h"

#include <cstdio>

namespace brimora::bench {

// Splits cents into whole and two-digit parts, e.g. 1234 with '.' gives "12.34" and 5 gives
// "0.05".
std::string money(std::int64_t cents, char separator)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld%c%02lld", static_cast<long long>(cents / 100), separator,
                  static_cast<long long>(cents % 100));
    return buffer;
}

ProductValues productValues(std::int64_t code, std::int64_t i, const std::string& codeText, ProductStyle style)
{
    const std::string number = std::to_string(code);
    // Base is in 1000..90999 cents. Code 1000000 gives 37000000 % 90000 = 10000, so base 11000 and
    // prices 110.00, 111.50, 220.00, 220.99.
    const std::int64_t base = 1000 + (code * 37) % 90000;
    const char separator = style.decimalSeparator;
    return {codeText,
            (style.accented ? "Tinta Acr\xEDlica Fosca cor " : "Tinta Acrilica Fosca cor ") + number,
            style.accented ? "Acr\xEDlico" : "Acrilico",
            "2024",
            "GP" + std::to_string(i % 7),
            "U" + number,
            "Kelvanto",
            money(base, separator),
            money(base + 150, separator),
            money(base * 2, separator),
            money(base * 2 + 99, separator),
            "Nacional"};
}

void appendProductRecord(std::string& out, const ProductValues& values)
{
    for (const std::string& v : values) {
        out += v;
        out += "\r\n";
    }
    // The extra CR LF is the blank line that ends each record.
    out += "\r\n";
}

} // namespace brimora::bench
