#include "app/Cli.h"

#include "converter/DatabaseChoice.h"
#include "converter/ImportRun.h"
#include "converter/LocaleNumbers.h"
#include "converter/PackagingPrices.h"
#include "converter/Settings.h"
#include "app/TerminalProgress.h"

#include <csignal>
#include <cstdio>

namespace brimora::app {

namespace {

constexpr const char* kPackagingHelp =
    "Usage: brimora packaging [-C DIR] [--database URL|FILE] [--lata AMOUNT] [--galao AMOUNT]\n"
    "\n"
    "Shows the prices of the 1 L can and of the 3.6 L gallon kept in the table\n"
    "Embalagem of \"Brimora.mdb\". With an option, stores them first; an option not\n"
    "given keeps its stored amount. Amounts are written as your locale writes\n"
    "numbers (\"12,50\" under pt_BR).\n"
    "\n"
    "  -C DIR           run as if started in DIR (where Brimora.mdb is looked up)\n"
    "  --database URL|FILE  the database, as for brimora import --database\n"
    "  --lata AMOUNT    price of the 1 L can (\"Preço da lata de 1L\")\n"
    "  --galao AMOUNT   price of the 3.6 L gallon (\"Preço do galão de 3,6L\")\n"
    "  --help           show this help\n"
    "\n"
    "Exit status: 0 success, 1 refused (bad amount, no database) or bad usage,\n"
    "2 the prices could not be read or stored.\n";

volatile std::sig_atomic_t g_stop = 0;

extern "C" void onPackagingStop(int signal)
{
    g_stop = signal;
}

// Ctrl+C or a TERM during a save's wait for the database ends the wait;
// the save then stores nothing. A second signal ends the process at once.
class StopOnInterrupt {
public:
    StopOnInterrupt()
    {
        struct sigaction action {};
        action.sa_handler = onPackagingStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~StopOnInterrupt()
    {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

std::string shown(const std::optional<Currency>& amount, const converter::NumberLocale& locale)
{
    return amount ? converter::formatAmount(*amount, locale) : std::string("(sem valor)");
}

} // namespace

int runPackagingCommand(int argc, char** argv)
{
    CommandLine line("packaging", {"--help"}, {"-C", "--database", "--lata", "--galao"});
    if (!line.parse(argc, argv))
        return kExitRefused;
    if (line.has("--help")) {
        std::fputs(kPackagingHelp, stdout);
        return kExitSuccess;
    }
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;
    const auto locale = converter::NumberLocale::fromEnvironment();

    std::optional<Currency> lata;
    std::optional<Currency> galao;
    for (const auto& [option, target] : {std::pair{"--lata", &lata}, std::pair{"--galao", &galao}}) {
        if (const auto text = line.value(option)) {
            *target = converter::parseLocaleCurrency(*text, locale);
            if (!*target)
                return usageError("packaging", "'" + *text + "' is not an amount for " + option
                                                   + " (decimal separator here: '" + locale.decimal + "')");
        }
    }

    converter::ProfileSettingsStore settings;
    const converter::DatabaseChoice database =
        converter::chooseDatabase(line.value("--database"), *directory, &settings);
    if (!database.ok()) {
        std::fprintf(stderr, "%s\n", database.refusal.c_str());
        return kExitRefused;
    }
    const dao::Location& dbPath = database.location;
    if (dbPath.isFile() && !converter::Arquivo_Existe(dbPath.path())) {
        const std::string name = database.source == converter::DatabaseChoice::Source::Default
                                     ? std::string(converter::kDatabaseName)
                                     : dbPath.path().string();
        std::fprintf(stderr, "Banco de dados - %s - não foi encontrado.\n", name.c_str());
        return kExitRefused;
    }

    if (lata || galao) {
        // The amount not given is read inside the save, under its lock, so
        // that a change another program commits meanwhile is kept.
        g_stop = 0;
        StopOnInterrupt stop;
        TerminalProgress progress("");
        bool told = false;
        const converter::PackagingSave save = converter::savePackagingPrices(
            dbPath, converter::PackagingUpdate{lata, galao, std::nullopt, std::nullopt},
            [&](std::int64_t seconds, const std::string& holders) {
                const std::string text = "Aguardando o banco de dados, em uso por "
                                         + (holders.empty() ? std::string("outro programa") : holders) + ": "
                                         + std::to_string(seconds) + " s (Ctrl+C cancela)";
                if (!progress.enabled() && !told)
                    std::fprintf(stderr, "%s\n", text.c_str());
                told = true;
                progress.note(text);
                return g_stop == 0;
            });
        progress.clear();
        if (g_stop != 0) {
            std::fprintf(stderr, "Gravação cancelada: os preços das embalagens ficaram como estavam.\n");
            return 128 + static_cast<int>(g_stop);
        }
        if (!save.ok) {
            std::fprintf(stderr, "%s\n", save.error.c_str());
            return kExitWithErrors;
        }
        std::printf("%s\n", converter::kPackagingSavedMessage);
    }

    const converter::PackagingPrices now = converter::loadPackagingPrices(dbPath);
    if (!now.error.empty()) {
        std::fprintf(stderr, "Os preços das embalagens não puderam ser lidos: %s\n", now.error.c_str());
        return kExitWithErrors;
    }
    std::printf("Preço da lata de 1L: %s\nPreço do galão de 3,6L: %s\n", shown(now.lata, locale).c_str(),
                shown(now.galao, locale).c_str());
    return kExitSuccess;
}

} // namespace brimora::app
