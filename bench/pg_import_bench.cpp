// The import run on a PostgreSQL server against psql doing the same by hand:
// `\copy` of the same records into a staging table, then one
// INSERT ... ON CONFLICT by code, in one transaction. Into an empty table
// (all inserts) and over the same records (all updates), the list in the
// table's order or in another, on a throw-away server of its own. Also the
// peak memory of the program importing 100,000 and 1,000,000 records into
// the server.
//
// The upsert hands nothing back, where the run must tell what each row held
// before it wrote it. So psql is also timed doing that: the same upsert,
// after reading, in the same transaction, the values of every row it is
// about to change, which come back to it.
//
//   pg_import_bench [N] [MODE]   N product records (300000); MODE: empty,
//                                same or other, to time that case alone

#include "support/BenchTools.h"
#include "support/ProductRecords.h"

#include "converter/ImportRun.h"
#include "converter/Schema.h"
#include "platform/dao/Database.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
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

// Distinct codes in scrambled order (7919 and 7927 are primes that do not
// divide N: two different orders of the same codes).
std::int64_t code(std::int64_t i, std::int64_t n, std::int64_t step = 7919)
{
    return 1000000 + (i * step) % n;
}

// The same records as a price list (13 lines each) and in COPY's text form.
void writeLists(const fs::path& list, const fs::path& copy, std::int64_t n, std::int64_t step = 7919)
{
    std::ofstream out(list, std::ios::binary);
    std::ofstream rows(copy, std::ios::binary);
    std::string record;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t c = code(i, n, step);
        const bench::ProductValues values = bench::productValues(c, i, std::to_string(c), {'.', false});
        record.clear();
        bench::appendProductRecord(record, values);
        out << record;
        // The staging table below takes the columns in the list's order.
        for (std::size_t k = 0; k < values.size(); ++k)
            rows << (k ? "\t" : "") << values[k];
        rows << '\n';
    }
}

class SilentReporter : public ImportReporter {
public:
    void message(MessageIcon, std::string_view) override {}
};

void freshTables(const std::string& url)
{
    dao::Database db = dao::Database::open(dao::Location::server(url));
    db.execute("DROP TABLE IF EXISTS Produtos");
    db.execute("DROP TABLE IF EXISTS Embalagem");
    db.close();
    createDatabase(dao::Location::server(url));
}

double timeOurs(const std::string& url, const fs::path& dir, bool compact, ImportResult& result,
                const char* list = "produtos.txt")
{
    ImportRequest request;
    request.directory = dir;
    request.database = dao::Location::server(url);
    request.produtos = list;
    request.ckProd = true;
    request.compact = compact;
    // psql keeps no history of what it changed: what is compared is the
    // store operation (the history's own cost is history_bench's).
    request.recordHistory = false;
    SilentReporter reporter;
    const auto start = Clock::now();
    result = runImport(request, reporter);
    return secondsSince(start);
}

// What psql reads back before its upsert when it must also say what it
// replaced: the rows the list's codes find whose values the list changes.
constexpr const char* kReadReplaced =
    "\\copy (SELECT t.* FROM stage s JOIN Produtos t ON lower(t.Codigo COLLATE \"C\") = lower(s.Codigo COLLATE \"C\")"
    " WHERE ROW(t.Codigo, t.Descricao, t.Grupo, t.Ano, t.GrupoPreco, t.CodigoUniversal, t.Marca,"
    " t.CustoConcentrado, t.CustoDiluido, t.PrecoConcentrado, t.PrecoDiluido, t.Origem)"
    " IS DISTINCT FROM ROW(s.Codigo, s.Descricao, s.Grupo, s.Ano, s.GrupoPreco, s.CodigoUniversal, s.Marca,"
    " s.CustoConcentrado, s.CustoDiluido, s.PrecoConcentrado, s.PrecoDiluido, s.Origem)) TO '/dev/null'\n";

// `replaced`: psql also reads back what its upsert is about to replace.
double timePsql(const std::string& url, const fs::path& copy, bool replaced = false)
{
    const std::string script =
        "CREATE TEMP TABLE stage (Codigo text, Descricao text, Grupo text, Ano text, GrupoPreco text,"
        " CodigoUniversal text, Marca text, CustoConcentrado numeric(19,4), CustoDiluido numeric(19,4),"
        " PrecoConcentrado numeric(19,4), PrecoDiluido numeric(19,4), Origem text);\n"
        "\\copy stage FROM '"
        + copy.string() + "'\n" + (replaced ? kReadReplaced : "")
        + "INSERT INTO Produtos (Codigo, Descricao, Grupo, Ano, GrupoPreco, CodigoUniversal, Marca,"
          " CustoConcentrado, CustoDiluido, PrecoConcentrado, PrecoDiluido, Origem) SELECT * FROM stage"
          " ON CONFLICT (lower(Codigo COLLATE \"C\")) DO UPDATE SET Codigo = EXCLUDED.Codigo,"
          " Descricao = EXCLUDED.Descricao, Grupo = EXCLUDED.Grupo, Ano = EXCLUDED.Ano,"
          " GrupoPreco = EXCLUDED.GrupoPreco, CodigoUniversal = EXCLUDED.CodigoUniversal, Marca = EXCLUDED.Marca,"
          " Origem = EXCLUDED.Origem, CustoConcentrado = EXCLUDED.CustoConcentrado,"
          " CustoDiluido = EXCLUDED.CustoDiluido, PrecoConcentrado = EXCLUDED.PrecoConcentrado,"
          " PrecoDiluido = EXCLUDED.PrecoDiluido;\n";
    const fs::path file = copy.parent_path() / "psql.sql";
    std::ofstream(file) << script;
    const auto start = Clock::now();
    const int status =
        bench::runQuietly({"psql", "-X", "-q", "-1", "-v", "ON_ERROR_STOP=1", "-d", url, "-f", file.string()});
    const double seconds = secondsSince(start);
    if (status != 0)
        std::printf("psql failed (status %d)\n", status);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const std::int64_t n = argc > 1 ? std::atoll(argv[1]) : 300000;
    const std::string only = argc > 2 ? argv[2] : "";
    char pattern[] = "/tmp/brimora-pg-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path dir = pattern;
    std::optional<bench::ThrowAwayServer> server(std::in_place, dir / "server");
    const std::string url = server->url();
    if (url.empty()) {
        std::printf("pg_import_bench: skipped, no PostgreSQL server could be started: %s\n", server->why().c_str());
        server.reset();
        fs::remove_all(dir);
        return 0;
    }

    writeLists(dir / "produtos.txt", dir / "stage.tsv", n);
    writeLists(dir / "reordered.txt", dir / "reordered.tsv", n, 7927);
    std::printf("%lld product records, distinct codes; server on a Unix socket (fsync off, the same for both);"
                " median of %d rounds\n",
                static_cast<long long>(n), 5);
    std::fflush(stdout);

    constexpr int kRounds = 5;
    struct Mode {
        const char* name;
        bool overFull;
        const char* list; // ours, and psql's in COPY's form
        const char* copy;
        const char* key;
    };
    // A list imported again comes in the order of the table's rows, where
    // the import answers its seeks from the order the codes were read; in
    // any other order each costs a read of the code store's file once the
    // table outgrows what is kept in memory.
    const Mode modes[] = {
        {"into an empty table (inserts)", false, "produtos.txt", "stage.tsv", "empty"},
        {"over the same records (updates)", true, "produtos.txt", "stage.tsv", "same"},
        {"over the same records in another order (updates)", true, "reordered.txt", "reordered.tsv", "other"},
    };
    for (const Mode& mode : modes) {
        if (!only.empty() && only != mode.key)
            continue;
        std::vector<double> ours;
        std::vector<double> psql;
        std::vector<double> psqlReplaced;
        ImportResult result;
        for (int round = 0; round < kRounds; ++round) {
            // Rotate who goes first, so none always meets a warmer cache.
            for (int turn = 0; turn < 3; ++turn) {
                freshTables(url);
                if (mode.overFull)
                    timePsql(url, dir / "stage.tsv");
                switch ((turn + round) % 3) {
                case 0: ours.push_back(timeOurs(url, dir, false, result, mode.list)); break;
                case 1: psql.push_back(timePsql(url, dir / mode.copy)); break;
                default: psqlReplaced.push_back(timePsql(url, dir / mode.copy, true)); break;
                }
            }
        }
        const double a = bench::median(ours);
        const double b = bench::median(psql);
        const double c = bench::median(psqlReplaced);
        std::printf("%s: brimora import %.3f s, psql \\copy + INSERT ON CONFLICT %.3f s, ratio %.2f;"
                    " psql reading back what it replaces too %.3f s, ratio %.2f  (%s)\n",
                    mode.name, a, b, a / b, c, a / c, result.message.c_str());
        std::fflush(stdout);
    }
    if (!only.empty()) {
        server.reset();
        fs::remove_all(dir);
        return 0;
    }
    {
        freshTables(url);
        ImportResult result;
        const double withMaintenance = timeOurs(url, dir, true, result);
        std::printf("brimora import with the server's maintenance (VACUUM ANALYZE) at the end: %.3f s (%s)\n",
                    withMaintenance, result.compacted ? "done" : "not done");
    }

    // Peak memory of the program itself, at ten times the records.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path().parent_path() / "brimora";
    for (const std::int64_t records : {std::int64_t{100000}, std::int64_t{1000000}}) {
        writeLists(dir / "memory.txt", dir / "memory.tsv", records);
        freshTables(url);
        long rss = 0;
        const int status = bench::runQuietly(
            {program.string(), "import", "--database", url, "--products", (dir / "memory.txt").string()},
            {"XDG_CONFIG_HOME=" + dir.string()}, &rss);
        std::printf("peak memory importing %lld records: %.1f MB (exit %d)\n", static_cast<long long>(records),
                    rss / 1024.0, status);
    }

    server.reset();
    fs::remove_all(dir);
    return 0;
}
