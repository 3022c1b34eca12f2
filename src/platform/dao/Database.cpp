/*
 * Database is a thin handle over a shared Engine. Paths open through the file engine and locations
 * through openEngine/createEngine. Nearly every operation goes through engine(), which throws
 * Usage when there is no engine or the engine reports itself closed. execute and moveRows record
 * the rows they changed in m_recordsAffected. Transaction wraps an EngineTransaction and rolls it
 * back when destroyed unless commit ran first.
 */
#include "platform/dao/Database.h"

#include "platform/dao/Engine.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/file/FileEngine.h"
#include "platform/dao/KeyedStore.h"
#include "platform/dao/WipeCopy.h"

#include <utility>

namespace brimora::dao {

namespace fs = std::filesystem;

// Every operation on a closed handle ends here, so they all give the same Usage message.
void refuseClosedDatabase()
{
    throw Error(Error::Kind::Usage, "O banco de dados está fechado.");
}

Database::Database(std::shared_ptr<Engine> engine) : m_engine(std::move(engine)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

Database Database::open(const fs::path& path, OpenOptions options)
{
    return Database(file::openFile(path, options));
}

Database Database::create(const fs::path& path, OpenOptions options)
{
    return Database(file::createFile(path, options));
}

Database Database::open(const Location& location, OpenOptions options)
{
    return Database(openEngine(location, options));
}

Database Database::create(const Location& location, OpenOptions options)
{
    return Database(createEngine(location, options));
}

void Database::undoCreate() noexcept
{
    // The engine's own undo runs before the handle lets go of it, so isOpen() is false afterwards;
    // on a handle with no engine this only resets.
    if (m_engine)
        m_engine->undoCreate();
    m_engine.reset();
}

Engine& Database::engine() const
{
    // Both a handle with no engine (default-constructed, moved from or closed) and an engine that
    // says it is no longer open are refused.
    if (!m_engine || !m_engine->isOpen())
        refuseClosedDatabase();
    return *m_engine;
}

bool Database::isOpen() const
{
    return m_engine && m_engine->isOpen();
}

bool Database::isReadOnly() const
{
    return m_engine && m_engine->isReadOnly();
}

Location Database::location() const
{
    // A closed handle answers with an empty file location instead of throwing.
    return m_engine ? m_engine->location() : Location::file({});
}

const fs::path& Database::path() const
{
    // A function-local static gives a lasting empty path whose reference can be returned when
    // there is no engine.
    static const fs::path none;
    return m_engine ? m_engine->path() : none;
}

void Database::close() noexcept
{
    // Only this handle's share is released; table definitions and other objects holding the same
    // shared_ptr keep the connection alive.
    m_engine.reset();
}

void Database::execute(std::string_view sql)
{
    // The count changes only when execute returns normally; if it throws, the previous count
    // stays.
    m_recordsAffected = engine().execute(sql);
}

std::vector<std::string> Database::texts(std::string_view sql)
{
    return engine().texts(sql);
}

void Database::eachRow(std::string_view sql, int columns, const RowTexts& each)
{
    engine().eachRow(sql, columns, each);
}

std::int64_t Database::recordsAffected() const
{
    return m_recordsAffected;
}

Result<void> Database::checkDamage()
{
    return engine().checkDamage();
}

std::string Database::columnType(int fieldType, bool ignoreCase, int precision, int scale) const
{
    return engine().columnType(fieldType, ignoreCase, precision, scale);
}

bool Database::redeclareColumns(std::string_view table, const std::vector<ColumnDeclaration>& columns)
{
    return engine().redeclareColumns(table, columns);
}

bool Database::hasTable(std::string_view table)
{
    return engine().hasTable(table);
}

TableDef Database::tableDef(std::string_view table)
{
    TableDef def(m_engine, std::string(table));
    // The call is made only to throw on a closed database before refresh() tries to read the
    // table.
    engine();
    def.refresh();
    return def;
}

Transaction Database::beginTransaction()
{
    return Transaction(engine().beginTransaction());
}

void Database::keepOrder(std::string_view table)
{
    engine().keepOrder(table);
}

void Database::lockRows(std::string_view table)
{
    engine().lockRows(table);
}

void Database::copyTable(std::string_view table, std::string_view copy)
{
    engine().copyTable(table, copy);
}

std::int64_t Database::moveRows(std::string_view table, std::string_view copy)
{
    // moveRows also sets the count, so recordsAffected() reports the last execute or moveRows,
    // whichever ran later.
    m_recordsAffected = engine().moveRows(table, copy);
    return m_recordsAffected;
}

void Database::compact()
{
    engine().compact();
}

std::string Database::storedName(std::string_view name) const
{
    return engine().storedName(name);
}

bool Database::textHoldsNul() const
{
    return engine().textHoldsNul();
}

void Database::createTable(std::string_view table, const std::vector<ColumnSpec>& columns)
{
    Engine& e = engine();
    // Checking first lets the refusal name the table, which is also passed as the error's last
    // argument.
    if (e.hasTable(table))
        throw Error(Error::Kind::AlreadyExists, "A tabela \"" + std::string(table) + "\" já existe.", 0,
                    std::string(table));
    e.createTable(table, columns);
}

void Database::dropTable(std::string_view table)
{
    engine().dropTable(table);
}

std::int64_t Database::rowCount(std::string_view table)
{
    return engine().rowCount(table);
}

RowWriter Database::appendRows(std::string_view table)
{
    return RowWriter(engine().appendRows(table));
}

// ---- Transaction

Transaction::Transaction(std::unique_ptr<EngineTransaction> engine) : m_engine(std::move(engine)), m_active(true) {}

// The source is left inactive, so its destructor's rollback does nothing and only the new handle
// ends the transaction.
Transaction::Transaction(Transaction&& other) noexcept
    : m_engine(std::move(other.m_engine))
    , m_active(std::exchange(other.m_active, false))
{
}

Transaction::~Transaction()
{
    // This does nothing after a commit or an earlier rollback, because both clear m_active.
    rollback();
}

void Transaction::commit()
{
    if (!m_active)
        throw Error(Error::Kind::Usage, "A transação já foi encerrada.");
    // If the engine's commit throws, m_active stays true, so the destructor still rolls back.
    m_engine->commit();
    m_active = false;
}

void Transaction::rollback() noexcept
{
    if (!m_active)
        return;
    // The flag is cleared before the engine is called, so a later rollback() or the destructor
    // never rolls back a second time.
    m_active = false;
    m_engine->rollback();
}

// ---- Operations each engine does its own way

std::unique_ptr<KeyedStore> Database::keyedStore(std::string_view table, std::string_view keyIndex,
                                                 const std::vector<std::string>& columns)
{
    return engine().keyedStore(table, keyIndex, columns);
}

std::unique_ptr<WipeCopy> Database::wipeCopy(std::string_view table, std::string_view fileName,
                                             std::string_view tableName)
{
    return engine().wipeCopy(table, fileName, tableName);
}

std::unique_ptr<KeptCopy> Database::keptCopy(std::string_view table, const fs::path& file,
                                             std::string_view tableName)
{
    return engine().keptCopy(table, file, tableName);
}

Database Database::writableCopy(const fs::path& target, OpenOptions options) const
{
    return engine().writableCopy(target, std::move(options));
}

Maintenance Database::maintain(const Location& location, std::chrono::milliseconds wait, const fs::path& leftover)
{
    // This is static and needs no open handle, because the engine the location names works on a
    // connection of its own.
    return maintainEngine(location, wait, leftover);
}

} // namespace brimora::dao
