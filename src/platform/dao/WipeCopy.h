#pragma once

#include "common/Failure.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao {

// The copy of a table kept while a run empties it, so that a wrong wipe can
// be undone; each engine keeps it its own way (Database::wipeCopy). A file
// copies the whole database file beside it before anything is written,
// under the run's write lock, and the copy takes the earlier one's place
// only once the run commits. A server keeps a table beside the table, which
// the wipe itself fills with exactly the rows it removes, in the run's
// transaction.
class WipeCopy {
public:
    virtual ~WipeCopy() = default;

    // How failures name it: the copy's file name or its table.
    virtual const std::string& name() const = 0;

    // Takes what must be taken before anything is written, calling
    // `copying` first when that is a long step. Throws (Failure) when the
    // copy cannot be made: the table must not be emptied then.
    virtual void take(const std::function<void()>& copying) = 0;

    // The table the wipe moves the rows it removes into; empty when the
    // copy is taken otherwise.
    virtual std::string_view rowsGoTo() const = 0;

    // Where the copy is once the run has ended: kept when it committed,
    // dropped otherwise.
    struct Kept {
        std::optional<std::filesystem::path> file;
        std::string table;
        // The copy is kept, but not where it should be (`file` says where).
        std::optional<Failure> failure;
    };
    virtual Kept settle(bool committed) = 0;
};

// The copy an earlier wipe kept, read back to take the wipe back
// (Database::keptCopy): the file beside the database, or the table beside
// the table.
class KeptCopy {
public:
    virtual ~KeptCopy() = default;

    // Why the copy cannot be read back (it is gone); none when it can.
    virtual std::optional<Failure> missing() = 0;

    // One column of the copy's rows, as text ("" for NULL); nothing when
    // the copy is gone.
    virtual std::vector<std::string> texts(std::string_view column) = 0;

    // Appends the copy's rows to the table, each with its identity and
    // every column the table has (NULL for one the copy lacks), less those
    // whose `keyColumn`, ASCII letter case ignored, is among the "codigo"
    // column of the table `skip`. Throws `missing()` when the copy is gone.
    // Returns the rows put back.
    virtual std::int64_t putBack(std::string_view keyColumn, std::string_view skip) = 0;
};

} // namespace brimora::dao
