#include "converter/ChangeHistory.h"
#include "converter/HistoryTables.h"
#include "converter/ImportRun.h"

#include "common/NoCase.h"
#include "platform/dao/Database.h"
#include "platform/dao/KeyedStore.h"
#include "platform/dao/WipeCopy.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace brimora::converter {

using namespace history_tables;

namespace {

// The codes an undo must leave alone or take out, in a table of its own
// for the one statement that needs them: codes never enter a statement's
// text.
constexpr std::string_view kCodesTable = "brimora_desfazer";

// What a run did to one product, from its first value to its last.
struct NetChange {
    std::string code;
    std::string description;
    bool inserted = false;
    bool removed = false;
    // Per column: the value before the run and the one the run left.
    std::map<ProductColumn, std::pair<std::optional<std::string>, std::optional<std::string>>> columns;
};

std::vector<NetChange> netChanges(const std::vector<Change>& changes)
{
    std::vector<NetChange> out;
    std::unordered_map<std::string, std::size_t> at;
    for (const Change& c : changes) {
        const auto [found, added] = at.try_emplace(codeKey(c.code), out.size());
        if (added)
            out.push_back({c.code, c.description, false, false, {}});
        NetChange& net = out[found->second];
        if (c.kind == ChangeKind::Inserted)
            net.inserted = true;
        if (c.kind == ChangeKind::Removed)
            net.removed = true;
        const auto [column, first] = net.columns.try_emplace(c.column, c.before, c.after);
        if (!first)
            column->second.second = c.after;
    }
    return out;
}

std::string codesList(const std::vector<std::string>& codes)
{
    std::string out;
    const std::size_t shown = std::min<std::size_t>(codes.size(), 10);
    for (std::size_t i = 0; i < shown; ++i)
        out += (i ? ", \"" : "\"") + codes[i] + "\"";
    if (codes.size() > shown)
        out += " e mais " + std::to_string(codes.size() - shown);
    return out;
}

dao::Value valueFor(ProductColumn column, const std::optional<std::string>& text)
{
    if (!text)
        return dao::Null{};
    if (isAmountColumn(column)) {
        if (const auto amount = parseHistoryAmount(*text))
            return *amount;
        throw Failure("o histórico guarda \"" + *text + "\" como valor de " + std::string(columnName(column))
                          + ", que não é um valor; nada foi desfeito",
                      std::string(kChangesTable));
    }
    return *text;
}

void replaceCodesTable(dao::Database& db, const std::vector<std::string>& codes)
{
    if (db.hasTable(kCodesTable))
        db.dropTable(kCodesTable);
    db.createTable(kCodesTable, {{"codigo", dao::dbText}});
    dao::RowWriter writer = db.appendRows(kCodesTable);
    for (const std::string& code : codes) {
        writer.text(code);
        writer.endRow();
    }
    writer.finish();
}

const std::string kInCodes =
    "(Codigo COLLATE NOCASE) IN (SELECT (codigo COLLATE NOCASE) FROM " + std::string(kCodesTable) + ")";

// The copy kept before a wipe, put back in place of the table, less the
// rows of `keep`, which stay as they are now.
std::int64_t restoreFromCopy(dao::Database& db, dao::KeptCopy& copy, const std::vector<std::string>& keep)
{
    if (auto failure = copy.missing())
        throw *failure;
    replaceCodesTable(db, keep);
    db.execute("DELETE FROM Produtos WHERE NOT " + kInCodes);
    const std::int64_t count = copy.putBack("Codigo", kCodesTable);
    db.dropTable(kCodesTable);
    return count;
}

// The product rows a run touched, as they are now, through one keyed
// store over the code and every column the run changed.
struct ProductRows {
    std::vector<ProductColumn> columns; // the store's columns; the code first
    std::vector<dao::KeyedStore::FoundRow> found; // one per net change
    std::unique_ptr<dao::KeyedStore> store;

    std::optional<std::size_t> placeOf(ProductColumn column) const
    {
        for (std::size_t k = 0; k < columns.size(); ++k)
            if (columns[k] == column && store->present()[k])
                return k;
        return std::nullopt;
    }
};

// Keys go to the engine in slices of this many: each slice is a few
// statements on a server, whatever its size.
constexpr std::size_t kUndoBatch = 131072;

ProductRows readProductRows(dao::Database& db, const std::vector<NetChange>& nets)
{
    ProductRows rows;
    rows.columns.push_back(ProductColumn::Codigo);
    for (const NetChange& net : nets)
        for (const auto& entry : net.columns)
            if (std::find(rows.columns.begin(), rows.columns.end(), entry.first) == rows.columns.end())
                rows.columns.push_back(entry.first);
    std::vector<std::string> names;
    for (ProductColumn column : rows.columns)
        names.emplace_back(columnName(column));
    rows.store = db.keyedStore("Produtos", "Id_codigo", names);
    rows.found.resize(nets.size());
    std::vector<std::string_view> keys;
    for (std::size_t first = 0; first < nets.size(); first += kUndoBatch) {
        const std::size_t count = std::min(kUndoBatch, nets.size() - first);
        keys.clear();
        for (std::size_t i = first; i < first + count; ++i)
            keys.push_back(nets[i].code);
        rows.store->find(keys, std::span(rows.found).subspan(first, count));
    }
    return rows;
}

dao::ValueView viewOf(const dao::Value& value)
{
    return std::visit(
        [](const auto& v) -> dao::ValueView {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return std::string_view(v);
            else
                return v;
        },
        value);
}

// Gives the updated rows their values before the run, a batch at a time:
// each row as it is now, with the run's columns set back. The rows were
// all found just before, inside this transaction.
void restoreValues(const ProductRows& rows, const std::vector<NetChange>& nets, const std::vector<bool>& skip)
{
    const std::size_t width = rows.columns.size();
    std::vector<dao::Value> values; // owns what the views point at
    std::vector<dao::ValueView> cells;
    std::vector<dao::KeyedOutcome> outcomes;
    std::size_t i = 0;
    while (i < nets.size()) {
        values.clear();
        std::size_t count = 0;
        for (; i < nets.size() && count < kUndoBatch; ++i) {
            const NetChange& net = nets[i];
            if (skip[i] || net.inserted || !rows.found[i])
                continue;
            const std::vector<dao::Value>& now = *rows.found[i];
            for (std::size_t k = 0; k < width; ++k) {
                const auto change = net.columns.find(rows.columns[k]);
                values.push_back(change != net.columns.end() ? valueFor(change->first, change->second.first) : now[k]);
            }
            ++count;
        }
        if (count == 0)
            continue;
        cells.clear();
        for (const dao::Value& value : values)
            cells.push_back(viewOf(value));
        outcomes.assign(count, {});
        rows.store->store(cells, outcomes);
        for (const dao::KeyedOutcome& outcome : outcomes) {
            if (outcome.failure)
                throw *outcome.failure;
            // Every row was found a moment ago: one that is not found now
            // means the code no longer finds it, and nothing is stored.
            if (outcome.kind != dao::KeyedOutcome::Kind::Updated)
                throw Failure("um produto não foi encontrado pelo código ao ser desfeito; nada foi desfeito",
                              "Produtos");
        }
    }
}

UndoResult refused(UndoResult result, std::string message)
{
    result.outcome = UndoResult::Outcome::Refused;
    result.message = std::move(message);
    return result;
}

} // namespace

UndoResult undoRun(dao::Database& db, const UndoRequest& request, HistoryOptions options)
{
    UndoResult result;
    try {
        // An undo rewrites rows all over a large table, as the import did:
        // it gets the import's page cache (the server keeps its own).
        db.execute("PRAGMA cache_size = -" + std::to_string(kImportPageCacheKiB));
        // Everything is read inside the transaction, which holds the
        // database's writer lock: a second undo waits and then sees this one.
        dao::Transaction transaction = db.beginTransaction();
        HistoryReader reader(db);
        if (!reader.exists())
            return refused(result, "Este banco de dados não tem histórico de importações: não há o que desfazer.");
        const std::vector<RunRecord> runs = reader.runs();
        const RunRecord* target = nullptr;
        if (request.run) {
            for (const RunRecord& r : runs)
                if (r.id == *request.run)
                    target = &r;
            if (!target)
                return refused(result, "A importação " + std::to_string(*request.run)
                                           + " não está no histórico (veja brimora history).");
        } else {
            for (const RunRecord& r : runs) {
                if (!r.isUndo() && !r.undoneBy) {
                    target = &r;
                    break;
                }
            }
            if (!target)
                return refused(result, "Não há importação a desfazer no histórico.");
        }
        result.run = target->id;
        if (target->isUndo())
            return refused(result, "O registro " + std::to_string(target->id)
                                       + " é o de um desfazer, que não pode ser desfeito; importe as tabelas de novo.");
        if (target->undoneBy)
            return refused(result, "A importação " + std::to_string(target->id) + " já foi desfeita (registro "
                                       + std::to_string(*target->undoneBy) + ").");

        const std::vector<Change> changes = reader.changes(target->id);
        std::unordered_set<std::string> codes;
        for (const Change& c : changes)
            codes.insert(codeKey(c.code));

        // A later run that is still in effect and touched the same rows
        // would be undone with it.
        for (const RunRecord& later : runs) {
            if (later.id <= target->id || later.isUndo() || later.undoneBy)
                continue;
            std::vector<std::string> shared;
            if (!later.wipe) {
                for (const Change& c : reader.changes(later.id))
                    if (codes.contains(codeKey(c.code))
                        && std::find(shared.begin(), shared.end(), c.code) == shared.end())
                        shared.push_back(c.code);
            }
            if (later.wipe || !shared.empty())
                return refused(result, "A importação " + std::to_string(target->id)
                                           + " não pode ser desfeita: a importação " + std::to_string(later.id)
                                           + ", feita depois, "
                                           + (later.wipe ? std::string("zerou a tabela Produtos")
                                                         : "alterou os mesmos produtos (" + codesList(shared) + ")")
                                           + ". Desfaça antes as importações posteriores.");
        }

        // Rows something else changed since the run are not overwritten.
        // What the rows hold now is read in batches through the code
        // index, the way each engine reads a set of keys fastest.
        const std::vector<NetChange> nets = netChanges(changes);
        const ProductRows rows = readProductRows(db, nets);
        std::vector<bool> skip(nets.size(), false);
        std::vector<std::string> skippedCodes;
        for (std::size_t i = 0; i < nets.size(); ++i) {
            const NetChange& net = nets[i];
            const dao::KeyedStore::FoundRow& row = rows.found[i];
            std::string why;
            if (net.removed && !net.inserted) {
                if (row)
                    why = "o produto voltou a ser gravado depois da importação";
            } else if (!row) {
                if (!net.inserted)
                    why = "o produto foi apagado depois da importação";
            } else {
                for (const auto& [column, values] : net.columns) {
                    const auto at = rows.placeOf(column);
                    if (!at)
                        continue;
                    const auto now = historyText((*row)[*at]);
                    if (!sameValue(column, now, values.second)) {
                        why = std::string(columnName(column)) + " é " + now.value_or("NULL")
                              + ", a importação deixou " + values.second.value_or("NULL");
                        break;
                    }
                }
            }
            if (!why.empty()) {
                result.changedSince.push_back({net.code, why});
                skip[i] = true;
                skippedCodes.push_back(net.code);
            }
        }
        std::unique_ptr<dao::KeptCopy> keptCopy;
        if (target->wipe)
            keptCopy = db.keptCopy("Produtos", std::filesystem::path(target->backup), kServerBackupTable);
        if (target->wipe) {
            // Restoring the copy would also take away a row that another
            // program added after the run: such rows are changed since too.
            std::unordered_set<std::string> before;
            for (const std::string& code : keptCopy->texts("Codigo"))
                before.insert(codeKey(code));
            for (const std::string& code : db.texts("SELECT Codigo FROM Produtos")) {
                const std::string key = codeKey(code);
                if (!codes.contains(key) && !before.contains(key)) {
                    result.changedSince.push_back({code, "o produto foi gravado depois da importação"});
                    skippedCodes.push_back(code);
                }
            }
        }
        if (!result.changedSince.empty() && !request.skipChanged) {
            std::vector<std::string> named;
            for (const ChangedSince& c : result.changedSince)
                named.push_back(c.code);
            return refused(result, "A importação " + std::to_string(target->id)
                                       + " não foi desfeita: estes produtos foram alterados depois dela: "
                                       + codesList(named)
                                       + ". Nada foi gravado. Para desfazer o resto e deixá-los como estão, use "
                                         "--skip-changed (ou marque \"Manter produtos alterados depois\").");
        }
        result.skipped = static_cast<std::int64_t>(skippedCodes.size());

        // What the undo does, as changes of its own run.
        std::vector<Change> reversal;
        for (std::size_t i = 0; i < nets.size(); ++i) {
            if (skip[i])
                continue;
            const NetChange& net = nets[i];
            if (net.inserted && !net.removed) {
                ++result.deleted;
                const auto price = net.columns.find(ProductColumn::PrecoConcentrado);
                reversal.push_back({0, 0, net.code, net.description, ProductColumn::PrecoConcentrado,
                                    ChangeKind::Removed,
                                    price != net.columns.end() ? price->second.second : std::nullopt, std::nullopt});
            } else if (net.removed && !net.inserted) {
                ++result.reinserted;
                const auto price = net.columns.find(ProductColumn::PrecoConcentrado);
                reversal.push_back({0, 0, net.code, net.description, ProductColumn::PrecoConcentrado,
                                    ChangeKind::Inserted, std::nullopt,
                                    price != net.columns.end() ? price->second.first : std::nullopt});
            } else {
                ++result.restored;
                for (const auto& [column, values] : net.columns)
                    reversal.push_back(
                        {0, 0, net.code, net.description, column, ChangeKind::Changed, values.second, values.first});
            }
        }
        result.fromBackup = target->wipe;

        if (request.dryRun) {
            result.outcome = UndoResult::Outcome::WouldDo;
            result.message = "Simulação: a importação " + std::to_string(target->id) + " seria desfeita.";
            return result; // the transaction rolls back
        }

        if (target->wipe) {
            restoreFromCopy(db, *keptCopy, skippedCodes);
        } else {
            std::vector<std::string> inserted;
            for (std::size_t i = 0; i < nets.size(); ++i)
                if (!skip[i] && nets[i].inserted)
                    inserted.push_back(nets[i].code);
            restoreValues(rows, nets, skip);
            if (!inserted.empty()) {
                replaceCodesTable(db, inserted);
                db.execute("DELETE FROM Produtos WHERE " + kInCodes);
                result.deleted = db.recordsAffected();
                db.dropTable(kCodesTable);
            }
        }

        ensureTables(db);
        const std::int64_t undo = nextRunId(db);
        std::int64_t order = 0;
        for (Change& c : reversal) {
            c.run = undo;
            c.order = ++order;
        }
        writeChanges(db, reversal);
        RunRecord record;
        record.id = undo;
        record.when = localTimeNow();
        record.kind = std::string(kRunKindUndo);
        record.undoes = target->id;
        record.updated = result.restored;
        record.inserted = result.reinserted;
        record.removed = result.deleted;
        record.notStored = result.skipped;
        record.user = request.user;
        record.machine = request.machine;
        writeRun(db, record);
        db.execute("UPDATE " + std::string(kRunsTable) + " SET desfeita_por = " + std::to_string(undo)
                   + " WHERE id = " + std::to_string(target->id));
        prune(db, options.runsKept);
        transaction.commit();
        result.undoRun = undo;
        result.outcome = UndoResult::Outcome::Done;
        result.message = "Importação " + std::to_string(target->id) + " desfeita.";
        return result;
    } catch (const std::exception& error) {
        result.outcome = UndoResult::Outcome::Failed;
        result.message = std::string("A importação não foi desfeita; nada foi gravado: ") + error.what();
        return result;
    }
}

} // namespace brimora::converter
