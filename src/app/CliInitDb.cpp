/*
 * Implements the `init-db` command, which creates the Produtos and Embalagem tables at the chosen
 * database. For a location without a file, converter::createDatabase runs on the location itself,
 * and an AlreadyExists error from it is a refusal. For a file, any existing path is refused before
 * createDatabase is called. Other failures return status 2.
 */
#include "app/Cli.h"

#include "converter/DatabaseChoice.h"
#include "converter/ImportRun.h"
#include "converter/Schema.h"
#include "converter/Settings.h"
#include "platform/dao/Error.h"

#include <cstdio>

namespace brimora::app {

int runInitDbCommand(int argc, char** argv);

namespace {

constexpr const char* kInitDbHelp =
    "Uso: brimora init-db [-C DIR] [--database URL|ARQUIVO] [--quiet]\n"
    "\n"
    "Cria um \"Brimora.mdb\" vazio, com as tabelas Produtos e Embalagem, na pasta de\n"
    "trabalho (ou em DIR). Um arquivo que já existe nunca é sobrescrito. Num servidor\n"
    "PostgreSQL (--database postgresql://...), cria as duas tabelas no banco de dados\n"
    "existente, e recusa quando uma delas já está lá.\n"
    "\n"
    "  -C DIR                  trabalha como se iniciado em DIR\n"
    "  --database URL|ARQUIVO  o banco de dados, como em brimora import --database\n"
    "  --quiet                 só os erros: nada na saída padrão\n"
    "  -h, --help              mostra esta ajuda\n"
    "  --version               mostra a versão\n"
    "\n"
    "Código de saída: 0 criado; 1 recusado (o arquivo já existe) ou uso incorreto;\n"
    "2 falhou.\n";

} // namespace

// The row is built once. It takes -C, --database and --quiet and no free words.
const Command& initDbCommand()
{
    static const Command command{
        "init-db",
        "cria um Brimora.mdb vazio",
        kInitDbHelp,
        {{"-C", Operand::Directory}, {"--database", Operand::File}, {"--quiet"}},
        Operand::None,
        runInitDbCommand,
    };
    return command;
}

int runInitDbCommand(int argc, char** argv)
{
    CommandLine line(initDbCommand());
    if (!line.parse(argc, argv))
        return kExitRefused;
    const bool quiet = line.has("--quiet");
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;
    converter::ProfileSettingsStore settings;
    const converter::DatabaseChoice database =
        converter::chooseDatabase(line.value("--database"), *directory, &settings);
    if (!database.ok()) {
        std::fprintf(stderr, "%s\n", database.usable.failure().why().c_str());
        return kExitRefused;
    }
    // A location without a file, such as a server, goes straight to createDatabase. Only
    // dao::Error is caught in this branch.
    if (!database.location.hasFile()) {
        const std::string shown = database.location.display();
        try {
            converter::createDatabase(database.location);
        } catch (const dao::Error& failure) {
            std::fprintf(stderr, "As tabelas não foram criadas em %s: %s\n", shown.c_str(), failure.what());
            // A table that is already there is a refusal (1), as the help says. Any other database
            // error is a failure (2).
            return failure.kind() == dao::Error::Kind::AlreadyExists ? kExitRefused : kExitWithErrors;
        }
        if (!quiet)
            std::printf("Tabelas Produtos e Embalagem criadas em %s\n", shown.c_str());
        return kExitSuccess;
    }
    const auto dbPath = database.location.path();
    std::error_code error;
    // symlink_status does not follow links, so a dangling symbolic link also counts as existing.
    // The error_code overload keeps the test from throwing. Any type other than not_found refuses.
    if (std::filesystem::symlink_status(dbPath, error).type() != std::filesystem::file_type::not_found) {
        std::fprintf(stderr, "O banco de dados %s já existe; nada foi alterado.\n", dbPath.c_str());
        return kExitRefused;
    }
    try {
        converter::createDatabase(dbPath);
    } catch (const dao::Error& failure) {
        const bool exists = failure.kind() == dao::Error::Kind::AlreadyExists;
        std::fprintf(stderr, "O banco de dados %s não foi criado: %s\n", dbPath.c_str(), failure.what());
        return exists ? kExitRefused : kExitWithErrors;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "O banco de dados %s não foi criado: %s\n", dbPath.c_str(), failure.what());
        return kExitWithErrors;
    }
    if (!quiet)
        std::printf("Banco de dados criado: %s (tabelas Produtos e Embalagem)\n", dbPath.c_str());
    return kExitSuccess;
}

} // namespace brimora::app
