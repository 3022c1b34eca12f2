#pragma once

#include <filesystem>

namespace brimora::converter {

// Creates a new database with the converter's tables: `Produtos` in its
// current form (text `Codigo` under the unique index "Id_codigo") and
// `Embalagem`. Throws dao::Error (AlreadyExists when the file is there; it
// is never overwritten). A failure leaves no file behind.
void createDatabase(const std::filesystem::path& path);

} // namespace brimora::converter
