// The window against plain baselines, measured in one run:
//   1. importing N product records from the window (click to final box)
//      against the same import run as the command line runs it;
//   2. how late the window's event loop answers a posted event while that
//      import runs (every 10 ms one event is posted and timed);
//   3. start-up to the first painted frame against a plain Qt window with
//      the same number of widgets.
//
//   window_bench [N]        N product records (300000)
//   window_bench --startup  only 3 (quick, and what a profiler wants)

#include "support/BenchTools.h"

#include "controls/button/BotaoXP2.h"
#include "controls/host/ControlsRuntime.h"
#include "controls/host/Dialogs.h"
#include "converter/ImportRun.h"
#include "converter/Schema.h"
#include "converter/Settings.h"
#include "window/Converte.h"
#include "window/WindowLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace fs = std::filesystem;
using namespace brimora;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of the whole process, every thread included (those
// already ended too): what a run costs, which other programs on a shared
// machine barely change, unlike the time on the wall clock.
double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Page faults of the whole process so far: a start-up that writes on
// memory the process has not touched before pays for each new page.
long pageFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// One contender's run: wall clock and processor time, in seconds, and the
// page faults it took.
struct Cost {
    double wall = 0;
    double cpu = 0;
    long faults = 0;
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

void writeProducts(const fs::path& path, std::int64_t n)
{
    std::ofstream out(path, std::ios::binary);
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string code = std::to_string(1000000 + (i * 7919) % (n - n / 5));
        out << code << "\r\nTinta " << i << "\r\nGrupo\r\n2024\r\nGP\r\nU1\r\nMarca\r\n1,00\r\n2,00\r\n"
            << (i % 100) << ",99\r\n4,00\r\nNacional\r\n\r\n";
    }
}

class NoSettings : public converter::SettingsStore {
public:
    std::string read(std::string_view, std::string_view, std::string_view d, std::size_t) override
    {
        return std::string(d);
    }
    bool write(std::string_view, std::string_view, std::string_view) override { return true; }
};

class QuietDialogs : public host::Dialogs {
public:
    int messageBox(const host::MessageBoxRequest&) override { return host::kAnswerOk; }
    std::string openFile(const host::OpenFileRequest&) override { return {}; }
};

// What the command line's reporter does per record when not on a terminal.
class CliLikeReporter : public converter::ImportReporter {
public:
    void message(converter::MessageIcon, std::string_view) override {}
    void progress(std::int64_t n) override { last = n; }
    std::int64_t last = 0;
};

fs::path freshFolder(const fs::path& root, const fs::path& list, int round, const char* who)
{
    const fs::path dir = root / (std::string(who) + std::to_string(round));
    fs::create_directories(dir);
    converter::createDatabase(dir / "Brimora.mdb");
    fs::create_hard_link(list, dir / "p.txt");
    ::sync();
    return dir;
}

Cost cliImport(const fs::path& dir)
{
    converter::ImportRequest request;
    request.directory = dir;
    request.produtos = "p.txt";
    request.ckProd = true;
    request.locale = converter::NumberLocale::forName("pt_BR.UTF-8");
    NoSettings settings;
    request.settings = &settings;
    CliLikeReporter reporter;
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    const auto result = converter::runImport(request, reporter);
    const Cost s{secondsSince(start), cpuSeconds() - cpu};
    if (result.outcome != converter::ImportResult::Outcome::Succeeded)
        std::fprintf(stderr, "command-line import failed: %s\n", result.message.c_str());
    return s;
}

// A posted event that carries the moment it was posted.
class StampedEvent : public QEvent {
public:
    static Type type()
    {
        static const int t = registerEventType();
        return static_cast<Type>(t);
    }
    StampedEvent() : QEvent(type()), posted(Clock::now()) {}
    Clock::time_point posted;
};

class LatencyProbe : public QObject {
public:
    std::vector<double> latenciesMs;
    bool event(QEvent* e) override
    {
        if (e->type() != StampedEvent::type())
            return QObject::event(e);
        latenciesMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - static_cast<StampedEvent*>(e)->posted).count());
        return true;
    }
};

Cost windowImport(const fs::path& dir, std::vector<double>* latencies)
{
    NoSettings settings;
    QuietDialogs dialogs;
    settings.write("Tintas", "Arquivo Brimora", "p.txt");
    window::ConverteOptions options;
    options.directory = dir;
    options.settings = &settings;
    options.dialogs = &dialogs;
    options.locale = converter::NumberLocale::forName("pt_BR.UTF-8");
    options.twipsPerPixel = 15;
    window::Converte w(options);
    w.show();
    QApplication::processEvents();
    w.TXTProd()->setText("p.txt");
    w.CKProd()->click();
    std::optional<converter::ImportResult::Outcome> outcome;
    QEventLoop loop;
    QObject::connect(&w, &window::Converte::importFinished, [&](auto o) {
        outcome = o;
        loop.quit();
    });

    LatencyProbe probe;
    QTimer poster;
    QObject::connect(&poster, &QTimer::timeout, [&] { QCoreApplication::postEvent(&probe, new StampedEvent); });
    if (latencies)
        poster.start(10);
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    QTest::mouseClick(w.botaoImportarWidget(), Qt::LeftButton, {}, QPoint(45, 10));
    // Blocks like the program's own event loop: a loop that polls would
    // take a core from the import.
    if (!outcome)
        loop.exec();
    const Cost s{secondsSince(start), cpuSeconds() - cpu};
    poster.stop();
    if (*outcome != converter::ImportResult::Outcome::Succeeded)
        std::fprintf(stderr, "window import did not succeed\n");
    if (latencies)
        *latencies = probe.latenciesMs;
    return s;
}

int countWidgets(QWidget* w)
{
    return static_cast<int>(w->findChildren<QWidget*>().size());
}

// Time from construction to the end of the first paint of the top window.
// Kept out of line so that a profiler can collect each contender alone
// (valgrind --toggle-collect='*firstFrame*lambda()#1*').
template <typename Make>
[[gnu::noinline]] Cost firstFrame(Make make)
{
    struct PaintSpy : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    };
    const long faults = pageFaults();
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    auto widget = make();
    PaintSpy spy;
    widget->installEventFilter(&spy);
    widget->show();
    while (!spy.painted)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const Cost s{secondsSince(start), cpuSeconds() - cpu, pageFaults() - faults};
    widget->removeEventFilter(&spy);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const host::ControlsRuntime controls; // as the program makes it where it starts
    // As the program does where it starts.
    window::adoptApplicationLook();
    const bool startupOnly = argc > 1 && std::string_view(argv[1]) == "--startup";
    const std::int64_t n = argc > 1 && !startupOnly ? std::atoll(argv[1]) : 300000;
    const fs::path root = fs::temp_directory_path() / ("brimora-window-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    if (!startupOnly) {
        const fs::path list = root / "produtos.txt";
        writeProducts(list, n);

        // 1 and 2: rounds alternate the contenders, each on a fresh
        // database, and which goes first, so that neither always runs on a
        // disk the other has just warmed. The ratio is the median of the
        // rounds' own ratios: a busy moment on a shared machine spoils one
        // round, not the figure.
        constexpr int kRounds = 5;
        std::vector<double> cli, win, ratios, cpuRatios, latencies;
        for (int round = 0; round < kRounds; ++round) {
            const fs::path cliDir = freshFolder(root, list, round, "cli");
            const fs::path winDir = freshFolder(root, list, round, "win");
            Cost c, w;
            if (round % 2 == 0) {
                c = cliImport(cliDir);
                w = windowImport(winDir, nullptr);
            } else {
                w = windowImport(winDir, nullptr);
                c = cliImport(cliDir);
            }
            cli.push_back(c.wall);
            win.push_back(w.wall);
            ratios.push_back(w.wall / c.wall);
            cpuRatios.push_back(w.cpu / c.cpu);
            std::printf("  round %d: command line %.3f s (cpu %.3f), window %.3f s (cpu %.3f), ratio %.3f (cpu %.3f)\n",
                        round + 1, c.wall, c.cpu, w.wall, w.cpu, ratios.back(), cpuRatios.back());
            std::fflush(stdout);
        }
        // The latency probe posts 100 events a second: a run of its own, so
        // that it does not weigh on the ratio.
        windowImport(freshFolder(root, list, kRounds, "latency"), &latencies);
        std::printf("import of %lld product records, median of %d rounds\n", static_cast<long long>(n), kRounds);
        std::printf("  command line (runImport)   %8.3f s\n", brimora::bench::median(cli));
        std::printf("  window (click to final box) %7.3f s\n", brimora::bench::median(win));
        std::printf("  ratio window / command line %7.3f   (median of the rounds' ratios; goal <= 1.1)\n",
                    brimora::bench::median(ratios));
        std::printf("  same, processor time        %7.3f\n", brimora::bench::median(cpuRatios));
        std::printf("event loop during the window's import: %zu posted events\n", latencies.size());
        std::printf("  p50 %.2f ms, p99 %.2f ms, max %.2f ms   (goal p99 <= 50 ms)\n", percentile(latencies, 0.5),
                    percentile(latencies, 0.99), percentile(latencies, 1.0));
    }

    // 3: start-up to the first painted frame.
    int widgets = 0;
    {
        window::ConverteOptions options;
        NoSettings settings;
        QuietDialogs dialogs;
        options.directory = root;
        options.settings = &settings;
        options.dialogs = &dialogs;
        options.twipsPerPixel = 15;
        window::Converte probe(options);
        // The whole window, the packaging tab included, which it makes
        // when the tab is first wanted: the plain window gets as many.
        probe.PICEmbalegebs();
        widgets = countWidgets(&probe);
    }
    std::vector<double> ours, plain, oursCpu, plainCpu, oursFaults, plainFaults, ratios;
    constexpr int kStartupRounds = 41;
    for (int round = 0; round < kStartupRounds; ++round) {
        NoSettings settings;
        QuietDialogs dialogs;
        auto runOurs = [&] {
            return firstFrame([&] {
                window::ConverteOptions options;
                options.directory = root;
                options.settings = &settings;
                options.dialogs = &dialogs;
                options.twipsPerPixel = 15;
                return std::make_unique<window::Converte>(options);
            });
        };
        auto runPlain = [&] {
            return firstFrame([&] {
                auto w = std::make_unique<QWidget>();
                w->resize(413, 269);
                for (int i = 0; i < widgets; ++i) {
                    QWidget* child = i % 3 == 0 ? static_cast<QWidget*>(new QLabel(QStringLiteral("Rótulo"), w.get()))
                                     : i % 3 == 1
                                         ? static_cast<QWidget*>(new QCheckBox(QStringLiteral("Caixa"), w.get()))
                                         : static_cast<QWidget*>(new QLineEdit(w.get()));
                    child->setGeometry((i * 37) % 380, (i * 23) % 240, 80, 20);
                }
                return w;
            });
        };
        // Which goes first alternates, as in the import rounds: the second
        // one finds the memory the first has just given back.
        Cost o, p;
        if (round % 2 == 0) {
            o = runOurs();
            p = runPlain();
        } else {
            p = runPlain();
            o = runOurs();
        }
        ours.push_back(o.wall);
        oursCpu.push_back(o.cpu);
        oursFaults.push_back(static_cast<double>(o.faults));
        plain.push_back(p.wall);
        plainCpu.push_back(p.cpu);
        plainFaults.push_back(static_cast<double>(p.faults));
        ratios.push_back(o.wall / p.wall);
    }
    std::printf("start-up to the first painted frame (%d widgets), median of %d\n", widgets, kStartupRounds);
    std::printf("  plain Qt window  %7.2f ms\n", brimora::bench::median(plain) * 1000);
    std::printf("  Converte         %7.2f ms\n", brimora::bench::median(ours) * 1000);
    std::printf("  ratio            %7.3f   (goal <= 1.5)\n", brimora::bench::median(ours) / brimora::bench::median(plain));
    std::printf("  median of the rounds' own ratios %.3f\n", brimora::bench::median(ratios));
    std::printf("  processor time: plain %.2f ms, Converte %.2f ms, ratio %.3f\n", brimora::bench::median(plainCpu) * 1000,
                brimora::bench::median(oursCpu) * 1000, brimora::bench::median(oursCpu) / brimora::bench::median(plainCpu));
    std::printf("  page faults a round: plain %.0f, Converte %.0f\n", brimora::bench::median(plainFaults), brimora::bench::median(oursFaults));

    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
