#pragma once

#include "platform/access/AccessFormat.h"
#include "platform/access/AccessValue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace brimora::access {

// Why an Access file cannot be read; the message names the file and is
// meant for the user (Portuguese).
class AccessError : public std::runtime_error {
public:
    enum class Kind {
        NotAccess, // not an Access file at all
        Protected, // password-protected or encrypted
        Damaged,   // truncated, or pages the reader cannot make sense of
        Io,        // could not be opened or read
    };
    AccessError(Kind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

struct ColumnInfo {
    std::string name;
    ColumnType type = ColumnType::Text;
    int size = 0; // bytes, as declared
    int precision = 0;
    int scale = 0;
    // The reader has no exact form for this type (e.g. attachments).
    bool readable = true;
};

struct IndexInfo {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;
    bool primary = false;
};

enum class ObjectKind { Table, LinkedTable, Query };

struct ObjectInfo {
    std::string name;
    ObjectKind kind = ObjectKind::Table;
};

struct ReadOptions {
    // The code page of a Jet 3 file's text; Jet 4 and ACE keep Unicode.
    int codePage = 1252;
};

class AccessFile;

// One table's rows, read one at a time from the file's pages: nothing but
// the current row is held in memory.
class TableReader {
public:
    TableReader(TableReader&&) noexcept;
    TableReader& operator=(TableReader&&) noexcept;
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;
    ~TableReader();

    const std::string& name() const;
    const std::vector<ColumnInfo>& columns() const;
    const std::vector<IndexInfo>& indexes() const;
    // The row count the table's definition keeps.
    std::int64_t declaredRows() const;

    // The next row, one value per column (Null for a column that is not
    // readable); false at the end. Throws AccessError (Damaged) when a
    // value cannot be read.
    bool next(std::vector<Value>& row);
    // Back to the first row.
    void rewind();

private:
    friend class AccessFile;
    struct State;
    explicit TableReader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// An Access file (Jet 3, Jet 4 or ACE) opened for reading only, through
// libmdb. The file is never written.
class AccessFile {
public:
    // Throws AccessError: NotAccess, Protected (a password or page
    // encryption; libmdb would read past the first and garble the second),
    // Damaged (a size that is no whole number of pages, a catalogue that
    // cannot be read) or Io.
    static AccessFile open(const std::filesystem::path& path, ReadOptions options = {});

    AccessFile(AccessFile&&) noexcept;
    AccessFile& operator=(AccessFile&&) noexcept;
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;
    ~AccessFile();

    const Header& header() const;
    const std::filesystem::path& path() const;
    // User tables, linked tables and saved queries, in catalogue order;
    // the system's own tables are left out.
    std::vector<ObjectInfo> objects() const;
    // A reader for one user table. The file must outlive it. Throws
    // AccessError (Damaged) when its definition cannot be read.
    TableReader table(const std::string& name) const;

    // Internal: the open libmdb handle, shared with the table readers.
    struct Handle;

private:
    explicit AccessFile(std::shared_ptr<Handle> handle);
    std::shared_ptr<Handle> m_handle;
};

} // namespace brimora::access
