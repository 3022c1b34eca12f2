#pragma once

// Internal to the database layer: the server engine, the tables of one
// schema on a PostgreSQL server reached through libpq.

#include "platform/dao/Engine.h"

#include <memory>

namespace brimora::dao::pg {

// As Database::open(location) for a server's URL. Throws Error (Io) when
// the server cannot be reached or refuses the login.
std::shared_ptr<Engine> openServer(const Location& location, const OpenOptions& options);

} // namespace brimora::dao::pg
