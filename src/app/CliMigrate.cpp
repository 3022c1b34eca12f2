#include "app/Cli.h"
#include "app/TerminalProgress.h"

#include "converter/DatabaseChoice.h"
#include "converter/Migration.h"
#include "converter/Settings.h"
#include "platform/access/AccessFormat.h"
#include "platform/dao/Database.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace brimora::app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMigrateHelp =
    "Usage: brimora migrate [ACCESS_FILE] [-C DIR] [--database URL|FILE] [--dry-run] [--code-page N]\n"
    "\n"
    "Brings every table of a shop's Access database (Jet 3, Jet 4 or ACE) into this\n"
    "program's database, with all its columns and rows, in one transaction.\n"
    "\n"
    "Without ACCESS_FILE: converts in place the Access file found where the database\n"
    "is chosen (\"Brimora.mdb\" in the working directory, or --database FILE, ...).\n"
    "The original is kept, unchanged, as \"Brimora.access.mdb\" in the same folder and\n"
    "the new database takes the name \"Brimora.mdb\" only once it is complete.\n"
    "With ACCESS_FILE: reads that file and writes into the chosen database (a file,\n"
    "created when missing, or a postgresql:// server). A table there that already\n"
    "holds rows is refused; an empty one (as init-db makes them) is replaced.\n"
    "\n"
    "  -C DIR          run as if started in DIR\n"
    "  --database URL|FILE  the database, as for brimora import --database\n"
    "  --dry-run       read everything and report, writing nothing\n"
    "  --code-page N   code page of a Jet 3 (Access 97) file's text (default 1252)\n"
    "  --help          show this help\n"
    "\n"
    "Exit status: 0 every table came over whole, 1 refused or bad usage, 2 finished\n"
    "with errors (nothing written, or the tables named). Ctrl+C (or a TERM signal)\n"
    "stops the run: status 130 (or 143), nothing written.\n";

std::atomic<bool> g_cancel{false};
volatile std::sig_atomic_t g_signal = 0;

extern "C" void onMigrateSignal(int signal)
{
    g_signal = signal;
    g_cancel.store(true);
}

// SIGINT and SIGTERM stop the run between two rows; a second one ends the
// process at once, which the in-place conversion survives too (the
// original keeps its name until the last step). A file size limit makes
// writes fail instead of killing the process, so the run can clean up.
class MigrateSignals {
public:
    MigrateSignals()
    {
        struct sigaction action {};
        action.sa_handler = onMigrateSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &m_oldFsize);
    }
    ~MigrateSignals()
    {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        sigaction(SIGXFSZ, &m_oldFsize, nullptr);
    }
    MigrateSignals(const MigrateSignals&) = delete;
    MigrateSignals& operator=(const MigrateSignals&) = delete;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    struct sigaction m_oldFsize {};
};

class MigrateReporter final : public converter::ImportReporter {
public:
    void message(converter::MessageIcon, std::string_view) override {}
    void listStarted(std::string_view table) override
    {
        m_progress.restart();
        m_progress.note("Tabela \"" + std::string(table) + "\"");
    }
    void progress(std::int64_t counter) override { m_progress.show(counter); }
    void runFinished() override { m_progress.clear(); }

private:
    TerminalProgress m_progress{"Copiando registro"};
};

// The one argument that is not an option, taken out of the list.
bool takeAccessFile(int& argc, char** argv, std::vector<char*>& rest, std::optional<std::string>& file)
{
    const std::vector<std::string_view> valued = {"-C", "--database", "--code-page"};
    rest.assign(argv, argv + argc);
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const std::string_view arg = rest[i];
        if (std::find(valued.begin(), valued.end(), arg) != valued.end()) {
            ++i;
            continue;
        }
        if (arg.starts_with("-") && arg != "-")
            continue;
        if (file) {
            usageError("migrate", "more than one ACCESS_FILE: '" + *file + "' and '" + std::string(arg) + "'");
            return false;
        }
        file = std::string(arg);
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        --i;
    }
    argc = static_cast<int>(rest.size());
    return true;
}

int exitStatus(const converter::MigrationResult& result)
{
    switch (result.outcome) {
    case converter::MigrationResult::Outcome::Succeeded: return kExitSuccess;
    case converter::MigrationResult::Outcome::Refused: return kExitRefused;
    case converter::MigrationResult::Outcome::FinishedWithErrors: return kExitWithErrors;
    case converter::MigrationResult::Outcome::Cancelled: return 128 + (g_signal == SIGTERM ? SIGTERM : SIGINT);
    }
    return kExitWithErrors;
}

} // namespace

int runMigrateCommand(int argc, char** argv)
{
    std::vector<char*> args;
    std::optional<std::string> accessArgument;
    if (!takeAccessFile(argc, argv, args, accessArgument))
        return kExitRefused;
    CommandLine line("migrate", {"--help", "--dry-run"}, {"-C", "--database", "--code-page"});
    if (!line.parse(argc, args.data()))
        return kExitRefused;
    if (line.has("--help")) {
        std::fputs(kMigrateHelp, stdout);
        return kExitSuccess;
    }
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;
    converter::MigrationRequest request;
    request.dryRun = line.has("--dry-run");
    if (const auto codePage = line.value("--code-page")) {
        int value = 0;
        const auto [end, error] = std::from_chars(codePage->data(), codePage->data() + codePage->size(), value);
        if (error != std::errc() || end != codePage->data() + codePage->size() || value <= 0)
            return usageError("migrate", "--code-page takes a code page number, such as 1252");
        request.codePage = value;
    }

    converter::ProfileSettingsStore settings;
    const converter::DatabaseChoice database =
        converter::chooseDatabase(line.value("--database"), *directory, &settings);
    if (!database.ok() && !database.accessFile) {
        std::fprintf(stderr, "%s\n", database.refusal.c_str());
        return kExitRefused;
    }

    if (!accessArgument) {
        if (database.location.isServer()) {
            std::fprintf(stderr,
                         "O banco de dados escolhido é um servidor (%s): informe o arquivo do Access a "
                         "converter, por exemplo: brimora migrate /caminho/Brimora.mdb\n",
                         database.location.display().c_str());
            return kExitRefused;
        }
        const fs::path& path = database.location.path();
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            std::fprintf(stderr, "Não há banco de dados do Access a converter em \"%s\".\n", path.c_str());
            return kExitRefused;
        }
        if (!database.accessFile) {
            std::fprintf(stderr, "\"%s\" não é um banco de dados do Access%s; nada a converter.\n", path.c_str(),
                         dao::isSqliteFile(path) ? " (já é um banco de dados deste programa)" : "");
            return kExitRefused;
        }
        request.accessFile = path;
        request.inPlace = true;
    } else {
        request.accessFile =
            fs::path(*accessArgument).is_absolute() ? fs::path(*accessArgument) : *directory / *accessArgument;
        if (database.accessFile) {
            std::error_code ec;
            if (!fs::equivalent(database.location.path(), request.accessFile, ec)) {
                std::fprintf(stderr, "%s\n", database.refusal.c_str());
                return kExitRefused;
            }
            // The Access file named is the one where the database should be.
            request.inPlace = true;
        }
        request.target = database.location;
    }

    MigrateReporter reporter;
    MigrateSignals signals;
    g_cancel.store(false);
    g_signal = 0;
    request.cancel = &g_cancel;
    const converter::MigrationResult result = converter::migrateAccess(request, reporter);
    for (const converter::TableSummary& table : result.tables)
        std::printf("%s\n", table.line().c_str());
    std::FILE* out = result.outcome == converter::MigrationResult::Outcome::Succeeded ? stdout : stderr;
    std::fflush(stdout);
    std::fprintf(out, "%s\n", result.message.c_str());
    return exitStatus(result);
}

} // namespace brimora::app
