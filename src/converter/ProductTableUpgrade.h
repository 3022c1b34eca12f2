#pragma once

#include <string>

namespace brimora::dao {
class Database;
}

namespace brimora::converter {

struct ProductTableUpgrade {
    enum class Outcome {
        AlreadyCurrent,  // `Codigo` was text: nothing touched
        Upgraded,        // `Codigo` is now text under the unique "Id_codigo"
        Failed,          // nothing changed; error says why
    };
    Outcome outcome = Outcome::AlreadyCurrent;
    std::string error;  // what failed and the SQL involved, when Failed

    bool failed() const { return outcome == Outcome::Failed; }
};

// Brings `Produtos` to its current form when the type of `Codigo` is not
// text or cannot be read. All or nothing: the steps run in one
// transaction (a savepoint when the caller already holds one), so a
// failure leaves the table as it was. Never throws.
ProductTableUpgrade upgradeProductTable(dao::Database& db);

} // namespace brimora::converter
