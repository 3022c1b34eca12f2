/*
 * Records, stores and reads back a history of product-table imports in two database tables: one
 * row per run and one row per changed value. A ChangeRecorder is driven through a run: begin
 * checks or creates the tables and picks the run id, removed and stored feed it the rows a wipe
 * took and the outcome of each stored record, and finish writes what is left, the run row, prunes
 * old runs and builds a ChangeSummary. Changes are buffered and written in slices, while price
 * moves are kept aside for the summary. HistoryReader checks the tables' shape before reading runs
 * and changes back, and summarize rebuilds a summary from changes read later.
 */
#include "converter/ChangeHistory.h"
#include "converter/HistoryTables.h"

#include "common/NoCase.h"
#include "converter/Settings.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <pwd.h>
#include <unistd.h>

namespace brimora::converter {

namespace {

// The tables' columns, in the order they are created and written.
struct ColumnOf {
    // Column name as created in the table and checked, case-insensitively, on every later open.
    const char* name;
    // A dao type code; only its family (as dao::familyOf gives it) must match an existing table.
    int type;
};

// Run-table columns; writeRun writes and HistoryReader::runs reads values by position in exactly
// this order, so any change here must be made in all three places.
constexpr std::array kRunColumns = {
    ColumnOf{"id", dao::dbLong},
    ColumnOf{"quando", dao::dbText},
    ColumnOf{"tipo", dao::dbText},
    ColumnOf{"desfaz", dao::dbLong},
    ColumnOf{"desfeita_por", dao::dbLong},
    ColumnOf{"produtos", dao::dbText},
    ColumnOf{"produtos_lidos", dao::dbLong},
    ColumnOf{"componentes", dao::dbText},
    ColumnOf{"componentes_lidos", dao::dbLong},
    ColumnOf{"reajuste", dao::dbText},
    ColumnOf{"zerar", dao::dbLong},
    ColumnOf{"programa_windows", dao::dbLong},
    ColumnOf{"inseridos", dao::dbLong},
    ColumnOf{"atualizados", dao::dbLong},
    ColumnOf{"nao_gravados", dao::dbLong},
    ColumnOf{"removidos", dao::dbLong},
    ColumnOf{"sem_alteracao", dao::dbLong},
    ColumnOf{"copia", dao::dbText},
    ColumnOf{"usuario", dao::dbText},
    ColumnOf{"maquina", dao::dbText},
};

// Change-table columns, in the order writeChanges writes them and readChanges indexes row[0] to
// row[7].
constexpr std::array kChangeColumns = {
    ColumnOf{"importacao", dao::dbLong}, ColumnOf{"ordem", dao::dbLong},  ColumnOf{"codigo", dao::dbText},
    ColumnOf{"descricao", dao::dbText},  ColumnOf{"coluna", dao::dbText}, ColumnOf{"tipo", dao::dbText},
    ColumnOf{"antes", dao::dbText},      ColumnOf{"depois", dao::dbText},
};

// Created together with the changes table; it covers (importacao, ordem), the keys every read of
// one run filters and sorts by.
constexpr std::string_view kChangesIndex = "brimora_alteracoes_importacao";
// A run's changes go to the table in slices of this many, so that a large
// run never holds them all.
constexpr std::size_t kFlushEvery = 8192;

// Inverse of kindNamed; the name is what the tipo column of the changes table stores.
std::string_view kindName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Changed: return "alterado";
    case ChangeKind::Inserted: return "novo";
    case ChangeKind::Removed: return "removido";
    }
    // Reached only for a value outside the enumerators, which is then stored as an ordinary
    // change.
    return "alterado";
}

// Exact, case-sensitive match against the names kindName writes; any other text yields none, which
// readChanges treats as a damaged table.
std::optional<ChangeKind> kindNamed(std::string_view name)
{
    if (name == "alterado")
        return ChangeKind::Changed;
    if (name == "novo")
        return ChangeKind::Inserted;
    if (name == "removido")
        return ChangeKind::Removed;
    return std::nullopt;
}

// Builds the user-facing message for a table that does not look as this code left it, naming the
// table and the reason and telling the user to rename or delete it so a fresh history starts.
std::string damaged(std::string_view table, std::string_view why)
{
    return "o histórico de importações (tabela " + std::string(table) + ") está danificado ou foi alterado à mão: "
           + std::string(why) + "; renomeie ou apague a tabela para que um novo histórico seja começado";
}

// Both tables as this program made them: the same columns in the same
// order (extra, missing or reordered columns would put values in the
// wrong place).
void checkTable(dao::Database& db, std::string_view table, std::span<const ColumnOf> columns)
{
    // Columns are compared by position against the expected list, so a rename, a reorder or an
    // added column all fail here before any value is read or written.
    const dao::TableDef def = db.tableDef(table);
    const auto& fields = def.fields();
    if (fields.size() != columns.size())
        throw Failure(damaged(table, "tem " + std::to_string(fields.size()) + " colunas em vez de "
                                         + std::to_string(columns.size())),
                      std::string(table));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Names compare without ASCII case, so a table whose engine reports "ID" for "id" still
        // passes.
        if (!equalsNoCase(fields[i].name, columns[i].name))
            throw Failure(damaged(table, "a coluna " + std::to_string(i + 1) + " é \"" + fields[i].name
                                             + "\" em vez de \"" + columns[i].name + "\""),
                          std::string(table));
        // Only the type family must match, so a column the engine reports with a related type
        // still passes.
        if (dao::familyOf(fields[i].type) != dao::familyOf(columns[i].type))
            throw Failure(damaged(table, "a coluna \"" + fields[i].name + "\" tem o tipo " + fields[i].declaredType),
                          std::string(table));
    }
}

// Turns a column list into the form createTable takes, keeping the order.
std::vector<dao::ColumnSpec> specs(std::span<const ColumnOf> columns)
{
    std::vector<dao::ColumnSpec> out;
    for (const ColumnOf& c : columns)
        out.push_back({c.name, c.type});
    return out;
}

// Whole numbers read back from the history; a text that is not one means
// the table was edited by hand.
std::int64_t wholeNumber(std::string_view text, std::string_view table)
{
    // Only the part before the first point is parsed, so "12.0" reads as 12; the part after it is
    // not examined.
    std::int64_t value = 0;
    // A server may give an integer column back as "12"; a file as "12" or,
    // edited by hand, "12.0".
    const auto point = text.find('.');
    const std::string_view digits = point == std::string_view::npos ? text : text.substr(0, point);
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Rejects an empty text, an overflow of int64 and trailing characters: "12" gives 12, while
    // "", "12a" and ".5" throw.
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        throw Failure(damaged(table, "o valor \"" + std::string(text) + "\" não é um número inteiro"),
                      std::string(table));
    return value;
}

// Numbers built into SQL text are only ever formatted from int64, so they contain nothing but
// digits and a sign.
std::string sqlNumber(std::int64_t n)
{
    return std::to_string(n);
}

// The text the history stores for one column of a record: strings as they are, amounts through
// Currency::toString, so they compare with what historyText gives for a stored value.
std::optional<std::string> recordText(const RegistroProduto& r, ProductColumn column)
{
    switch (column) {
    case ProductColumn::Codigo: return r.Codigo;
    case ProductColumn::Descricao: return r.Descricao;
    case ProductColumn::Grupo: return r.Grupo;
    case ProductColumn::Ano: return r.Ano;
    case ProductColumn::GrupoPreco: return r.GrupoPreco;
    case ProductColumn::CodigoUniversal: return r.CodigoUniversal;
    case ProductColumn::Marca: return r.Marca;
    case ProductColumn::CustoConcentrado: return r.CustoConcentrado.toString();
    case ProductColumn::CustoDiluido: return r.CustoDiluido.toString();
    case ProductColumn::PrecoConcentrado: return r.PrecoConcentrado.toString();
    case ProductColumn::PrecoDiluido: return r.PrecoDiluido.toString();
    case ProductColumn::Origem: return r.Origem;
    }
    // Only for a value outside the enumerators.
    return std::nullopt;
}

// Relies on the enumerators running from 0 in the same order as kProductColumnNames.
ProductColumn columnAt(std::size_t i)
{
    return static_cast<ProductColumn>(i);
}

} // namespace

namespace history_tables {

// Codes are the same product without regard to ASCII letter case, as the
// product table finds them.
std::string codeKey(std::string_view code)
{
    // Key for maps and duplicate counts; "AB-1" and "ab-1" give the same key, letters beyond ASCII
    // are left as they are.
    return lowerAscii(code);
}

// Decides whether a column's old and new texts differ for the history; recordUpdate writes a
// change only when this is false.
bool sameValue(ProductColumn column, const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    // Amounts compare by value when both texts parse, so "12.5" equals "12.5000"; if either fails
    // to parse, the plain texts decide.
    if (isAmountColumn(column)) {
        // A missing amount equals only another missing amount; an empty text is not treated as
        // missing here.
        if (!a || !b)
            return a.has_value() == b.has_value();
        const auto x = parseHistoryAmount(*a);
        const auto y = parseHistoryAmount(*b);
        if (x && y)
            return *x == *y;
        return *a == *b;
    }
    // An empty text and no text read the same to anyone looking at the row.
    return a.value_or(std::string()) == b.value_or(std::string());
}

} // namespace history_tables

using history_tables::codeKey;
using history_tables::sameValue;

std::string_view columnName(ProductColumn column)
{
    // Indexes the names table directly, so the value must be one of the enumerators.
    return kProductColumnNames[static_cast<std::size_t>(column)];
}

std::optional<ProductColumn> columnNamed(std::string_view name)
{
    // Case-insensitive linear search; readChanges uses it to map the stored coluna text back to a
    // column.
    for (std::size_t i = 0; i < kProductColumnCount; ++i)
        if (equalsNoCase(kProductColumnNames[i], name))
            return columnAt(i);
    return std::nullopt;
}

// Reads the two history settings; each falls back to HistoryOptions' default unless its text
// parses in full.
HistoryOptions loadHistoryOptions(SettingsStore& store)
{
    HistoryOptions options;
    const std::string runs = store.read(kSectionHistoryRuns, kSettingsKey, "", kWholeSetting);
    int kept = 0;
    const auto r = std::from_chars(runs.data(), runs.data() + runs.size(), kept);
    // Only a whole positive count replaces the default: "0", "-3", "5x" and "" all leave runsKept
    // as it was, which keeps prune's count at least 1.
    if (!runs.empty() && r.ec == std::errc() && r.ptr == runs.data() + runs.size() && kept >= 1)
        options.runsKept = kept;
    const std::string flag = store.read(kSectionFlagPercent, kSettingsKey, "", kWholeSetting);
    double percent = 0;
    const auto f = std::from_chars(flag.data(), flag.data() + flag.size(), percent);
    // The percent must also be finite and above zero, so "nan", "inf" and "0" keep the default
    // threshold.
    if (!flag.empty() && f.ec == std::errc() && f.ptr == flag.data() + flag.size() && std::isfinite(percent)
        && percent > 0)
        options.flagPercent = percent;
    return options;
}

// Turns a value read from the product table into the text the history stores, none for NULL.
std::optional<std::string> historyText(const dao::Value& value)
{
    struct Visitor {
        std::optional<std::string> operator()(dao::Null) const { return std::nullopt; }
        std::optional<std::string> operator()(const std::string& s) const { return s; }
        // An integer is read as whole currency units, so 12 becomes the text of 12.00 as Currency
        // writes it.
        std::optional<std::string> operator()(std::int64_t n) const { return Currency::fromUnits(n).toString(); }
        std::optional<std::string> operator()(double d) const
        {
            // A double becomes an amount when Currency can hold it; otherwise it is kept as 17
            // significant digits so that no precision is lost in the text.
            if (const auto c = Currency::fromDouble(d))
                return c->toString();
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.17g", d);
            return std::string(buffer);
        }
        std::optional<std::string> operator()(Currency c) const { return c.toString(); }
    };
    return std::visit(Visitor{}, value);
}

// Reads back the amount texts this history writes: an optional sign, digits and at most four
// significant decimals; anything else gives none, and sameValue then falls back to comparing
// texts.
std::optional<Currency> parseHistoryAmount(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    bool negative = false;
    std::size_t i = 0;
    // A lone sign with no digits is rejected below by the digits flag.
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        ++i;
    }
    std::int64_t units = 0;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool digits = false;
    bool point = false;
    // Bounds the integer part before each multiply so that units times 10 and then times the scale
    // cannot overflow int64.
    constexpr std::int64_t kLimit = INT64_MAX / Currency::kScale / 10;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // Only the first point is a decimal point; a second one fails the digit test below.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        digits = true;
        if (!point) {
            if (units > kLimit)
                return std::nullopt;
            units = units * 10 + (c - '0');
        } else if (fractionDigits < 4) {
            fraction = fraction * 10 + (c - '0');
            ++fractionDigits;
        } else if (c != '0') {
            return std::nullopt; // more than four decimals: not an amount we wrote
        }
    }
    if (!digits)
        return std::nullopt;
    // Pads the fraction to four places: "12.5" gives fraction 5 with one digit, padded to 5000, so
    // raw is 12 times the scale plus 5000.
    while (fractionDigits++ < 4)
        fraction *= 10;
    const std::int64_t raw = units * Currency::kScale + fraction;
    return Currency::fromRaw(negative ? -raw : raw);
}

namespace {

// Percent change from before to after, e.g. 10.00 to 12.50 gives 25 and 10.00 to 8.00 gives -20;
// none when either side is missing or before is zero.
std::optional<double> percentBetween(std::optional<Currency> before, std::optional<Currency> after)
{
    if (!before || !after || before->raw() == 0)
        return std::nullopt;
    // Divides by the absolute before value so the sign still shows the direction when before is
    // negative.
    return (static_cast<double>(after->raw()) - static_cast<double>(before->raw())) * 100.0
           / std::abs(static_cast<double>(before->raw()));
}

// None both for a missing text and for one that is not an amount.
std::optional<Currency> amountOf(const std::optional<std::string>& text)
{
    return text ? parseHistoryAmount(*text) : std::nullopt;
}

// A price that moved by more than the threshold, or one that rose from
// nothing (0 or NULL), which no percentage measures.
bool flaggedBetween(std::optional<Currency> before, std::optional<Currency> after, double flagPercent)
{
    // With a measurable percent, only a move strictly beyond the threshold counts: at 10, a change
    // of exactly 10% is not flagged.
    if (const auto percent = percentBetween(before, after))
        return std::abs(*percent) > flagPercent;
    // No percent: flagged only when the price ends non-zero, so NULL or 0 to 5.00 is flagged,
    // while 5.00 to NULL or 0 to 0 is not.
    return after && after->raw() != 0;
}

} // namespace

// Percent for one stored change, none when its texts are not both amounts or before is zero.
std::optional<double> changePercent(const Change& change)
{
    return percentBetween(amountOf(change.before), amountOf(change.after));
}

bool isFlagged(const Change& change, double flagPercent)
{
    // Only edits of price columns can be flagged; inserted and removed products never are.
    if (change.kind != ChangeKind::Changed || !isPriceColumn(change.column))
        return false;
    return flaggedBetween(amountOf(change.before), amountOf(change.after), flagPercent);
}

namespace {

// The code without regard to ASCII letter case, hashed with the column: a
// product's moves in one column sort next to each other without a copy
// of its code.
std::uint64_t stepHash(const PriceStep& step)
{
    // Mixes each ASCII-lowered byte of the code and then the column into a 64-bit value by xor and
    // multiply; equal codes in any letter case hash alike, and collisions are sorted apart by the
    // full comparison in summarizePrices.
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : step.code)
        h = (h ^ static_cast<unsigned char>(asciiLower(c))) * 1099511628211ull;
    return (h ^ static_cast<std::uint64_t>(step.column)) * 1099511628211ull;
}

// Three-way comparison on ASCII-lowered unsigned bytes; when one is a prefix of the other, the
// shorter sorts first.
int compareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = asciiLower(a[i]);
        const char y = asciiLower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

// Reduces the price steps of a run to counts and the largest rises and falls; descriptionOf names
// only the products listed, so the caller decides where descriptions come from.
ChangeSummary summarizePrices(std::span<const PriceStep> steps, double flagPercent, std::int64_t stayed,
                              const std::function<std::string(const PriceStep&)>& descriptionOf)
{
    ChangeSummary summary;
    summary.flagPercent = flagPercent;
    // Starts from the caller's count of products whose prices stayed; moves that return to their
    // start are added to it below.
    summary.stayed = stayed;
    // A code met twice in one run is one move, from its first value to its
    // last: the steps of one product and column, in their order, sort next
    // to each other.
    struct Entry {
        std::uint64_t hash;
        // Index into steps; a run must hold fewer than 2^32 price steps for this to stay exact.
        std::uint32_t at;
    };
    std::vector<Entry> entries(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i)
        entries[i] = {stepHash(steps[i]), static_cast<std::uint32_t>(i)};
    // True when two entries are the same product and column; the hash test is only a quick first
    // check.
    auto sameMove = [&](const Entry& x, const Entry& y) {
        return x.hash == y.hash && steps[x.at].column == steps[y.at].column
               && equalsNoCase(steps[x.at].code, steps[y.at].code);
    };
    // Sorts by hash, column, code without case and finally input order, so each product-column's
    // steps are adjacent and in the order they happened.
    std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
        if (x.hash != y.hash)
            return x.hash < y.hash;
        const PriceStep& a = steps[x.at];
        const PriceStep& b = steps[y.at];
        if (a.column != b.column)
            return a.column < b.column;
        if (const int c = compareNoCase(a.code, b.code); c != 0)
            return c < 0;
        return x.at < y.at;
    });
    struct Candidate {
        double percent;
        const PriceStep* first;
        const PriceStep* last;
    };
    std::vector<Candidate> rises;
    std::vector<Candidate> falls;
    // Each pass takes one group of adjacent equal moves and judges it from the first step's before
    // to the last step's after.
    for (std::size_t k = 0; k < entries.size();) {
        std::size_t end = k + 1;
        while (end < entries.size() && sameMove(entries[k], entries[end]))
            ++end;
        const PriceStep& first = steps[entries[k].at];
        const PriceStep& last = steps[entries[end - 1].at];
        k = end;
        // For counting rises and falls a missing price counts as zero, so NULL to 5.00 counts as a
        // rise.
        const Currency b = first.before.value_or(Currency{});
        const Currency a = last.after.value_or(Currency{});
        if (a > b)
            ++summary.rose;
        else if (a < b)
            ++summary.fell;
        else
            ++summary.stayed; // moved and came back within the run
        if (flaggedBetween(first.before, last.after, flagPercent))
            ++summary.flagged;
        // A price that moved and came back within the run is neither.
        if (const auto percent = percentBetween(first.before, last.after); percent && *percent != 0)
            (*percent > 0 ? rises : falls).push_back({*percent, &first, &last});
    }
    // Keeps at most kLargestMovesShown moves, largest rise or deepest fall first; equal percents
    // order by code, compared with case, and then by first step order so the result does not
    // depend on the sort.
    auto keepLargest = [&](std::vector<Candidate>& list, bool rising) {
        auto larger = [rising](const Candidate& x, const Candidate& y) {
            if (x.percent != y.percent)
                return rising ? x.percent > y.percent : x.percent < y.percent;
            if (x.first->code != y.first->code)
                return x.first->code < y.first->code;
            return x.first->order < y.first->order;
        };
        const std::size_t n = std::min(list.size(), kLargestMovesShown);
        std::partial_sort(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n), list.end(), larger);
        std::vector<PriceMove> out;
        for (std::size_t k = 0; k < n; ++k) {
            const Candidate& c = list[k];
            // The description is taken from the last step of the move, the most recent one in the
            // run.
            out.push_back({c.first->code, descriptionOf(*c.last), c.first->column,
                           c.first->before.value_or(Currency{}), c.last->after.value_or(Currency{}), c.percent});
        }
        return out;
    };
    summary.largestRises = keepLargest(rises, true);
    summary.largestFalls = keepLargest(falls, false);
    return summary;
}

// Rebuilds a summary from changes read back from the history; each step's order is its index in
// changes, which the description lookup relies on.
ChangeSummary summarize(std::span<const Change> changes, double flagPercent, std::int64_t stayed)
{
    std::vector<PriceStep> steps;
    std::vector<std::string> newCodes;
    std::vector<std::string> removedCodes;
    std::int64_t otherChanges = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        // Inserted and removed changes count by distinct code key, so a product's several inserted
        // price rows count once.
        if (change.kind == ChangeKind::Inserted) {
            newCodes.push_back(codeKey(change.code));
        } else if (change.kind == ChangeKind::Removed) {
            removedCodes.push_back(codeKey(change.code));
        } else if (!isPriceColumn(change.column)) {
            ++otherChanges;
        } else {
            steps.push_back({change.code, static_cast<std::int64_t>(i), change.column, amountOf(change.before),
                             amountOf(change.after)});
        }
    }
    ChangeSummary summary = summarizePrices(steps, flagPercent, stayed, [&](const PriceStep& step) {
        return changes[static_cast<std::size_t>(step.order)].description;
    });
    // Sorts and counts unique keys in place, giving the number of distinct products.
    auto distinct = [](std::vector<std::string>& codes) {
        std::sort(codes.begin(), codes.end());
        return static_cast<std::int64_t>(std::unique(codes.begin(), codes.end()) - codes.begin());
    };
    summary.newProducts = distinct(newCodes);
    summary.removedProducts = distinct(removedCodes);
    summary.otherChanges = otherChanges;
    return summary;
}

std::string currentUser()
{
    // Falls back to the numeric effective user id when no account name is found.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return entry->pw_name;
    return std::to_string(::geteuid());
}

std::string currentMachine()
{
    // Zeroed and passed one byte short, so the name is always terminated even when it is
    // truncated.
    char name[256] = {};
    // An empty name means the host name could not be read.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

// Local time as "YYYY-MM-DD HH:MM:SS", the form kept in the quando column.
std::string localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

// ---- Writing ---------------------------------------------------------------

namespace history_tables {

// Creates either table when it is missing and otherwise checks its columns, so a table left by
// hand in another shape stops the run before anything is written.
void ensureTables(dao::Database& db)
{
    if (!db.hasTable(kRunsTable))
        db.createTable(kRunsTable, specs(kRunColumns));
    else
        checkTable(db, kRunsTable, kRunColumns);
    if (!db.hasTable(kChangesTable)) {
        db.createTable(kChangesTable, specs(kChangeColumns));
        // The index exists only when this code created the table; an existing table is checked for
        // columns but not for the index.
        db.execute("CREATE INDEX " + std::string(kChangesIndex) + " ON " + std::string(kChangesTable)
                   + " (importacao, ordem)");
    } else {
        checkTable(db, kChangesTable, kChangeColumns);
    }
}

// Takes the highest id from both tables, so a run whose change rows remain but whose run row is
// missing still has its number passed over.
std::int64_t nextRunId(dao::Database& db)
{
    std::int64_t last = 0;
    for (const auto& [table, column] : {std::pair{kRunsTable, "id"}, std::pair{kChangesTable, "importacao"}}) {
        const auto texts = db.texts("SELECT MAX(" + std::string(column) + ") FROM " + std::string(table));
        // An empty result or an empty text counts as no runs, so the first run of a new history
        // gets 1.
        if (!texts.empty() && !texts.front().empty())
            last = std::max(last, wholeNumber(texts.front(), table));
    }
    return last + 1;
}

void writeChanges(dao::Database& db, std::span<const Change> changes)
{
    // With nothing to write, no writer is opened.
    if (changes.empty())
        return;
    dao::RowWriter writer = db.appendRows(kChangesTable);
    auto optionalText = [&writer](const std::optional<std::string>& text) {
        if (text)
            writer.text(*text);
        else
            writer.null();
    };
    // Values go in kChangeColumns order; a missing before or after text is written as NULL, not as
    // an empty text.
    for (const Change& c : changes) {
        writer.integer(c.run);
        writer.integer(c.order);
        writer.text(c.code);
        writer.text(c.description);
        writer.text(columnName(c.column));
        writer.text(kindName(c.kind));
        optionalText(c.before);
        optionalText(c.after);
        writer.endRow();
    }
    // One finish for the whole slice, after every row has ended.
    writer.finish();
}

void writeRun(dao::Database& db, const RunRecord& r)
{
    dao::RowWriter writer = db.appendRows(kRunsTable);
    auto optionalNumber = [&writer](const std::optional<std::int64_t>& n) {
        if (n)
            writer.integer(*n);
        else
            writer.null();
    };
    // Values go in kRunColumns order; flags are stored as 0 or 1, and a missing undo link as NULL.
    writer.integer(r.id);
    writer.text(r.when);
    writer.text(r.kind);
    optionalNumber(r.undoes);
    optionalNumber(r.undoneBy);
    writer.text(r.produtos);
    writer.integer(r.produtosRead);
    writer.text(r.componentes);
    writer.integer(r.componentesRead);
    writer.text(r.reajuste);
    writer.integer(r.wipe ? 1 : 0);
    writer.integer(r.windowsProgram ? 1 : 0);
    writer.integer(r.inserted);
    writer.integer(r.updated);
    writer.integer(r.notStored);
    writer.integer(r.removed);
    writer.integer(r.stayed);
    writer.text(r.backup);
    writer.text(r.user);
    writer.text(r.machine);
    writer.endRow();
    writer.finish();
}

// Keeps the newest `kept` runs; the oldest go with their changes.
void prune(dao::Database& db, int kept)
{
    // Run ids newest first; kept must be at least 1.
    const auto ids = db.texts("SELECT id FROM " + std::string(kRunsTable) + " ORDER BY id DESC");
    if (ids.size() <= static_cast<std::size_t>(kept))
        return;
    // The kept-th newest id is the cut: with kept 3 and ids 9, 8, 7, 5, it is 7, and run 5 and its
    // changes are deleted.
    const std::int64_t oldestKept = wholeNumber(ids[static_cast<std::size_t>(kept) - 1], kRunsTable);
    // Changes go first, then runs, by the same cut, so no run row is left without its changes.
    db.execute("DELETE FROM " + std::string(kChangesTable) + " WHERE importacao < " + sqlNumber(oldestKept));
    db.execute("DELETE FROM " + std::string(kRunsTable) + " WHERE id < " + sqlNumber(oldestKept));
}

} // namespace history_tables

using namespace history_tables;

ChangeRecorder::ChangeRecorder(dao::Database& db, HistoryOptions options) : m_db(db), m_options(options)
{
    // Every column is compared by default; recordUpdate skips the ones marked not present.
    m_present.fill(true);
}

// Must run before any add, which stamps each change with the run id chosen here.
void ChangeRecorder::begin()
{
    ensureTables(m_db);
    m_run = nextRunId(m_db);
}

// Stamps the change with the run and a 1-based order that keeps counting across flushed slices, so
// ordem is unique within a run.
void ChangeRecorder::add(Change change)
{
    change.run = m_run;
    change.order = ++m_order;
    // Only edits feed the summary's price steps and other-changes count; inserts and removals are
    // counted where they are recorded.
    if (change.kind == ChangeKind::Changed) {
        if (isPriceColumn(change.column))
            m_priceSteps.push_back(
                {change.code, change.order, change.column, amountOf(change.before), amountOf(change.after)});
        else
            ++m_otherChanges;
    }
    m_pending.push_back(std::move(change));
    // Writes a slice once kFlushEvery changes are waiting, so memory stays bounded for a large
    // run.
    if (m_pending.size() >= kFlushEvery)
        flush();
}

// Writes the waiting changes, if any, and empties the buffer.
void ChangeRecorder::flush()
{
    writeChanges(m_db, m_pending);
    m_pending.clear();
}

// Called for each row a wipe takes out of the product table before the run stores its records.
void ChangeRecorder::removed(const ProductValues& row)
{
    // Counted even when the row has no code and so cannot be matched later.
    ++m_removedCount;
    const auto code = historyText(row[static_cast<std::size_t>(ProductColumn::Codigo)]);
    if (!code)
        return;
    // Keyed by code without ASCII case; a later row with the same key replaces the earlier one.
    m_removed.insert_or_assign(codeKey(*code), row);
}

namespace {

// Whether a stored value and a record's value are the same, decided on the
// values themselves where their kinds allow; none where only their texts
// can tell (a number in a text column, an amount kept as text). Saves
// writing out the texts of the many values an import leaves as they were.
std::optional<bool> sameStored(ProductColumn column, const dao::Value& was, const RegistroProduto& record)
{
    // For amounts, compares a stored Currency, integer or convertible double with the record's
    // value directly; any other stored kind gives none, and the caller compares texts.
    if (isAmountColumn(column)) {
        Currency now;
        switch (column) {
        case ProductColumn::CustoConcentrado: now = record.CustoConcentrado; break;
        case ProductColumn::CustoDiluido: now = record.CustoDiluido; break;
        case ProductColumn::PrecoConcentrado: now = record.PrecoConcentrado; break;
        default: now = record.PrecoDiluido; break;
        }
        // A NULL amount always differs here; the text comparison then decides.
        if (std::holds_alternative<dao::Null>(was))
            return false;
        if (const auto* c = std::get_if<Currency>(&was))
            return *c == now;
        if (const auto* n = std::get_if<std::int64_t>(&was))
            return Currency::fromUnits(*n) == now;
        if (const auto* d = std::get_if<double>(&was)) {
            if (const auto c = Currency::fromDouble(*d))
                return *c == now;
        }
        return std::nullopt;
    }
    // For text columns only a stored string or NULL can be judged; NULL matches an empty record
    // value.
    const std::string* now = nullptr;
    switch (column) {
    case ProductColumn::Descricao: now = &record.Descricao; break;
    case ProductColumn::Grupo: now = &record.Grupo; break;
    case ProductColumn::Ano: now = &record.Ano; break;
    case ProductColumn::GrupoPreco: now = &record.GrupoPreco; break;
    case ProductColumn::CodigoUniversal: now = &record.CodigoUniversal; break;
    case ProductColumn::Marca: now = &record.Marca; break;
    case ProductColumn::Origem: now = &record.Origem; break;
    // The code column and any other column not listed cannot be judged here.
    default: return std::nullopt;
    }
    if (std::holds_alternative<dao::Null>(was))
        return now->empty();
    if (const auto* text = std::get_if<std::string>(&was))
        return *text == *now;
    return std::nullopt;
}

} // namespace

// Writes one change per column whose stored and new values differ, and counts the product as
// stayed when none of its price columns changed, even if other columns did.
void ChangeRecorder::recordUpdate(const RegistroProduto& record, const ProductValues& before)
{
    bool pricesStayed = true;
    for (std::size_t i = 0; i < kProductColumnCount; ++i) {
        const ProductColumn column = columnAt(i);
        // The code is what identifies the product, so it is never recorded as changed.
        if (!m_present[i] || column == ProductColumn::Codigo)
            continue;
        // Only a sure "same" skips the column; "differs" and "can't tell" both go on to the text
        // comparison.
        if (sameStored(column, before[i], record).value_or(false))
            continue;
        std::optional<std::string> was = historyText(before[i]);
        std::optional<std::string> now = recordText(record, column);
        if (sameValue(column, was, now))
            continue;
        if (isPriceColumn(column))
            pricesStayed = false;
        // Run and order are left at 0 for add to fill in.
        add({0, 0, record.Codigo, record.Descricao, column, ChangeKind::Changed, std::move(was), std::move(now)});
    }
    if (pricesStayed)
        ++m_stayed;
}

// Records a new product as inserted rows with no before value.
void ChangeRecorder::recordInsert(const RegistroProduto& record)
{
    ++m_newProducts;
    // The row's prices are what a later look at the product's history
    // needs; the first is written always, so that an undo finds the row.
    for (const ProductColumn column : {ProductColumn::PrecoConcentrado, ProductColumn::PrecoDiluido}) {
        const auto value = recordText(record, column);
        // The second price is left out when it is zero; the first is always written.
        if (column == ProductColumn::PrecoDiluido && record.PrecoDiluido.raw() == 0)
            continue;
        add({0, 0, record.Codigo, record.Descricao, column, ChangeKind::Inserted, std::nullopt, value});
    }
}

// Pairs each record with its outcome up to the shorter of the two spans.
void ChangeRecorder::stored(std::span<const RegistroProduto> batch, std::span<const StoreOutcome> outcomes)
{
    const std::size_t n = std::min(batch.size(), outcomes.size());
    for (std::size_t k = 0; k < n; ++k) {
        const RegistroProduto& record = batch[k];
        const StoreOutcome& outcome = outcomes[k];
        switch (outcome.kind) {
        case StoreOutcome::Kind::NotStored: break;
        case StoreOutcome::Kind::Updated:
            // Updated but unchanged counts as stayed with no rows; an update with no before row
            // records nothing.
            if (outcome.unchanged)
                ++m_stayed;
            else if (outcome.before)
                recordUpdate(record, *outcome.before);
            break;
        case StoreOutcome::Kind::Inserted:
            // A non-empty map means a wipe removed rows at the start of the run.
            if (!m_removed.empty()) {
                // After a wipe: the row the table held before the run is
                // what this record changed.
                const auto found = m_removed.find(codeKey(record.Codigo));
                if (found != m_removed.end()) {
                    recordUpdate(record, found->second);
                    // Taken out of the map so that finish does not report it as removed.
                    m_removed.erase(found);
                    break;
                }
            }
            recordInsert(record);
            break;
        }
    }
}

// Closes the run: records the wipe's losses, writes the remaining changes and the run row, prunes
// old runs and builds m_summary, in that order.
void ChangeRecorder::finish(RunRecord record)
{
    // Rows a wipe took and no record brought back.
    const auto notBack = static_cast<std::int64_t>(m_removed.size());
    // Each row still in the map was wiped and no record matched it; it is recorded as one removed
    // change holding its first price.
    for (const auto& [key, row] : m_removed) {
        (void)key;
        const auto code = historyText(row[static_cast<std::size_t>(ProductColumn::Codigo)]);
        const auto description = historyText(row[static_cast<std::size_t>(ProductColumn::Descricao)]);
        add({0, 0, code.value_or(std::string()), description.value_or(std::string()),
             ProductColumn::PrecoConcentrado, ChangeKind::Removed,
             historyText(row[static_cast<std::size_t>(ProductColumn::PrecoConcentrado)]), std::nullopt});
    }
    m_removed.clear();
    // Must come before the summary below, whose description lookup reads this run's rows back from
    // the table.
    flush();
    record.id = m_run;
    // The run row counts every row the wipe took, while the summary counts only the ones not
    // brought back.
    record.removed = m_removedCount;
    record.stayed = m_stayed;
    writeRun(m_db, record);
    // Safe for this run: its id is the highest, and runsKept is at least 1.
    prune(m_db, m_options.runsKept);

    // The few products the summary lists are named from the rows just
    // written, not from a copy of every change held through the run.
    m_summary = summarizePrices(m_priceSteps, m_options.flagPercent, m_stayed, [this](const PriceStep& step) {
        const auto texts = m_db.texts("SELECT descricao FROM " + std::string(kChangesTable) + " WHERE importacao = "
                                      + sqlNumber(m_run) + " AND ordem = " + sqlNumber(step.order));
        return texts.empty() ? std::string() : texts.front();
    });
    // Releases the steps' memory once the summary is built.
    m_priceSteps = {};
    m_summary.newProducts = m_newProducts;
    m_summary.otherChanges = m_otherChanges;
    m_summary.removedProducts = notBack;
}

// ---- Reading ---------------------------------------------------------------

HistoryReader::HistoryReader(dao::Database& db) : m_db(db) {}

// True only when both tables exist; their shape is not checked here.
bool HistoryReader::exists()
{
    return m_db.hasTable(kRunsTable) && m_db.hasTable(kChangesTable);
}

// Every read runs this first, so a missing table or one whose columns were changed fails with a
// message instead of a misplaced value.
void HistoryReader::check()
{
    if (!exists())
        throw Failure("este banco de dados ainda não tem histórico de importações", std::string(kRunsTable));
    checkTable(m_db, kRunsTable, kRunColumns);
    checkTable(m_db, kChangesTable, kChangeColumns);
}

// All runs, newest first.
std::vector<RunRecord> HistoryReader::runs()
{
    check();
    std::string sql = "SELECT ";
    for (std::size_t c = 0; c < kRunColumns.size(); ++c)
        sql += std::string(c ? ", " : "") + kRunColumns[c].name;
    sql += " FROM " + std::string(kRunsTable) + " ORDER BY id DESC";
    std::vector<RunRecord> runs;
    m_db.eachRow(sql, static_cast<int>(kRunColumns.size()), [&](std::span<const std::optional<std::string_view>> row) {
        // A NULL text reads as empty; a NULL number stays none, and every count below defaults it
        // to 0.
        auto text = [&](std::size_t c) { return row[c] ? std::string(*row[c]) : std::string(); };
        auto number = [&](std::size_t c) -> std::optional<std::int64_t> {
            if (!row[c])
                return std::nullopt;
            return wholeNumber(*row[c], kRunsTable);
        };
        RunRecord& r = runs.emplace_back();
        // A row with no id cannot be named or undone, so it is reported as damage.
        if (!number(0))
            throw Failure(damaged(kRunsTable, "uma importação não tem número"), std::string(kRunsTable));
        r.id = *number(0);
        r.when = text(1);
        r.kind = text(2);
        r.undoes = number(3);
        r.undoneBy = number(4);
        r.produtos = text(5);
        r.produtosRead = number(6).value_or(0);
        r.componentes = text(7);
        r.componentesRead = number(8).value_or(0);
        r.reajuste = text(9);
        r.wipe = number(10).value_or(0) != 0;
        r.windowsProgram = number(11).value_or(0) != 0;
        r.inserted = number(12).value_or(0);
        r.updated = number(13).value_or(0);
        r.notStored = number(14).value_or(0);
        r.removed = number(15).value_or(0);
        r.stayed = number(16).value_or(0);
        r.backup = text(17);
        r.user = text(18);
        r.machine = text(19);
        // Any kind other than import or undo means the table was edited by hand.
        if (r.kind != kRunKindImport && r.kind != kRunKindUndo)
            throw Failure(damaged(kRunsTable, "a importação " + std::to_string(r.id) + " tem o tipo \"" + r.kind + "\""),
                          std::string(kRunsTable));
    });
    return runs;
}

// Rereads and checks every run and returns the one with this id, if any.
std::optional<RunRecord> HistoryReader::run(std::int64_t id)
{
    for (RunRecord& r : runs())
        if (r.id == id)
            return std::move(r);
    return std::nullopt;
}

// The where and order texts are appended as they are, so each must begin with a space; expected
// only sets the reserved capacity.
std::vector<Change> HistoryReader::readChanges(const std::string& where, const std::string& order,
                                               std::size_t expected)
{
    std::string sql = "SELECT ";
    for (std::size_t c = 0; c < kChangeColumns.size(); ++c)
        sql += std::string(c ? ", " : "") + kChangeColumns[c].name;
    sql += " FROM " + std::string(kChangesTable) + where + order;
    std::vector<Change> out;
    out.reserve(expected);
    auto text = [](const std::optional<std::string_view>& t) {
        return t ? std::optional<std::string>(std::string(*t)) : std::nullopt;
    };
    m_db.eachRow(sql, static_cast<int>(kChangeColumns.size()), [&](std::span<const std::optional<std::string_view>> row) {
        const std::string_view columnText = row[4].value_or(std::string_view());
        const std::string_view kindText = row[5].value_or(std::string_view());
        const auto column = columnNamed(columnText);
        const auto kind = kindNamed(kindText);
        // A row needs its run and order numbers, a known column name and a known kind; otherwise
        // the read stops, naming the 1-based row of this read.
        if (!row[0] || !row[1] || !column || !kind)
            throw Failure(damaged(kChangesTable, "a linha " + std::to_string(out.size() + 1) + " da leitura tem "
                                                     + (!column ? "a coluna \"" + std::string(columnText) + "\""
                                                                : !kind ? "o tipo \"" + std::string(kindText) + "\""
                                                                        : std::string("um número vazio"))),
                          std::string(kChangesTable));
        Change& c = out.emplace_back();
        c.run = wholeNumber(*row[0], kChangesTable);
        c.order = wholeNumber(*row[1], kChangesTable);
        // A NULL code or description reads as empty text, while a NULL before or after stays none.
        c.code = row[2].value_or(std::string_view());
        c.description = row[3].value_or(std::string_view());
        c.column = *column;
        c.kind = *kind;
        c.before = text(row[6]);
        c.after = text(row[7]);
    });
    return out;
}

// All changes of one run in the order they were added.
std::vector<Change> HistoryReader::changes(std::int64_t run)
{
    check();
    const std::string where = " WHERE importacao = " + sqlNumber(run);
    // Counted first from the index: a run of hundreds of thousands of
    // changes is then read into memory taken once, not grown and moved.
    std::size_t expected = 0;
    const auto counted = m_db.texts("SELECT COUNT(*) FROM " + std::string(kChangesTable) + where);
    if (!counted.empty())
        expected = static_cast<std::size_t>(std::max<std::int64_t>(0, wholeNumber(counted.front(), kChangesTable)));
    return readChanges(where, " ORDER BY ordem", expected);
}

// Every change ever recorded for one code, without ASCII case, oldest run first.
std::vector<Change> HistoryReader::changesOf(std::string_view code)
{
    check();
    // Only a code made of these characters goes into the statement itself;
    // any other is matched here, so that no text of a price list can
    // change what the statement does.
    const bool plain = !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-'
               || c == '_' || c == '/';
    });
    std::vector<Change> all;
    // A plain code is matched in SQL with NOCASE collation; any other code, the empty one
    // included, reads every change and leaves the matching to the filter below.
    if (plain)
        all = readChanges(" WHERE (codigo COLLATE NOCASE) = ('" + std::string(code) + "' COLLATE NOCASE)",
                          " ORDER BY importacao, ordem");
    else
        all = readChanges("", " ORDER BY importacao, ordem");
    // Applied in both cases, so the result follows equalsNoCase even where the database's
    // collation would match differently.
    std::erase_if(all, [&](const Change& c) { return !equalsNoCase(c.code, code); });
    return all;
}

} // namespace brimora::converter
