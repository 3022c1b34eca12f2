#pragma once

// Internal to the database layer: what the server engine does its own way.

#include "platform/dao/Engine.h"
#include "platform/dao/Location.h"
#include "platform/dao/Maintenance.h"
#include "platform/dao/WipeCopy.h"

#include <memory>
#include <string_view>

namespace brimora::dao::pg {

// The table `copyTable` beside the table a run empties, filled by the wipe.
std::unique_ptr<WipeCopy> wipeCopy(std::string_view copyTable);

// The table `copyTable` a wipe of `table` kept, read back through `engine`.
std::unique_ptr<KeptCopy> keptCopy(Engine& engine, std::string_view table, std::string_view copyTable);

// The server's maintenance of the schema's tables after a run wrote to them.
Maintenance maintain(const Location& location);

} // namespace brimora::dao::pg
