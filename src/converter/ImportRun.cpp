#include "converter/ImportRun.h"

#include "converter/ProductStore.h"
#include "converter/ProductTableUpgrade.h"
#include "converter/ReadAhead.h"
#include "converter/Settings.h"
#include "platform/dao/Database.h"
#include "platform/dao/WipeCopy.h"

#include "common/VisibleText.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace brimora::converter {

namespace fs = std::filesystem;

bool Arquivo_Existe(const fs::path& path)
{
    if (path.empty())
        return false;
    // Non-blocking, so that a named pipe without a writer cannot hang the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool isFile = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return isFile;
}

namespace {

// A copy of a database in a private temporary folder, removed with it.
class PreviewCopy {
public:
    PreviewCopy() = default;
    PreviewCopy(const PreviewCopy&) = delete;
    PreviewCopy& operator=(const PreviewCopy&) = delete;
    ~PreviewCopy()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ignored);
    }

    // Where the copy goes. Throws dao::Error when the folder cannot be made.
    fs::path make()
    {
        std::error_code error;
        fs::path temporary = fs::temp_directory_path(error);
        if (error)
            temporary = "/tmp";
        std::string pattern = (temporary / "brimora-simulacao-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw dao::Error(dao::Error::Kind::Io,
                             std::string("Não foi possível criar uma pasta temporária para a simulação: ")
                                 + std::strerror(errno) + ".");
        m_folder = pattern;
        return m_folder / fs::path(std::string(kDatabaseName));
    }

private:
    fs::path m_folder;
};

fs::path resolve(const fs::path& directory, std::string_view text)
{
    const fs::path path{std::string(text)};
    if (path.empty() || path.is_absolute())
        return path;
    return directory / path;
}

std::string plural(std::int64_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& codes)
{
    std::string out;
    for (const std::string& code : codes)
        out += (out.empty() ? "\"" : ", \"") + code + "\"";
    return out;
}

class Run {
public:
    Run(const ImportRequest& request, ImportReporter& reporter) : m_request(request), m_reporter(reporter)
    {
        m_result.dryRun = request.dryRun;
    }

    ImportResult execute();

private:
    void fail(std::string file, std::int64_t record, std::string what);
    void openDatabase();
    bool databaseIsSound();
    void keepCopy();
    void settleBackup();
    void prepareTable();
    void productLoop();
    void componentLoop();
    template <typename ReadRecord, typename Store>
    void readList(ListSummary& summary, const fs::path& path, int linesPerRecord, ReadRecord read, Store store);
    void storeRecord(ListSummary& summary, std::int64_t counter);
    void storeBatch();
    // Every batch the store took, with what became of each record, once
    // it is counted; and every row a wipe removed.
    void batchStored(std::span<const RegistroProduto> batch, std::span<const StoreOutcome> outcomes);
    void rowRemoved(const ProductValues& row);
    void startHistory();
    bool recordHistory();
    void finishDatabase();
    void compact();
    void writeSettings();
    std::string finalMessage() const;
    bool cancelRequested() const { return m_request.cancel && m_request.cancel->load(std::memory_order_relaxed); }

    const ImportRequest& m_request;
    ImportReporter& m_reporter;
    ImportResult m_result;
    dao::Location m_location;
    fs::path m_dbPath;
    std::string m_dbName;  // how failures name the database
    PreviewCopy m_preview; // declared before the database, so it outlives it
    std::optional<dao::Database> m_db;
    std::optional<dao::Transaction> m_transaction;
    std::unique_ptr<ProductStore> m_store;
    std::optional<ChangeRecorder> m_history;
    bool m_historyFailed = false;
    std::string m_tableError;    // why records cannot be stored, when no store
    bool m_databaseLost = false; // a whole-database failure stopped the loops
    std::int64_t m_lostAt = 0;   // the record that met it
    // Records read and waiting to be stored, all of one list, with their
    // numbers in it. The vector keeps its records' text storage from batch
    // to batch; the first m_pending are the batch.
    std::vector<RegistroProduto> m_batch;
    std::vector<std::int64_t> m_batchCounters;
    std::size_t m_pending = 0;
    // As many as the store takes best at once, stored in a moment (progress
    // is shown as records are read, cancel is seen between two records).
    std::size_t m_batchSize = 1;
    ListSummary* m_batchSummary = nullptr;
    bool m_committed = false;
    bool m_cancelled = false;
    // The copy kept while the table is emptied, until the run ends.
    std::unique_ptr<dao::WipeCopy> m_copy;
    // The record read last; it trades its text storage with the reader's,
    // so none is allocated record after record.
    RegistroProduto m_record;
};

void Run::fail(std::string file, std::int64_t record, std::string what)
{
    ++m_result.failureCount;
    // Both may carry a list's own bytes, which a terminal would act on.
    if (m_result.failures.size() < kFailuresKept)
        m_result.failures.push_back({visibleText(file), record, visibleText(what)});
}

void Run::openDatabase()
{
    try {
        // A run touches the code index all over: a page cache that holds
        // it saves writing pages out and reading them back mid-run.
        dao::OpenOptions options;
        options.pageCacheKiB = kImportPageCacheKiB;
        // Another program's reader keeps the file from being written until
        // it lets go, however long that is: the run waits, says for whom,
        // and a cancel ends the wait (and the run, rolled back).
        options.onBusy = [this](const dao::BusyWait& wait) {
            m_reporter.waitingForDatabase(wait.waited.count() / 1000, wait.holders);
            return !cancelRequested();
        };
        m_db.emplace(dao::Database::open(m_location, options));
        if (m_db->isReadOnly() && m_request.dryRun) {
            // A dry run changes nothing, so it needs no right to write: it
            // runs on a private copy, which it throws away.
            dao::Database copy = m_db->writableCopy(m_preview.make(), options);
            m_db.emplace(std::move(copy));
        }
        if (m_db->isReadOnly() && !m_request.dryRun) {
            fail(m_dbName, 0, "o banco de dados é somente leitura; nada pôde ser gravado nele");
            m_tableError = "o banco de dados é somente leitura";
            m_db.reset();
            return;
        }
        // Checked before anything is written, the backup included: a
        // backup of a damaged file would replace the good one.
        if (!databaseIsSound()) {
            m_db.reset();
            return;
        }
        m_transaction.emplace(m_db->beginTransaction());
        startHistory();
        if (!m_db)
            return;
        // The copy is taken under the run's write lock, so that no other
        // program can commit a row between the copy and the wipe (where the
        // wipe itself fills it, it is taken then).
        if (m_request.ckApagar && !m_request.dryRun)
            keepCopy();
    } catch (const dao::Error& error) {
        fail(m_dbName, 0, error.what());
        m_transaction.reset();
        m_db.reset();
    }
}

bool Run::databaseIsSound()
{
    const Result<void> damage = m_db->checkDamage();
    if (damage)
        return true;
    const fs::path backup = m_dbPath.parent_path() / fs::path(std::string(kBackupName));
    std::error_code ignored;
    const std::string recovery =
        fs::is_regular_file(backup, ignored)
            ? "Para recuperá-lo, substitua-o pela cópia de segurança \"" + backup.string()
                  + "\" (feita antes da última importação que zerou a tabela) e importe de novo"
            : "Não há cópia de segurança; para recuperar o que for possível, use o comando "
              "sqlite3 \""
                  + m_dbPath.string() + "\" .recover e grave o resultado em outro arquivo";
    fail(std::string(kDatabaseName), 0,
         "o banco de dados \"" + m_dbPath.string() + "\" está danificado (" + damage.failure().why() + "); nada foi gravado nele. "
             + recovery + ".");
    m_tableError = "o banco de dados está danificado";
    return false;
}

void Run::keepCopy()
{
    // A copy of the table as it was, so that a wrong tick on
    // "Zerar informações já existentes" can be undone.
    m_copy = m_db->wipeCopy("Produtos", kBackupName, kServerBackupTable);
    try {
        m_copy->take([this] { m_reporter.backingUp(); });
    } catch (const std::exception& error) {
        fail(m_copy->name(), 0,
             std::string("a cópia de segurança não pôde ser feita, por isso a tabela Produtos não foi "
                         "apagada: ")
                 + error.what());
        m_copy.reset();
    }
}

void Run::settleBackup()
{
    if (!m_copy)
        return;
    const dao::WipeCopy::Kept kept = m_copy->settle(m_committed);
    m_copy.reset();
    if (kept.failure)
        fail(kept.failure->subject(), 0, kept.failure->why());
    m_result.backup = kept.file;
    if (m_result.wiped)
        m_result.backupTable = kept.table;
}

void Run::prepareTable()
{
    const ProductTableUpgrade upgrade = upgradeProductTable(*m_db);
    if (upgrade.failed()) {
        // Rows written into the old form would merge codes such as "0123"
        // and "123": nothing is stored until the table can be upgraded.
        std::string why = "a tabela Produtos não pôde ser atualizada, por isso nada foi importado";
        if (!upgrade.duplicates.empty())
            why += ". Estes códigos aparecem em mais de um registro (sem distinguir maiúsculas de minúsculas): "
                   + joined(upgrade.duplicates) + "; deixe um só registro por código e importe de novo";
        fail(m_dbName, 0, why + ". " + upgrade.error);
        m_tableError = "a tabela Produtos não pôde ser atualizada";
        return;
    }
    if (!upgrade.fractionalCodes.empty())
        fail(m_dbName, 0,
             "estes códigos antigos tinham casas decimais e foram guardados como texto assim: "
                 + joined(upgrade.fractionalCodes) + "; confira-os");
    m_result.upgraded = upgrade.outcome == ProductTableUpgrade::Outcome::Upgraded;

    try {
        ProductStoreOptions options;
        if (m_copy)
            options.keepWipedRowsIn = m_copy->rowsGoTo();
        m_store = openProductStore(*m_db, options);
        m_batchSize = m_store->preferredBatch();
    } catch (const dao::Error& error) {
        m_store.reset();
        m_tableError = std::string("a tabela Produtos não pode receber registros: ") + error.what();
        fail(m_dbName, 0, m_tableError);
        return;
    }

    // A dry run's wipe is undone with it: it needs no copy.
    if (m_request.ckApagar && (m_request.dryRun || m_copy)) {
        try {
            m_reporter.wiping();
            m_result.wipedRows = m_store->wipe([this](const ProductValues& row) { rowRemoved(row); });
            m_result.wiped = true;
        } catch (const std::exception& error) {
            // Where the wipe fills the copy, the copy is what failed.
            if (m_copy && !m_copy->rowsGoTo().empty())
                fail(m_copy->name(), 0,
                     std::string("a cópia de segurança não pôde ser feita, por isso a tabela Produtos não foi "
                                 "apagada: ")
                         + error.what());
            else
                fail(m_dbName, 0, std::string("a tabela Produtos não pôde ser apagada: ") + error.what());
        }
    }

    // Each assignment is its own step: a column the table lacks is left out
    // of every row, and said once.
    std::string missing;
    if (m_history) {
        std::array<bool, kProductColumnCount> present{};
        present.fill(true);
        for (const ProductColumn column : m_store->missingColumns())
            present[static_cast<std::size_t>(column)] = false;
        m_history->setColumnsPresent(present);
    }
    for (const ProductColumn column : m_store->missingColumns())
        missing += (missing.empty() ? "" : ", ") + std::string(kProductColumnNames[static_cast<std::size_t>(column)]);
    if (!missing.empty())
        fail(m_dbName, 0, "a tabela Produtos não tem as colunas " + missing + "; os registros foram gravados sem elas");
}

void Run::storeRecord(ListSummary& summary, std::int64_t counter)
{
    if (m_pending > 0 && m_batchSummary != &summary)
        storeBatch();
    if (m_batch.size() <= m_pending) {
        m_batch.resize(m_pending + 1);
        m_batchCounters.resize(m_pending + 1);
    }
    // Swapped, not copied: the storage goes round between the batch, the
    // run's record and the reader's, and none is made anew.
    std::swap(m_batch[m_pending], m_record);
    m_batchCounters[m_pending] = counter;
    m_batchSummary = &summary;
    if (++m_pending >= m_batchSize)
        storeBatch();
}

void Run::storeBatch()
{
    if (m_pending == 0)
        return;
    const std::span<const RegistroProduto> batch(m_batch.data(), m_pending);
    ListSummary& summary = *m_batchSummary;
    m_pending = 0;
    std::vector<StoreOutcome> outcomes;
    try {
        outcomes = m_store->store(batch);
    } catch (const std::exception& error) {
        // Not meant to happen: the store reports each record's failure.
        outcomes.clear();
        outcomes.resize(batch.size());
        outcomes.front().failure = Failure(error.what());
    }
    for (std::size_t k = 0; k < batch.size(); ++k) {
        const StoreOutcome& outcome = outcomes[k];
        switch (outcome.kind) {
        case StoreOutcome::Kind::Inserted: ++summary.inserted; break;
        case StoreOutcome::Kind::Updated: ++summary.updated; break;
        case StoreOutcome::Kind::NotStored:
            ++summary.notStored;
            if (outcome.failure) {
                fail(summary.path, m_batchCounters[k],
                     std::string("o registro (código \"") + batch[k].Codigo + "\") não pôde ser gravado: "
                         + outcome.failure->what());
                if (m_store->lost() && !m_databaseLost) {
                    m_databaseLost = true;
                    m_lostAt = m_batchCounters[k];
                    m_tableError = outcome.failure->what();
                }
            }
            break;
        }
    }
    batchStored(batch, outcomes);
}

void Run::batchStored(std::span<const RegistroProduto> batch, std::span<const StoreOutcome> outcomes)
{
    if (!m_history || m_historyFailed)
        return;
    try {
        m_history->stored(batch, outcomes);
    } catch (const std::exception& error) {
        // The history and the rows go together or not at all.
        m_historyFailed = true;
        m_databaseLost = true;
        m_tableError = std::string("o histórico de importações não pôde ser gravado: ") + error.what();
    }
}

void Run::rowRemoved(const ProductValues& row)
{
    if (m_history)
        m_history->removed(row);
}

void Run::startHistory()
{
    // A dry run leaves nothing behind, its history included.
    if (m_request.dryRun || !m_request.recordHistory)
        return;
    HistoryOptions options;
    if (m_request.history)
        options = *m_request.history;
    else if (m_request.settings)
        options = loadHistoryOptions(*m_request.settings);
    try {
        m_history.emplace(*m_db, options);
        m_history->begin();
    } catch (const std::exception& error) {
        // Unrecorded, the run would let a later undo take back rows it does
        // not know were changed since: nothing is imported.
        m_history.reset();
        fail(m_dbName, 0,
             std::string("nada foi importado, porque o histórico de importações não pode ser gravado: ")
                 + error.what());
        m_tableError = "o histórico de importações não pode ser gravado";
        m_transaction->rollback();
        m_transaction.reset();
        m_db.reset();
    }
}

// The run's record and its last changes, inside the run's transaction:
// false (after saying why) when they could not be written, and then
// nothing of the run may be kept.
bool Run::recordHistory()
{
    if (m_historyFailed) {
        fail(m_dbName, 0, "nada foi gravado, a transação foi desfeita: " + m_tableError);
        return false;
    }
    if (!m_history)
        return true;
    RunRecord record;
    record.when = localTimeNow();
    record.kind = std::string(kRunKindImport);
    if (m_request.ckProd) {
        record.produtos = m_result.products.path;
        record.produtosRead = m_result.products.read;
    }
    if (m_request.ckComp) {
        record.componentes = m_result.components.path;
        record.componentesRead = m_result.components.read;
    }
    record.reajuste = m_request.reajuste;
    record.wipe = m_result.wiped;
    record.windowsProgram = m_request.ckWindows;
    record.inserted = m_result.products.inserted + m_result.components.inserted;
    record.updated = m_result.products.updated + m_result.components.updated;
    record.notStored = m_result.products.notStored + m_result.components.notStored;
    if (m_result.wiped)
        record.backup =
            m_location.hasFile() ? fs::absolute(m_dbPath.parent_path() / fs::path(std::string(kBackupName))).string()
                                 : std::string(kServerBackupTable);
    record.user = currentUser();
    record.machine = currentMachine();
    try {
        m_history->finish(std::move(record));
        return true;
    } catch (const std::exception& error) {
        fail(m_dbName, 0,
             std::string("nada foi gravado, a transação foi desfeita: o histórico de importações não pôde ser "
                         "gravado: ")
                 + error.what());
        m_history.reset();
        return false;
    }
}

template <typename ReadRecord, typename Store>
void Run::readList(ListSummary& summary, const fs::path& path, int linesPerRecord, ReadRecord read, Store store)
{
    const std::string file = summary.path;
    m_reporter.listStarted(file);
    PriceListFile list;
    if (const Result<void> opened = list.open(path); !opened) {
        fail(file, 0, opened.failure().why());
        return;
    }
    ReadAhead ahead(list, read, m_batchSize);
    std::int64_t counter = 1;
    for (;;) {
        bool last = false;
        const RecordRead result = ahead.next(m_record, last);
        if (result.status == RecordRead::Status::NoRecord)
            break; // only blank lines were left
        ++summary.read;
        if (!result.ok()) {
            // The records before it are stored first, so that failures are
            // told in the list's order.
            storeBatch();
            ++summary.notStored;
            fail(file, counter, describe(result, linesPerRecord));
        } else if (m_record.Codigo.empty()) {
            // A row is found by its code: one without any would be a row
            // no later list can reach.
            storeBatch();
            ++summary.notStored;
            fail(file, counter, "o registro não tem código e não foi gravado");
        } else if (!m_store) {
            ++summary.notStored;
        } else {
            store(counter);
        }
        m_reporter.progress(counter);
        if (cancelRequested()) {
            m_cancelled = true;
            break;
        }
        if (last)
            storeBatch();
        if (m_databaseLost) {
            // What was read after it is not stored either.
            summary.notStored += static_cast<std::int64_t>(m_pending);
            m_pending = 0;
            fail(file, m_lostAt, "a importação deste arquivo parou aqui: " + m_tableError);
            break;
        }
        if (last)
            break;
        ++counter;
    }
    ahead.finish();
    if (m_cancelled) {
        m_pending = 0;
    } else if (!m_databaseLost) {
        storeBatch();
        if (m_databaseLost) {
            summary.notStored += static_cast<std::int64_t>(m_pending);
            m_pending = 0;
            fail(file, m_lostAt, "a importação deste arquivo parou aqui: " + m_tableError);
        }
    }
    if (summary.read == 0)
        fail(file, 0, list.isEmpty() ? "o arquivo está vazio" : "o arquivo não contém nenhum registro");
    else if (!m_store && !m_databaseLost)
        fail(file, 0,
             plural(summary.notStored, "registro lido não foi gravado", "registros lidos não foram gravados") + " ("
                 + (m_tableError.empty() ? "banco de dados indisponível" : m_tableError) + ")");
}

void Run::productLoop()
{
    ListSummary& summary = m_result.products;
    readList(
        summary, resolve(m_request.directory, m_request.produtos), kProductLines,
        [windows = m_request.ckWindows](PriceListFile& list, RegistroProduto& record, RegistroProduto& scratch) {
            return Carrega_Registro(list, record, windows, scratch);
        },
        [&](std::int64_t counter) { storeRecord(summary, counter); });
}

void Run::componentLoop()
{
    ListSummary& summary = m_result.components;
    // The box's text does not change during a run: read it once.
    const std::optional<double> reajuste = parseLocaleNumber(m_request.reajuste, m_request.locale);
    readList(
        summary, resolve(m_request.directory, m_request.componentes), kComponentLines,
        [](PriceListFile& list, RegistroProduto& record, RegistroProduto& scratch) {
            return readComponentRecord(list, record, scratch);
        },
        [&](std::int64_t counter) {
            RegistroProduto& record = m_record;
            const Currency listed = record.PrecoConcentrado;
            const auto adjusted = adjustedComponentPrice(listed, reajuste.value_or(0.0), m_request.locale);
            if (!adjusted) {
                storeBatch();
                ++summary.notStored;
                fail(summary.path, counter,
                     "o preço ajustado de " + formatAmount(listed, m_request.locale)
                         + " ficou fora da faixa permitida");
                return;
            }
            record.Grupo.clear();
            record.Ano.clear();
            record.GrupoPreco.clear();
            record.CodigoUniversal.clear();
            record.Marca.clear();
            record.CustoConcentrado = Currency{};
            record.CustoDiluido = Currency{};
            record.PrecoConcentrado = *adjusted;
            record.PrecoDiluido = Currency{};
            record.Origem.clear();
            storeRecord(summary, counter);
        });
}

void Run::finishDatabase()
{
    m_store.reset();
    if (m_transaction) {
        if (m_request.dryRun || m_cancelled) {
            m_transaction->rollback();
        } else {
            try {
                m_reporter.storing();
                if (!recordHistory()) {
                    m_transaction->rollback();
                    for (ListSummary* s : {&m_result.products, &m_result.components}) {
                        s->notStored += s->inserted + s->updated;
                        s->inserted = s->updated = 0;
                    }
                    m_transaction.reset();
                    if (m_db)
                        m_db->close();
                    m_db.reset();
                    return;
                }
                m_transaction->commit();
                m_committed = true;
                if (m_history) {
                    m_result.changes = m_history->summary();
                    m_result.historyRun = m_history->runId();
                }
            } catch (const dao::Error& error) {
                if (cancelRequested()) {
                    // Cancelled while waiting for another program's reader.
                    m_cancelled = true;
                } else {
                    fail(m_dbName, 0, std::string("nada foi gravado, a transação foi desfeita: ") + error.what());
                }
                for (ListSummary* s : {&m_result.products, &m_result.components}) {
                    s->notStored += s->inserted + s->updated;
                    s->inserted = s->updated = 0;
                }
            }
        }
    }
    m_transaction.reset();
    if (m_db)
        m_db->close();
    m_db.reset();
}

void Run::compact()
{
    // Earlier versions compacted into this file and renamed it over the
    // database; a copy left over by one of them is garbage now.
    const dao::Maintenance maintenance = dao::Database::maintain(
        m_location, kCompactionWait, m_request.directory / fs::path(std::string(kCompactedName)));
    for (const Failure& failure : maintenance.failures)
        fail(failure.subject().empty() ? m_dbName : failure.subject(), 0, failure.why());
    m_result.compactionSkipped = maintenance.skipped;
    m_result.compacted = maintenance.done;
}

void Run::writeSettings()
{
    SettingsStore& store = *m_request.settings;
    bool ok = writeSetting(store, kSectionTintas, m_request.produtos);
    ok = writeSetting(store, kSectionTintasComp, m_request.componentes) && ok;
    ok = writeSetting(store, kSectionReajuste, m_request.reajuste) && ok;
    if (!ok)
        fail(store.location(), 0, "as configurações não puderam ser gravadas");
}

std::string Run::finalMessage() const
{
    const std::int64_t stored = m_result.storedRecords();
    if (m_result.failureCount == 0 && !m_request.dryRun)
        return std::string(kImportSucceededMessage);
    std::string text;
    if (m_request.dryRun) {
        text = "Simulação finalizada: nada foi alterado. A importação gravaria "
               + plural(stored, "registro", "registros") + " ("
               + plural(m_result.products.inserted + m_result.components.inserted, "novo", "novos") + ", "
               + plural(m_result.products.updated + m_result.components.updated, "atualizado", "atualizados") + ").";
        if (m_result.failureCount == 0)
            return text;
        text += "\n";
    } else {
        text = std::string("Importação finalizada com erros ! ") + (stored == 1 ? "Foi gravado " : "Foram gravados ")
               + plural(stored, "registro", "registros") + " e houve "
               + plural(m_result.failureCount, "falha", "falhas") + ".";
        text += "\n";
    }
    text += m_result.failureCount == 1 ? "Falha:" : "Primeiras falhas:";
    for (std::size_t k = 0; k < m_result.failures.size() && k < kFailuresNamed; ++k) {
        const ImportFailure& f = m_result.failures[k];
        text += "\n- " + f.file;
        if (f.record > 0)
            text += ", registro " + std::to_string(f.record);
        text += ": " + f.what;
    }
    if (m_result.failureCount > static_cast<std::int64_t>(kFailuresNamed))
        text += "\n- ... e mais " + std::to_string(m_result.failureCount - static_cast<std::int64_t>(kFailuresNamed));
    return text;
}

ImportResult Run::execute()
{
    m_location =
        m_request.database.value_or(dao::Location::file(m_request.directory / fs::path(std::string(kDatabaseName))));
    m_dbPath = m_location.path();
    m_dbName = m_location.hasFile() ? std::string(kDatabaseName) : m_location.display();
    m_result.products.requested = m_request.ckProd;
    m_result.products.path = resolve(m_request.directory, m_request.produtos).string();
    m_result.components.requested = m_request.ckComp;
    m_result.components.path = resolve(m_request.directory, m_request.componentes).string();

    openDatabase();
    if (m_db)
        prepareTable();
    else if (m_tableError.empty())
        m_tableError = "o banco de dados não pôde ser aberto";
    m_cancelled = cancelRequested();
    if (m_request.ckProd && !m_databaseLost && !m_cancelled)
        productLoop();
    if (m_request.ckComp && !m_databaseLost && !m_cancelled)
        componentLoop();
    m_cancelled = m_cancelled || cancelRequested();
    finishDatabase();
    settleBackup();
    if (m_cancelled) {
        m_reporter.runFinished();
        m_result.outcome = ImportResult::Outcome::Cancelled;
        m_result.message = std::string(kImportCancelledMessage);
        m_reporter.message(MessageIcon::Information, m_result.message);
        return std::move(m_result);
    }
    if (!m_request.dryRun) {
        // Compaction rewrites the file: only for a database this run could
        // write to, never for one that was refused (locked, read-only, not a
        // database).
        if (m_committed && m_request.compact) {
            m_reporter.compacting();
            compact();
        }
        if (m_request.settings)
            writeSettings();
    }
    m_reporter.runFinished();

    m_result.outcome =
        m_result.failureCount == 0 ? ImportResult::Outcome::Succeeded : ImportResult::Outcome::FinishedWithErrors;
    m_result.message = finalMessage();
    m_reporter.message(m_result.failureCount == 0 ? MessageIcon::Information : MessageIcon::Critical, m_result.message);
    return std::move(m_result);
}

} // namespace

std::optional<Currency> adjustedComponentPrice(Currency price, double reajuste, const NumberLocale& /*locale*/)
{
    const float factor = static_cast<float>(1.0 + reajuste / 100.0);
    const double product = price.toDouble() * static_cast<double>(factor);
    // Formatting under the locale and reading back gives the same amount in
    // every locale: the rounding alone decides it.
    return roundStandard(product);
}

namespace {

// A pipe, device or socket opens like a file but may never end or never
// answer, and the run would wait on it holding the database's write lock.
std::optional<std::string> notAPlainFile(const fs::path& path, const std::string& text)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    return "Arquivo - " + text
           + " - não é um arquivo comum (é um pipe, um dispositivo ou um socket); informe um arquivo de texto.";
}

// Why a ticked list that Arquivo_Existe turned down cannot be read: a list
// that is there but may not be read is not "not found".
std::string listRefusal(const fs::path& path, const std::string& text)
{
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const int error = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    switch (path.empty() ? ENOENT : error) {
    case EACCES:
    case EPERM: return "Arquivo - " + text + " - não pode ser lido (sem permissão de leitura).";
    case 0:
    case ENOENT:
    case ENOTDIR:
    case EISDIR: return "Arquivo - " + text + " - não foi encontrado.";
    default: return "Arquivo - " + text + " - não pode ser lido (" + std::strerror(error) + ").";
    }
}

} // namespace

std::optional<std::string> checkImport(const ImportRequest& request)
{
    if (!parseLocaleNumber(request.reajuste, request.locale))
        return std::string(kInvalidAdjustmentMessage);
    const fs::path produtosPath = resolve(request.directory, request.produtos);
    const bool produtos = Arquivo_Existe(produtosPath);
    if (!produtos && request.ckProd)
        return listRefusal(produtosPath, request.produtos);
    if (request.ckProd)
        if (auto refusal = notAPlainFile(produtosPath, request.produtos))
            return refusal;
    const fs::path componentesPath = resolve(request.directory, request.componentes);
    const bool componentes = Arquivo_Existe(componentesPath);
    if (!componentes && request.ckComp)
        return listRefusal(componentesPath, request.componentes);
    if (request.ckComp)
        if (auto refusal = notAPlainFile(componentesPath, request.componentes))
            return refusal;
    // A server is reached when the run opens it, and says itself why not.
    if (request.database && !request.database->hasFile())
        return std::nullopt;
    const fs::path database =
        request.database ? request.database->path() : request.directory / fs::path(std::string(kDatabaseName));
    if (!Arquivo_Existe(database))
        return "Banco de dados - " + (request.database ? database.string() : std::string(kDatabaseName))
               + " - não foi encontrado.";
    return std::nullopt;
}

ImportResult runImport(const ImportRequest& request, ImportReporter& reporter)
{
    if (auto refusal = checkImport(request)) {
        ImportResult result;
        result.outcome = ImportResult::Outcome::Refused;
        result.dryRun = request.dryRun;
        result.message = *refusal;
        reporter.message(MessageIcon::Critical, result.message);
        return result;
    }
    return Run(request, reporter).execute();
}

} // namespace brimora::converter
