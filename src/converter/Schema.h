#pragma once

#include "platform/dao/Location.h"

#include <filesystem>

namespace brimora::converter {

// Creates a new database with the converter's tables: `Produtos` in its
// current form (text `Codigo` under the unique index "Id_codigo") and
// `Embalagem`. Throws dao::Error (AlreadyExists when the file is there; it
// is never overwritten). A failure leaves no file behind.
void createDatabase(const std::filesystem::path& path);
// The same on a file or a server. On a server the database itself must
// exist; the tables are created in it (in the login's current schema) and
// AlreadyExists is thrown when either is there already.
void createDatabase(const dao::Location& location);

} // namespace brimora::converter
