// The import run against two ways of writing the same records without it:
// SQLite's C API by hand, and the sqlite3 shell with a CSV import and an
// upsert. Also the peak memory of importing a million product records.
// All three run with the connection settings of the import run (its page
// cache; journal mode and synchronous as SQLite's defaults), printed first.
//
//   import_bench [N]        N product records, N/2 component records (200000)
//   import_bench --memory-child DIR N   (internal: one import, for getrusage)

#include "support/ProductRecords.h"

#include "converter/ImportRun.h"
#include "converter/PriceList.h"
#include "converter/Schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace brimora;
using namespace brimora::converter;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Codes in scrambled order; one in five repeats an earlier one, so both
// inserts and updates happen.
std::int64_t productCode(std::int64_t i, std::int64_t n)
{
    // Codes repeat with a period of n - n / 5. For n = 10 that is 8, and 7919 % 8 = 7, so i = 0 to
    // 9 give offsets 0, 7, 6, 5, 4, 3, 2, 1, 0, 7: the records i = 8 and 9 repeat i = 0 and 1.
    const std::int64_t distinct = n - n / 5;
    return 1000000 + (i * 7919) % distinct;
}

void writeProducts(const fs::path& path, std::int64_t n)
{
    std::ofstream out(path, std::ios::binary);
    std::string record;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t code = productCode(i, n);
        record.clear();
        // The third value is the code with a leading '0'. The record buffer is cleared and reused,
        // keeping its capacity from line to line.
        bench::appendProductRecord(record, bench::productValues(code, i, "0" + std::to_string(code), {}));
        out << record;
    }
}

// Half of the components carry a product's code (updates), the rest codes of
// their own.
std::string componentCode(std::int64_t i, std::int64_t n)
{
    // Even i take the product code of 3i, which makes them updates of a product row. Odd i get
    // their own code: for n = 10, i = 1 gives 104729 % 5 = 4, so "C500004".
    if (i % 2 == 0)
        return std::to_string(productCode(i * 3, n));
    return "C" + std::to_string(500000 + (i * 104729) % (n / 2));
}

void writeComponents(const fs::path& path, std::int64_t n)
{
    std::ofstream out(path, std::ios::binary);
    // Writes n / 2 records of four lines each, every line ending in CRLF: the code, a unit, a
    // description numbered by i, and a price of 500 to 20499 cents given to bench::money with ','.
    for (std::int64_t i = 0; i < n / 2; ++i) {
        out << componentCode(i, n) << "\r\nUN\r\nPigmento concentrado n\xBA " << i << "\r\n"
            << bench::money(500 + (i * 13) % 20000, ',') << "\r\n";
    }
}

class SilentReporter : public ImportReporter {
public:
    void message(MessageIcon, std::string_view) override {}
};

void freshDatabase(const fs::path& db)
{
    std::error_code ignored;
    // Removes the database and any journal, WAL or shared-memory file beside it, ignoring errors
    // so that a missing file does not stop the run, then makes the schema anew.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(db.string() + suffix, ignored);
    createDatabase(db);
    // No write of an earlier run may still be pending when the clock starts:
    // each run's commit would otherwise wait for the one before.
    ::sync();
}

// `record`: whether the run keeps its changes in the database's history;
// without it, what is timed is reading the lists and the store operation.
double timeOurs(const fs::path& dir, bool compact, bool record, const NumberLocale& locale, ImportResult& result)
{
    // The fresh database and its sync come before the clock starts, so the time is runImport's
    // alone.
    freshDatabase(dir / "Brimora.mdb");
    ImportRequest request;
    request.directory = dir;
    request.produtos = "produtos.txt";
    request.componentes = "componentes.txt";
    request.ckProd = request.ckComp = true;
    // Component prices are adjusted by 10, the same 10.0 that parseLists applies to the records
    // the baselines write.
    request.reajuste = "10";
    request.locale = locale;
    request.compact = compact;
    request.recordHistory = record;
    SilentReporter reporter;
    const auto start = Clock::now();
    // result is overwritten on each call, so the caller keeps the outcome of its last timed run.
    result = runImport(request, reporter);
    return secondsSince(start);
}

// Records that only the baselines and the CSV use; a component keeps its code, its description and
// its adjusted PrecoConcentrado, and every other field is default.
struct Parsed {
    std::vector<RegistroProduto> products;
    std::vector<RegistroProduto> components; // adjusted price already in place
};

Parsed parseLists(const fs::path& dir, const NumberLocale& locale)
{
    Parsed parsed;
    PriceListFile file;
    RegistroProduto record;
    // One PriceListFile reads both lists in turn. Each loop stops at the first failed read or
    // right after a record that reaches the end; the end is checked after the push, so the last
    // record is kept.
    file.open(dir / "produtos.txt").value();
    while (Carrega_Registro(file, record, false).ok()) {
        parsed.products.push_back(record);
        if (file.atEnd())
            break;
    }
    file.open(dir / "componentes.txt").value();
    while (readComponentRecord(file, record).ok()) {
        RegistroProduto c;
        c.Codigo = record.Codigo;
        c.Descricao = record.Descricao;
        // A price that cannot be adjusted becomes a default Currency, and the parse goes on.
        c.PrecoConcentrado = adjustedComponentPrice(record.PrecoConcentrado, 10.0, locale).value_or(Currency{});
        parsed.components.push_back(std::move(c));
        if (file.atEnd())
            break;
    }
    return parsed;
}

// Same rule as in the other benchmarks, with a label saying which step failed.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void bindCurrency(sqlite3_stmt* stmt, int index, Currency c)
{
    // A whole amount is bound as the integer raw / kScale, any other amount as a double, as in the
    // cursor benchmark.
    if (c.raw() % Currency::kScale == 0)
        sqlite3_bind_int64(stmt, index, c.raw() / Currency::kScale);
    else
        sqlite3_bind_double(stmt, index, c.toDouble());
}

// The settings that decide how fast a connection writes, as SQLite reports them.
constexpr const char* kSettingsQuery = "SELECT 'journal_mode=' || (SELECT journal_mode FROM pragma_journal_mode) || "
                                       "', synchronous=' || (SELECT synchronous FROM pragma_synchronous) || "
                                       "', cache_size=' || (SELECT cache_size FROM pragma_cache_size) || "
                                       "', page_size=' || (SELECT page_size FROM pragma_page_size) || "
                                       "', temp_store=' || (SELECT temp_store FROM pragma_temp_store) || "
                                       "', locking_mode=' || (SELECT locking_mode FROM pragma_locking_mode)";

// Runs kSettingsQuery and returns its single text row, or "?" if none comes back; the shell run
// writes the same query to a file, so all three writers report their settings alike.
std::string settingsOf(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, kSettingsQuery, -1, &stmt, nullptr), db, "settings");
    std::string text =
        sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "?";
    sqlite3_finalize(stmt);
    return text;
}

// The page cache the import run asks its database for, as SQL.
std::string cachePragma()
{
    // SQLite reads a negative cache_size as KiB rather than pages, so this asks for
    // kImportPageCacheKiB KiB whatever the page size is.
    return "PRAGMA cache_size = -" + std::to_string(kImportPageCacheKiB);
}

// A connection opened as the import run opens its own.
sqlite3* openLikeTheRun(const fs::path& path)
{
    sqlite3* db = nullptr;
    // READWRITE without CREATE: the file must already exist, which freshDatabase ensures. Only the
    // page cache changes; every other setting keeps SQLite's default.
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    const std::string pragma = cachePragma();
    check(sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr), db, "settings");
    return db;
}

// `readBefore`: the select also reads out every value of the row found, as
// the run must to tell what it replaced (the copies go into buffers kept
// from row to row).
double timeBaseline(const fs::path& dir, const Parsed& parsed, std::string& settings, bool readBefore = false)
{
    const fs::path path = dir / "Brimora.mdb";
    freshDatabase(path);
    // Unlike timeOurs, this clock also covers opening the connection and reading its settings.
    const auto start = Clock::now();
    sqlite3* db = openLikeTheRun(path);
    settings = settingsOf(db);
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    // Codes compare as the code index compares them, or it could not serve the select.
    const char* selectSql = readBefore
                                ? "SELECT rowid, Codigo, Descricao, Grupo, Ano, GrupoPreco, CodigoUniversal, Marca, "
                                  "CustoConcentrado, CustoDiluido, PrecoConcentrado, PrecoDiluido, Origem "
                                  "FROM Produtos WHERE Codigo = ?1 COLLATE NOCASE"
                                : "SELECT rowid FROM Produtos WHERE Codigo = ?1 COLLATE NOCASE";
    check(sqlite3_prepare_v2(db, selectSql, -1, &select, nullptr), db, "select");
    // Declared outside the loop so every row's copies reuse the same buffers; column k + 1 of the
    // select fills slot k, because column 0 is the rowid.
    std::string beforeText[12];
    double beforeNumber[12] = {};
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO Produtos (Codigo, Descricao, Grupo, Ano, GrupoPreco, CodigoUniversal, "
                             "Marca, CustoConcentrado, CustoDiluido, PrecoConcentrado, PrecoDiluido, Origem) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                             -1, &insert, nullptr),
          db, "insert");
    check(sqlite3_prepare_v2(db,
                             "UPDATE Produtos SET Codigo = ?1, Descricao = ?2, Grupo = ?3, Ano = ?4, "
                             "GrupoPreco = ?5, CodigoUniversal = ?6, Marca = ?7, CustoConcentrado = ?8, "
                             "CustoDiluido = ?9, PrecoConcentrado = ?10, PrecoDiluido = ?11, Origem = ?12 "
                             "WHERE rowid = ?13",
                             -1, &update, nullptr),
          db, "update");
    // Looks the code up, then inserts a new row or updates the row found by its rowid. Products
    // and components share these statements and one transaction, so a component carrying a
    // product's code updates that product's row.
    auto write = [&](const RegistroProduto& r) {
        sqlite3_bind_text(select, 1, r.Codigo.data(), static_cast<int>(r.Codigo.size()), SQLITE_STATIC);
        const bool found = sqlite3_step(select) == SQLITE_ROW;
        const std::int64_t rowid = found ? sqlite3_column_int64(select, 0) : 0;
        if (found && readBefore) {
            for (int k = 0; k < 12; ++k) {
                // Text values are copied with their byte length; any other type, NULL included, is
                // read as a double.
                if (sqlite3_column_type(select, k + 1) == SQLITE_TEXT)
                    beforeText[k].assign(reinterpret_cast<const char*>(sqlite3_column_text(select, k + 1)),
                                         static_cast<std::size_t>(sqlite3_column_bytes(select, k + 1)));
                else
                    beforeNumber[k] = sqlite3_column_double(select, k + 1);
            }
        }
        // The reset comes after the copies, because the select's text pointers are valid only
        // until then; it also ends the read before the write runs.
        sqlite3_reset(select);
        sqlite3_stmt* stmt = found ? update : insert;
        // Parameters 1 to 12 follow the column lists of both statements; 13 is the rowid, and only
        // the update has it.
        const std::string* texts[] = {&r.Codigo,     &r.Descricao,       &r.Grupo, &r.Ano,
                                      &r.GrupoPreco, &r.CodigoUniversal, &r.Marca};
        for (int k = 0; k < 7; ++k)
            sqlite3_bind_text(stmt, k + 1, texts[k]->data(), static_cast<int>(texts[k]->size()), SQLITE_STATIC);
        bindCurrency(stmt, 8, r.CustoConcentrado);
        bindCurrency(stmt, 9, r.CustoDiluido);
        bindCurrency(stmt, 10, r.PrecoConcentrado);
        bindCurrency(stmt, 11, r.PrecoDiluido);
        sqlite3_bind_text(stmt, 12, r.Origem.data(), static_cast<int>(r.Origem.size()), SQLITE_STATIC);
        if (found)
            sqlite3_bind_int64(stmt, 13, rowid);
        check(sqlite3_step(stmt), db, "write");
        sqlite3_reset(stmt);
    };
    // Products are written first, so the components that carry a product code find their rows
    // already present.
    for (const auto& r : parsed.products)
        write(r);
    for (const auto& r : parsed.components)
        write(r);
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
    // The commit and the close are inside the clock, as the import run's own commit is inside its
    // time.
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    return secondsSince(start);
}

std::string csvField(const std::string& text)
{
    // Every field is quoted and each embedded quote is doubled: a"b becomes "a""b".
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

void writeCsv(const fs::path& path, const Parsed& parsed)
{
    std::ofstream out(path, std::ios::binary);
    // Amounts go through toString unquoted, in the column order of the staging table in timeShell.
    auto row = [&](const RegistroProduto& r) {
        out << csvField(r.Codigo) << ',' << csvField(r.Descricao) << ',' << csvField(r.Grupo) << ',' << csvField(r.Ano)
            << ',' << csvField(r.GrupoPreco) << ',' << csvField(r.CodigoUniversal) << ',' << csvField(r.Marca) << ','
            << r.CustoConcentrado.toString() << ',' << r.CustoDiluido.toString() << ',' << r.PrecoConcentrado.toString()
            << ',' << r.PrecoDiluido.toString() << ',' << csvField(r.Origem) << '\n';
    };
    for (const auto& r : parsed.products)
        row(r);
    for (const auto& r : parsed.components)
        row(r);
}

double timeShell(const fs::path& dir, std::string& settings)
{
    const fs::path path = dir / "Brimora.mdb";
    freshDatabase(path);
    // The upsert keeps file order with ORDER BY rowid, so a later repeat of a code overwrites an
    // earlier one. WHERE true stops SQLite from reading ON CONFLICT as a join's ON, CAST AS
    // NUMERIC turns the amount text back into numbers, and Codigo itself is never updated.
    const fs::path script = dir / "upsert.sql";
    const fs::path output = dir / "shell-settings.txt";
    {
        std::ofstream out(script);
        // The script sets the run's page cache and writes the settings row to its own file,
        // keeping stdout free. It then imports the CSV into a temporary all-text table and upserts
        // that into Produtos in one transaction.
        out << cachePragma() << ";\n"
            << ".output '" << output.string() << "'\n"
            << kSettingsQuery << ";\n"
            << ".output stdout\n"
            << "CREATE TEMP TABLE staging (Codigo TEXT, Descricao TEXT, Grupo TEXT, Ano TEXT, GrupoPreco TEXT, "
               "CodigoUniversal TEXT, Marca TEXT, CustoConcentrado TEXT, CustoDiluido TEXT, "
               "PrecoConcentrado TEXT, PrecoDiluido TEXT, Origem TEXT);\n"
               ".mode csv\n"
               ".import '"
            << (dir / "records.csv").string()
            << "' staging\n"
               "BEGIN;\n"
               "INSERT INTO Produtos (Codigo, Descricao, Grupo, Ano, GrupoPreco, CodigoUniversal, Marca, "
               "CustoConcentrado, CustoDiluido, PrecoConcentrado, PrecoDiluido, Origem) "
               "SELECT Codigo, Descricao, Grupo, Ano, GrupoPreco, CodigoUniversal, Marca, "
               "CAST(CustoConcentrado AS NUMERIC), CAST(CustoDiluido AS NUMERIC), "
               "CAST(PrecoConcentrado AS NUMERIC), CAST(PrecoDiluido AS NUMERIC), Origem "
               "FROM staging WHERE true ORDER BY rowid "
               "ON CONFLICT (Codigo COLLATE NOCASE) DO UPDATE SET Descricao = excluded.Descricao, Grupo = "
               "excluded.Grupo, "
               "Ano = excluded.Ano, GrupoPreco = excluded.GrupoPreco, CodigoUniversal = excluded.CodigoUniversal, "
               "Marca = excluded.Marca, CustoConcentrado = excluded.CustoConcentrado, "
               "CustoDiluido = excluded.CustoDiluido, PrecoConcentrado = excluded.PrecoConcentrado, "
               "PrecoDiluido = excluded.PrecoDiluido, Origem = excluded.Origem;\n"
               "COMMIT;\n";
    }
    // -bail stops the shell at its first error, which shows as a nonzero status. The time covers
    // starting the shell and the CSV import as well as the upsert.
    const std::string command = "sqlite3 -bail '" + path.string() + "' < '" + script.string() + "'";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = secondsSince(start);
    if (status != 0) {
        std::fprintf(stderr, "sqlite3 shell failed (%d)\n", status);
        // main takes -1 as a failed shell run and leaves its lines out.
        return -1;
    }
    std::ifstream in(output);
    // The settings file holds a single line, the row of kSettingsQuery.
    std::getline(in, settings);
    return seconds;
}

// Opened read-only between runs to count the rows a writer left; gives -1 when no row comes back.
std::int64_t countRows(const fs::path& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Produtos", -1, &stmt, nullptr);
    const std::int64_t n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
}

// Runs in a process of its own, started by measureMemory, so the peak it reports comes from one
// import alone.
int memoryChild(const fs::path& dir, std::int64_t n)
{
    freshDatabase(dir / "Brimora.mdb");
    ImportRequest request;
    request.directory = dir;
    request.produtos = "produtos.txt";
    request.ckProd = true;
    // Only the product list, with a price adjustment of 0.
    request.reajuste = "0";
    SilentReporter reporter;
    const ImportResult result = runImport(request, reporter);
    // The peak of this process image alone: VmHWM belongs to the memory map
    // made by exec, so nothing of the parent is counted.
    std::ifstream status("/proc/self/status");
    std::ofstream report(dir / "peak.txt");
    // VmHWM is given in kB after its label; atoll skips the spaces before the number.
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            report << std::atoll(line.c_str() + 6) << "\n";
    }
    // Exits with 0 only if the import succeeded and read exactly n records, otherwise with 3.
    return result.outcome == ImportResult::Outcome::Succeeded && result.products.read == n ? 0 : 3;
}

void measureMemory(const char* self, const fs::path& dir)
{
    // A million records are written over produtos.txt; the timed runs are finished with that file
    // by now.
    constexpr std::int64_t kRecords = 1000000;
    writeProducts(dir / "produtos.txt", kRecords);
    const auto size = fs::file_size(dir / "produtos.txt");
    const std::string n = std::to_string(kRecords);
    const std::string dirText = dir.string();
    // The child is this program again, in --memory-child mode. posix_spawn does not search PATH,
    // so argv[0] must name the program by a path that works as given; environ passes the
    // environment on.
    char* const args[] = {const_cast<char*>(self), const_cast<char*>("--memory-child"),
                          const_cast<char*>(dirText.c_str()), const_cast<char*>(n.c_str()), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0) {
        std::printf("\nPeak memory: the child could not be started\n");
        return;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The time covers the whole child: creating its database, the import and writing the report.
    const double seconds = secondsSince(start);
    std::ifstream peak(dir / "peak.txt");
    // If the child wrote no peak, -1 stays and prints as -0.0 MiB.
    long long peakKiB = -1;
    peak >> peakKiB;
    std::printf("\nPeak memory, import of %lld product records (%.0f MiB file): %.1f MiB (target < 64 MiB), "
                "%.2f s, %s\n",
                static_cast<long long>(kRecords), size / 1048576.0, peakKiB / 1024.0, seconds,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "ok" : "FAILED");
}

} // namespace

int main(int argc, char** argv)
{
    // Child mode takes exactly three arguments after the program name.
    if (argc == 4 && std::strcmp(argv[1], "--memory-child") == 0)
        return memoryChild(argv[2], std::atoll(argv[3]));

    const std::int64_t n = argc > 1 ? std::atoll(argv[1]) : 200000;
    char pattern[] = "/tmp/brimora-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path dir = pattern;
    const NumberLocale locale = NumberLocale::forName("pt_BR.UTF-8");

    writeProducts(dir / "produtos.txt", n);
    writeComponents(dir / "componentes.txt", n);
    // Every records/s figure divides this total: for the default n = 200000 it is 300000.
    const std::int64_t records = n + n / 2;
    std::printf("Import of %lld product and %lld component records (%.1f MiB of lists)\n", static_cast<long long>(n),
                static_cast<long long>(n / 2),
                (fs::file_size(dir / "produtos.txt") + fs::file_size(dir / "componentes.txt")) / 1048576.0);

    Parsed parsed;
    double parsing = 1e300;
    // Parsing is timed best of three; the last parse is the one kept.
    for (int k = 0; k < 3; ++k) {
        const auto start = Clock::now();
        parsed = parseLists(dir, locale);
        parsing = std::min(parsing, secondsSince(start));
    }
    // The CSV is written once from the parsed records, so (2) and (3) write the same records in
    // the same order.
    writeCsv(dir / "records.csv", parsed);

    // The machine is shared: each figure is the best of a few rounds, and
    // every round runs all of them one after the other, so that a change of
    // load falls on all alike.
    constexpr int kRounds = 3;
    double oursNoCompact = 1e300, oursCompact = 1e300, oursStoreOnly = 1e300, baseline = 1e300, shell = 1e300,
           baselineReading = 1e300;
    bool shellFailed = false;
    ImportResult result;
    std::string baselineSettings, shellSettings;
    std::int64_t rowsOurs = 0, rowsBaseline = 0, rowsShell = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each round runs, in order: the import without history, the import with history, the C
        // API plain and reading, the shell, and the import with compaction.
        oursStoreOnly = std::min(oursStoreOnly, timeOurs(dir, false, false, locale, result));
        oursNoCompact = std::min(oursNoCompact, timeOurs(dir, false, true, locale, result));
        // The rows are counted right after the run they belong to, before the next run replaces
        // the database.
        rowsOurs = countRows(dir / "Brimora.mdb");
        baseline = std::min(baseline, timeBaseline(dir, parsed, baselineSettings));
        rowsBaseline = countRows(dir / "Brimora.mdb");
        baselineReading = std::min(baselineReading, timeBaseline(dir, parsed, baselineSettings, true));
        const double shellRun = timeShell(dir, shellSettings);
        // A single failed shell run marks the shell as failed for the whole benchmark.
        shellFailed = shellFailed || shellRun < 0;
        shell = std::min(shell, shellRun);
        rowsShell = countRows(dir / "Brimora.mdb");
        oursCompact = std::min(oursCompact, timeOurs(dir, true, true, locale, result));
    }
    if (shellFailed)
        shell = -1;
    // result comes from the last timeOurs call, the run with compaction in the final round.
    std::printf("  stored by the run: %lld rows (%lld inserted, %lld updated, %lld failures)\n",
                static_cast<long long>(rowsOurs),
                static_cast<long long>(result.products.inserted + result.components.inserted),
                static_cast<long long>(result.products.updated + result.components.updated),
                static_cast<long long>(result.failureCount));

    std::string runSettings;
    {
        // The import run's settings are read from a connection opened by openLikeTheRun on a fresh
        // database.
        freshDatabase(dir / "Brimora.mdb");
        sqlite3* db = openLikeTheRun(dir / "Brimora.mdb");
        runSettings = settingsOf(db);
        sqlite3_close(db);
    }
    std::printf("\n  settings: \"%s\" on top of SQLite's defaults\n", cachePragma().c_str());
    std::printf("    (1) import run   %s\n", runSettings.c_str());
    std::printf("    (2) C API        %s\n", baselineSettings.c_str());
    std::printf("    (3) sqlite3      %s\n", shellSettings.c_str());
    // The shell's settings are compared only when the shell ran.
    if (baselineSettings != runSettings || (shell > 0 && shellSettings != runSettings))
        std::printf("    WARNING: the settings differ, the comparison is not fair\n");

    auto line = [&](const char* name, double seconds) {
        // Records per second divide the same total for every line, the parsing line included.
        std::printf("  %-52s %8.3f s %12.0f records/s\n", name, seconds, records / seconds);
    };
    std::printf("\n");
    line("(1) import run, files to table, no compaction", oursNoCompact);
    line("    the same without recording the history", oursStoreOnly);
    line("(1) import run, files to table, with compaction", oursCompact);
    line("    reading the lists into memory, for (2) only", parsing);
    line("(2) SQLite C API, parsed records, select + write", baseline);
    line("    the same, reading out the row it replaces", baselineReading);
    if (shell > 0)
        line("(3) sqlite3 shell, CSV .import + upsert", shell);
    std::printf("  rows: ours %lld, C API %lld, shell %lld\n", static_cast<long long>(rowsOurs),
                static_cast<long long>(rowsBaseline), static_cast<long long>(rowsShell));
    // Every record of this list is new or repeats one of the run: the
    // history's share here is the most an import can cost it.
    std::printf("\n  ratio (1, no compaction) / (2): %.2f\n", oursNoCompact / baseline);
    // The targets are only printed beside the ratios; nothing checks them.
    std::printf("  ratio (1, no compaction, no history) / (2): %.2f (target <= 1.15)\n", oursStoreOnly / baseline);
    std::printf("  ratio (1, no compaction, no history) / (2, reading out the row it replaces): %.2f\n",
                oursStoreOnly / baselineReading);
    if (shell > 0) {
        std::printf("  ratio (1, no compaction) / (3): %.2f\n", oursNoCompact / shell);
        std::printf("  ratio (1, no compaction, no history) / (3): %.2f (target <= 1.00)\n", oursStoreOnly / shell);
    }
    std::printf("  ratio (1, no compaction) / (1, no history): %.2f\n", oursNoCompact / oursStoreOnly);
    std::printf("  ratio (1, with compaction) / (2): %.2f\n", oursCompact / baseline);

    // The memory test runs last because it overwrites produtos.txt.
    measureMemory(argv[0], dir);

    std::error_code ignored;
    // Errors are ignored, so a failed removal does not change the exit status.
    fs::remove_all(dir, ignored);
    return 0;
}
