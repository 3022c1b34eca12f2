#pragma once

// The product records the import benchmarks write: one generator, so that
// the file engine's and the server's figures come from the same kind of
// records.

#include <array>
#include <cstdint>
#include <string>

namespace brimora::bench {

// Cents as a list writes them, with the given decimal separator.
std::string money(std::int64_t cents, char separator);

struct ProductStyle {
    char decimalSeparator = ',';
    // Descriptions in Windows-1252 with accented letters, as a shop's lists
    // come; plain ASCII otherwise (text that is the same in UTF-8).
    bool accented = true;
};

// The twelve values of record `i` of code `code`, in the list's order.
using ProductValues = std::array<std::string, 12>;
ProductValues productValues(std::int64_t code, std::int64_t i, const std::string& codeText, ProductStyle style);

// Appends a record as a price list carries it: a line a value, CR LF, and a
// blank line after.
void appendProductRecord(std::string& out, const ProductValues& values);

} // namespace brimora::bench
