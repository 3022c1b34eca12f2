#pragma once

// The history's own tables, shared by the recorder and the undo; not for
// other callers.

#include "converter/ChangeHistory.h"

#include <span>

namespace brimora::converter::history_tables {

// Codes name the same product without regard to ASCII letter case.
std::string codeKey(std::string_view code);
// Two values of a column as the history keeps them are the same value.
bool sameValue(ProductColumn column, const std::optional<std::string>& a, const std::optional<std::string>& b);

// Makes both tables when missing; throws Failure when one is not as this
// program made it.
void ensureTables(dao::Database& db);
std::int64_t nextRunId(dao::Database& db);
void writeChanges(dao::Database& db, std::span<const Change> changes);
void writeRun(dao::Database& db, const RunRecord& record);
// Keeps the newest `kept` runs.
void prune(dao::Database& db, int kept);

} // namespace brimora::converter::history_tables
