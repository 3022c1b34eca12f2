#pragma once

#include "common/Currency.h"
#include "common/Failure.h"
#include "converter/LocaleNumbers.h"
#include "platform/dao/Location.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brimora::converter {

inline constexpr const char* kPackagingSavedMessage = "Preços da embalagens gravados com sucesso.";
inline constexpr std::string_view kPackagingCancelledMessage =
    "Gravação cancelada: os preços das embalagens ficaram como estavam.";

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

// A save that was done.
struct PackagingSave {
    // The amounts stored.
    Currency lata;
    Currency galao;
    // An amount the caller left as it was shown that another program had
    // changed since: the stored one was kept (keptMessage says so).
    bool lataKept = false;
    bool galaoKept = false;
};

// What the user is told of the amounts a save kept, with their values as
// the locale writes them; empty when none was.
std::string keptMessage(const PackagingSave& save, const NumberLocale& locale);

// What a save changes. An amount without a value keeps the stored one,
// read inside the save's transaction, so that another program's change
// committed meanwhile is not overwritten; `shownX` is what the caller last
// showed of an amount it leaves, to tell the user when that changed.
struct PackagingUpdate {
    std::optional<Currency> lata;
    std::optional<Currency> galao;
    std::optional<Currency> shownLata;
    std::optional<Currency> shownGalao;
};

// Called about once a second while another program holds the database
// beyond a few seconds, with the seconds waited and who holds it (may be
// empty); false gives up.
using PackagingWait = std::function<bool(std::int64_t seconds, const std::string& holders)>;

Result<PackagingSave> savePackagingPrices(const dao::Location& database, const PackagingUpdate& update,
                                          const PackagingWait& wait = {});

// Stores both amounts in the first row of `Embalagem` (adding it when the
// table is empty), or neither; the failure says why. Never throws. While
// an import holds the database the save waits for it within the busy
// timeout, then fails.
Result<PackagingSave> savePackagingPrices(const std::filesystem::path& dbPath, Currency lata, Currency galao);
Result<PackagingSave> savePackagingPrices(const dao::Location& database, Currency lata, Currency galao);

} // namespace brimora::converter
