/*
 * Runs the undo command, which reverses one import recorded in the database's change history. It
 * builds an UndoRequest from --run, --skip-changed and --dry-run plus the current user and
 * machine, opens the chosen database, and calls converter::undoRun with history options read from
 * the profile settings. Any exception from opening or undoing becomes a Failed result with a
 * message, so output and exit status always come from one UndoResult. That result is printed as a
 * JSON document or as text lines. Done and WouldDo exit 0, Refused exits 1 and Failed exits 2.
 */
#include "app/Cli.h"
#include "app/JsonWriter.h"

#include "common/VisibleText.h"
#include "converter/ChangeHistory.h"
#include "converter/DatabaseChoice.h"
#include "converter/Settings.h"
#include "platform/dao/Database.h"

#include <charconv>
#include <cstdio>

namespace brimora::app {

// Declared ahead so the command row can point at it.
int runUndoCommand(int argc, char** argv);

namespace {

constexpr const char* kUndoHelp =
    "Uso: brimora undo [-C DIR] [--database URL|ARQUIVO] [--run N] [--skip-changed]\n"
    "                  [--dry-run] [--json]\n"
    "\n"
    "Desfaz uma importação pelo histórico guardado no banco de dados: as linhas\n"
    "atualizadas voltam aos valores de antes, as inseridas são apagadas, numa só\n"
    "transação; o próprio desfazer fica no histórico. Uma importação que zerou a\n"
    "tabela volta da cópia feita antes (Brimora.bak.mdb, ou num servidor a tabela\n"
    "Produtos_bak), dentro do mesmo banco de dados.\n"
    "\n"
    "  -C DIR                  trabalha como se iniciado em DIR (onde Brimora.mdb é\n"
    "                          procurado)\n"
    "  --database URL|ARQUIVO  o banco de dados, como em brimora import\n"
    "  --run N                 desfaz a importação N (veja brimora history), só\n"
    "                          quando nenhuma importação posterior alterou os mesmos\n"
    "                          produtos; sem ela, a última ainda não desfeita\n"
    "  --skip-changed          deixa como estão os produtos alterados depois da\n"
    "                          importação (por outro programa ou à mão) e desfaz o\n"
    "                          resto; sem ela, esses produtos são listados e nada é\n"
    "                          gravado\n"
    "  --dry-run               diz o que seria desfeito, sem gravar nada\n"
    "  --json                  o resultado como um documento JSON na saída padrão\n"
    "  -h, --help              mostra esta ajuda\n"
    "  --version               mostra a versão\n"
    "\n"
    "Código de saída: 0 desfeita (ou, com --dry-run, pode ser desfeita); 1 recusado\n"
    "(nada a desfazer, importação posterior, produtos alterados depois) ou uso\n"
    "incorreto; 2 o banco de dados falhou e nada foi gravado.\n";

// Stable names for the JSON "outcome" field. An unknown value reads as "failed".
const char* outcomeName(converter::UndoResult::Outcome outcome)
{
    switch (outcome) {
    case converter::UndoResult::Outcome::Done: return "done";
    case converter::UndoResult::Outcome::WouldDo: return "would_do";
    case converter::UndoResult::Outcome::Refused: return "refused";
    case converter::UndoResult::Outcome::Failed: return "failed";
    }
    return "failed";
}

} // namespace

const Command& undoCommand()
{
    static const Command command{
        "undo",
        "desfaz a última importação (ou outra) pelo histórico",
        kUndoHelp,
        {{"-C", Operand::Directory},
         {"--database", Operand::File},
         {"--run", Operand::Text},
         {"--skip-changed"},
         {"--dry-run"},
         {"--json"}},
        Operand::None,
        runUndoCommand,
    };
    return command;
}

int runUndoCommand(int argc, char** argv)
{
    CommandLine line(undoCommand());
    if (!line.parse(argc, argv))
        return kExitRefused;
    converter::UndoRequest request;
    // The run number must be a whole positive integer. "" is rejected by the explicit check, "3a"
    // by the end pointer, and "0" or "-2" by n < 1. Without --run the request leaves the run
    // unset.
    if (const auto text = line.value("--run")) {
        std::int64_t n = 0;
        const auto r = std::from_chars(text->data(), text->data() + text->size(), n);
        if (text->empty() || r.ec != std::errc() || r.ptr != text->data() + text->size() || n < 1)
            return usageError("undo", "--run leva o número de uma importação (1, 2, ...), não '" + *text + "'");
        request.run = n;
    }
    request.skipChanged = line.has("--skip-changed");
    request.dryRun = line.has("--dry-run");
    request.user = converter::currentUser();
    request.machine = converter::currentMachine();
    const bool json = line.has("--json");
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;
    converter::ProfileSettingsStore settings;
    const converter::DatabaseChoice database = converter::chooseDatabase(line.value("--database"), *directory, &settings);
    if (!database.ok()) {
        std::fprintf(stderr, "%s\n", database.usable.failure().why().c_str());
        return kExitRefused;
    }
    converter::UndoResult result;
    // The result starts default-constructed. If open or undoRun throws, only the outcome and
    // message are set, and the counters keep their default values.
    try {
        dao::Database db = dao::Database::open(database.location);
        result = converter::undoRun(db, request, converter::loadHistoryOptions(settings));
    } catch (const std::exception& error) {
        result.outcome = converter::UndoResult::Outcome::Failed;
        result.message = std::string("A importação não foi desfeita; nada foi gravado: ") + error.what();
    }
    if (json) {
        JsonWriter out;
        out.beginObject();
        out.key("outcome").string(outcomeName(result.outcome));
        out.key("message").string(result.message);
        out.key("dry_run").boolean(request.dryRun);
        out.key("run");
        // A run number of zero or less is written as JSON null rather than as a number.
        result.run > 0 ? out.number(result.run) : out.null();
        out.key("undo_run");
        result.undoRun > 0 ? out.number(result.undoRun) : out.null();
        out.key("restored").number(result.restored);
        out.key("deleted").number(result.deleted);
        out.key("reinserted").number(result.reinserted);
        out.key("skipped").number(result.skipped);
        out.key("from_backup").boolean(result.fromBackup);
        out.key("changed_since").beginArray();
        for (const converter::ChangedSince& c : result.changedSince) {
            out.beginObject();
            out.key("code").string(c.code);
            out.key("why").string(c.why);
            out.endObject();
        }
        out.endArray();
        out.endObject();
        const std::string text = out.document();
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
        // Done and WouldDo go to standard output. A refusal or failure, together with its list of
        // changed products, goes to stderr.
        const bool good = result.outcome == converter::UndoResult::Outcome::Done
                          || result.outcome == converter::UndoResult::Outcome::WouldDo;
        std::FILE* out = good ? stdout : stderr;
        std::fprintf(out, "%s\n", visibleText(result.message).c_str());
        if (!result.changedSince.empty()) {
            // When products were skipped they were left as they are, and the heading says so.
            // Otherwise the list shows the changes found since the import.
            std::fprintf(out, "%s\n", result.skipped > 0 ? "Mantidos como estão (alterados depois da importação):"
                                                         : "Alterados depois da importação:");
            for (const converter::ChangedSince& c : result.changedSince)
                std::fprintf(out, "  %s: %s\n", visibleText(c.code).c_str(), visibleText(c.why).c_str());
        }
        // The counts are printed only for a good outcome, formatted in the environment's number
        // locale. The suffix notes when the rows came back from the copy made before the table was
        // emptied.
        if (good)
            std::printf("%s linhas com os valores de antes, %s apagadas, %s de volta%s.\n",
                        formatCount(result.restored, converter::NumberLocale::fromEnvironment()).c_str(),
                        formatCount(result.deleted, converter::NumberLocale::fromEnvironment()).c_str(),
                        formatCount(result.reinserted, converter::NumberLocale::fromEnvironment()).c_str(),
                        result.fromBackup ? " (da cópia feita antes de zerar a tabela)" : "");
    }
    switch (result.outcome) {
    case converter::UndoResult::Outcome::Done:
    case converter::UndoResult::Outcome::WouldDo: return kExitSuccess;
    case converter::UndoResult::Outcome::Refused: return kExitRefused;
    case converter::UndoResult::Outcome::Failed: return kExitWithErrors;
    }
    return kExitWithErrors;
}

} // namespace brimora::app
