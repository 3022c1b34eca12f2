#pragma once

#include "common/Currency.h"
#include "platform/dao/Location.h"

#include <filesystem>
#include <optional>
#include <string>

namespace brimora::converter {

inline constexpr const char* kPackagingSavedMessage = "Preços da embalagens gravados com sucesso.";

// The amounts of the first row of `Embalagem` in table order. An amount
// that could not be read (missing database or table, no row, NULL) is
// empty, so the caller keeps what it showed.
struct PackagingPrices {
    std::optional<Currency> lata;
    std::optional<Currency> galao;
    // Why nothing could be read; empty when the database was read (even if
    // the table had no row). Loading never reports to the user, but a front
    // end may show this.
    std::string error;
};

PackagingPrices loadPackagingPrices(const std::filesystem::path& dbPath);
PackagingPrices loadPackagingPrices(const dao::Location& database);

struct PackagingSave {
    bool ok = false;
    std::string error; // what failed, when !ok
};

// Stores both amounts in the first row of `Embalagem` (adding it when the
// table is empty), or neither. Never throws. While an import holds the
// database the save waits for it within the busy timeout, then fails.
PackagingSave savePackagingPrices(const std::filesystem::path& dbPath, Currency lata, Currency galao);
PackagingSave savePackagingPrices(const dao::Location& database, Currency lata, Currency galao);

} // namespace brimora::converter
