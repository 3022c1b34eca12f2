#pragma once

#include "common/Failure.h"

#include <string>
#include <vector>

namespace brimora::dao {

// What became of the maintenance after a run wrote to a database
// (Database::maintain): a file compacted in place, a server's tables
// vacuumed and analysed.
struct Maintenance {
    bool done = false;
    // Why it was left for a later run (other programs keep the database
    // open): not a failure, what was written is there.
    std::string skipped;
    // Each failure names what it is about in its subject; an empty subject
    // is the database itself.
    std::vector<Failure> failures;
};

} // namespace brimora::dao
