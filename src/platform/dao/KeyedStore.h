#pragma once

#include "platform/dao/Error.h"
#include "platform/dao/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brimora::dao {

// A value handed to a store: text is the caller's own, read only during
// the call.
using ValueView = std::variant<Null, std::string_view, std::int64_t, double, Currency>;

// What storing one row did to its table.
struct KeyedOutcome {
    enum class Kind { Inserted, Updated, NotStored };
    Kind kind = Kind::NotStored;
    // Updated: the values the row held just before, in the store's column
    // order (Null for a column the table lacks).
    std::vector<Value> before;
    // Updated, and the row already held every value given: a store that
    // tells so leaves `before` empty rather than read back what it sent.
    bool unchanged = false;
    // NotStored: why. None for a row that was not tried because an earlier
    // one left the table unable to take more (see KeyedStore::lost).
    std::optional<Error> failure;
};

// Failures after which the database may have undone the whole transaction,
// or no further row can be written: a writer stops rather than write on
// outside it.
inline bool endsWriting(const Error& error)
{
    switch (error.kind()) {
    case Error::Kind::Busy:
    case Error::Kind::ReadOnly:
    case Error::Kind::Io:
    case Error::Kind::Aborted:
    case Error::Kind::Corrupt: return true;
    default: return false;
    }
}

// The rows of one table written by their key: each row given is found by
// its key column as the table's key index compares it (a case-blind index
// ignores ASCII letter case), updated when it is there and added when it
// is not. Rows are stored in the order given, so a key met twice updates
// the row its first occurrence made. Works inside the caller's
// transaction; each engine does it its own best way (Database::keyedStore).
class KeyedStore {
public:
    virtual ~KeyedStore() = default;

    // The columns it was asked to write, in that order: false for one the
    // table lacks, which is left out of every row.
    virtual const std::vector<bool>& present() const = 0;

    // `cells` holds the rows one after the other, each with one value per
    // column asked for; one outcome per row goes into `outcomes`. A row
    // the table refuses (a value its column cannot take, a constraint)
    // loses only itself. A failure for which endsWriting() holds stops the
    // call at the row that met it: that row carries the failure, the rows
    // after it come back NotStored without one, and lost() is true.
    virtual void store(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes) = 0;

    // The rows held now under `keys`, found as store() finds them: for
    // each key, its row's values in column order (Null for a column the
    // table lacks), or none when no row has the key. Reads only; a server
    // answers all the keys in one statement.
    using FoundRow = std::optional<std::vector<Value>>;
    virtual void find(std::span<const std::string_view> keys, std::span<FoundRow> rows) = 0;

    // True once a failure has left the table unable to take more rows.
    virtual bool lost() const = 0;

    // How many rows a call to store() is best given at once: enough that
    // the engine's cost per call (a server's statements) weighs little
    // beside the rows, few enough that the rows and what they replaced
    // stay close at hand.
    virtual std::size_t preferredBatch() const = 0;

    // Removes every row, handing each to `removed` first (its values in
    // column order, one row at a time). With `copy` named, on an engine
    // that keeps such copies as tables (a server), the rows move into that
    // table, which is replaced, in one statement: the rows the table loses
    // are exactly those the copy gains, whatever other sessions commit
    // meanwhile. Returns how many rows went.
    using RowCallback = std::function<void(std::span<const Value>)>;
    virtual std::int64_t removeAll(const RowCallback& removed, std::string_view copy = {}) = 0;
};

} // namespace brimora::dao
