/*
 * Changes the declared type or collation of chosen columns of an SQLite table by rewriting the
 * table's stored CREATE TABLE text. CreateTableText parses that text into spans for each column's
 * name, type and COLLATE clause. redeclareColumns edits those spans, working from the last column
 * back. Then, inside one transaction, it builds a new table from the edited text, copies the rows,
 * drops the old table, renames the new one into its place and replays the saved index and trigger
 * statements. column0 and run are the small statement helpers behind every query it sends to the
 * connection.
 */
#include "platform/dao/file/FileEngine.h"

#include "platform/dao/file/Connection.h"

#include <cctype>
#include <optional>

namespace brimora::dao::file {

namespace {

// Any byte of 0x80 or above counts, so every byte of a UTF-8 name stays inside one bare word. The
// cast to unsigned char keeps std::isalnum away from negative values.
bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// One column definition inside a CREATE TABLE text, as spans of it.
struct ColumnText {
    // Unquoted spelling, with doubled quotes undone. It is matched case-insensitively against the
    // wanted names.
    std::string name;
    // The span of the type in the text. With no type, both ends sit where a type would go: just
    // after the name and the spaces that follow it.
    std::size_t typeBegin = 0;
    std::size_t typeEnd = 0; // == typeBegin when the column has no type
    // Offset of the COLLATE keyword, or npos when the column has none. The span
    // collateBegin..collateEnd is what gets replaced by "COLLATE NOCASE".
    std::size_t collateBegin = std::string::npos;
    std::size_t collateEnd = std::string::npos; // after the collation's name
    std::string collation;
};

// Reads a CREATE TABLE text as SQLite keeps it: where the column list
// starts, and each column's name, type and collation. Table constraints
// are passed over. Quoted names and strings may hold any character.
class CreateTableText {
public:
    // Parses at once, so callers must check ok() before trusting bodyStart() or columns().
    explicit CreateTableText(std::string text) : m_text(std::move(text)) { parse(); }

    const std::string& text() const { return m_text; }
    std::size_t bodyStart() const { return m_body; }
    const std::vector<ColumnText>& columns() const { return m_columns; }
    bool ok() const { return m_ok; }

private:
    // Past a quoted name or string starting at i.
    std::size_t skipQuoted(std::size_t i) const
    {
        // Inside "…", '…' or `…` a doubled closing character is an escaped quote, while a […] name
        // ends at its first ']'. Example: for "a""b" starting at 0, the pair at 2–3 is skipped and
        // 6 is returned. An unterminated quote runs to the end of the text.
        const char open = m_text[i];
        const char close = open == '[' ? ']' : open;
        for (++i; i < m_text.size(); ++i) {
            if (m_text[i] != close)
                continue;
            if (close != ']' && i + 1 < m_text.size() && m_text[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
        return m_text.size();
    }

    static bool opensQuote(char c) { return c == '"' || c == '\'' || c == '`' || c == '['; }

    std::size_t skipSpace(std::size_t i, std::size_t end) const
    {
        while (i < end && isSpace(m_text[i]))
            ++i;
        return i;
    }

    // A word (bare or quoted) at i: its text unquoted, and where it ends.
    std::string wordAt(std::size_t i, std::size_t end, std::size_t& after) const
    {
        // A quoted word loses its quotes and has its doubled closing quotes undone. A bare word is
        // the longest run of identifier characters, and is empty if i is not on one. `after` is
        // set past the word either way.
        if (i < end && opensQuote(m_text[i])) {
            after = skipQuoted(i);
            std::string word = m_text.substr(i + 1, after - i - 2);
            const char close = m_text[i] == '[' ? ']' : m_text[i];
            std::string out;
            for (std::size_t k = 0; k < word.size(); ++k) {
                out.push_back(word[k]);
                if (word[k] == close && close != ']' && k + 1 < word.size() && word[k + 1] == close)
                    ++k;
            }
            return out;
        }
        after = i;
        while (after < end && isIdentifierChar(m_text[after]))
            ++after;
        return m_text.substr(i, after - i);
    }

    static bool isConstraintWord(std::string_view word)
    {
        // These keywords begin a column or table constraint. As the first bare word of a
        // definition they mark a table constraint, and inside a column definition they end the
        // type words.
        for (const char* keyword : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE",
                                    "REFERENCES", "GENERATED", "AS", "FOREIGN"})
            if (equalsNoCase(word, keyword))
                return true;
        return false;
    }

    void parse()
    {
        std::size_t i = 0;
        // The first '(' outside quotes opens the column list, since a quoted table name may itself
        // hold '('. Without one, as in CREATE TABLE … AS, ok stays false.
        while (i < m_text.size() && m_text[i] != '(') {
            if (opensQuote(m_text[i]))
                i = skipQuoted(i);
            else
                ++i;
        }
        if (i >= m_text.size())
            return;
        // Keeps the position of the '(' so the text from there on can be reused under another
        // table name.
        m_body = i;
        ++i;
        // Split the list at its top-level commas.
        std::size_t start = i;
        int depth = 0;
        for (; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (opensQuote(c)) {
                // Minus one because the loop's ++i then steps past the closing quote.
                i = skipQuoted(i) - 1;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && depth > 0) {
                --depth;
            } else if ((c == ',' || c == ')') && depth == 0) {
                definition(start, i);
                start = i + 1;
                if (c == ')') {
                    m_ok = true;
                    return;
                }
            }
        }
    }

    void definition(std::size_t begin, std::size_t end)
    {
        std::size_t i = skipSpace(begin, end);
        std::size_t after = i;
        ColumnText column;
        column.name = wordAt(i, end, after);
        // A definition that starts with a bare constraint keyword, or with no word at all, is
        // skipped. A quoted name is kept as a column even when it spells a keyword.
        if (column.name.empty() || (!opensQuote(m_text[i]) && isConstraintWord(column.name)))
            return; // a table constraint
        i = skipSpace(after, end);
        column.typeBegin = column.typeEnd = i;
        // The type: words up to the first constraint, then "(p, s)".
        while (i < end && !opensQuote(m_text[i]) && isIdentifierChar(m_text[i])) {
            const std::string word = wordAt(i, end, after);
            if (isConstraintWord(word))
                break;
            column.typeEnd = after;
            i = skipSpace(after, end);
        }
        // A parenthesized size after the type words joins the type up to the first ')'. In the
        // example above, typeEnd moves past "(19, 4)".
        if (column.typeEnd > column.typeBegin && i < end && m_text[i] == '(') {
            const std::size_t close = m_text.find(')', i);
            if (close != std::string::npos && close < end) {
                column.typeEnd = close + 1;
                i = skipSpace(close + 1, end);
            }
        }
        // The collation, wherever it stands among the constraints.
        while (i < end) {
            if (opensQuote(m_text[i])) {
                i = skipQuoted(i);
            } else if (isIdentifierChar(m_text[i])) {
                const std::string word = wordAt(i, end, after);
                if (equalsNoCase(word, "COLLATE")) {
                    column.collateBegin = i;
                    const std::size_t nameAt = skipSpace(after, end);
                    column.collation = wordAt(nameAt, end, after);
                    column.collateEnd = after;
                }
                i = after;
            } else {
                ++i;
            }
        }
        m_columns.push_back(std::move(column));
    }

    std::string m_text;
    std::size_t m_body = std::string::npos;
    std::vector<ColumnText> m_columns;
    bool m_ok = false;
};

// Drops all whitespace and uppercases. So "numeric(19, 4)" equals "NUMERIC(19,4)", and WITHOUT
// ROWID shows up as "WITHOUTROWID".
std::string collapsed(std::string_view type)
{
    std::string out;
    for (char c : type)
        if (!isSpace(c))
            out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

// Runs sql with ?1 bound to `bound` and gathers column 0 of every row as text.
std::vector<std::string> column0(Connection& connection, const std::string& sql, std::string_view bound)
{
    Statement statement(connection, sql);
    StatementReset reset(statement);
    statement.bindText(1, bound);
    std::vector<std::string> out;
    while (statement.step("ler a estrutura da tabela"))
        out.emplace_back(statement.columnText(0));
    return out;
}

// Steps until the statement is done, ignoring any rows; `action` is passed to step for its
// messages.
void run(Connection& connection, const std::string& sql, std::string_view action)
{
    Statement statement(connection, sql);
    StatementReset reset(statement);
    while (statement.step(action)) {
    }
}

} // namespace

bool redeclareColumns(Engine& engine, Connection& connection, std::string_view table,
                      const std::vector<ColumnDeclaration>& wanted)
{
    // Table names match without regard to case; an empty result means there is no such table.
    const std::vector<std::string> found =
        column0(connection, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE", table);
    if (found.empty())
        throw Error(Error::Kind::NotFound, "A tabela \"" + std::string(table) + "\" não existe.", 0,
                    std::string(table));
    // The table's own stored spelling, used in every message and statement below.
    const std::string name = column0(connection,
                                     "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                     table)
                                 .front();
    const CreateTableText create(found.front());
    if (!create.ok())
        throw Error(Error::Kind::Usage, "A definição da tabela \"" + name + "\" não pôde ser lida.", 0, name);

    // The new text, changed from the end backwards so the spans hold.
    std::string text = create.text();
    bool changed = false;
    const std::vector<ColumnText>& columns = create.columns();
    // Columns are edited from last to first, so an edit never shifts the spans of columns still to
    // come. If several wanted entries share a name, the last one wins.
    for (auto column = columns.rbegin(); column != columns.rend(); ++column) {
        const ColumnDeclaration* want = nullptr;
        for (const ColumnDeclaration& w : wanted)
            if (equalsNoCase(w.name, column->name))
                want = &w;
        if (!want)
            continue;
        // The collation is edited before the type, because its span lies at or after typeEnd and
        // so stays valid when the type changes. With no type, the inserted text ends in a space,
        // so a type later inserted at the same offset yields "name TYPE COLLATE NOCASE".
        if (want->ignoreCase && !equalsNoCase(column->collation, "NOCASE")) {
            if (column->collateBegin != std::string::npos)
                text.replace(column->collateBegin, column->collateEnd - column->collateBegin, "COLLATE NOCASE");
            else
                text.insert(column->typeEnd, column->typeEnd > column->typeBegin ? " COLLATE NOCASE" : "COLLATE NOCASE ");
            changed = true;
        }
        // Types are compared collapsed, so a type differing only in spacing or case is left alone
        // and does not force a rebuild.
        if (want->fieldType) {
            const std::string type = fileColumnType(*want->fieldType);
            const std::string now = text.substr(column->typeBegin, column->typeEnd - column->typeBegin);
            if (collapsed(now) != collapsed(type)) {
                text.replace(column->typeBegin, column->typeEnd - column->typeBegin,
                             column->typeEnd > column->typeBegin ? type : type + " ");
                changed = true;
            }
        }
    }
    if (!changed)
        return false;

    // SQLite cannot change a column's declaration in place: the table is
    // made again under the new text with the same rows (and row ids, which
    // are its order), and its indexes and triggers as they were. Views
    // name the table and keep working.
    std::unique_ptr<EngineTransaction> transaction = engine.beginTransaction();
    bool committed = false;
    // Rolls the transaction back on any exit, exceptions included, unless committed was set after
    // a successful commit.
    struct RollBackUnlessCommitted {
        EngineTransaction& transaction;
        const bool& committed;
        ~RollBackUnlessCommitted()
        {
            if (!committed)
                transaction.rollback();
        }
    } rollBack{*transaction, committed};
    // Indexes and triggers go away with the table, so their SQL is saved first. Automatic indexes
    // have no sql and come back from the constraints in the new text. Indexes come before
    // triggers, each kind in creation order.
    const std::vector<std::string> dependents = column0(
        connection,
        "SELECT sql FROM sqlite_schema WHERE tbl_name = ?1 COLLATE NOCASE AND type IN ('index', 'trigger') AND sql IS NOT NULL"
        " ORDER BY type = 'trigger', rowid",
        name);
    // The old table's column names, quoted, give one list used by both the INSERT and the SELECT,
    // so values are copied by column name.
    std::vector<std::string> names;
    {
        Statement info(connection, "SELECT name FROM pragma_table_info(?1)");
        StatementReset reset(info);
        info.bindText(1, name);
        while (info.step("ler as colunas da tabela"))
            names.emplace_back(info.columnText(0));
    }
    std::string list;
    for (const std::string& column : names)
        list += (list.empty() ? "" : ", ") + quoteIdentifier(column);
    // Unless the table is WITHOUT ROWID, rowid is copied as well, so each row keeps its id.
    const bool withoutRowid = collapsed(text).ends_with("WITHOUTROWID");
    const std::string keep = withoutRowid ? list : "rowid, " + list;

    // The copy gets a scratch name, dropped first in case an earlier failed run left it behind.
    const std::string fresh = name + "_brimora_novo";
    run(connection, "DROP TABLE IF EXISTS " + quoteIdentifier(fresh), "atualizar a tabela");
    // The new name, followed by the edited text from its '(' onward.
    run(connection, "CREATE TABLE " + quoteIdentifier(fresh) + " " + text.substr(create.bodyStart()),
        "atualizar a tabela");
    run(connection,
        "INSERT INTO " + quoteIdentifier(fresh) + " (" + keep + ") SELECT " + keep + " FROM " + quoteIdentifier(name),
        "atualizar a tabela");
    // The original is dropped before the rename so that its name is free.
    run(connection, "DROP TABLE " + quoteIdentifier(name), "atualizar a tabela");
    // The legacy rename leaves the rest of the schema alone: nothing names
    // the new table, and views naming the old one find it again.
    std::int64_t legacy = 0;
    {
        // The current setting is read so it can be put back exactly afterwards.
        Statement read(connection, "PRAGMA legacy_alter_table");
        StatementReset reset(read);
        if (read.step("atualizar a tabela"))
            legacy = read.columnInt(0);
    }
    const std::string restore = "PRAGMA legacy_alter_table = " + std::to_string(legacy);
    run(connection, "PRAGMA legacy_alter_table = ON", "atualizar a tabela");
    // The setting is restored whether the rename throws or succeeds. The exception is rethrown so
    // the guard rolls everything back.
    try {
        run(connection, "ALTER TABLE " + quoteIdentifier(fresh) + " RENAME TO " + quoteIdentifier(name),
            "atualizar a tabela");
    } catch (...) {
        run(connection, restore, "atualizar a tabela");
        throw;
    }
    run(connection, restore, "atualizar a tabela");
    // Replayed after the rename, so they attach to the table under its own name.
    for (const std::string& sql : dependents)
        run(connection, sql, "refazer os índices da tabela");
    transaction->commit();
    // Set only after commit returns, so a failing commit still leads the guard to roll back.
    committed = true;
    return true;
}

} // namespace brimora::dao::file
