#pragma once

#include <string>
#include <string_view>

namespace brimora::dao::pg {

// The system's SQL texts (and the few the converter adds to them), written
// for the embedded engine, in PostgreSQL's dialect. The only place that
// knows the difference; a text it does not know passes unchanged.
std::string translate(std::string_view sql);

// The name the server keeps for a name written in the system's SQL: folded
// to lower case when it can be written unquoted, else as given.
std::string storedName(std::string_view name);

} // namespace brimora::dao::pg
