/*
 * Runs the migrate command, which copies every table of an Access database into this program's
 * database. It reads the options, then uses the chosen database and the optional operand to decide
 * between converting the Access file in place and copying it into another target. It passes a
 * MigrationRequest to converter::migrateAccess, together with a reporter that drives the terminal
 * progress line. The result is printed either as one line per table plus a message, or as a JSON
 * document, and exitStatus maps it to the process exit code. StopSignals is installed before the
 * run, and the request shares its cancel flag, so Ctrl+C or TERM ends the run with the signal's
 * own status.
 */
#include "app/Cli.h"
#include "app/JsonWriter.h"
#include "app/StopSignals.h"
#include "app/TerminalProgress.h"

#include "converter/DatabaseChoice.h"
#include "converter/Migration.h"
#include "converter/Settings.h"
#include "platform/access/AccessFormat.h"
#include "platform/dao/Database.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace brimora::app {

namespace {

namespace fs = std::filesystem;

// The help shown for -h/--help through this command's row. The exit codes it lists are the ones
// exitStatus returns.
constexpr const char* kMigrateHelp =
    "Uso: brimora migrate [ARQUIVO_ACCESS] [-C DIR] [--database URL|ARQUIVO]\n"
    "                     [--dry-run] [--code-page N] [--quiet] [--json]\n"
    "\n"
    "Traz todas as tabelas do banco de dados do Access da loja (Jet 3, Jet 4 ou ACE)\n"
    "para o banco de dados deste programa, com todas as colunas e registros, numa só\n"
    "transação.\n"
    "\n"
    "Sem ARQUIVO_ACCESS: converte no lugar o arquivo do Access encontrado onde o banco\n"
    "de dados é escolhido (\"Brimora.mdb\" na pasta de trabalho, --database ARQUIVO,\n"
    "...). O original fica, sem alteração, como \"Brimora.access.mdb\" na mesma pasta,\n"
    "e o novo banco de dados só toma o nome \"Brimora.mdb\" quando está completo.\n"
    "Com ARQUIVO_ACCESS: lê esse arquivo e grava no banco de dados escolhido (um\n"
    "arquivo, criado se faltar, ou um servidor postgresql://). Uma tabela de lá que\n"
    "já tem registros é recusada; uma vazia (como as do init-db) é substituída.\n"
    "\n"
    "  -C DIR                  trabalha como se iniciado em DIR\n"
    "  --database URL|ARQUIVO  o banco de dados, como em brimora import --database\n"
    "  --dry-run               lê tudo e relata, sem gravar nada\n"
    "  --code-page N           página de código do texto de um arquivo Jet 3\n"
    "                          (Access 97); o padrão é 1252\n"
    "  --quiet                 só os erros: nada na saída padrão\n"
    "  --json                  o resumo como um documento JSON na saída padrão\n"
    "  -h, --help              mostra esta ajuda\n"
    "  --version               mostra a versão\n"
    "\n"
    "Código de saída: 0 todas as tabelas vieram inteiras; 1 recusado ou uso\n"
    "incorreto; 2 terminou com erros (nada gravado, ou as tabelas nomeadas).\n"
    "Ctrl+C (ou o sinal TERM) para a execução: 130 (ou 143), nada gravado.\n";

// Turns the migration's per-table and per-row callbacks into a terminal progress line. When silent
// (set for --quiet or --json) it writes nothing, so with --json standard output carries only the
// document.
class MigrateReporter final : public converter::ImportReporter {
public:
    explicit MigrateReporter(bool silent) : m_silent(silent) {}
    // Messages are dropped here because the run's message and table lines are printed from the
    // MigrationResult after migrateAccess returns.
    void message(converter::MessageIcon, std::string_view) override {}
    void listStarted(std::string_view table) override
    {
        if (m_silent)
            return;
        // Each table restarts the progress display and labels it with the table's name, so the
        // counter shown belongs to that table.
        m_progress.restart();
        m_progress.note("Tabela \"" + std::string(table) + "\"");
    }
    void progress(std::int64_t counter) override
    {
        if (!m_silent)
            m_progress.show(counter);
    }
    void runFinished() override
    {
        if (!m_silent)
            m_progress.clear();
    }

private:
    bool m_silent;
    TerminalProgress m_progress{"Copiando registro"};
};

// Stable lowercase names for the JSON "status" field. The trailing return covers a value that
// matches no enumerator.
const char* statusName(converter::TableSummary::Status status)
{
    using Status = converter::TableSummary::Status;
    switch (status) {
    case Status::Copied: return "copied";
    case Status::CopiedWithErrors: return "copied_with_errors";
    case Status::Skipped: return "skipped";
    case Status::Failed: return "failed";
    }
    return "failed";
}

// Stable names for the JSON "outcome" field. Anything outside the enumerators reads as "refused".
const char* outcomeName(converter::MigrationResult::Outcome outcome)
{
    using Outcome = converter::MigrationResult::Outcome;
    switch (outcome) {
    case Outcome::Refused: return "refused";
    case Outcome::Succeeded: return "succeeded";
    case Outcome::FinishedWithErrors: return "finished_with_errors";
    case Outcome::Cancelled: return "cancelled";
    }
    return "refused";
}

// The summary for scripts: the same facts as the lines, with stable names.
std::string migrationJson(const converter::MigrationResult& result, int status)
{
    JsonWriter json;
    json.beginObject();
    json.key("outcome").string(outcomeName(result.outcome));
    // The status is passed in rather than recomputed, so the document states exactly the code the
    // process returns, including 130 or 143 for a cancelled run.
    json.key("exit_status").number(status);
    json.key("dry_run").boolean(result.dryRun);
    json.key("written").boolean(result.written);
    // Null when the result kept no original file, otherwise the kept file's path as text.
    json.key("kept").optionalString(result.kept ? std::optional<std::string>(result.kept->string()) : std::nullopt);
    json.key("message").string(result.message);
    json.key("tables").beginArray();
    for (const converter::TableSummary& table : result.tables) {
        json.beginObject();
        json.key("name").string(table.name);
        json.key("target").string(table.target);
        json.key("status").string(statusName(table.status));
        json.key("rows").number(table.rows);
        json.key("columns").number(table.columns);
        json.key("indexes").number(table.indexes);
        json.key("notes").beginArray();
        for (const std::string& note : table.notes)
            json.string(note);
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.document();
}

// Cancelled takes its code from StopSignals, which depends on the signal received. An out-of-range
// outcome counts as finished with errors.
int exitStatus(const converter::MigrationResult& result)
{
    switch (result.outcome) {
    case converter::MigrationResult::Outcome::Succeeded: return kExitSuccess;
    case converter::MigrationResult::Outcome::Refused: return kExitRefused;
    case converter::MigrationResult::Outcome::FinishedWithErrors: return kExitWithErrors;
    case converter::MigrationResult::Outcome::Cancelled: return StopSignals::exitStatus();
    }
    return kExitWithErrors;
}

} // namespace

// Declared ahead so the command row below can point at the function defined after it.
int runMigrateCommand(int argc, char** argv);

// Built once on first call and returned by reference, because the command table stores its
// address. The File operand kind lets bash completion offer file names for ARQUIVO_ACCESS.
const Command& migrateCommand()
{
    static const Command command{
        "migrate",
        "converte o banco de dados do Access da loja",
        kMigrateHelp,
        {{"-C", Operand::Directory},
         {"--database", Operand::File},
         {"--dry-run"},
         {"--code-page", Operand::Text},
         {"--quiet"},
         {"--json"}},
        Operand::File,
        runMigrateCommand,
    };
    return command;
}

int runMigrateCommand(int argc, char** argv)
{
    CommandLine line(migrateCommand());
    if (!line.parse(argc, argv))
        return kExitRefused;
    std::optional<std::string> accessArgument;
    // At most one operand is accepted. With two or more, the usage error names the first two.
    if (line.operands().size() > 1)
        return usageError("migrate", "mais de um ARQUIVO_ACCESS: '" + line.operands()[0] + "' e '" +
                                         line.operands()[1] + "'");
    if (!line.operands().empty())
        accessArgument = line.operands().front();
    const bool quiet = line.has("--quiet");
    const bool json = line.has("--json");
    // With no usable working directory (from -C, or the current one) the run ends as refused
    // before anything is opened.
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;
    converter::MigrationRequest request;
    request.dryRun = line.has("--dry-run");
    if (const auto codePage = line.value("--code-page")) {
        int value = 0;
        // The whole text must be a positive number. "1252" is accepted. "1252x" fails because end
        // stops at the 'x'. "" fails with an error code, and "0" or "-5" fail the value <= 0 test.
        const auto [end, error] = std::from_chars(codePage->data(), codePage->data() + codePage->size(), value);
        if (error != std::errc() || end != codePage->data() + codePage->size() || value <= 0)
            return usageError("migrate", "--code-page leva o número de uma página de código, como 1252");
        request.codePage = value;
    }

    converter::ProfileSettingsStore settings;
    const converter::DatabaseChoice database =
        converter::chooseDatabase(line.value("--database"), *directory, &settings);
    // A choice that is not usable still goes ahead when it points at an Access file, since
    // converting that file is exactly this command's job. Every other failed choice refuses the
    // run.
    if (!database.ok() && !database.accessFile) {
        std::fprintf(stderr, "%s\n", database.usable.failure().why().c_str());
        return kExitRefused;
    }

    // With no operand the run converts in place. The chosen location must be a file rather than a
    // server, must exist, and must be an Access file.
    if (!accessArgument) {
        if (!database.location.hasFile()) {
            std::fprintf(stderr,
                         "O banco de dados escolhido é um servidor (%s): informe o arquivo do Access a "
                         "converter, por exemplo: brimora migrate /caminho/Brimora.mdb\n",
                         database.location.display().c_str());
            return kExitRefused;
        }
        const fs::path& path = database.location.path();
        std::error_code ec;
        // The error_code overload keeps a filesystem error from throwing. Such an error yields
        // false and is reported as no file to convert.
        if (!fs::exists(path, ec)) {
            std::fprintf(stderr, "Não há banco de dados do Access a converter em \"%s\".\n", path.c_str());
            return kExitRefused;
        }
        if (!database.accessFile) {
            // The extra note tells the user when the file is already in this program's own format,
            // so there is nothing left to migrate.
            std::fprintf(stderr, "\"%s\" não é um banco de dados do Access%s; nada a converter.\n", path.c_str(),
                         dao::isSqliteFile(path) ? " (já é um banco de dados deste programa)" : "");
            return kExitRefused;
        }
        request.accessFile = path;
        request.inPlace = true;
    } else {
        // A relative operand is resolved against the -C directory, not the process's current
        // directory. For example, "-C /loja dados.mdb" reads "/loja/dados.mdb".
        request.accessFile =
            fs::path(*accessArgument).is_absolute() ? fs::path(*accessArgument) : *directory / *accessArgument;
        if (database.accessFile) {
            std::error_code ec;
            // When the chosen database is itself an Access file, the operand must be that same
            // file. fs::equivalent compares filesystem identity, so other spellings of the path
            // match. If either path does not exist, the error yields false and the run is refused
            // with the choice's own reason.
            if (!fs::equivalent(database.location.path(), request.accessFile, ec)) {
                std::fprintf(stderr, "%s\n", database.usable.failure().why().c_str());
                return kExitRefused;
            }
            // The Access file named is the one where the database should be.
            request.inPlace = true;
        }
        request.target = database.location;
    }

    // Progress is silenced for --json as well as --quiet, because anything on standard output
    // would corrupt the document.
    MigrateReporter reporter(quiet || json);
    // A file-size limit is already ignored for the whole program, so a
    // full disk is an error the run cleans up after, not a kill.
    StopSignals signals;
    // The request carries the same cancel flag that the StopSignals object above sets when a
    // signal arrives.
    request.cancel = StopSignals::cancel();
    const converter::MigrationResult result = converter::migrateAccess(request, reporter);
    const bool succeeded = result.outcome == converter::MigrationResult::Outcome::Succeeded;
    if (json) {
        // The exit code embedded in the document comes from the same function as the value
        // returned below, so the two always agree.
        const std::string text = migrationJson(result, exitStatus(result));
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else if (!quiet) {
        for (const converter::TableSummary& table : result.tables)
            std::printf("%s\n", table.line().c_str());
    }
    // Standard output is flushed before the message may go to stderr, so the table lines appear
    // ahead of it on a shared terminal.
    std::fflush(stdout);
    // A failure message is always written to stderr, even under --quiet or --json. A success
    // message is written to stdout only when neither option is set.
    if (!succeeded || !(quiet || json))
        std::fprintf(succeeded ? stdout : stderr, "%s\n", result.message.c_str());
    return exitStatus(result);
}

} // namespace brimora::app
