#pragma once

// Internal to the database layer: the server engine's keyed store.

#include "platform/dao/KeyedStore.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao::pg {

class Session;

// The rows of `table` written by the index `keyIndex` (its name compared
// without case), in `columns`. Throws NotFound when the table or the index
// is missing, Usage when the index's key column is not among `columns`.
std::unique_ptr<KeyedStore> openKeyedStore(std::shared_ptr<Session> session, std::string_view table,
                                           std::string_view keyIndex, const std::vector<std::string>& columns);

} // namespace brimora::dao::pg
