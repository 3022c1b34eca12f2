#pragma once

// Internal to the database layer: the file engine's keyed store.

#include "platform/dao/KeyedStore.h"
#include "platform/dao/TableDef.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao {

struct Connection;

namespace file {

// The rows of `table` (as `definition` describes it) written by the index
// `keyIndex` (its name compared without case), in `columns`. Throws
// NotFound when the table has no such index, Usage when the index's key
// column is not among `columns`.
std::unique_ptr<KeyedStore> openKeyedStore(std::shared_ptr<Connection> connection, const TableDef& definition,
                                           std::string_view keyIndex, const std::vector<std::string>& columns);

} // namespace file
} // namespace brimora::dao
