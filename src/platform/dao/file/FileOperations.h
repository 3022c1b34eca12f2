#pragma once

// Internal to the database layer: what the file engine does its own way.

#include "platform/dao/Database.h"
#include "platform/dao/Engine.h"
#include "platform/dao/Maintenance.h"
#include "platform/dao/WipeCopy.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>

namespace brimora::dao::file {

// A copy of the whole file `database`, named `fileName` beside it, kept while
// `table` is emptied.
std::unique_ptr<WipeCopy> wipeCopy(const std::filesystem::path& database, std::string_view table,
                                   std::string_view fileName);

// The copy `copy` of the whole file that a wipe of `table` kept, read back
// into the database `engine` holds.
std::unique_ptr<KeptCopy> keptCopy(Engine& engine, std::string_view table, const std::filesystem::path& copy);

// Compaction in place after a run wrote to the file; `leftover` (when not
// empty) is a copy that older versions compacted into, removed first.
Maintenance maintain(const std::filesystem::path& database, std::chrono::milliseconds wait,
                     const std::filesystem::path& leftover);

// A compacted copy of `database` in the new file `target`, open for writing.
Database writableCopy(const std::filesystem::path& database, const std::filesystem::path& target,
                      OpenOptions options);

} // namespace brimora::dao::file
