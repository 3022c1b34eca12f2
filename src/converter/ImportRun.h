#pragma once

#include "common/MessageIcon.h"
#include "converter/ChangeHistory.h"
#include "converter/LocaleNumbers.h"
#include "converter/PriceList.h"
#include "platform/dao/Location.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::converter {

class SettingsStore;

inline constexpr std::string_view kApplicationTitle = "Kelvanto - Brimora";
inline constexpr std::string_view kDatabaseName = "Brimora.mdb";
inline constexpr std::string_view kCompactedName = "BrimoraNew.mdb";
inline constexpr std::string_view kBackupName = "Brimora.bak.mdb";
// On a server the copy taken before a wipe is this table, beside Produtos.
inline constexpr std::string_view kServerBackupTable = "Produtos_bak";
inline constexpr std::string_view kImportSucceededMessage = "Importação finalizada com sucesso !";
inline constexpr std::string_view kInvalidAdjustmentMessage = "Favor informar um válor válido para o reajuste.";
inline constexpr std::string_view kImportCancelledMessage =
    "Importação cancelada: o banco de dados ficou como estava e nenhuma configuração foi gravada.";

// The one connection setting a run makes for itself: 16 MiB of page cache,
// enough to keep the code index of a large table in memory (a million rows
// measured), well inside the memory the run may use. Everything else stays
// the database's default.
inline constexpr int kImportPageCacheKiB = 16384;
// How long compaction waits for other programs to let go of the file
// before it is skipped (the records are stored by then).
inline constexpr std::chrono::milliseconds kCompactionWait{1000};

// A run's messages are Information or Critical.
using brimora::MessageIcon;

// What a front end shows of a run: the message boxes and the
// "Lendo registro" counter. The window and the command line each give one.
class ImportReporter {
public:
    virtual ~ImportReporter() = default;
    virtual void message(MessageIcon icon, std::string_view text) = 0;
    // A list starts; the counter starts again at 1.
    virtual void listStarted(std::string_view /*path*/) {}
    // Called after every record with its number in its file.
    virtual void progress(std::int64_t /*counter*/) {}
    // Long steps with no record counter, each told as it starts: a copy
    // of the table before it is emptied, the emptying, and the commit that
    // stores what was read.
    virtual void backingUp() {}
    virtual void wiping() {}
    virtual void storing() {}
    // Another program holds the database and the run waits for it, for
    // `seconds` so far; `holders` names it when the system tells (may be
    // empty). Called about once a second until the wait ends or the run is
    // cancelled, which ends it.
    virtual void waitingForDatabase(std::int64_t /*seconds*/, std::string_view /*holders*/) {}
    // The records are stored; the database is being compacted.
    virtual void compacting() {}
    virtual void runFinished() {}
};

// What the import tab holds when "&Importar" is clicked.
struct ImportRequest {
    std::filesystem::path directory = "."; // where "Brimora.mdb" is looked up
    // Another database than "Brimora.mdb" in `directory`: a file, or a
    // server (see DatabaseChoice).
    std::optional<dao::Location> database;
    // Texts of the two path boxes; a relative path is taken from `directory`.
    std::string produtos;
    std::string componentes;
    bool ckProd = false;        // "Produtos"
    bool ckComp = false;        // "Componentes"
    bool ckApagar = false;      // "Zerar informações já existentes"
    bool ckWindows = false;     // "Programa Windows"
    std::string reajuste = "0"; // text of the adjustment box
    NumberLocale locale;        // how the user writes numbers
    // The whole run in a transaction that is rolled back: no settings, no
    // backup, no compaction.
    bool dryRun = false;
    // Compact the database at the end of a run that wrote to it.
    bool compact = true;
    // Where the three settings of the end of a run go; none: not written.
    SettingsStore* settings = nullptr;
    // Set from another thread (or a signal handler) to stop the run between
    // two records: everything it wrote is rolled back, nothing is compacted
    // and no setting is written.
    const std::atomic<bool>* cancel = nullptr;
    // How many runs the history keeps and from which move a price is
    // flagged; none: as the settings say (or the defaults without them).
    std::optional<HistoryOptions> history;
    // Keep the run out of the history (for measuring what recording costs;
    // the front ends always record).
    bool recordHistory = true;
};

struct ListSummary {
    bool requested = false; // its box was ticked
    std::string path;
    std::int64_t read = 0; // records met in the file
    std::int64_t inserted = 0;
    std::int64_t updated = 0;
    std::int64_t notStored = 0;
};

struct ImportFailure {
    std::string file;        // list path, or the database or settings file
    std::int64_t record = 0; // record number in its list; 0 when none
    std::string what;
};

struct ImportResult {
    enum class Outcome { Refused, Succeeded, FinishedWithErrors, Cancelled };
    Outcome outcome = Outcome::Refused;
    std::string message; // the message shown at the end (or the refusal)
    bool dryRun = false;
    ListSummary products;
    ListSummary components;
    std::vector<ImportFailure> failures; // the first ones, in order
    std::int64_t failureCount = 0;
    std::optional<std::filesystem::path> backup; // copy kept before a wipe (a file)
    std::string backupTable;                     // on a server: the table holding that copy
    bool wiped = false;
    std::int64_t wipedRows = 0;
    bool upgraded = false; // `Produtos` was brought to its current form
    bool compacted = false;
    // Why compaction was left for another run (other programs had the file
    // open): not a failure, the records are stored.
    std::string compactionSkipped;
    // What the run changed, once it is stored and recorded in the
    // database's history (run number `historyRun`); none for a dry run or
    // a run that stored nothing.
    std::optional<ChangeSummary> changes;
    std::int64_t historyRun = 0;

    std::int64_t storedRecords() const
    {
        return products.inserted + products.updated + components.inserted + components.updated;
    }
};

// How many failures a result keeps by name.
inline constexpr std::size_t kFailuresKept = 20;
// How many of them the final message names.
inline constexpr std::size_t kFailuresNamed = 5;

// True when the path can be opened for reading as a file (`Arquivo_Existe`).
bool Arquivo_Existe(const std::filesystem::path& path);

// The checks of a click on "&Importar", in their order; the message of the
// first that fails, or nothing when the run may go ahead.
std::optional<std::string> checkImport(const ImportRequest& request);

// The checks, then the run (`Importa_dados`). A refusal or the final
// message goes to the reporter and into the result.
ImportResult runImport(const ImportRequest& request, ImportReporter& reporter);

// The adjusted component price: the factor 1 + R/100 in single precision,
// the product formatted "standard" and read back, which rounds it the same
// way under every locale. Empty when the result is out of the currency range.
std::optional<Currency> adjustedComponentPrice(Currency price, double reajuste, const NumberLocale& locale);

} // namespace brimora::converter
