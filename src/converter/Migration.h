#pragma once

#include "converter/ImportRun.h"
#include "platform/dao/Location.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::converter {

// The name the original Access file keeps beside the converted database.
inline constexpr std::string_view kAccessKeptName = "Brimora.access.mdb";
// The converted database while it is being built beside the original; a
// file of this name left by an interrupted run is removed by the next one.
inline constexpr std::string_view kMigrationTempName = ".Brimora.mdb.migracao";

struct MigrationRequest {
    std::filesystem::path accessFile;
    // Where the tables go: a file (created when missing) or a server.
    // Ignored in place.
    dao::Location target;
    // Convert `accessFile` where it lies: the original is kept as
    // "Brimora.access.mdb" beside it, the new database is built under a
    // temporary name and renamed over it once complete and checked.
    bool inPlace = false;
    // Read everything and report, writing nothing.
    bool dryRun = false;
    // The code page of a Jet 3 file's text.
    int codePage = 1252;
    // Set from another thread or a signal handler: the run stops between
    // two rows and writes nothing.
    const std::atomic<bool>* cancel = nullptr;
};

struct TableSummary {
    enum class Status { Copied, CopiedWithErrors, Skipped, Failed };
    std::string name;   // as in the Access file
    std::string target; // as the target keeps it
    Status status = Status::Copied;
    std::int64_t rows = 0;
    std::int64_t columns = 0;
    std::int64_t indexes = 0;
    // What was left out or could not be kept exactly, and why.
    std::vector<std::string> notes;

    // One line: "Produtos: 120 registros, 12 colunas, 1 índice".
    std::string line() const;
};

struct MigrationResult {
    enum class Outcome { Refused, Succeeded, FinishedWithErrors, Cancelled };
    Outcome outcome = Outcome::Refused;
    // The refusal, or the closing sentence.
    std::string message;
    bool dryRun = false;
    std::vector<TableSummary> tables;
    // Where the original was kept (in place).
    std::optional<std::filesystem::path> kept;
    // Whether anything was written to the target.
    bool written = false;
};

// Brings every user table of an Access file into the target, in one
// transaction: all of it or none. Progress goes to the reporter (each
// table as a "list", each row as a counter); nothing is shown as a
// message box, the front ends show the result.
MigrationResult migrateAccess(const MigrationRequest& request, ImportReporter& reporter);

// The message shown wherever an Access file stands where the database
// should be: what it is and how to convert it.
std::string accessFileMessage(const std::filesystem::path& path);

} // namespace brimora::converter
