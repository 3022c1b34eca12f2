#pragma once

// Internal to the database layer: what an engine must do. Database,
// Transaction, TableDef, Recordset and RowWriter are handles over these
// objects; each engine (file/ for SQLite, pg/ for PostgreSQL) implements
// them, and Engines.cpp is where a Location picks the engine that opens it.
//
// The contract of each operation is the one its public counterpart in
// Database.h, TableDef.h and Recordset.h documents; what an engine has no
// need for (a server's damage check, a file's row locks) it answers as
// those comments say.

#include "common/Failure.h"
#include "platform/dao/Database.h"
#include "platform/dao/KeyedStore.h"
#include "platform/dao/Maintenance.h"
#include "platform/dao/WipeCopy.h"
#include "platform/dao/TableDef.h"
#include "platform/dao/TableWriter.h"
#include "platform/dao/Types.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao {

// A table cursor of one engine (see Recordset).
class EngineCursor {
public:
    virtual ~EngineCursor() = default;

    virtual const std::string& tableName() const = 0;
    virtual bool eof() const = 0;
    virtual bool noMatch() const = 0;
    virtual void moveFirst() = 0;
    virtual void moveNext() = 0;
    virtual void setIndex(std::string_view name) = 0;
    virtual const std::string& index() const = 0;
    virtual void seek(std::string_view comparison, const Value& key) = 0;
    virtual void seekText(std::string_view comparison, std::string_view key) = 0;
    virtual void edit() = 0;
    virtual void addNew() = 0;
    virtual void cancelUpdate() noexcept = 0;
    virtual bool isEditing() const = 0;
    // -1 for a column the table lacks.
    virtual int fieldIndex(std::string_view column) const = 0;
    // Positions come from fieldIndex; the cursor refuses one out of range
    // and any assignment without a pending edit.
    virtual void set(int position, const Value& value) = 0;
    // `borrow`: the text stays alive until update() or cancelUpdate().
    virtual void setText(int position, std::string_view text, bool borrow) = 0;
    virtual void setCurrency(int position, Currency value) = 0;
    virtual void update() = 0;
    virtual Value get(std::string_view column) const = 0;
};

// An open transaction or savepoint of one engine (see Transaction).
class EngineTransaction {
public:
    virtual ~EngineTransaction() = default;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
};

// What a table is now: its name as the engine keeps it, columns, indexes.
struct TableShape {
    std::string name;
    std::vector<Field> fields;
    std::vector<Index> indexes;
};

// One open database of one engine.
class Engine {
public:
    virtual ~Engine() = default;

    virtual bool isOpen() const = 0;
    virtual bool isReadOnly() const = 0;
    virtual Location location() const = 0;
    // The file the database lives in; empty when it has none.
    virtual const std::filesystem::path& path() const = 0;

    // Returns the rows changed.
    virtual std::int64_t execute(std::string_view sql) = 0;
    virtual void eachRow(std::string_view sql, int columns, const Database::RowTexts& each) = 0;
    // The first column of every row, NULL as empty text: over eachRow, the
    // same on every engine.
    std::vector<std::string> texts(std::string_view sql);
    virtual Result<void> checkDamage() = 0;

    virtual std::string columnType(int fieldType, bool ignoreCase, int precision, int scale) const = 0;
    virtual bool redeclareColumns(std::string_view table, const std::vector<ColumnDeclaration>& columns) = 0;

    virtual bool hasTable(std::string_view table) = 0;
    // Throws NotFound.
    virtual TableShape readTable(std::string_view table) = 0;
    // Throws NotFound when the table has no such index.
    virtual void dropIndex(std::string_view table, std::string_view index) = 0;
    virtual void createIndex(std::string_view table, const Index& index) = 0;

    virtual std::unique_ptr<EngineCursor> openCursor(std::string_view table) = 0;
    virtual std::unique_ptr<EngineTransaction> beginTransaction() = 0;

    virtual void keepOrder(std::string_view table) = 0;
    virtual void lockRows(std::string_view table) = 0;
    virtual void copyTable(std::string_view table, std::string_view copy) = 0;
    virtual std::int64_t moveRows(std::string_view table, std::string_view copy) = 0;
    virtual void compact() = 0;

    virtual std::string storedName(std::string_view name) const = 0;
    virtual bool textHoldsNul() const = 0;
    virtual void createTable(std::string_view table, const std::vector<ColumnSpec>& columns) = 0;
    virtual void dropTable(std::string_view table) = 0;
    virtual std::int64_t rowCount(std::string_view table) = 0;
    virtual std::unique_ptr<RowWriter::Impl> appendRows(std::string_view table) = 0;
    virtual std::unique_ptr<WipeCopy> wipeCopy(std::string_view table, std::string_view fileName,
                                               std::string_view tableName) = 0;
    virtual std::unique_ptr<KeptCopy> keptCopy(std::string_view table, const std::filesystem::path& file,
                                               std::string_view tableName) = 0;
    virtual Database writableCopy(const std::filesystem::path& target, OpenOptions options) const = 0;
    virtual std::unique_ptr<KeyedStore> keyedStore(std::string_view table, std::string_view keyIndex,
                                                   const std::vector<std::string>& columns) = 0;

    // Closes the engine and removes what its creation made (Database::undoCreate).
    virtual void undoCreate() noexcept = 0;
};

// How RowWriter hands its values to an engine.
struct RowWriter::Impl {
    virtual ~Impl() = default;
    virtual void null() = 0;
    virtual void integer(std::int64_t value) = 0;
    virtual void real(double value) = 0;
    virtual void text(std::string_view value) = 0;
    virtual void currency(Currency value) = 0;
    virtual void blob(std::string_view bytes) = 0;
    virtual void endRow() = 0;
    virtual void finish() = 0;
};

// Opens, or creates, the engine a location names (Engines.cpp).
std::shared_ptr<Engine> openEngine(const Location& location, const OpenOptions& options);
std::shared_ptr<Engine> createEngine(const Location& location, const OpenOptions& options);
// The upkeep after a run that wrote (Database::maintain), by the engine the
// location names.
Maintenance maintainEngine(const Location& location, std::chrono::milliseconds wait,
                           const std::filesystem::path& leftover);

// The refusal of every operation on a closed database.
[[noreturn]] void refuseClosedDatabase();

// Refuses a row given the wrong number of values (shared by the engines'
// row writers).
[[noreturn]] void refuseValueCount(const std::string& table, std::size_t given, std::size_t columns);

} // namespace brimora::dao
