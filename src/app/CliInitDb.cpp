#include "app/Cli.h"

#include "converter/DatabaseChoice.h"
#include "converter/ImportRun.h"
#include "converter/Schema.h"
#include "converter/Settings.h"
#include "platform/dao/Error.h"

#include <cstdio>

namespace brimora::app {

namespace {

constexpr const char* kInitDbHelp = "Usage: brimora init-db [-C DIR] [--database URL|FILE]\n"
                                    "\n"
                                    "Creates an empty \"Brimora.mdb\" with the tables Produtos and Embalagem in the\n"
                                    "working directory (or in DIR). An existing file is never overwritten. On a\n"
                                    "PostgreSQL server (--database postgresql://...), creates the two tables in the\n"
                                    "existing database, and refuses when either is there already.\n"
                                    "\n"
                                    "  -C DIR   run as if started in DIR\n"
                                    "  --database URL|FILE  the database, as for brimora import --database\n"
                                    "  --help   show this help\n"
                                    "\n"
                                    "Exit status: 0 created, 1 refused (the file exists) or bad usage, 2 failed.\n";

} // namespace

int runInitDbCommand(int argc, char** argv)
{
    CommandLine line("init-db", {"--help"}, {"-C", "--database"});
    if (!line.parse(argc, argv))
        return kExitRefused;
    if (line.has("--help")) {
        std::fputs(kInitDbHelp, stdout);
        return kExitSuccess;
    }
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;
    converter::ProfileSettingsStore settings;
    const converter::DatabaseChoice database =
        converter::chooseDatabase(line.value("--database"), *directory, &settings);
    if (!database.ok()) {
        std::fprintf(stderr, "%s\n", database.refusal.c_str());
        return kExitRefused;
    }
    if (database.location.isServer()) {
        const std::string shown = database.location.display();
        try {
            converter::createDatabase(database.location);
        } catch (const dao::Error& failure) {
            std::fprintf(stderr, "As tabelas não foram criadas em %s: %s\n", shown.c_str(), failure.what());
            return failure.kind() == dao::Error::Kind::AlreadyExists ? kExitRefused : kExitWithErrors;
        }
        std::printf("Tabelas Produtos e Embalagem criadas em %s\n", shown.c_str());
        return kExitSuccess;
    }
    const auto dbPath = database.location.path();
    std::error_code error;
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
    std::printf("Banco de dados criado: %s (tabelas Produtos e Embalagem)\n", dbPath.c_str());
    return kExitSuccess;
}

} // namespace brimora::app
