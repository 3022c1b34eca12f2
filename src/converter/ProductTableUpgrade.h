#pragma once

#include <string>
#include <vector>

namespace brimora::dao {
class Database;
}

namespace brimora::converter {

struct ProductTableUpgrade {
    enum class Outcome {
        AlreadyCurrent, // the tables were in their current form: nothing touched
        Upgraded,       // `Codigo` is now text under the unique, case-blind "Id_codigo", columns declared anew
        Failed,         // nothing changed; error says why
    };
    Outcome outcome = Outcome::AlreadyCurrent;
    std::string error; // what failed and the SQL involved, when Failed
    // When Failed because codes repeat (letter case aside): the first few
    // of them, as they would be stored.
    std::vector<std::string> duplicates;
    // Codes held as floating-point numbers with a fraction: kept as the
    // text of their value ("12.5"), and worth a look by the user.
    std::vector<std::string> fractionalCodes;

    bool failed() const { return outcome == Outcome::Failed; }
};

// Brings `Produtos` to its current form when the type of `Codigo` is not
// text or cannot be read: text codes, whole numbers as their digits, under
// the unique index "Id_codigo" that compares without regard to ASCII case.
// A text `Codigo` whose "Id_codigo" still tells case apart gets that index
// rebuilt case-blind, with its uniqueness as it was. In a file, the
// columns of `Produtos` and `Embalagem` then get their current
// declarations: `Codigo` COLLATE NOCASE, amounts NUMERIC(19,4), so that
// other programs compare codes and read amounts as the converter does
// (every other column, index and row kept). All or nothing: the
// steps run in one transaction (a savepoint when the caller already holds
// one), so a failure leaves the table as it was. Never throws.
ProductTableUpgrade upgradeProductTable(dao::Database& db);

} // namespace brimora::converter
