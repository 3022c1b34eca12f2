#pragma once

#include <atomic>

namespace brimora::app {

// Ctrl+C or a TERM ends a long run as a cancel: the run stops between two
// records (or rows) and rolls back, so the database is never left half
// written. Catches SIGINT and SIGTERM for as long as it lives, with the
// flag cleared; SA_RESETHAND makes a second signal end the process at
// once, which the open transaction's journal still survives.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // What the run watches (ImportRequest::cancel and the like).
    static const std::atomic<bool>* cancel();
    // The status of a run a signal stopped: 130 for SIGINT, 143 for TERM.
    static int exitStatus();
};

} // namespace brimora::app
