#pragma once

#include "platform/dao/TableDef.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao::pg {

class Session;

// A table as the server's catalog describes it, found by name without
// regard to case among the tables the search path shows.
struct TableInfo {
    std::string oid;
    std::string name;      // as the catalog holds it (usually lower case)
    std::string qualified; // schema and table, quoted
    std::vector<Field> fields;
    std::vector<Index> indexes;
    std::vector<std::string> qualifiedIndexes; // per index, schema and name quoted
    // A single-column integer primary key gives the table its order; without
    // one the rows come in their physical order (a table without any index
    // is given such a key before its first edit: ServerCursor::giveOrder).
    std::string orderColumn;
};

std::optional<TableInfo> readTable(Session& session, std::string_view name);
// Throws NotFound.
TableInfo requireTable(Session& session, std::string_view name);

// The field type numbers of the server's types: text types dbText,
// numeric(p,4) dbCurrency (the form currency columns take there), ...
int fieldTypeOf(std::string_view typeName, int typeModifier);

// The server's declaration of a column of a field type, which
// fieldTypeOf() reads back as the same type (dbByte as dbInteger). Letter
// case is never folded by a column's type here; an index on lower() does
// that. Throws Usage for an unknown type.
std::string columnTypeOf(int fieldType, int precision = 0, int scale = 0);

// The column of `info` a caller names without regard to case, or null.
const Field* findField(const TableInfo& info, std::string_view name);

void dropIndex(Session& session, const TableInfo& info, std::string_view name);
void createIndex(Session& session, const TableInfo& info, const Index& index);

// The key a text compares by under an index that ignores case: lower() on
// ASCII letters only, as the embedded engine's NOCASE.
std::string caseBlindKey(std::string_view column);

} // namespace brimora::dao::pg
