/*
 * Runs the packaging command, which shows and optionally changes the stored prices of the 1 L can
 * and the 3.6 L gallon. Values given with --lata and --galao are parsed in the user's number
 * locale before the database is touched. If either value is given, savePackagingPrices stores it
 * while a callback shows lock waits and stops on Ctrl+C or TERM. After any save the prices are
 * read back, so what is printed is what the database holds, either as locale-formatted lines or as
 * a JSON document with point decimals.
 */
#include "app/Cli.h"
#include "app/JsonWriter.h"
#include "app/StopSignals.h"

#include "converter/DatabaseChoice.h"
#include "converter/ImportRun.h"
#include "converter/LocaleNumbers.h"
#include "converter/PackagingPrices.h"
#include "converter/Settings.h"
#include "app/TerminalProgress.h"

#include <cstdio>

namespace brimora::app {

// Declared ahead so the command row can refer to it before its definition.
int runPackagingCommand(int argc, char** argv);

namespace {

constexpr const char* kPackagingHelp =
    "Uso: brimora packaging [-C DIR] [--database URL|ARQUIVO] [--lata VALOR]\n"
    "                       [--galao VALOR] [--quiet] [--json]\n"
    "\n"
    "Mostra os preços da lata de 1 L e do galão de 3,6 L guardados na tabela\n"
    "Embalagem de \"Brimora.mdb\". Com uma opção, grava-os antes; o valor que não\n"
    "for dado mantém o gravado. Os valores são escritos como a sua localidade\n"
    "escreve números (\"12,50\" em pt_BR).\n"
    "\n"
    "  -C DIR                  trabalha como se iniciado em DIR (onde Brimora.mdb é\n"
    "                          procurado)\n"
    "  --database URL|ARQUIVO  o banco de dados, como em brimora import --database\n"
    "  --lata VALOR            preço da lata de 1 L (\"Preço da lata de 1L\")\n"
    "  --galao VALOR           preço do galão de 3,6 L (\"Preço do galão de 3,6L\")\n"
    "  --quiet                 só os erros: nada na saída padrão\n"
    "  --json                  os dois preços como um documento JSON na saída padrão,\n"
    "                          com ponto decimal em qualquer localidade\n"
    "  -h, --help              mostra esta ajuda\n"
    "  --version               mostra a versão\n"
    "\n"
    "Código de saída: 0 sucesso; 1 recusado (valor inválido, sem banco de dados) ou\n"
    "uso incorreto; 2 os preços não puderam ser lidos ou gravados.\n";

// An absent price is shown as a placeholder text rather than an empty field.
std::string shown(const std::optional<Currency>& amount, const converter::NumberLocale& locale)
{
    return amount ? converter::formatAmount(*amount, locale) : std::string("(sem valor)");
}

// An amount for a script: a point before the decimals, whatever the locale.
void priceJson(JsonWriter& json, std::string_view key, const std::optional<Currency>& amount)
{
    // The key is written first so that exactly one value, a string or null, follows it. The amount
    // is a string, not a JSON number, formatted under the "C" locale.
    json.key(key);
    if (amount)
        json.string(converter::formatAmount(*amount, converter::NumberLocale::forName("C")));
    else
        json.null();
}

} // namespace

const Command& packagingCommand()
{
    static const Command command{
        "packaging",
        "mostra ou grava os preços da lata de 1 L e do galão de 3,6 L",
        kPackagingHelp,
        {{"-C", Operand::Directory},
         {"--database", Operand::File},
         {"--lata", Operand::Text},
         {"--galao", Operand::Text},
         {"--quiet"},
         {"--json"}},
        Operand::None,
        runPackagingCommand,
    };
    return command;
}

int runPackagingCommand(int argc, char** argv)
{
    CommandLine line(packagingCommand());
    if (!line.parse(argc, argv))
        return kExitRefused;
    const bool quiet = line.has("--quiet");
    const bool json = line.has("--json");
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;
    const auto locale = converter::NumberLocale::fromEnvironment();

    std::optional<Currency> lata;
    std::optional<Currency> galao;
    // Each option is paired with the variable it fills. The first value that does not parse stops
    // the run with a usage error before any database is chosen, and the message names the locale's
    // decimal separator.
    for (const auto& [option, target] : {std::pair{"--lata", &lata}, std::pair{"--galao", &galao}}) {
        if (const auto text = line.value(option)) {
            *target = converter::parseLocaleCurrency(*text, locale);
            if (!*target)
                return usageError("packaging", "'" + *text + "' não é um valor para " + option
                                                   + " (separador decimal aqui: '" + locale.decimal + "')");
        }
    }

    converter::ProfileSettingsStore settings;
    const converter::DatabaseChoice database =
        converter::chooseDatabase(line.value("--database"), *directory, &settings);
    // Unlike migrate, any database choice that is not usable refuses the run.
    if (!database.ok()) {
        std::fprintf(stderr, "%s\n", database.usable.failure().why().c_str());
        return kExitRefused;
    }
    const dao::Location& dbPath = database.location;
    // Only a file location is checked for existence, because a server location has no path to
    // test. The message shows the default database name when the choice came from the default, and
    // the full path otherwise.
    if (dbPath.hasFile() && !converter::Arquivo_Existe(dbPath.path())) {
        const std::string name = database.source == converter::DatabaseChoice::Source::Default
                                     ? std::string(converter::kDatabaseName)
                                     : dbPath.path().string();
        std::fprintf(stderr, "Banco de dados - %s - não foi encontrado.\n", name.c_str());
        return kExitRefused;
    }

    if (lata || galao) {
        // The amount not given is read inside the save, under its lock, so
        // that a change another program commits meanwhile is kept.
        // Ctrl+C or a TERM during the wait ends it; the save then stores nothing.
        StopSignals stop;
        // An unlabeled progress line, used only to show how long the save has waited and who holds
        // the lock.
        TerminalProgress progress("");
        const Result<converter::PackagingSave> save = converter::savePackagingPrices(
            dbPath, converter::PackagingUpdate{lata, galao, std::nullopt, std::nullopt},
            [&](std::int64_t seconds, const std::string& holders) {
                progress.showWait(seconds, holders);
                // Returning false tells the save to stop waiting once the shared cancel flag is
                // set.
                return !StopSignals::cancel()->load();
            });
        progress.clear();
        // Cancellation is checked after the progress line is cleared and before the save's own
        // result, so a stopped wait reports the cancel message and exits with the signal's status.
        if (StopSignals::cancel()->load()) {
            std::fprintf(stderr, "%s\n", std::string(converter::kPackagingCancelledMessage).c_str());
            return StopSignals::exitStatus();
        }
        if (!save) {
            std::fprintf(stderr, "%s\n", save.failure().why().c_str());
            return kExitWithErrors;
        }
        if (!quiet)
            std::fprintf(json ? stderr : stdout, "%s\n", converter::kPackagingSavedMessage);
    }

    // Read even after a save, so the output reflects both the values just written and the one kept
    // from the database.
    const converter::PackagingPrices now = converter::loadPackagingPrices(dbPath);
    if (!now.error.empty()) {
        std::fprintf(stderr, "Os preços das embalagens não puderam ser lidos: %s\n", now.error.c_str());
        return kExitWithErrors;
    }
    if (json) {
        JsonWriter document;
        document.beginObject();
        // True whenever a value was given, because every failed or cancelled save has already
        // returned.
        document.key("saved").boolean(lata || galao);
        priceJson(document, "lata", now.lata);
        priceJson(document, "galao", now.galao);
        document.endObject();
        const std::string text = document.document();
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else if (!quiet) {
        std::printf("Preço da lata de 1L: %s\nPreço do galão de 3,6L: %s\n", shown(now.lata, locale).c_str(),
                    shown(now.galao, locale).c_str());
    }
    return kExitSuccess;
}

} // namespace brimora::app
