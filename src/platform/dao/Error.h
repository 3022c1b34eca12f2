#pragma once

#include "common/Failure.h"

#include <string>

namespace brimora::dao {

// The database layer's failure: what failed (a sentence for the user, in
// Portuguese), the SQLite result code when SQLite gave one, and the SQL
// text, table or column involved.
class Error : public Failure {
public:
    enum class Kind {
        NotFound,      // missing database file, table, column, index or row
        AlreadyExists, // create or compaction target already present
        NotADatabase,  // the file is not an SQLite database (left untouched)
        Busy,          // held by another process beyond the busy timeout
        ReadOnly,      // a write on a read-only file
        Constraint,    // e.g. a second row with one code under a unique index
        Usage,         // an operation the cursor's state does not allow
        Corrupt,       // the file's pages are damaged
        // The engine gave the statement up (out of memory, interrupted, or
        // rolled back): the open transaction may be gone with it.
        Aborted,
        Sql, // any other SQLite failure
        Io,  // file system failure outside SQLite
    };

    Error(Kind kind, const std::string& message, int sqliteCode = 0, std::string subject = {});

    Kind kind() const { return m_kind; }
    // 0 when the failure did not come from SQLite.
    int sqliteCode() const { return m_sqliteCode; }

private:
    Kind m_kind;
    int m_sqliteCode;
};

} // namespace brimora::dao
