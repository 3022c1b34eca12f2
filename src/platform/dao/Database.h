#pragma once

#include "common/Failure.h"
#include "platform/dao/Error.h"
#include "platform/dao/Location.h"
#include "platform/dao/Maintenance.h"
#include "platform/dao/TableDef.h"
#include "platform/dao/TableWriter.h"
#include "platform/dao/Types.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao {

class Engine;
class EngineTransaction;
class KeptCopy;
class KeyedStore;
class Recordset;
class WipeCopy;
class Transaction;

// What a column of an existing table should be declared as.
struct ColumnDeclaration {
    std::string name;
    std::optional<int> fieldType; // its type as columnType() declares it; none: keep the type
    bool ignoreCase = false;      // text compared without ASCII case (COLLATE NOCASE)
};
// A wait for a database that another program holds.
struct BusyWait {
    std::chrono::milliseconds waited{0};
    // The programs that hold the file, as "relatorio (processo 4242)";
    // empty when the system does not tell.
    std::string holders;
};

struct OpenOptions {
    // How long to wait for another process that holds the database before
    // failing with Error::Kind::Busy.
    std::chrono::milliseconds busyTimeout{5000};
    // When set, a file's wait does not end at busyTimeout: this is called
    // about once a second from the first second on, and the wait goes on
    // for as long as it returns true (false: Busy). Another program's idle
    // reader, for one, keeps a writer waiting until it lets go of the file.
    std::function<bool(const BusyWait&)> onBusy{};
    // Open for reading only. A file whose permissions allow nobody to
    // write is opened this way anyway, and writes then fail clearly.
    bool readOnly = false;
    // Page cache of a file's connection, in KiB; 0 keeps the engine's own
    // size. A server manages its own memory and ignores it.
    int pageCacheKiB = 0;
};

// An open database, shared read-write: an SQLite file, or a PostgreSQL
// server for shops with several workstations. Both engines behave alike
// behind this interface; where the server differs, the comments say so. Moving is allowed, copying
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

    // A new, empty database where a location says: a file as
    // create(path); on a server, whose schema its administrator makes, the
    // connection to it (its tables are the caller's to make).
    static Database create(const Location& location, OpenOptions options = {});
    // Closes a database create() made and the caller could not finish, and
    // takes it away again: a new file is removed; a server keeps its schema
    // as it was (whatever the caller made there was in its transaction).
    void undoCreate() noexcept;

    // A file as open(path); a server by its URL, through libpq (its
    // password file, service file and environment; TLS as the URL's
    // sslmode says). Throws Io when the server cannot be reached or refuses
    // the login; the message shows the URL without its password.
    static Database open(const Location& location, OpenOptions options = {});

    // A closed database; open() or create() give an open one.
    Database() = default;
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool isOpen() const;
    bool isReadOnly() const;
    // The file; empty for a server.
    const std::filesystem::path& path() const;
    Location location() const;
    void close() noexcept;

    // Runs one SQL statement of the system as written. Jet's
    // "Delete * from T" is carried out as "DELETE FROM T"; on a server the
    // text is first put in its dialect (pg/Dialect), and the embedded
    // engine's PRAGMA settings are left out.
    void execute(std::string_view sql);
    // The first column of each row a query gives, as text ("" for NULL).
    std::vector<std::string> texts(std::string_view sql);
    // The first `columns` columns of each row a query gives, as text (none
    // for NULL), handed to `each` one row at a time in one pass over the
    // result. The texts last for the call of `each` only.
    using RowTexts = std::function<void(std::span<const std::optional<std::string_view>>)>;
    void eachRow(std::string_view sql, int columns, const RowTexts& each);
    // Rows changed by the last execute.
    std::int64_t recordsAffected() const;

    // Whether a quick check of the file's pages finds them sound: the
    // failure says the first problem, or why the file could not be read at
    // all. Other failures (Busy, Io) throw. A server keeps its own pages
    // whole: nothing to check there.
    Result<void> checkDamage();

    // The declaration a new column of a DAO field type gets on this engine
    // (dbCurrency: an exact amount that ODBC reports as a number). With
    // `ignoreCase`, a text column of a file compares ASCII letters without
    // case; a server has no such type, its index on lower() does that.
    std::string columnType(int fieldType, bool ignoreCase = false, int precision = 0, int scale = 0) const;

    // Gives the named columns of a file's table the declarations asked for
    // (those already so, and columns the table lacks, are left alone),
    // every other column, constraint, index, trigger and row kept, rows
    // with their row ids. False when nothing needed changing. All or
    // nothing, inside the caller's transaction when there is one. A server
    // declares its columns so from the start: nothing to do there.
    bool redeclareColumns(std::string_view table, const std::vector<ColumnDeclaration>& columns);

    // The definition of a table as it is now. Throws NotFound.
    TableDef tableDef(std::string_view table);
    bool hasTable(std::string_view table);

    // A table cursor (type dbOpenTable, the only type there is) positioned
    // on the first row in table order.
    Recordset openRecordset(std::string_view table, int type = dbOpenTable);

    // All or nothing: rolls back unless committed. Nests (as a savepoint)
    // inside another transaction on the same database. On a server the
    // outer transaction also holds the database's writer lock (an advisory
    // lock per schema), so that two workstations never interleave their
    // writes: the second waits within the busy timeout, then gets Busy.
    Transaction beginTransaction();

    // From now on the table's rows keep their order, which is what "the
    // first row" of a table cursor means. A file's rows do already; on a
    // server a table without any index gets the identity column
    // "brimora_ordem" as its key, numbered in the order its rows lie now
    // (the same a cursor's first edit gives it). Without the right to alter
    // the table, or while another session holds it, nothing changes.
    void keepOrder(std::string_view table);

    // Inside a transaction: no other program may change the table's rows
    // until it ends, so that what the transaction read of them is still so
    // when it writes. A file's transaction holds the whole file already; on
    // a server the rows are locked (SELECT ... FOR UPDATE), readers free.
    void lockRows(std::string_view table);

    // Replaces table `copy` with a copy of `table`'s rows and columns.
    void copyTable(std::string_view table, std::string_view copy);
    // Replaces table `copy` with `table`'s columns and moves every row of
    // `table` into it; returns how many. On a server the move is one
    // statement, so the rows the table loses are exactly those the copy
    // gains even while other sessions write.
    std::int64_t moveRows(std::string_view table, std::string_view copy);

    // Rewrites the file in place without its free pages, under SQLite's own
    // locking: the file keeps its inode, links, owner and mode, and other
    // connections to it stay valid. Waits for other writers and readers
    // within the busy timeout, then throws Busy. Refused (Usage) inside a
    // transaction. On a server: the server's own maintenance (VACUUM
    // ANALYZE) of the tables of the current schema that the login owns.
    void compact();

    // ---- Whole tables (bringing another database's tables over)

    // The name a new table or column gets: on a server a name that can be
    // written unquoted is folded to lower case, as the server folds it in
    // the system's own SQL; a file keeps it as given.
    std::string storedName(std::string_view name) const;
    // False on a server: its text cannot hold a NUL character, so such
    // text goes into a binary column there.
    bool textHoldsNul() const;
    // CREATE TABLE with each column's SQL type chosen by the engine from
    // its field type. Throws Error (AlreadyExists when the table is there).
    void createTable(std::string_view table, const std::vector<ColumnSpec>& columns);
    void dropTable(std::string_view table);
    std::int64_t rowCount(std::string_view table);
    // Appends rows to a table, every column in table order.
    RowWriter appendRows(std::string_view table);

    // ---- Operations each engine does its own way (file/, pg/)

    // The rows of `table` written by their key under the index `keyIndex`
    // (found without regard to the case of its name), in `columns`: see
    // KeyedStore. Throws NotFound when the table or the index is missing.
    std::unique_ptr<KeyedStore> keyedStore(std::string_view table, std::string_view keyIndex,
                                           const std::vector<std::string>& columns);

    // The copy kept while `table` is emptied (see WipeCopy): on a file the
    // whole file, copied to `fileName` beside it; on a server the table
    // `tableName` beside the table.
    std::unique_ptr<WipeCopy> wipeCopy(std::string_view table, std::string_view fileName,
                                       std::string_view tableName);
    // The copy an earlier wipe of `table` kept (see KeptCopy): on a file the
    // copy `file` (as the run recorded it), on a server the table
    // `tableName`.
    std::unique_ptr<KeptCopy> keptCopy(std::string_view table, const std::filesystem::path& file,
                                       std::string_view tableName);

    // A compacted copy of this database in the new file `target`, open for
    // writing: what a trial run of a database opened read-only works on.
    // Only a file can be opened read-only; a server refuses (Usage).
    Database writableCopy(const std::filesystem::path& target, OpenOptions options = {}) const;

    // The maintenance after a run wrote to the database, on a connection of
    // its own: a file is compacted in place, and left for a later run when
    // other programs keep it open past `wait`; `leftover` (when not empty),
    // a copy older versions compacted into, is removed first. A server's
    // tables get its VACUUM ANALYZE.
    static Maintenance maintain(const Location& location, std::chrono::milliseconds wait,
                                const std::filesystem::path& leftover);

private:
    explicit Database(std::shared_ptr<Engine> engine);
    Engine& engine() const;
    std::shared_ptr<Engine> m_engine;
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

private:
    friend class Database;
    explicit Transaction(std::unique_ptr<EngineTransaction> engine);
    std::unique_ptr<EngineTransaction> m_engine;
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

// The other processes that hold a lock on the file, as "name (processo
// PID)", joined by ", "; empty when there are none or the system does not
// tell (read from /proc/locks and /proc/PID/comm).
std::string fileHolders(const std::filesystem::path& path);

// True when the file starts with the SQLite header. Reads only.
bool isSqliteFile(const std::filesystem::path& path);

} // namespace brimora::dao
