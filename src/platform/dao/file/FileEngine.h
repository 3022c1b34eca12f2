#pragma once

// Internal to the database layer: the embedded engine, a database in one
// SQLite file.

#include "platform/dao/Engine.h"

#include <filesystem>
#include <memory>

namespace brimora::dao::file {

struct Connection;

// As Database::open(path) and Database::create(path).
std::shared_ptr<Engine> openFile(const std::filesystem::path& path, const OpenOptions& options);
std::shared_ptr<Engine> createFile(const std::filesystem::path& path, const OpenOptions& options);

// A table cursor of the table `shape` describes (FileCursor.cpp).
std::unique_ptr<EngineCursor> openCursor(std::shared_ptr<Connection> connection, const TableShape& shape);

// As Database::redeclareColumns (Redeclare.cpp).
// Inside a transaction of `engine`, whose connection it is.
bool redeclareColumns(Engine& engine, Connection& connection, std::string_view table,
                      const std::vector<ColumnDeclaration>& columns);

} // namespace brimora::dao::file
