/*
 * Implements the `history` command, which reads the import history kept in the database and shows
 * it as text, as a JSON document or as a CSV file. runHistoryCommand parses the options against
 * the row built by historyCommand and rejects conflicting or malformed ones. It then resolves the
 * working folder and the database, opens the database read-only and asks a
 * converter::HistoryReader for one of three things: all runs, the changes of one run, or the
 * changes of one code. The anonymous helpers turn RunRecord and Change values into JSON objects or
 * single text lines under the environment's number locale. Any std::exception thrown while reading
 * ends as exit status 2.
 */
#include "app/Cli.h"
#include "app/JsonWriter.h"

#include "common/VisibleText.h"
#include "converter/ChangeHistory.h"
#include "converter/ChangeText.h"
#include "converter/DatabaseChoice.h"
#include "converter/Settings.h"
#include "platform/dao/Database.h"

#include <charconv>
#include <cstdio>
#include <fstream>

namespace brimora::app {

// Declared here because historyCommand refers to it before its definition below.
int runHistoryCommand(int argc, char** argv);
// Defined in CliImport.cpp and shared with the import command, which writes the same summary
// object.
void writeChangesJson(JsonWriter& json, const converter::ChangeSummary& summary);

namespace {

// The exit codes it lists are the ones runHistoryCommand returns: 1 for every usage or lookup
// refusal, 2 for a caught exception, and also for a CSV file that could not be written.
constexpr const char* kHistoryHelp =
    "Uso: brimora history [-C DIR] [--database URL|ARQUIVO] [--run N | --code CÓDIGO]\n"
    "                     [--json | --csv ARQUIVO]\n"
    "\n"
    "O histórico de importações guardado no próprio banco de dados (tabelas\n"
    "brimora_importacoes e brimora_alteracoes): sem opções, as importações, da mais\n"
    "recente à mais antiga; com --run, o que uma delas alterou; com --code, os\n"
    "preços de um produto ao longo das importações. Só o que mudou é guardado; as\n"
    "últimas 50 importações são mantidas ([HistoricoImportacoes] em Kelvanto.ini\n"
    "muda o número).\n"
    "\n"
    "  -C DIR                  trabalha como se iniciado em DIR (onde Brimora.mdb é\n"
    "                          procurado)\n"
    "  --database URL|ARQUIVO  o banco de dados, como em brimora import\n"
    "  --run N                 as alterações da importação N, com o resumo\n"
    "  --code CÓDIGO           as alterações de um produto (maiúsculas e minúsculas\n"
    "                          não se distinguem)\n"
    "  --json                  um documento JSON na saída padrão\n"
    "  --csv ARQUIVO           as alterações (de --run ou --code) em CSV, UTF-8, com\n"
    "                          o separador da sua localidade (\";\" onde a vírgula é\n"
    "                          a casa decimal)\n"
    "  -h, --help              mostra esta ajuda\n"
    "  --version               mostra a versão\n"
    "\n"
    "Código de saída: 0 sucesso; 1 uso incorreto, banco de dados sem histórico ou\n"
    "importação desconhecida; 2 o histórico não pôde ser lido.\n";

// Accepts only a whole decimal number of at least 1. "12" gives 12. "12a" fails because the parse
// stops before the end. "0" and "-3" fail the n < 1 test. "+3" fails because from_chars takes no
// leading plus. A number too large for int64 fails with result_out_of_range.
std::optional<std::int64_t> runNumber(const std::string& text)
{
    std::int64_t n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || n < 1)
        return std::nullopt;
    return n;
}

// One change as a JSON object. "percent" is null whenever changePercent yields no value, so
// readers must accept a number or null there.
void writeChange(JsonWriter& json, const converter::Change& c)
{
    json.beginObject();
    json.key("run").number(c.run);
    json.key("code").string(c.code);
    json.key("description").string(c.description);
    json.key("column").string(converter::columnName(c.column));
    json.key("kind").string(converter::kindText(c.kind));
    json.key("before").optionalString(c.before);
    json.key("after").optionalString(c.after);
    json.key("percent");
    if (const auto p = converter::changePercent(c))
        json.decimal(*p);
    else
        json.null();
    json.endObject();
}

// A run as a JSON object with fixed English keys. "undoes" and "undone_by" are null when the run
// has no such link. The ternaries are used only for their side effect of writing one value.
void writeRun(JsonWriter& json, const converter::RunRecord& r)
{
    json.beginObject();
    json.key("run").number(r.id);
    json.key("when").string(r.when);
    json.key("kind").string(r.kind);
    json.key("undoes");
    r.undoes ? json.number(*r.undoes) : json.null();
    json.key("undone_by");
    r.undoneBy ? json.number(*r.undoneBy) : json.null();
    json.key("products").string(r.produtos);
    json.key("products_read").number(r.produtosRead);
    json.key("components").string(r.componentes);
    json.key("components_read").number(r.componentesRead);
    json.key("adjustment").string(r.reajuste);
    json.key("wipe").boolean(r.wipe);
    json.key("windows_program").boolean(r.windowsProgram);
    json.key("inserted").number(r.inserted);
    json.key("updated").number(r.updated);
    json.key("not_stored").number(r.notStored);
    json.key("removed").number(r.removed);
    json.key("backup").string(r.backup);
    json.key("user").string(r.user);
    json.key("machine").string(r.machine);
    json.endObject();
}

// One text line per run. An undo run reads "7  when  user@machine  desfez a importação 5", with
// "?" when the undone run is unknown. An import lists only the lists it had: with both lists it
// reads "produtos A, componentes B (reajuste 2,5): ...". With neither list the text begins with ":
// ". The line then carries the inserted and updated counts. The whole line goes through
// visibleText before it is returned.
std::string runLine(const converter::RunRecord& r, const converter::NumberLocale& locale)
{
    std::string line = std::to_string(r.id) + "  " + r.when + "  " + r.user + "@" + r.machine + "  ";
    if (r.isUndo()) {
        line += "desfez a importação " + (r.undoes ? std::to_string(*r.undoes) : std::string("?"));
    } else {
        std::string lists;
        if (!r.produtos.empty())
            lists += "produtos " + r.produtos;
        if (!r.componentes.empty())
            lists += (lists.empty() ? "" : ", ") + std::string("componentes ") + r.componentes + " (reajuste "
                     + r.reajuste + ")";
        line += lists + ": " + formatCount(r.inserted, locale) + " novos, " + formatCount(r.updated, locale)
                + " atualizados";
        if (r.wipe)
            line += ", tabela zerada antes";
    }
    if (r.undoneBy)
        line += "  [desfeita pela " + std::to_string(*r.undoneBy) + "]";
    return visibleText(line);
}

// One text line per change. withRun puts the run number first, which the --code listing needs
// because its changes span several runs. An empty displayed value is shown as "-", so "- -> 10,00"
// reads as a value that appeared.
std::string changeLine(const converter::Change& c, const converter::NumberLocale& locale, bool withRun)
{
    std::string line = withRun ? std::to_string(c.run) + "  " : std::string();
    line += c.code + "  " + c.description + "  " + std::string(converter::columnName(c.column)) + "  "
            + std::string(converter::kindText(c.kind)) + "  ";
    const std::string before = converter::displayValue(c, c.before, locale);
    const std::string after = converter::displayValue(c, c.after, locale);
    line += (before.empty() ? "-" : before) + " -> " + (after.empty() ? "-" : after);
    if (const auto p = converter::changePercent(c))
        line += "  " + converter::formatPercent(*p, locale);
    return visibleText(line);
}

} // namespace

// The row is built once, on the first call, and the same reference is returned afterwards.
// Operand::None means any free word on the command line makes parse fail.
const Command& historyCommand()
{
    static const Command command{
        "history",
        "mostra as importações guardadas e o que cada uma alterou",
        kHistoryHelp,
        {{"-C", Operand::Directory},
         {"--database", Operand::File},
         {"--run", Operand::Text},
         {"--code", Operand::Text},
         {"--json"},
         {"--csv", Operand::File}},
        Operand::None,
        runHistoryCommand,
    };
    return command;
}

// All usage checks run before the folder and the database are touched, so a bad combination is
// refused without opening anything.
int runHistoryCommand(int argc, char** argv)
{
    CommandLine line(historyCommand());
    if (!line.parse(argc, argv))
        return kExitRefused;
    const auto runText = line.value("--run");
    const auto code = line.value("--code");
    const auto csv = line.value("--csv");
    const bool json = line.has("--json");
    // --run and --code select different change lists and cannot be combined, and --json and --csv
    // are different outputs. --csv without either selector has nothing to export, since the plain
    // listing of runs has no CSV form.
    if (runText && code)
        return usageError("history", "use --run ou --code, não os dois");
    if (json && csv)
        return usageError("history", "use --json ou --csv, não os dois");
    if (csv && !runText && !code)
        return usageError("history", "--csv leva as alterações de --run N ou de --code CÓDIGO");
    std::optional<std::int64_t> run;
    // The assignment inside the condition keeps the parsed number in run. From here on, run is set
    // exactly when --run was given and valid.
    if (runText && !(run = runNumber(*runText)))
        return usageError("history", "--run leva o número de uma importação (1, 2, ...), não '" + *runText + "'");
    if (code && code->empty())
        return usageError("history", "--code leva um código");
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;
    // The settings store is passed to chooseDatabase, which takes the store's pointer when picking
    // the database location. It is also read below for the history options.
    converter::ProfileSettingsStore settings;
    const converter::DatabaseChoice database = converter::chooseDatabase(line.value("--database"), *directory, &settings);
    if (!database.ok()) {
        std::fprintf(stderr, "%s\n", database.usable.failure().why().c_str());
        return kExitRefused;
    }
    const converter::NumberLocale locale = converter::NumberLocale::fromEnvironment();
    const converter::HistoryOptions options = converter::loadHistoryOptions(settings);
    try {
        dao::OpenOptions readOnly;
        readOnly.readOnly = true;
        // The database is opened read-only, since this command never writes to it.
        dao::Database db = dao::Database::open(database.location, readOnly);
        converter::HistoryReader reader(db);
        // A database without the history tables is refused with status 1 and is not treated as a
        // read failure.
        if (!reader.exists()) {
            std::fprintf(stderr, "brimora history: %s não tem histórico de importações (ele começa na próxima "
                                 "importação).\n",
                         database.displayText().c_str());
            return kExitRefused;
        }
        std::vector<converter::Change> changes;
        std::optional<converter::RunRecord> record;
        if (run) {
            // record must be set before anything below uses it. An unknown run returns before the
            // JSON and text branches dereference *record.
            record = reader.run(*run);
            if (!record) {
                std::fprintf(stderr, "brimora history: a importação %lld não está no histórico.\n",
                             static_cast<long long>(*run));
                return kExitRefused;
            }
            changes = reader.changes(*run);
        } else if (code) {
            changes = reader.changesOf(*code);
        }
        if (csv) {
            const std::string text = converter::changesCsv(changes, locale);
            // The name is joined to the working folder, so a relative name lands under -C DIR. An
            // absolute name replaces the folder entirely, as std::filesystem's operator/ does.
            // Binary mode with truncation replaces any existing file and writes the bytes exactly
            // as changesCsv made them.
            std::ofstream out(*directory / *csv, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.close();
            // close() runs first, so a failure while flushing also sets the stream state this test
            // reads.
            if (!out) {
                std::fprintf(stderr, "brimora history: o arquivo %s não pôde ser gravado.\n", csv->c_str());
                return kExitWithErrors;
            }
            std::printf("%s alterações gravadas em %s.\n", formatCount(static_cast<std::int64_t>(changes.size()), locale).c_str(),
                        csv->c_str());
            return kExitSuccess;
        }
        if (json) {
            JsonWriter out;
            out.beginObject();
            // The JSON shape depends on the selector. --run gives "run", "summary" and "changes".
            // --code gives "changes" only. No selector gives "runs".
            if (run) {
                out.key("run");
                writeRun(out, *record);
                out.key("summary");
                // The same summary the text output prints. The flag threshold comes from the
                // stored history options and the unchanged count from the run record.
                writeChangesJson(out, converter::summarize(changes, options.flagPercent, record->stayed));
            }
            if (run || code) {
                out.key("changes").beginArray();
                for (const converter::Change& c : changes)
                    writeChange(out, c);
                out.endArray();
            } else {
                out.key("runs").beginArray();
                for (const converter::RunRecord& r : reader.runs())
                    writeRun(out, r);
                out.endArray();
            }
            out.endObject();
            const std::string text = out.document();
            std::fwrite(text.data(), 1, text.size(), stdout);
            return kExitSuccess;
        }
        if (run) {
            std::printf("%s\n", runLine(*record, locale).c_str());
            const converter::ChangeSummary summary = converter::summarize(changes, options.flagPercent, record->stayed);
            // The loop starts at index 1, so the first of the summary lines is not printed. The
            // run's own line, printed just above, heads the output instead.
            const auto lines = converter::changeSummaryLines(summary, *run, locale);
            for (std::size_t i = 1; i < lines.size(); ++i)
                std::printf("%s\n", lines[i].c_str());
            std::printf("Alterações:\n");
            for (const converter::Change& c : changes)
                std::printf("  %s\n", changeLine(c, locale, false).c_str());
        } else if (code) {
            // An unknown code is not an error here. The message is printed and the exit status
            // stays 0.
            if (changes.empty())
                std::printf("Nenhuma alteração do código %s no histórico.\n", visibleText(*code).c_str());
            for (const converter::Change& c : changes)
                std::printf("%s\n", changeLine(c, locale, true).c_str());
        } else {
            const auto runs = reader.runs();
            if (runs.empty())
                std::printf("Nenhuma importação no histórico.\n");
            for (const converter::RunRecord& r : runs)
                std::printf("%s\n", runLine(r, locale).c_str());
        }
        return kExitSuccess;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brimora history: o histórico não pôde ser lido: %s\n", error.what());
        return kExitWithErrors;
    }
}

} // namespace brimora::app
