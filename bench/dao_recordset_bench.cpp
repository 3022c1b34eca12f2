// The table cursor against hand-written prepared statements: the same
// records, seek by code then insert or update, in one transaction each.
// Usage: dao_recordset_bench [records]

#include "converter/Schema.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using brimora::Currency;
using Clock = std::chrono::steady_clock;

// Processor time of this process: on a busy machine it tells the work done
// apart from the waiting.
double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Whole seconds plus nanoseconds as one double; a reading means something only as the
    // difference of two, which is how main uses it around each run.
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// One product row as both writers see it: text[0] is the code that both of them seek by, and
// text[7] is Origem, which in the table's column order comes after the four amounts.
struct Record {
    std::string text[8]; // Codigo, Descricao, Grupo, Ano, GrupoPreco, CodigoUniversal, Marca, Origem
    Currency money[4];   // CustoConcentrado, CustoDiluido, PrecoConcentrado, PrecoDiluido
};

// Column names in the order of Record's fields, so runRecordset can set text t through kText[t]
// and amount m through kMoney[m].
const char* const kText[8] = {"Codigo",     "Descricao",       "Grupo", "Ano",
                              "GrupoPreco", "CodigoUniversal", "Marca", "Origem"};
const char* const kMoney[4] = {"CustoConcentrado", "CustoDiluido", "PrecoConcentrado", "PrecoDiluido"};

std::vector<Record> makeRecords(std::size_t n)
{
    // A fixed seed gives the same codes, the same shuffle and the same amounts in every round, so
    // both writers get identical input.
    std::mt19937_64 random(42);
    std::vector<std::size_t> codes(n);
    // With n = 8, the first six entries are the codes 0 to 5 and the last two are drawn from 0 to
    // 5 again, so the list holds repeats before the shuffle mixes them in.
    for (std::size_t i = 0; i < n; ++i)
        codes[i] = i < n * 3 / 4 ? i : random() % (n * 3 / 4); // a quarter repeats: updates
    std::shuffle(codes.begin(), codes.end(), random);
    std::vector<Record> records(n);
    for (std::size_t i = 0; i < n; ++i) {
        Record& r = records[i];
        // The code becomes text of seven digits from 1000000 up; a repeated entry gives the same
        // text, so a later record with it updates the row an earlier one wrote.
        r.text[0] = std::to_string(1000000 + codes[i] * 7919 % 9000000);
        r.text[1] = "Tinta acrílica fosca cor " + std::to_string(i % 977);
        r.text[2] = "G" + std::to_string(i % 13);
        r.text[3] = "2026";
        r.text[4] = "P" + std::to_string(i % 5);
        r.text[5] = "789" + std::to_string(100000 + i);
        r.text[6] = "Brimora";
        r.text[7] = "Nacional";
        for (int m = 0; m < 4; ++m)
            r.money[m] = Currency::fromRaw(static_cast<std::int64_t>(random() % 50000000));
    }
    return records;
}

// Stops the process with SQLite's message on any result other than OK, ROW or DONE, so a failed
// open, prepare, step or exec never goes on to be timed.
void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void bindMoney(sqlite3_stmt* s, int i, Currency c)
{
    if (c.raw() % Currency::kScale == 0)
        sqlite3_bind_int64(s, i, c.raw() / Currency::kScale);
    else
        sqlite3_bind_double(s, i, c.toDouble());
}

double runRaw(const fs::path& path, const std::vector<Record>& records)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    // The clock starts after the open: it covers the transaction, the three prepares, every seek
    // and write, and the commit, but not opening or closing the connection.
    const auto start = Clock::now();
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *find, *insert, *update;
    check(sqlite3_prepare_v2(db, "SELECT rowid FROM Produtos WHERE Codigo = ?1", -1, &find, nullptr), db);
    // Placeholders follow Record's layout, not the column order: ?1 to ?8 are text[0] to text[7],
    // with ?8 landing on Origem, and ?9 to ?12 are money[0] to money[3]. Both statements can then
    // be bound by the same two loops.
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO Produtos (Codigo, Descricao, Grupo, Ano, GrupoPreco, CodigoUniversal, Marca,"
                             " CustoConcentrado, CustoDiluido, PrecoConcentrado, PrecoDiluido, Origem)"
                             " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?9, ?10, ?11, ?12, ?8)",
                             -1, &insert, nullptr),
          db);
    check(sqlite3_prepare_v2(db,
                             "UPDATE Produtos SET Codigo = ?1, Descricao = ?2, Grupo = ?3, Ano = ?4, GrupoPreco = ?5,"
                             " CodigoUniversal = ?6, Marca = ?7, CustoConcentrado = ?9, CustoDiluido = ?10,"
                             " PrecoConcentrado = ?11, PrecoDiluido = ?12, Origem = ?8 WHERE rowid = ?13",
                             -1, &update, nullptr),
          db);
    for (const Record& r : records) {
        // SQLITE_STATIC binds without a copy; this relies on records staying alive and unchanged
        // until the statements are finalized.
        sqlite3_bind_text(find, 1, r.text[0].data(), static_cast<int>(r.text[0].size()), SQLITE_STATIC);
        const bool found = sqlite3_step(find) == SQLITE_ROW;
        const sqlite3_int64 rowid = found ? sqlite3_column_int64(find, 0) : 0;
        // Resetting the lookup ends its read before the write runs; the rowid has already been
        // copied out.
        sqlite3_reset(find);
        sqlite3_stmt* s = found ? update : insert;
        for (int t = 0; t < 8; ++t)
            sqlite3_bind_text(s, t + 1, r.text[t].data(), static_cast<int>(r.text[t].size()), SQLITE_STATIC);
        for (int m = 0; m < 4; ++m)
            bindMoney(s, 9 + m, r.money[m]);
        if (found)
            sqlite3_bind_int64(s, 13, rowid);
        // The reset leaves the bindings in place, and every one of them is bound again for the
        // next record.
        check(sqlite3_step(s), db);
        sqlite3_reset(s);
    }
    sqlite3_finalize(find);
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_close(db);
    return seconds;
}

double runRecordset(const fs::path& path, const std::vector<Record>& records)
{
    using namespace brimora::dao;
    // As in runRaw, opening the database stays outside the clock.
    Database db = Database::open(path);
    const auto start = Clock::now();
    Transaction transaction = db.beginTransaction();
    // A table-type recordset with the code index set, so seek looks codes up through Id_codigo.
    Recordset produtos = db.openRecordset("Produtos", dbOpenTable);
    produtos.setIndex("Id_codigo");
    for (const Record& r : records) {
        // After seek, noMatch tells whether the code was found. addNew starts a new row and edit
        // changes the current one; update writes either.
        produtos.seek("=", r.text[0]);
        if (produtos.noMatch())
            produtos.addNew();
        else
            produtos.edit();
        // First the seven texts, then the four amounts, then Origem: the order in which the raw
        // statements list the columns.
        for (int t = 0; t < 7; ++t)
            produtos.setText(kText[t], r.text[t]);
        for (int m = 0; m < 4; ++m)
            produtos.setCurrency(kMoney[m], r.money[m]);
        produtos.setText(kText[7], r.text[7]);
        produtos.update();
    }
    // The recordset is closed before the commit and inside the clock, as the raw run finalizes its
    // statements before COMMIT.
    produtos.close();
    transaction.commit();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Defaults to 200000 records; strtoul gives 0 for an argument that is not a number.
    const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
    const std::vector<Record> records = makeRecords(n);
    // The process id keeps two runs on one machine from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("brimora-dao-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    // Best of several rounds, the two ways taking turns at going first.
    struct Best {
        double wall = 1e30;
        double cpu = 1e30;
    } best[2];
    for (int round = 0; round < 5; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // which 0 is the raw run and 1 the cursor; (round + turn) % 2 puts the raw run first
            // in rounds 0, 2 and 4 and the cursor first in rounds 1 and 3.
            const int which = (round + turn) % 2;
            const fs::path path = dir / ("round" + std::to_string(round) + "-" + std::to_string(which) + ".mdb");
            // Each run writes into a database of its own, made by createDatabase just before, so
            // neither run finds rows the other left.
            brimora::converter::createDatabase(path);
            // Processor time is read around the whole call, open and close included, while the
            // wall time comes from inside the run.
            const double cpu0 = cpuSeconds();
            const double wall = which == 0 ? runRaw(path, records) : runRecordset(path, records);
            const double cpu = cpuSeconds() - cpu0;
            best[which].wall = std::min(best[which].wall, wall);
            best[which].cpu = std::min(best[which].cpu, cpu);
            fs::remove(path);
        }
    }
    fs::remove_all(dir);
    std::printf("records                     %zu\n", n);
    std::printf("                            wall records/s   cpu records/s\n");
    // Records per second are n divided by the best time, so higher is faster; the ratio line
    // divides the cursor's time by the raw time, so 1.25 means the cursor took a quarter longer.
    std::printf("prepared SQLite statements  %14.0f  %14.0f\n", n / best[0].wall, n / best[0].cpu);
    std::printf("dao table cursor            %14.0f  %14.0f\n", n / best[1].wall, n / best[1].cpu);
    std::printf("cursor time / raw time      %14.3f  %14.3f   (target <= 1.25)\n", best[1].wall / best[0].wall,
                best[1].cpu / best[0].cpu);
    return 0;
}
