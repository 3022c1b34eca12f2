/*
 * Reads a PostgreSQL table's description from the server catalogs and creates or drops its
 * indexes. readTable finds the table by name without regard to case. It then fills a TableInfo
 * with the table's columns, each typed through fieldTypeOf, and its indexes, each key turned back
 * into a column name by keyColumn. dropIndex and createIndex take that TableInfo and send DDL
 * through the Session. columnTypeOf gives a declaration that fieldTypeOf maps back to the same
 * type, and caseBlindKey is the lower() expression createIndex uses for indexes that ignore case.
 */
#include "platform/dao/pg/Catalog.h"

#include "common/NoCase.h"
#include "platform/dao/Types.h"
#include "platform/dao/pg/Session.h"

#include <cctype>

namespace brimora::dao::pg {

namespace {

// An identifier as the server prints it in an index key: bare, or quoted
// with inner quotes doubled. Empty when the text is not one identifier.
std::string identifierAt(std::string_view text, std::size_t& i)
{
    // A quoted name turns each doubled quote into one and leaves i past the closing quote; an
    // unterminated one yields empty. A bare name takes ASCII letters, digits, _, $ and bytes of
    // 0x80 or above, stopping i at the first other character.
    std::string out;
    if (i < text.size() && text[i] == '"') {
        for (++i; i < text.size(); ++i) {
            if (text[i] == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    out += '"';
                    ++i;
                    continue;
                }
                ++i;
                return out;
            }
            out += text[i];
        }
        return {};
    }
    while (i < text.size()
           && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == '$'
               || static_cast<unsigned char>(text[i]) >= 0x80))
        out += text[i++];
    return out;
}

// The column a key names, and whether it is compared without case.
std::string keyColumn(std::string_view key, bool& ignoreCase)
{
    std::size_t i = 0;
    ignoreCase = false;
    // A key starting with lower(, in any case, is read as case-blind. Any further '(' are skipped,
    // and the first identifier inside is the column, whatever follows it.
    if (key.size() > 6 && equalsNoCase(key.substr(0, 6), "lower(")) {
        ignoreCase = true;
        i = 6;
        while (i < key.size() && key[i] == '(')
            ++i;
        return identifierAt(key, i);
    }
    // Otherwise the key must be a single identifier from end to end; an expression such as a || b
    // yields empty.
    std::string name = identifierAt(key, i);
    return i == key.size() ? name : std::string();
}

} // namespace

int fieldTypeOf(std::string_view type, int modifier)
{
    if (type == "text" || type == "varchar" || type == "bpchar" || type == "name" || type == "citext")
        return dbText;
    if (type == "int4" || type == "int8")
        return dbLong;
    if (type == "int2")
        return dbInteger;
    if (type == "numeric") {
        // The modifier is read as scale in the low 16 bits after subtracting 4. Example: 1245192 −
        // 4 = 1245188, and 1245188 & 0xffff = 4, giving dbCurrency. A modifier under 4, such as
        // −1, gives scale −1 and dbDecimal.
        const int scale = modifier >= 4 ? ((modifier - 4) & 0xffff) : -1;
        return scale == 4 ? dbCurrency : dbDecimal;
    }
    if (type == "float8")
        return dbDouble;
    if (type == "float4")
        return dbSingle;
    if (type == "bool")
        return dbBoolean;
    if (type == "date" || type == "timestamp" || type == "timestamptz" || type == "time")
        return dbDate;
    if (type == "bytea")
        return dbLongBinary;
    // Types not listed map to 0.
    return 0;
}

std::string columnTypeOf(int fieldType, int precision, int scale)
{
    // dbInteger and dbByte both become smallint. dbDecimal without a precision becomes plain
    // numeric, whose modifier fieldTypeOf reads as dbDecimal.
    switch (fieldType) {
    case dbText:
    case dbMemo: return "text";
    case dbLong: return "integer";
    case dbInteger:
    case dbByte: return "smallint";
    case dbBoolean: return "boolean";
    case dbCurrency: return "numeric(19,4)";
    case dbSingle: return "real";
    case dbDouble: return "double precision";
    case dbDate: return "timestamp";
    case dbBinary:
    case dbLongBinary: return "bytea";
    case dbDecimal:
        if (precision > 0)
            return "numeric(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
        return "numeric";
    default:
        throw Error(Error::Kind::Usage, "Tipo de campo desconhecido: " + std::to_string(fieldType) + ".");
    }
}

const Field* findField(const TableInfo& info, std::string_view name)
{
    // Returns the first case-insensitive match.
    for (const Field& f : info.fields)
        if (equalsNoCase(f.name, name))
            return &f;
    return nullptr;
}

std::optional<TableInfo> readTable(Session& session, std::string_view name)
{
    TableInfo info;
    {
        // The exact spelling first, then any other case.
        const Result table = session.exec(
            "SELECT c.oid::text, c.relname, quote_ident(n.nspname) || '.' || quote_ident(c.relname)"
            " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
            " WHERE c.relkind IN ('r', 'p') AND pg_table_is_visible(c.oid) AND lower(c.relname) = lower($1)"
            " ORDER BY c.relname = $1 DESC, c.relname LIMIT 1",
            Parameters{std::string(name)}, "ler a estrutura da tabela", name);
        if (table.rows() == 0)
            return std::nullopt;
        // The oid is kept as text and passed back as $1::oid in the later queries.
        info.oid = table.text(0, 0);
        info.name = table.text(0, 1);
        info.qualified = table.text(0, 2);
    }
    {
        // attnum > 0 leaves out system columns, and dropped columns are skipped. typname and the
        // modifier text feed fieldTypeOf, and format_type's text becomes declaredType.
        const Result columns =
            session.exec("SELECT a.attname, format_type(a.atttypid, a.atttypmod), t.typname, a.atttypmod"
                         " FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid"
                         " WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                         Parameters{info.oid}, "ler as colunas da tabela", name);
        for (int r = 0; r < columns.rows(); ++r) {
            Field f;
            f.name = columns.text(r, 0);
            f.declaredType = columns.text(r, 1);
            f.type = fieldTypeOf(columns.text(r, 2), std::stoi(std::string(columns.text(r, 3))));
            info.fields.push_back(std::move(f));
        }
    }
    {
        // Gives one row per key column per index. generate_series over indnkeyatts leaves out
        // INCLUDE columns, and ordering by index oid then k keeps each index's keys together and
        // in order.
        const Result keys = session.exec(
            "SELECT i.relname, x.indisunique, x.indisprimary, k, pg_get_indexdef(x.indexrelid, k, true),"
            " quote_ident(n.nspname) || '.' || quote_ident(i.relname)"
            " FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_namespace n ON n.oid = i.relnamespace"
            " CROSS JOIN LATERAL generate_series(1, x.indnkeyatts) k"
            " WHERE x.indrelid = $1::oid ORDER BY i.oid, k",
            Parameters{info.oid}, "ler os índices da tabela", name);
        for (int r = 0; r < keys.rows(); ++r) {
            // A row with k = 1 starts a new Index, and later rows append to the last one.
            // qualifiedIndexes grows in step, so index i and its quoted name share a position,
            // which dropIndex relies on.
            const bool first = keys.text(r, 3) == "1";
            if (first) {
                Index index;
                index.name = keys.text(r, 0);
                // Booleans arrive as the text "t" or "f".
                index.unique = keys.text(r, 1) == "t";
                index.primary = keys.text(r, 2) == "t";
                info.indexes.push_back(std::move(index));
                info.qualifiedIndexes.emplace_back(keys.text(r, 5));
            }
            Index& index = info.indexes.back();
            bool ignoreCase = false;
            std::string column = keyColumn(keys.text(r, 4), ignoreCase);
            // A found column is stored in the catalog's spelling. A key that is not a single
            // column keeps the expression the server printed.
            if (const Field* f = findField(info, column))
                column = f->name;
            // Whether the index ignores case is judged from its first key only.
            if (first)
                index.ignoreCase = ignoreCase;
            index.fields.push_back(column.empty() ? std::string(keys.text(r, 4)) : column);
        }
    }
    // Only a primary key of exactly one column typed dbLong or dbInteger sets orderColumn;
    // otherwise it stays empty.
    for (const Index& index : info.indexes) {
        if (!index.primary || index.fields.size() != 1)
            continue;
        const Field* f = findField(info, index.fields.front());
        if (f && (f->type == dbLong || f->type == dbInteger))
            info.orderColumn = f->name;
    }
    return info;
}

TableInfo requireTable(Session& session, std::string_view name)
{
    if (auto info = readTable(session, name))
        return std::move(*info);
    throw Error(Error::Kind::NotFound,
                "A tabela \"" + std::string(name) + "\" não existe no servidor " + session.display() + ".", 0,
                std::string(name));
}

std::string caseBlindKey(std::string_view column)
{
    // The column must arrive already quoted: "\"Name\"" yields lower("Name" COLLATE "C").
    return "lower(" + std::string(column) + " COLLATE \"C\")";
}

void dropIndex(Session& session, const TableInfo& info, std::string_view name)
{
    // Drops the first index matching case-insensitively, using the schema-qualified name stored at
    // the same position.
    for (std::size_t i = 0; i < info.indexes.size(); ++i) {
        if (equalsNoCase(info.indexes[i].name, name)) {
            session.exec("DROP INDEX " + info.qualifiedIndexes[i], "excluir o índice", name);
            return;
        }
    }
    throw Error(Error::Kind::NotFound,
                "O índice \"" + std::string(name) + "\" não existe na tabela \"" + info.name + "\".", 0,
                std::string(name));
}

void createIndex(Session& session, const TableInfo& info, const Index& index)
{
    if (index.fields.empty())
        throw Error(Error::Kind::Usage, "O índice \"" + index.name + "\" não tem campos.", 0, index.name);
    // Created under the name folded to lower case, as the server folds a
    // name written without quotes, so that SQL of other programs finds it.
    const std::string name = lowerAscii(index.name);
    std::string sql = index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += quoteIdentifier(name) + " ON " + info.qualified + " (";
    for (std::size_t i = 0; i < index.fields.size(); ++i) {
        const Field* f = findField(info, index.fields[i]);
        if (!f)
            throw Error(Error::Kind::NotFound,
                        "A coluna \"" + index.fields[i] + "\" não existe na tabela \"" + info.name + "\".", 0,
                        index.fields[i]);
        if (i)
            sql += ", ";
        // When the index ignores case, each key becomes caseBlindKey in parentheses, which CREATE
        // INDEX requires around an expression. Otherwise the key is the column quoted in its
        // catalog spelling. An unknown column throws before any SQL is sent.
        sql += index.ignoreCase ? "(" + caseBlindKey(quoteIdentifier(f->name)) + ")" : quoteIdentifier(f->name);
    }
    sql += ")";
    // Errors are labelled with the caller's spelling of the name, not the folded one.
    session.exec(sql, "criar o índice", index.name);
}

} // namespace brimora::dao::pg
