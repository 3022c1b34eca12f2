#include "app/Cli.h"

#include "converter/DatabaseChoice.h"
#include "converter/ImportRun.h"
#include "converter/LocaleNumbers.h"
#include "converter/PackagingPrices.h"
#include "converter/Settings.h"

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

    const converter::PackagingPrices stored = converter::loadPackagingPrices(dbPath);
    if (lata || galao) {
        if (!stored.error.empty() && (!lata || !galao)) {
            std::fprintf(stderr, "Os preços das embalagens não puderam ser lidos: %s\nNada foi gravado.\n",
                         stored.error.c_str());
            return kExitWithErrors;
        }
        const Currency newLata = lata ? *lata : stored.lata.value_or(Currency{});
        const Currency newGalao = galao ? *galao : stored.galao.value_or(Currency{});
        const converter::PackagingSave save = converter::savePackagingPrices(dbPath, newLata, newGalao);
        if (!save.ok) {
            std::fprintf(stderr, "%s\n", save.error.c_str());
            return kExitWithErrors;
        }
        std::printf("%s\n", converter::kPackagingSavedMessage);
    }

    const converter::PackagingPrices now = (lata || galao) ? converter::loadPackagingPrices(dbPath) : stored;
    if (!now.error.empty()) {
        std::fprintf(stderr, "Os preços das embalagens não puderam ser lidos: %s\n", now.error.c_str());
        return kExitWithErrors;
    }
    std::printf("Preço da lata de 1L: %s\nPreço do galão de 3,6L: %s\n", shown(now.lata, locale).c_str(),
                shown(now.galao, locale).c_str());
    return kExitSuccess;
}

} // namespace brimora::app
