/*
 * Implements the `import` command, a terminal front end for converter::runImport. runImportCommand
 * reads the options and fills an ImportRequest. Lists that are not named keep the paths remembered
 * in the settings. It then runs the import with a CliReporter and with StopSignals active only
 * during the run. CliReporter turns the run's callbacks into a progress line and holds back the
 * run's messages until after the summary. Afterwards the result is printed either as sentences
 * (printSummary, followed by the change summary lines) or as one JSON document (printJson), and
 * the outcome chooses the exit status. writeChangesJson is shared with the history command.
 */
#include "app/Cli.h"
#include "app/JsonWriter.h"
#include "app/StopSignals.h"
#include "app/TerminalProgress.h"

#include "converter/ChangeText.h"
#include "converter/DatabaseChoice.h"
#include "converter/ImportRun.h"
#include "converter/Settings.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace brimora::app {

// Declared early because importCommand stores its address before the definition below.
int runImportCommand(int argc, char** argv);
void writeChangesJson(JsonWriter& json, const converter::ChangeSummary& summary);

namespace {

// The 130 and 143 it promises for Ctrl+C and TERM are whatever StopSignals::exitStatus returns
// after a cancelled run.
constexpr const char* kImportHelp =
    "Uso: brimora import [-C DIR] [--database URL|ARQUIVO] [--products ARQUIVO]\n"
    "                    [--components ARQUIVO] [--adjust PERCENTUAL] [--wipe]\n"
    "                    [--windows-program] [--dry-run] [--quiet] [--json]\n"
    "\n"
    "Uma importação: cada registro das tabelas de preços indicadas acrescenta uma\n"
    "linha à tabela Produtos de \"Brimora.mdb\", ou atualiza a linha do seu código.\n"
    "A importação inteira é uma transação; depois o banco de dados é compactado e os\n"
    "caminhos e o reajuste ficam guardados no arquivo de configurações.\n"
    "\n"
    "  -C DIR                  trabalha como se iniciado em DIR (onde Brimora.mdb é\n"
    "                          procurado; caminhos relativos das tabelas partem dali)\n"
    "  --database URL|ARQUIVO  o banco de dados: um servidor PostgreSQL como URL da\n"
    "                          libpq (postgresql://usuario@maquina/banco) ou um\n"
    "                          arquivo; senão $BRIMORA_DATABASE, senão a\n"
    "                          configuração [BancoDeDados] de Kelvanto.ini, senão\n"
    "                          Brimora.mdb. A senha vem de ~/.pgpass, pg_service.conf\n"
    "                          ou PGPASSWORD, nunca da URL\n"
    "  --products ARQUIVO      importa esta tabela de produtos (13 linhas por\n"
    "                          registro)\n"
    "  --components ARQUIVO    importa esta tabela de componentes (4 linhas por\n"
    "                          registro)\n"
    "  --adjust PERCENTUAL     aumenta (ou, negativo, diminui) os preços dos\n"
    "                          componentes, escrito como a sua localidade escreve\n"
    "                          números (\"2,5\" em pt_BR; a localidade é LC_ALL,\n"
    "                          senão LC_NUMERIC, senão LANG); sem ele, 0\n"
    "  --wipe                  zera a tabela Produtos antes (\"Zerar informações\n"
    "                          já existentes\"); uma cópia fica em Brimora.bak.mdb\n"
    "                          ao lado do arquivo, ou num servidor na tabela\n"
    "                          Produtos_bak\n"
    "  --windows-program       as linhas 9 e 10 de um registro de produto são o preço\n"
    "                          concentrado e o custo diluído (\"Programa Windows\")\n"
    "  --dry-run               faz a importação inteira e a relata, depois a\n"
    "                          desfaz: nada é gravado (nem configurações, cópia ou\n"
    "                          compactação)\n"
    "  --quiet                 só os erros: sem contador, resumo nem mensagem de\n"
    "                          sucesso\n"
    "  --json                  o resumo como um documento JSON na saída padrão\n"
    "                          (campos em man brimora); as mensagens vão para a\n"
    "                          saída de erro\n"
    "  -h, --help              mostra esta ajuda\n"
    "  --version               mostra a versão\n"
    "\n"
    "Indique ao menos uma tabela. Código de saída: 0 sucesso; 1 recusado por uma\n"
    "verificação ou uso incorreto; 2 a importação terminou com erros. Ctrl+C (ou o\n"
    "sinal TERM) para a importação e a desfaz: código 130 (ou 143), nada gravado.\n";

// The run's message box becomes the last thing printed, after the summary.
// Errors go to standard error; the rest to standard output, or to standard
// error when standard output holds a JSON document. --quiet keeps errors only.
class CliReporter : public converter::ImportReporter {
public:
    // --quiet disables the progress line for the whole run, so no counter or wait notice is drawn.
    CliReporter(bool quiet, bool json)
        : m_quiet(quiet)
        , m_json(json)
    {
        if (quiet)
            m_progress.disable();
    }
    // The progress line is cleared first so it does not stay on screen. The message itself is only
    // stored, because printMessages prints it later, after the summary.
    void message(MessageIcon icon, std::string_view text) override
    {
        m_progress.clear();
        m_messages.emplace_back(icon, std::string(text));
    }
    // Critical messages always go to stderr. The others go to stdout, or to stderr under --json so
    // stdout holds only the document, and --quiet drops them. Each write is flushed so the order
    // between the two streams is kept. The buffer is emptied afterwards, so a second call prints
    // nothing.
    void printMessages()
    {
        for (const auto& [icon, text] : m_messages) {
            const bool error = icon == MessageIcon::Critical;
            if (m_quiet && !error)
                continue;
            std::FILE* out = error || m_json ? stderr : stdout;
            std::fprintf(out, "%s\n", text.c_str());
            std::fflush(out);
        }
        m_messages.clear();
    }
    // Each list restarts the record counter shown by the progress line.
    void listStarted(std::string_view) override { m_progress.restart(); }
    void progress(std::int64_t counter) override { m_progress.show(counter); }
    void waitingForDatabase(std::int64_t seconds, std::string_view holders) override
    {
        m_progress.showWait(seconds, holders);
    }
    void compacting() override { m_progress.note("Compactando o banco de dados..."); }
    // Called by runImportCommand itself on a cancelled run, so the progress line is cleared before
    // the cancellation message.
    void runFinished() override { m_progress.clear(); }

private:
    bool m_quiet;
    bool m_json;
    // The text shown before the record counter.
    TerminalProgress m_progress{"Lendo registro"};
    std::vector<std::pair<MessageIcon, std::string>> m_messages;
};

// Lets the text summary and the JSON document walk the two lists in one loop, each with its own
// label.
struct SummaryList {
    const char* label; // as the summary names it
    const char* key;   // as the JSON document names it
    // Points into the ImportResult passed to summaryLists, so that result must outlive the vector.
    const converter::ListSummary* list;
};

// Products come before components, the order both outputs print.
std::vector<SummaryList> summaryLists(const converter::ImportResult& result)
{
    return {{"Produtos", "products", &result.products}, {"Componentes", "components", &result.components}};
}

// Lists that were not requested are left out. Under --dry-run the wipe reads "seria zerada" and no
// compaction line is printed. A compaction skip reason takes precedence over the plain
// compacted/not compacted line. A wipe of 1 row prints "registro apagado"; 0 or 2 rows print
// "registros apagados".
void printSummary(const converter::ImportResult& result, const converter::NumberLocale& locale)
{
    auto count = [&locale](std::int64_t n) { return formatCount(n, locale); };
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
        std::printf("Tabela Produtos %s: %s %s.\n", dry ? "seria zerada" : "zerada", count(result.wipedRows).c_str(),
                    result.wipedRows == 1 ? "registro apagado" : "registros apagados");
    for (const SummaryList& l : summaryLists(result)) {
        if (!l.list->requested)
            continue;
        std::printf("%s (%s): lidos %s, inseridos %s, atualizados %s, não gravados %s\n", l.label, l.list->path.c_str(),
                    count(l.list->read).c_str(), count(l.list->inserted).c_str(), count(l.list->updated).c_str(),
                    count(l.list->notStored).c_str());
    }
    if (!dry && !result.compactionSkipped.empty())
        std::printf("Banco de dados não compactado: %s.\n", result.compactionSkipped.c_str());
    else if (!dry)
        std::printf("Banco de dados %s.\n", result.compacted ? "compactado" : "não compactado");
    std::fflush(stdout);
}

// The return after the switch covers a value outside the four enumerators, which the switch does
// not match.
const char* outcomeName(converter::ImportResult::Outcome outcome)
{
    switch (outcome) {
    case converter::ImportResult::Outcome::Refused: return "refused";
    case converter::ImportResult::Outcome::Succeeded: return "succeeded";
    case converter::ImportResult::Outcome::FinishedWithErrors: return "finished_with_errors";
    case converter::ImportResult::Outcome::Cancelled: return "cancelled";
    }
    return "refused";
}

} // namespace

// The two lists of largest moves share one loop through a braced list of name/pointer pairs.
// Prices are written as their toString text, while percents are written as JSON numbers.
void writeChangesJson(JsonWriter& json, const converter::ChangeSummary& s)
{
    json.beginObject();
    json.key("rose").number(s.rose);
    json.key("fell").number(s.fell);
    json.key("stayed").number(s.stayed);
    json.key("new").number(s.newProducts);
    json.key("removed").number(s.removedProducts);
    json.key("other_changes").number(s.otherChanges);
    json.key("flag_percent").decimal(s.flagPercent);
    json.key("flagged").number(s.flagged);
    for (const auto& [name, list] : {std::pair{"largest_rises", &s.largestRises}, std::pair{"largest_falls", &s.largestFalls}}) {
        json.key(name).beginArray();
        for (const converter::PriceMove& move : *list) {
            json.beginObject();
            json.key("code").string(move.code);
            json.key("description").string(move.description);
            json.key("column").string(converter::columnName(move.column));
            json.key("before").string(move.before.toString());
            json.key("after").string(move.after.toString());
            json.key("percent").decimal(move.percent);
            json.endObject();
        }
        json.endArray();
    }
    json.endObject();
}

namespace {

// The same facts as the summary's sentences, under names that stay.
void printJson(const converter::ImportResult& result, const std::string& database)
{
    JsonWriter json;
    json.beginObject();
    json.key("outcome").string(outcomeName(result.outcome));
    json.key("message").string(result.message);
    json.key("dry_run").boolean(result.dryRun);
    json.key("database").string(database);
    json.key("upgraded").boolean(result.upgraded);
    json.key("wiped").boolean(result.wiped);
    json.key("wiped_rows").number(result.wipedRows);
    json.key("backup").optionalString(result.backup ? std::optional(result.backup->string()) : std::nullopt);
    json.key("backup_table")
        .optionalString(result.backupTable.empty() ? std::nullopt : std::optional(result.backupTable));
    json.key("lists").beginObject();
    for (const SummaryList& l : summaryLists(result)) {
        if (!l.list->requested)
            continue;
        json.key(l.key).beginObject();
        json.key("path").string(l.list->path);
        json.key("read").number(l.list->read);
        json.key("inserted").number(l.list->inserted);
        json.key("updated").number(l.list->updated);
        json.key("not_stored").number(l.list->notStored);
        json.endObject();
    }
    json.endObject();
    json.key("failure_count").number(result.failureCount);
    json.key("failures").beginArray();
    for (const converter::ImportFailure& failure : result.failures) {
        json.beginObject();
        json.key("file").string(failure.file);
        json.key("record");
        if (failure.record > 0)
            json.number(failure.record);
        else
            json.null();
        json.key("message").string(failure.what);
        json.endObject();
    }
    json.endArray();
    json.key("compacted").boolean(result.compacted);
    json.key("history_run");
    if (result.historyRun > 0)
        json.number(result.historyRun);
    else
        json.null();
    json.key("changes");
    if (result.changes)
        writeChangesJson(json, *result.changes);
    else
        json.null();
    json.endObject();
    const std::string text = json.document();
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

// The row is built once, on the first call. Its ten options are all the flags the parser accepts.
// Operand::None means free words are refused.
const Command& importCommand()
{
    static const Command command{
        "import",
        "importa tabelas de produtos e de componentes para Brimora.mdb",
        kImportHelp,
        {{"-C", Operand::Directory},
         {"--database", Operand::File},
         {"--products", Operand::File},
         {"--components", Operand::File},
         {"--adjust", Operand::Text},
         {"--wipe"},
         {"--windows-program"},
         {"--dry-run"},
         {"--quiet"},
         {"--json"}},
        Operand::None,
        runImportCommand,
    };
    return command;
}

int runImportCommand(int argc, char** argv)
{
    CommandLine line(importCommand());
    if (!line.parse(argc, argv))
        return kExitRefused;
    const auto products = line.value("--products");
    const auto components = line.value("--components");
    // At least one list must be named. This is checked before the folder, settings or database are
    // touched.
    if (!products && !components)
        return usageError("import", "indique ao menos uma tabela (--products ARQUIVO ou --components ARQUIVO)");
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;

    converter::ProfileSettingsStore settings;
    // A list that is not named keeps the path the settings remember, as the
    // window's unticked box keeps its text.
    const converter::ConverterSettings stored = converter::loadSettings(settings);
    // Fills one list's path. An option that was not given keeps the remembered path. "--products="
    // gives an empty path. Otherwise the name is joined to the folder and normalised: under
    // /home/u, "../t/p.txt" becomes "/home/t/p.txt". An absolute name replaces the folder.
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
        std::fprintf(stderr, "%s\n", database.usable.failure().why().c_str());
        return kExitRefused;
    }

    converter::ImportRequest request;
    request.directory = *directory;
    // A database found by the default rule is left out of the request. Only a location given by
    // the option, the environment or the settings is passed on.
    if (database.source != converter::DatabaseChoice::Source::Default)
        request.database = database.location;
    request.produtos = boxText(products, stored.produtos);
    request.componentes = boxText(components, stored.componentes);
    // A list is ticked only when its option was given. A remembered path arrives unticked.
    request.ckProd = products.has_value();
    request.ckComp = components.has_value();
    request.ckApagar = line.has("--wipe");
    request.ckWindows = line.has("--windows-program");
    // The percentage stays text here and is read later under request.locale. When it is absent,
    // "0".
    request.reajuste = line.value("--adjust").value_or("0");
    request.locale = converter::NumberLocale::fromEnvironment();
    request.dryRun = line.has("--dry-run");
    // A dry run gets no settings store, so runImport has nowhere to save the paths and the
    // adjustment.
    request.settings = request.dryRun ? nullptr : &settings;

    request.cancel = StopSignals::cancel();
    const bool quiet = line.has("--quiet");
    const bool json = line.has("--json");
    CliReporter reporter(quiet, json);
    converter::ImportResult result;
    {
        // StopSignals lives only inside this block, so the stop signals are handled only while
        // runImport runs. request.cancel was taken from StopSignals::cancel before it.
        StopSignals stop;
        result = converter::runImport(request, reporter);
    }
    const std::string databaseName = database.location.display();
    // The JSON document is written first, for every outcome, including a cancelled or refused run.
    if (json)
        printJson(result, databaseName);
    // On a cancelled run, only the result's message is printed, and the messages the reporter held
    // back are dropped. The exit status comes from StopSignals.
    if (result.outcome == converter::ImportResult::Outcome::Cancelled) {
        reporter.runFinished();
        std::fprintf(stderr, "%s\n", result.message.c_str());
        return StopSignals::exitStatus();
    }
    // A refused run prints its held messages and no summary.
    if (result.outcome == converter::ImportResult::Outcome::Refused) {
        reporter.printMessages();
        return kExitRefused;
    }
    if (!json && !quiet) {
        // A file location prints no "Banco de dados" line; a server location does.
        if (!database.location.hasFile())
            std::printf("Banco de dados: %s\n", database.displayText().c_str());
        printSummary(result, request.locale);
    }
    reporter.printMessages();
    // What moved comes after everything the run always printed.
    if (!json && !quiet && result.changes) {
        for (const std::string& text : converter::changeSummaryLines(*result.changes, result.historyRun, request.locale))
            std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    // FinishedWithErrors maps to 2. Refused and Cancelled have already returned above.
    return result.outcome == converter::ImportResult::Outcome::Succeeded ? kExitSuccess : kExitWithErrors;
}

} // namespace brimora::app
