#pragma once

#include "platform/dao/Error.h"
#include "platform/dao/TableDef.h"
#include "platform/dao/Types.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao {

class Recordset;
class Transaction;
struct Connection;

struct OpenOptions {
    // How long to wait for another process that holds the database before
    // failing with Error::Kind::Busy.
    std::chrono::milliseconds busyTimeout{5000};
    // Open for reading only. A file whose permissions allow nobody to
    // write is opened this way anyway, and writes then fail clearly.
    bool readOnly = false;
};

// An open SQLite database, shared read-write. Moving is allowed, copying
// is not. Table definitions, recordsets and transactions taken from it
// keep the connection alive until they are gone, so closing the database
// first is safe.
class Database {
public:
    // Opens an existing database. Throws Error: NotFound when the file is
    // missing (it is never created here), NotADatabase when the file is
    // not SQLite (checked before SQLite touches it, so it stays byte for
    // byte as it was), Busy when another process keeps it locked.
    static Database open(const std::filesystem::path& path, OpenOptions options = {});

    // Creates a new, empty database; refuses (AlreadyExists) when the path
    // exists, whatever it holds.
    static Database create(const std::filesystem::path& path, OpenOptions options = {});

    // A closed database; open() or create() give an open one.
    Database() = default;
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool isOpen() const;
    bool isReadOnly() const;
    const std::filesystem::path& path() const;
    void close() noexcept;

    // Runs one SQL statement of the system as written. Jet's
    // "Delete * from T" is carried out as "DELETE FROM T".
    void execute(std::string_view sql);
    // The first column of each row a query gives, as text ("" for NULL).
    std::vector<std::string> texts(std::string_view sql);
    // Rows changed by the last execute.
    std::int64_t recordsAffected() const;

    // The definition of a table as it is now. Throws NotFound.
    TableDef tableDef(std::string_view table);
    bool hasTable(std::string_view table);

    // A table cursor (type dbOpenTable, the only type there is) positioned
    // on the first row in table order.
    Recordset openRecordset(std::string_view table, int type = dbOpenTable);

    // All or nothing: rolls back unless committed. Nests (as a savepoint)
    // inside another transaction on the same database.
    Transaction beginTransaction();

    // Rewrites the file in place without its free pages, under SQLite's own
    // locking: the file keeps its inode, links, owner and mode, and other
    // connections to it stay valid. Waits for other writers and readers
    // within the busy timeout, then throws Busy. Refused (Usage) inside a
    // transaction.
    void compact();

private:
    friend void compactDatabase(const std::filesystem::path&, const std::filesystem::path&, OpenOptions);
    explicit Database(std::shared_ptr<Connection> connection);
    std::shared_ptr<Connection> m_connection;
    std::int64_t m_recordsAffected = 0;
};

class Transaction {
public:
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();
    void rollback() noexcept;
    bool isActive() const { return m_active; }

private:
    friend class Database;
    Transaction(std::shared_ptr<Connection> connection, int depth);
    std::shared_ptr<Connection> m_connection;
    int m_depth = 0;
    bool m_active = false;
};

// Copies a database, compacted, into a new file with SQLite's VACUUM INTO.
// Refuses (AlreadyExists) when the target exists; a partly written target
// is removed on failure. The source is only read. The copy is created
// readable by its owner alone while it is written, then takes the
// source's owner and group where the process may set them, and the
// source's mode (less the group's rights when the group could not be set).
void compactDatabase(const std::filesystem::path& source, const std::filesystem::path& target,
                     OpenOptions options = {});

// True when the file starts with the SQLite header. Reads only.
bool isSqliteFile(const std::filesystem::path& path);

} // namespace brimora::dao
