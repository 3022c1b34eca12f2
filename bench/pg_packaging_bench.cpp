// The packaging save on a server against the same work written by hand
// with libpq: connect, begin, take the writer lock, lock the row, write
// both amounts, commit. Each save is a connection of its own, as the
// window's and the command line's are.
// Usage: pg_packaging_bench [saves]

#include "support/BenchTools.h"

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
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using brimora::Currency;
using Clock = std::chrono::steady_clock;
namespace pg = brimora::dao::pg;

// Each save gets distinct amounts (10 + i units and raw 123456 + i), the same ones timeByHand
// writes. The first failure ends the process, so a failed save is never timed as a quick one.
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

// Frees the result before answering, so none of the results chained in timeByHand stays allocated;
// both a command result and a row result count as success.
bool ok(const pg::Libpq& pq, PGresult* result)
{
    const ExecStatusType status = pq.resultStatus(result);
    pq.clear(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Repeats each save with its own connection, passing the url as dbname with expansion on, so libpq
// reads it as a full connection string.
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
        // The && chain stops at the first failing step. The advisory lock, keyed on the current
        // schema's name, and the row lock from FOR UPDATE are both held until COMMIT, matching the
        // steps the save under test takes.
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
        // Closing the connection falls inside the timed loop, so every save pays for both connect
        // and disconnect.
        pq.finish(connection);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // 300 saves by default, each timed once per round for both sides.
    const int saves = argc > 1 ? std::atoi(argv[1]) : 300;
    char pattern[] = "/tmp/brimora-pg-packaging-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path dir = pattern;
    // Kept in an optional so the server can be stopped before its folder, which lies inside dir,
    // is removed.
    std::optional<brimora::bench::ThrowAwayServer> server(std::in_place, dir / "server");
    const std::string url = server->url();
    // An empty url means no server could be started; the benchmark exits with success after
    // cleaning up.
    if (url.empty()) {
        std::printf("pg_packaging_bench: skipped, no PostgreSQL server could be started: %s\n",
                    server->why().c_str());
        server.reset();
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
    // With five rounds the median is the third value once the timings are sorted.
    const double a = brimora::bench::median(ours);
    const double b = brimora::bench::median(byHand);
    // A ratio above 1 means brimora's save is slower; for example, 0.6 s over 300 saves prints as
    // 2.00 ms a save.
    std::printf("%d packaging saves, a connection each, median of %d rounds: brimora %.3f s (%.2f ms a save),"
                " libpq by hand %.3f s (%.2f ms), ratio %.2f\n",
                saves, kRounds, a, 1000 * a / saves, b, 1000 * b / saves, a / b);
    // The server is stopped first, while its folder still exists for the stop script.
    server.reset();
    fs::remove_all(dir);
    return 0;
}
