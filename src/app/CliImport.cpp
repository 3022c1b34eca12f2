#include "app/Cli.h"
#include "app/TerminalProgress.h"

#include "converter/DatabaseChoice.h"
#include "converter/ImportRun.h"
#include "converter/Settings.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

namespace brimora::app {

namespace {

constexpr const char* kImportHelp =
    "Usage: brimora import [-C DIR] [--database URL|FILE] [--products FILE] [--components FILE]\n"
    "                      [--adjust PERCENT] [--wipe] [--windows-program] [--dry-run]\n"
    "\n"
    "One import run: each record of the named lists adds a row to the table Produtos\n"
    "of \"Brimora.mdb\", or updates the row with its code. The whole run is one\n"
    "transaction; the database is then compacted and the paths and the adjustment\n"
    "are remembered in the settings file.\n"
    "\n"
    "  -C DIR              run as if started in DIR (where Brimora.mdb is looked up;\n"
    "                      relative list paths are taken from there too)\n"
    "  --database URL|FILE the database: a PostgreSQL server as a libpq URL\n"
    "                      (postgresql://user@host/dbname?sslmode=require) or a\n"
    "                      file; else $BRIMORA_DATABASE, else the setting\n"
    "                      [BancoDeDados] of Kelvanto.ini, else Brimora.mdb. The\n"
    "                      password comes from ~/.pgpass, pg_service.conf or\n"
    "                      PGPASSWORD, never from the URL\n"
    "  --products FILE     import this product price list (13 lines per record)\n"
    "  --components FILE   import this component price list (4 lines per record)\n"
    "  --adjust PERCENT    raise (or, negative, lower) component prices by PERCENT,\n"
    "                      written as your locale writes numbers (\"2,5\" under pt_BR;\n"
    "                      the locale is LC_ALL, else LC_NUMERIC, else LANG); default 0\n"
    "  --wipe              empty the table Produtos first (\"Zerar informações já\n"
    "                      existentes\"); a copy is kept as Brimora.bak.mdb beside\n"
    "                      the file, or on a server as the table Produtos_bak\n"
    "  --windows-program   lines 9 and 10 of a product record are the concentrated\n"
    "                      price and the diluted cost (\"Programa Windows\")\n"
    "  --dry-run           do the whole run and report it, then undo it: nothing is\n"
    "                      written (no settings, no backup, no compaction)\n"
    "  --help              show this help\n"
    "\n"
    "At least one list must be named. Exit status: 0 success, 1 refused by a check\n"
    "or bad usage, 2 the run finished with errors. Ctrl+C (or a TERM signal) stops\n"
    "the run and rolls it back: status 130 (or 143), nothing written.\n";

// The run's message box becomes the last thing printed, after the summary.
class CliReporter : public converter::ImportReporter {
public:
    void message(converter::MessageIcon icon, std::string_view text) override
    {
        m_progress.clear();
        m_messages.emplace_back(icon, std::string(text));
    }
    void printMessages()
    {
        for (const auto& [icon, text] : m_messages) {
            std::FILE* out = icon == converter::MessageIcon::Critical ? stderr : stdout;
            std::fprintf(out, "%s\n", text.c_str());
            std::fflush(out);
        }
        m_messages.clear();
    }
    void listStarted(std::string_view) override { m_progress.restart(); }
    void progress(std::int64_t counter) override { m_progress.show(counter); }
    void waitingForDatabase(std::int64_t seconds, std::string_view holders) override
    {
        const std::string text = "Aguardando o banco de dados, em uso por "
                                 + (holders.empty() ? std::string("outro programa") : std::string(holders)) + ": "
                                 + std::to_string(seconds) + " s (Ctrl+C cancela)";
        // Without a terminal the counter is not drawn: the wait is said once.
        if (!m_progress.enabled() && !m_toldWaiting)
            std::fprintf(stderr, "%s\n", text.c_str());
        m_toldWaiting = true;
        m_progress.note(text);
    }
    void compacting() override { m_progress.note("Compactando o banco de dados..."); }
    void runFinished() override { m_progress.clear(); }

private:
    TerminalProgress m_progress{"Lendo registro"};
    bool m_toldWaiting = false;
    std::vector<std::pair<converter::MessageIcon, std::string>> m_messages;
};

// Ctrl+C or a TERM ends a run as a cancel: the run stops between two
// records and rolls back, so the database is never left half imported.
std::atomic<bool> g_cancel{false};
volatile std::sig_atomic_t g_signal = 0;

extern "C" void onStopSignal(int signal)
{
    g_signal = signal;
    g_cancel.store(true);
}

// Catches SIGINT and SIGTERM for as long as it lives. SA_RESETHAND: a
// second signal ends the process at once; the journal of the open
// transaction still leaves the database as it was.
class StopSignals {
public:
    StopSignals()
    {
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~StopSignals()
    {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

std::string plural(std::int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void printSummary(const converter::ImportResult& result)
{
    const bool dry = result.dryRun;
    if (dry)
        std::printf("Simulação (--dry-run): nada foi alterado.\n");
    if (result.upgraded)
        std::printf("Tabela Produtos atualizada: Codigo agora é texto com o índice único Id_codigo.\n");
    if (result.backup)
        std::printf("Cópia de segurança antes de zerar a tabela: %s\n", result.backup->c_str());
    if (!result.backupTable.empty())
        std::printf("Cópia de segurança antes de zerar a tabela: tabela %s no mesmo banco de dados\n",
                    result.backupTable.c_str());
    if (result.wiped)
        std::printf("Tabela Produtos %s: %s.\n", dry ? "seria zerada" : "zerada",
                    plural(result.wipedRows, "registro apagado", "registros apagados").c_str());
    const struct {
        const char* label;
        const converter::ListSummary* list;
    } lists[] = {{"Produtos", &result.products}, {"Componentes", &result.components}};
    for (const auto& l : lists) {
        if (!l.list->requested)
            continue;
        std::printf("%s (%s): lidos %s, inseridos %s, atualizados %s, não gravados %s\n", l.label, l.list->path.c_str(),
                    std::to_string(l.list->read).c_str(), std::to_string(l.list->inserted).c_str(),
                    std::to_string(l.list->updated).c_str(), std::to_string(l.list->notStored).c_str());
    }
    if (!dry && !result.compactionSkipped.empty())
        std::printf("Banco de dados não compactado: %s.\n", result.compactionSkipped.c_str());
    else if (!dry)
        std::printf("Banco de dados %s.\n", result.compacted ? "compactado" : "não compactado");
    std::fflush(stdout);
}

} // namespace

int runImportCommand(int argc, char** argv)
{
    CommandLine line("import", {"--wipe", "--windows-program", "--dry-run", "--help"},
                     {"-C", "--database", "--products", "--components", "--adjust"});
    if (!line.parse(argc, argv))
        return kExitRefused;
    if (line.has("--help")) {
        std::fputs(kImportHelp, stdout);
        return kExitSuccess;
    }
    const auto products = line.value("--products");
    const auto components = line.value("--components");
    if (!products && !components)
        return usageError("import", "name at least one list (--products FILE or --components FILE)");
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;

    converter::ProfileSettingsStore settings;
    // A list that is not named keeps the path the settings remember, as the
    // window's unticked box keeps its text.
    const converter::ConverterSettings stored = converter::loadSettings(settings);
    auto boxText = [&](const std::optional<std::string>& named, const std::string& remembered) {
        if (!named)
            return remembered;
        if (named->empty())
            return std::string();
        return (*directory / *named).lexically_normal().string();
    };

    const converter::DatabaseChoice database =
        converter::chooseDatabase(line.value("--database"), *directory, &settings);
    if (!database.ok()) {
        std::fprintf(stderr, "%s\n", database.refusal.c_str());
        return kExitRefused;
    }

    converter::ImportRequest request;
    request.directory = *directory;
    if (database.source != converter::DatabaseChoice::Source::Default)
        request.database = database.location;
    request.produtos = boxText(products, stored.produtos);
    request.componentes = boxText(components, stored.componentes);
    request.ckProd = products.has_value();
    request.ckComp = components.has_value();
    request.ckApagar = line.has("--wipe");
    request.ckWindows = line.has("--windows-program");
    request.reajuste = line.value("--adjust").value_or("0");
    request.locale = converter::NumberLocale::fromEnvironment();
    request.dryRun = line.has("--dry-run");
    request.settings = request.dryRun ? nullptr : &settings;

    g_cancel.store(false);
    g_signal = 0;
    request.cancel = &g_cancel;
    CliReporter reporter;
    converter::ImportResult result;
    {
        StopSignals stop;
        result = converter::runImport(request, reporter);
    }
    if (result.outcome == converter::ImportResult::Outcome::Cancelled) {
        reporter.runFinished();
        std::fprintf(stderr, "%s\n", result.message.c_str());
        return 128 + (g_signal == SIGTERM ? SIGTERM : SIGINT);
    }
    if (result.outcome == converter::ImportResult::Outcome::Refused) {
        reporter.printMessages();
        return kExitRefused;
    }
    if (database.location.isServer())
        std::printf("Banco de dados: %s\n", database.displayText().c_str());
    printSummary(result);
    reporter.printMessages();
    return result.outcome == converter::ImportResult::Outcome::Succeeded ? kExitSuccess : kExitWithErrors;
}

} // namespace brimora::app
