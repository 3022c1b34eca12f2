#pragma once

#include "common/Currency.h"
#include "common/Failure.h"
#include "converter/ProductStore.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brimora::dao {
class Database;
}

namespace brimora::converter {

class SettingsStore;

// Every import is remembered in the database it changed, in two tables of
// its own whose names no shop table uses: one row per run, one row per
// value the run changed.
inline constexpr std::string_view kRunsTable = "brimora_importacoes";
inline constexpr std::string_view kChangesTable = "brimora_alteracoes";

// Settings of the history, each a section of "Kelvanto.ini" under the key
// "Arquivo Brimora" as the others: how many runs are kept, and from which
// change in percent a price is flagged.
inline constexpr std::string_view kSectionHistoryRuns = "HistoricoImportacoes";
inline constexpr std::string_view kSectionFlagPercent = "AlertaVariacao";
inline constexpr int kDefaultRunsKept = 50;
inline constexpr double kDefaultFlagPercent = 50.0;

struct HistoryOptions {
    int runsKept = kDefaultRunsKept;
    double flagPercent = kDefaultFlagPercent;
};

// The two settings, with their defaults for a missing or unreadable value
// (a count below 1 or a percentage that is not a positive number).
HistoryOptions loadHistoryOptions(SettingsStore& store);

// What happened to one value of one product.
enum class ChangeKind {
    Changed,  // the row was there; this column moved from `before` to `after`
    Inserted, // a new row (one change per price column it was given)
    Removed,  // a wipe took the row and the run did not bring it back
};

struct Change {
    std::int64_t run = 0;
    std::int64_t order = 0; // its place within the run
    std::string code;
    std::string description;
    ProductColumn column = ProductColumn::PrecoConcentrado;
    ChangeKind kind = ChangeKind::Changed;
    std::optional<std::string> before; // the value as text; none: NULL, or no row
    std::optional<std::string> after;
};

// The columns whose changes are counted as prices.
constexpr bool isPriceColumn(ProductColumn column)
{
    return column == ProductColumn::PrecoConcentrado || column == ProductColumn::PrecoDiluido;
}
constexpr bool isAmountColumn(ProductColumn column)
{
    return column >= ProductColumn::CustoConcentrado && column <= ProductColumn::PrecoDiluido;
}

// A value as the history keeps it: amounts as plain decimals with a point
// ("12.5"), texts as they are; NULL as none.
std::optional<std::string> historyText(const dao::Value& value);
// An amount read back from the history; none when the text is not one.
std::optional<Currency> parseHistoryAmount(std::string_view text);
// The change of a price in percent; none when it was 0 or not a number.
std::optional<double> changePercent(const Change& change);

// One of the largest moves of a run.
struct PriceMove {
    std::string code;
    std::string description;
    ProductColumn column = ProductColumn::PrecoConcentrado;
    Currency before;
    Currency after;
    double percent = 0;
};

// What a run did to the prices, as the summary after it says.
struct ChangeSummary {
    std::int64_t rose = 0;
    std::int64_t fell = 0;
    std::int64_t stayed = 0;
    std::int64_t newProducts = 0;
    std::int64_t removedProducts = 0; // by a wipe, not brought back
    std::int64_t otherChanges = 0;    // values of other columns that changed
    std::int64_t flagged = 0;         // moved by more than the threshold
    double flagPercent = kDefaultFlagPercent;
    std::vector<PriceMove> largestRises; // at most five, largest first
    std::vector<PriceMove> largestFalls;

    std::int64_t pricesChanged() const { return rose + fell; }
};

inline constexpr std::size_t kLargestMovesShown = 5;

// Whether a change is beyond the threshold: a price that moved by more
// than it in percent, or one that rose from nothing.
bool isFlagged(const Change& change, double flagPercent);

// The summary of a run from its changes (for a run read back from the
// history: `stayed` is what the run record says).
ChangeSummary summarize(std::span<const Change> changes, double flagPercent, std::int64_t stayed = 0);

// One price move as a summary needs it: no description and the amounts
// already read, so that a run that moves a million prices keeps a few
// dozen bytes for each until its summary is made.
struct PriceStep {
    std::string code;
    std::int64_t order = 0; // the change's place within the run
    ProductColumn column = ProductColumn::PrecoConcentrado;
    std::optional<Currency> before;
    std::optional<Currency> after;
};

// The price part of a summary (rose, fell, stayed, flagged, the largest
// moves) from a run's price moves in their order; `descriptionOf` names a
// product only for the few moves the summary lists.
ChangeSummary summarizePrices(std::span<const PriceStep> steps, double flagPercent, std::int64_t stayed,
                              const std::function<std::string(const PriceStep&)>& descriptionOf);

// One remembered run.
struct RunRecord {
    std::int64_t id = 0;
    std::string when;              // local time, "2026-12-13 15:30:00"
    std::string kind = "importacao"; // or "desfazer"
    std::optional<std::int64_t> undoes;   // the run an undo took back
    std::optional<std::int64_t> undoneBy; // the undo that took this run back
    std::string produtos;
    std::int64_t produtosRead = 0;
    std::string componentes;
    std::int64_t componentesRead = 0;
    std::string reajuste;
    bool wipe = false;
    bool windowsProgram = false;
    std::int64_t inserted = 0;
    std::int64_t updated = 0;
    std::int64_t notStored = 0;
    std::int64_t removed = 0; // rows a wipe took
    std::int64_t stayed = 0;  // prices of updated rows that did not move
    std::string backup;       // the copy kept before a wipe: a file, or a table
    std::string user;
    std::string machine;

    bool isUndo() const { return kind == "desfazer"; }
};

inline constexpr std::string_view kRunKindImport = "importacao";
inline constexpr std::string_view kRunKindUndo = "desfazer";

// Who and where, for a run record.
std::string currentUser();
std::string currentMachine();
std::string localTimeNow();

// Records one run's changes, inside the run's transaction. Only what moved
// is written; a wipe's rows are held until the run ends, so that a record
// that brings a row back is measured against what it held before.
class ChangeRecorder {
public:
    ChangeRecorder(dao::Database& db, HistoryOptions options);

    // Makes the tables when the database has none, checks them, and takes
    // the run's number. Throws Failure when the history cannot be kept (a
    // table damaged or edited by hand): the run must not go on unrecorded,
    // or a later undo would take back rows it does not know were changed.
    void begin();

    // The columns the product table has: a missing one is neither read nor
    // written, so it never counts as a change.
    void setColumnsPresent(const std::array<bool, kProductColumnCount>& present) { m_present = present; }

    // A row a wipe removed.
    void removed(const ProductValues& row);
    // A batch stored and what storing each record did.
    void stored(std::span<const RegistroProduto> batch, std::span<const StoreOutcome> outcomes);

    // Writes what is left, the run's record and drops the runs beyond the
    // limit. Throws dao::Error / Failure; the caller's transaction then
    // takes everything back.
    void finish(RunRecord record);

    std::int64_t runId() const { return m_run; }
    const ChangeSummary& summary() const { return m_summary; }

private:
    void add(Change change);
    void flush();
    void recordUpdate(const RegistroProduto& record, const ProductValues& before);
    void recordInsert(const RegistroProduto& record);

    dao::Database& m_db;
    HistoryOptions m_options;
    std::array<bool, kProductColumnCount> m_present{};
    std::int64_t m_run = 0;
    std::int64_t m_order = 0;
    std::vector<Change> m_pending;
    // Rows a wipe took, by code folded to lower case.
    std::unordered_map<std::string, ProductValues> m_removed;
    std::int64_t m_removedCount = 0;
    // The price moves seen so far, for the summary.
    std::vector<PriceStep> m_priceSteps;
    std::int64_t m_stayed = 0;
    std::int64_t m_newProducts = 0;
    std::int64_t m_otherChanges = 0;
    ChangeSummary m_summary;
};

// Reading the history back. Each throws Failure with a sentence for the
// user when the history is missing or damaged.
class HistoryReader {
public:
    explicit HistoryReader(dao::Database& db);

    bool exists();
    // Runs, newest first.
    std::vector<RunRecord> runs();
    std::optional<RunRecord> run(std::int64_t id);
    // One run's changes, in their order.
    std::vector<Change> changes(std::int64_t run);
    // Every change of one product (code without regard to letter case),
    // oldest first.
    std::vector<Change> changesOf(std::string_view code);

private:
    std::vector<Change> readChanges(const std::string& where, const std::string& order, std::size_t expected = 0);
    void check();
    dao::Database& m_db;
};

// Taking a run back.
struct UndoRequest {
    std::optional<std::int64_t> run; // none: the last run not yet undone
    bool skipChanged = false;        // leave rows changed since as they are
    bool dryRun = false;             // say what would happen, store nothing
    std::string user;
    std::string machine;
};

struct ChangedSince {
    std::string code;
    std::string why; // "PrecoConcentrado é 12.5, a importação deixou 11.0"
};

struct UndoResult {
    enum class Outcome {
        Done,     // stored and recorded
        WouldDo,  // a dry run: what it would do, nothing stored
        Refused,  // nothing to undo, a later run in the way, rows changed since
        Failed,   // the database failed on the way: nothing stored
    };
    Outcome outcome = Outcome::Refused;
    std::int64_t run = 0;
    std::int64_t undoRun = 0;    // the record of this undo
    std::int64_t restored = 0;   // rows given their values back
    std::int64_t deleted = 0;    // rows the run had inserted, removed
    std::int64_t reinserted = 0; // rows a wipe had taken, brought back
    std::int64_t skipped = 0;    // rows changed since, left as they are
    bool fromBackup = false;     // a wipe run, taken back from its copy
    std::vector<ChangedSince> changedSince;
    std::string message;
};

// Undoes a run in one transaction, recorded as a run of its own. Reads the
// history inside that transaction, so that of two undos at once the second
// sees the first. Nothing is stored unless the outcome is Done.
UndoResult undoRun(dao::Database& db, const UndoRequest& request, HistoryOptions options = {});

// A column's name for people and for the history.
std::string_view columnName(ProductColumn column);
std::optional<ProductColumn> columnNamed(std::string_view name);

} // namespace brimora::converter
