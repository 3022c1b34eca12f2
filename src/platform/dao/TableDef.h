#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao {

class Engine;

struct Field {
    std::string name;
    std::string declaredType; // as written in the table's definition
    int type = 0;             // dbText, dbCurrency, ... (fieldTypeOf)
};

// An index as read from the database, or one being built with
// TableDef::createIndex before it is appended.
struct Index {
    std::string name;
    std::vector<std::string> fields;
    bool unique = false;
    bool primary = false;
    // Its fields compare without regard to ASCII case (COLLATE NOCASE), as
    // the old engine compared text.
    bool ignoreCase = false;

    // Adds a field by name, as CreateField followed by Fields.Append.
    Index& appendField(std::string field)
    {
        fields.push_back(std::move(field));
        return *this;
    }
};

// A snapshot of one table's columns and indexes, with the index operations
// that change the table. Names compare without regard to case.
class TableDef {
public:
    const std::string& name() const { return m_name; }
    const std::vector<Field>& fields() const { return m_fields; }
    const std::vector<Index>& indexes() const { return m_indexes; }

    const Field* findField(std::string_view name) const;
    // Throws Error (NotFound) naming the table and the column.
    const Field& field(std::string_view name) const;
    const Index* findIndex(std::string_view name) const;

    // Drops the index of that name (case ignored). Throws NotFound when the
    // table has no such index, or Error when SQLite refuses.
    void deleteIndex(std::string_view name);
    // A new index not yet in the database; fill it and appendIndex it.
    Index createIndex(std::string name) const;
    // Creates the index in the database (CREATE [UNIQUE] INDEX) and adds it
    // to this definition. Throws Error, e.g. Constraint when the rows break
    // uniqueness.
    void appendIndex(const Index& index);
    // Reads columns and indexes afresh.
    void refresh();

private:
    friend class Database;
    TableDef(std::shared_ptr<Engine> engine, std::string name);
    std::shared_ptr<Engine> m_engine;
    std::string m_name;
    std::vector<Field> m_fields;
    std::vector<Index> m_indexes;
};

} // namespace brimora::dao
