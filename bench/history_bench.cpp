// What recording an import's changes costs: the same import over the same
// table, with and without the history, side by side in one run, on the
// file engine and (when a throw-away server can be started) on the server;
// and the undo of the recorded run against the import's own time.
//
//   history_bench [N] [--file-only]   N product records over a table of N
//                                     rows, half of them with a new price
//                                     (300000); --file-only skips the server

#include "support/BenchTools.h"
#include "support/ProductRecords.h"

#include "converter/ChangeHistory.h"
#include "converter/ImportRun.h"
#include "converter/Schema.h"
#include "platform/dao/Database.h"
#include "controls/host/Dialogs.h"
#include "window/ChangesDialog.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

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

// Takes every message of the import and drops it, so nothing is printed during the timed runs.
class SilentReporter : public ImportReporter {
public:
    void message(MessageIcon, std::string_view) override {}
};

// The list of the table as it is, with every other record's price raised
// by 10 %, or with every record's.
enum class Prices { AsTheyAre, HalfRaised, AllRaised };

// Writes n records built by bench::productValues and bench::appendProductRecord; the code is
// 1000000 + (i * 7919) % n, so every code lies between 1000000 and 1000000 + n - 1.
void writeList(const fs::path& path, std::int64_t n, Prices prices)
{
    std::ofstream out(path, std::ios::binary);
    std::string record;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t code = 1000000 + (i * 7919) % n;
        bench::ProductValues values = bench::productValues(code, i, std::to_string(code), {});
        // The base price in cents is 1000 plus the code modulo 5000. A raise multiplies by 11 and
        // divides by 10 in integers: code 1000003 gives 1003 cents, raised to 1103.
        const std::int64_t cents = 1000 + (code % 5000);
        // AllRaised raises every record; HalfRaised raises only the records whose code is even.
        const bool raised = prices == Prices::AllRaised || (prices == Prices::HalfRaised && code % 2 == 0);
        // Field 9 of the values takes the price, passed to bench::money with ','.
        values[9] = bench::money(raised ? cents * 11 / 10 : cents, ',');
        // The record buffer is cleared and reused, so it keeps its capacity from line to line.
        record.clear();
        bench::appendProductRecord(record, values);
        out << record;
    }
}

ImportResult importList(const dao::Location& location, const fs::path& dir, const char* list, bool record)
{
    // Only the product list is read, compaction is off, and record alone decides whether the run
    // keeps a history; the list's name is taken relative to dir.
    ImportRequest request;
    request.directory = dir;
    request.database = location;
    request.produtos = list;
    request.ckProd = true;
    request.compact = false;
    request.recordHistory = record;
    request.history = HistoryOptions{};
    request.locale = NumberLocale::forName("pt_BR.UTF-8");
    SilentReporter reporter;
    return runImport(request, reporter);
}

// What measure needs of one database: a label for the printout, where the database is, and how to
// bring it back.
struct Engine {
    const char* name;
    dao::Location location;
    // Brings the database back to the table of N rows with no history.
    std::function<void()> reset;
};

void measure(const Engine& engine, const fs::path& dir, double limit)
{
    // Three rounds of two imports each give three timings with history and three without.
    constexpr int kRounds = 3;
    std::vector<double> with, without, undo;
    std::int64_t changes = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // Every import, with history or without, starts from the table of N rows, so all of
            // them are timed from the same state.
            engine.reset();
            // The run with history goes first in rounds 0 and 2 and second in round 1.
            const bool record = (turn + round) % 2 == 0;
            const auto start = Clock::now();
            const ImportResult result = importList(engine.location, dir, "changed.txt", record);
            const double seconds = secondsSince(start);
            // A failed import is reported, but its time is still kept.
            if (result.outcome != ImportResult::Outcome::Succeeded)
                std::printf("  import failed: %s\n", result.message.c_str());
            (record ? with : without).push_back(seconds);
            if (record) {
                // changes keeps the count of the last recorded run that returned a change summary.
                if (result.changes)
                    changes = result.changes->pricesChanged();
                // The undo uses a connection of its own, opened before its clock starts; the next
                // turn's reset discards whatever it leaves.
                dao::Database db = dao::Database::open(engine.location);
                const auto undoStart = Clock::now();
                const UndoResult undone = undoRun(db, {});
                undo.push_back(secondsSince(undoStart));
                if (undone.outcome != UndoResult::Outcome::Done)
                    std::printf("  undo failed: %s\n", undone.message.c_str());
            }
        }
    }
    const double a = bench::median(with);
    const double b = bench::median(without);
    const double u = bench::median(undo);
    // The limit is only printed beside the ratio, and nothing checks it; the undo is shown as a
    // share of the import with history.
    std::printf("%s: import with history %.3f s, without %.3f s, ratio %.3f (limit %.2f; %lld prices changed);"
                " undo %.3f s, %.2f of the import\n",
                engine.name, a, b, a / b, limit, static_cast<long long>(changes), u, u / a);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The dialog needs a QApplication; when no platform is set, it draws off screen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const std::int64_t n = argc > 1 ? std::atoll(argv[1]) : 300000;
    // mkdtemp turns the six X into a unique name and makes the directory; if it fails, the program
    // ends with 1.
    char pattern[] = "/tmp/brimora-history-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path dir = pattern;
    // The three lists hold the same codes and differ only in their prices.
    writeList(dir / "base.txt", n, Prices::AsTheyAre);
    writeList(dir / "changed.txt", n, Prices::HalfRaised);
    writeList(dir / "all-changed.txt", n, Prices::AllRaised);
    std::printf("%lld product records over a table of as many, half with a new price; no compaction;"
                " median of 3 rounds, who goes first alternating\n",
                static_cast<long long>(n));
    std::fflush(stdout);

    // The file engine: the table of N rows is made once and copied back.
    const fs::path base = dir / "base.mdb";
    // The table of N rows is built once, by importing base.txt without history; each reset of the
    // file engine then only copies it over Brimora.mdb.
    createDatabase(base);
    importList(dao::Location::file(base), dir, "base.txt", false);
    const fs::path file = dir / "Brimora.mdb";
    measure({"file",
             dao::Location::file(file),
             [&] {
                 fs::remove(file);
                 fs::copy_file(base, file);
             }},
            dir, 1.15);

    {
        // The dialog over a recorded run that changed every price: opened,
        // then scrolled from top to bottom a page at a time.
        fs::remove(file);
        fs::copy_file(base, file);
        // Every price changes in this run, so its history holds a change for every record.
        const ImportResult recorded = importList(dao::Location::file(file), dir, "all-changed.txt", true);
        host::ScriptedDialogs dialogs;
        const auto start = Clock::now();
        // The opening time covers construction, show and one pass of the event loop.
        window::ChangesDialog dialog(dao::Location::file(file), dialogs, NumberLocale::forName("pt_BR.UTF-8"), {},
                                     recorded.historyRun);
        dialog.show();
        QApplication::processEvents();
        const double open = secondsSince(start);
        QScrollBar* bar = dialog.table()->verticalScrollBar();
        int pages = 0;
        double slowest = 0;
        const auto scrollStart = Clock::now();
        // Each step moves one page down and repaints the viewport at once, so each step's time
        // includes drawing that page; stopping at 2000 pages bounds the run on large tables.
        for (int at = 0; at < bar->maximum() && pages < 2000; at += bar->pageStep(), ++pages) {
            const auto step = Clock::now();
            bar->setValue(at);
            dialog.table()->viewport()->repaint();
            slowest = std::max(slowest, secondsSince(step));
        }
        const double scroll = secondsSince(scrollStart);
        std::printf("dialog: %lld changes opened in %.3f s; %d pages scrolled in %.3f s, slowest page %.1f ms\n",
                    static_cast<long long>(dialog.table()->model()->rowCount()), open, pages, scroll, slowest * 1000);
        std::fflush(stdout);
    }
    // --file-only is recognised only as the second argument, after N.
    if (argc > 2 && std::string(argv[2]) == "--file-only") {
        fs::remove_all(dir);
        return 0;
    }
    // The server sits in an optional so that reset can stop it before dir, which holds its files,
    // is removed.
    std::optional<bench::ThrowAwayServer> serverRunning(std::in_place, dir / "server");
    const std::string url = serverRunning->url();
    // An empty url means the server could not be started; why() gives the reason.
    if (url.empty()) {
        std::printf("server: skipped, no PostgreSQL server could be started: %s\n", serverRunning->why().c_str());
    } else {
        const dao::Location server = dao::Location::server(url);
        // A server database can't be copied back like the file, so its reset drops the four
        // tables, makes the schema again and imports base.txt before every import.
        measure({"server", server,
                 [&] {
                     dao::Database db = dao::Database::open(server);
                     for (const char* table : {"Produtos", "Embalagem", "brimora_importacoes", "brimora_alteracoes"})
                         db.execute(std::string("DROP TABLE IF EXISTS ") + table);
                     db.close();
                     createDatabase(server);
                     importList(server, dir, "base.txt", false);
                 }},
                dir, 1.20);
    }
    serverRunning.reset();
    fs::remove_all(dir);
    return 0;
}
