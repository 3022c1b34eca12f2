// The packaging save on a server against the same work written by hand
// with libpq: connect, begin, take the writer lock, lock the row, write
// both amounts, commit. Each save is a connection of its own, as the
// window's and the command line's are.
// Usage: pg_packaging_bench [saves]

#include "converter/PackagingPrices.h"
#include "converter/Schema.h"
#include "platform/dao/Location.h"
#include "platform/dao/pg/Libpq.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using brimora::Currency;
using Clock = std::chrono::steady_clock;
namespace pg = brimora::dao::pg;

int run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeOurs(const brimora::dao::Location& location, int saves)
{
    const auto start = Clock::now();
    for (int i = 0; i < saves; ++i) {
        const auto saved = brimora::converter::savePackagingPrices(location, Currency::fromUnits(10 + i),
                                                                   Currency::fromRaw(123456 + i));
        if (!saved) {
            std::fprintf(stderr, "pg_packaging_bench: %s\n", saved.failure().why().c_str());
            std::exit(1);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool ok(const pg::Libpq& pq, PGresult* result)
{
    const ExecStatusType status = pq.resultStatus(result);
    pq.clear(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

double timeByHand(const std::string& url, int saves)
{
    const pg::Libpq& pq = pg::libpq();
    const char* keys[] = {"dbname", nullptr};
    const char* values[] = {url.c_str(), nullptr};
    const auto start = Clock::now();
    for (int i = 0; i < saves; ++i) {
        PGconn* connection = pq.connectdbParams(keys, values, 1);
        const std::string lata = std::to_string(10 + i);
        const std::string galao = Currency::fromRaw(123456 + i).toString();
        const char* amounts[] = {lata.c_str(), galao.c_str()};
        const bool done =
            pq.status(connection) == CONNECTION_OK && ok(pq, pq.exec(connection, "BEGIN"))
            && ok(pq, pq.exec(connection, "SELECT pg_advisory_xact_lock(hashtext('brimora:' || current_schema()))"))
            && ok(pq, pq.exec(connection, "SELECT Lata, Galao FROM Embalagem FOR UPDATE"))
            && ok(pq, pq.execParams(connection, "UPDATE Embalagem SET Lata = $1, Galao = $2", 2, nullptr, amounts,
                                    nullptr, nullptr, 0))
            && ok(pq, pq.exec(connection, "COMMIT"));
        if (!done) {
            std::fprintf(stderr, "pg_packaging_bench: %s\n", pq.errorMessage(connection));
            std::exit(1);
        }
        pq.finish(connection);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int saves = argc > 1 ? std::atoi(argv[1]) : 300;
    char pattern[] = "/tmp/brimora-pg-packaging-XXXXXX";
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
        std::printf("pg_packaging_bench: skipped, no PostgreSQL server could be started: %s\n",
                    firstLine(serverDir / "unavailable").c_str());
        fs::remove_all(dir);
        return 0;
    }
    const brimora::dao::Location location = brimora::dao::Location::server(url);
    brimora::converter::createDatabase(location);
    // The first save gives the table its order and its row; both then edit it.
    timeOurs(location, 1);

    constexpr int kRounds = 5;
    std::vector<double> ours;
    std::vector<double> byHand;
    for (int round = 0; round < kRounds; ++round) {
        // Alternate who goes first, so neither always meets a warmer cache.
        if (round % 2 == 0) {
            ours.push_back(timeOurs(location, saves));
            byHand.push_back(timeByHand(url, saves));
        } else {
            byHand.push_back(timeByHand(url, saves));
            ours.push_back(timeOurs(location, saves));
        }
    }
    const double a = median(ours);
    const double b = median(byHand);
    std::printf("%d packaging saves, a connection each, median of %d rounds: brimora %.3f s (%.2f ms a save),"
                " libpq by hand %.3f s (%.2f ms), ratio %.2f\n",
                saves, kRounds, a, 1000 * a / saves, b, 1000 * b / saves, a / b);
    run({"bash", script, "stop", serverDir.string()});
    fs::remove_all(dir);
    return 0;
}
