// The import run on a PostgreSQL server against psql doing the same by hand:
// `\copy` of the same records into a staging table, then one
// INSERT ... ON CONFLICT by code, in one transaction. Into an empty table
// (all inserts) and over the same records (all updates), the list in the
// table's order or in another, on a throw-away server of its own. Also the
// peak memory of the program importing 100,000 and 1,000,000 records into
// the server.
//
//   pg_import_bench [N]     N product records (300000)

#include "support/ProductRecords.h"

#include "converter/ImportRun.h"
#include "converter/Schema.h"
#include "platform/dao/Database.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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

extern char** environ;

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

int run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}, long* maxRssKb = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
        envStore.emplace_back(*e);
    for (const std::string& e : extraEnv)
        envStore.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // Only this program's figures are printed.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (maxRssKb)
        *maxRssKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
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

double timePsql(const std::string& url, const fs::path& copy)
{
    const std::string script =
        "CREATE TEMP TABLE stage (Codigo text, Descricao text, Grupo text, Ano text, GrupoPreco text,"
        " CodigoUniversal text, Marca text, CustoConcentrado numeric(19,4), CustoDiluido numeric(19,4),"
        " PrecoConcentrado numeric(19,4), PrecoDiluido numeric(19,4), Origem text);\n"
        "\\copy stage FROM '"
        + copy.string()
        + "'\n"
          "INSERT INTO Produtos (Codigo, Descricao, Grupo, Ano, GrupoPreco, CodigoUniversal, Marca,"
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
    const int status = run({"psql", "-X", "-q", "-1", "-v", "ON_ERROR_STOP=1", "-d", url, "-f", file.string()});
    const double seconds = secondsSince(start);
    if (status != 0)
        std::printf("psql failed (status %d)\n", status);
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const std::int64_t n = argc > 1 ? std::atoll(argv[1]) : 300000;
    char pattern[] = "/tmp/brimora-pg-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path dir = pattern;
    // The server runs as an unprivileged user, who must reach its folder.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                             | fs::perms::others_exec);
    const fs::path serverDir = dir / "server";
    const std::string script = std::string(BRIMORA_SOURCE_DIR) + "/scripts/pg-test-server.sh";
    run({"bash", script, "start", serverDir.string()});
    const std::string url = firstLine(serverDir / "url");
    if (url.empty()) {
        std::printf("pg_import_bench: skipped, no PostgreSQL server could be started: %s\n",
                    firstLine(serverDir / "unavailable").c_str());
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
    };
    // A list imported again comes in the order of the table's rows, where
    // the import answers its seeks from the order the codes were read; in
    // any other order each costs a read of the code store's file once the
    // table outgrows what is kept in memory.
    const Mode modes[] = {
        {"into an empty table (inserts)", false, "produtos.txt", "stage.tsv"},
        {"over the same records (updates)", true, "produtos.txt", "stage.tsv"},
        {"over the same records in another order (updates)", true, "reordered.txt", "reordered.tsv"},
    };
    for (const Mode& mode : modes) {
        std::vector<double> ours;
        std::vector<double> psql;
        ImportResult result;
        for (int round = 0; round < kRounds; ++round) {
            // Alternate who goes first, so neither always meets a warmer cache.
            for (int turn = 0; turn < 2; ++turn) {
                freshTables(url);
                if (mode.overFull)
                    timePsql(url, dir / "stage.tsv");
                if ((turn + round) % 2 == 0)
                    ours.push_back(timeOurs(url, dir, false, result, mode.list));
                else
                    psql.push_back(timePsql(url, dir / mode.copy));
            }
        }
        const double a = median(ours);
        const double b = median(psql);
        std::printf("%s: brimora import %.3f s, psql \\copy + INSERT ON CONFLICT %.3f s, ratio %.2f  (%s)\n", mode.name,
                    a, b, a / b, result.message.c_str());
        std::fflush(stdout);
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
        const int status =
            run({program.string(), "import", "--database", url, "--products", (dir / "memory.txt").string()},
                {"XDG_CONFIG_HOME=" + dir.string()}, &rss);
        std::printf("peak memory importing %lld records: %.1f MB (exit %d)\n", static_cast<long long>(records),
                    rss / 1024.0, status);
    }

    run({"bash", script, "stop", serverDir.string()});
    fs::remove_all(dir);
    return 0;
}
