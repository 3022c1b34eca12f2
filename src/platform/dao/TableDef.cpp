#include "platform/dao/TableDef.h"

#include "platform/dao/Connection.h"
#include "platform/dao/pg/Catalog.h"

namespace brimora::dao {

TableDef::TableDef(std::shared_ptr<Connection> connection, std::string name)
    : m_connection(std::move(connection))
    , m_name(std::move(name))
{
}

const Field* TableDef::findField(std::string_view name) const
{
    for (const Field& f : m_fields)
        if (equalsNoCase(f.name, name))
            return &f;
    return nullptr;
}

const Field& TableDef::field(std::string_view name) const
{
    if (const Field* f = findField(name))
        return *f;
    throw Error(Error::Kind::NotFound,
                "A coluna \"" + std::string(name) + "\" não existe na tabela \"" + m_name + "\".", 0,
                m_name + "." + std::string(name));
}

const Index* TableDef::findIndex(std::string_view name) const
{
    for (const Index& i : m_indexes)
        if (equalsNoCase(i.name, name))
            return &i;
    return nullptr;
}

void TableDef::refresh()
{
    if (m_server) {
        pg::TableInfo info = pg::requireTable(*m_server, m_name);
        m_name = std::move(info.name);
        m_fields = std::move(info.fields);
        m_indexes = std::move(info.indexes);
        return;
    }
    const Connection& connection = *m_connection;
    {
        Statement table(connection, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        StatementReset reset(table);
        table.bindText(1, m_name);
        if (!table.step("ler a estrutura da tabela"))
            throw Error(Error::Kind::NotFound, "A tabela \"" + m_name + "\" não existe.", 0, m_name);
        m_name = std::string(table.columnText(0));
    }

    std::vector<Field> fields;
    {
        Statement columns(connection, "SELECT name, type FROM pragma_table_info(?1)");
        StatementReset reset(columns);
        columns.bindText(1, m_name);
        while (columns.step("ler as colunas da tabela")) {
            Field f;
            f.name = std::string(columns.columnText(0));
            f.declaredType = std::string(columns.columnText(1));
            f.type = fieldTypeOf(f.declaredType);
            fields.push_back(std::move(f));
        }
    }

    std::vector<Index> indexes;
    {
        Statement list(connection, "SELECT name, \"unique\", origin FROM pragma_index_list(?1) ORDER BY seq");
        StatementReset reset(list);
        list.bindText(1, m_name);
        while (list.step("ler os índices da tabela")) {
            Index index;
            index.name = std::string(list.columnText(0));
            index.unique = list.columnInt(1) != 0;
            index.primary = list.columnText(2) == "pk";
            indexes.push_back(std::move(index));
        }
    }
    Statement info(connection, "SELECT name, coll FROM pragma_index_xinfo(?1) WHERE key ORDER BY seqno");
    for (Index& index : indexes) {
        StatementReset reset(info);
        info.bindText(1, index.name);
        while (info.step("ler os índices da tabela")) {
            if (index.fields.empty())
                index.ignoreCase = equalsNoCase(info.columnText(1), "NOCASE");
            index.fields.emplace_back(info.columnText(0));
        }
    }

    m_fields = std::move(fields);
    m_indexes = std::move(indexes);
}

void TableDef::deleteIndex(std::string_view name)
{
    if (m_server) {
        pg::dropIndex(*m_server, pg::requireTable(*m_server, m_name), name);
        refresh();
        return;
    }
    const Index* index = findIndex(name);
    if (!index) {
        // The snapshot may be old; the database decides.
        refresh();
        index = findIndex(name);
    }
    if (!index)
        throw Error(Error::Kind::NotFound,
                    "O índice \"" + std::string(name) + "\" não existe na tabela \"" + m_name + "\".", 0,
                    std::string(name));
    Statement drop(*m_connection, "DROP INDEX " + quoteIdentifier(index->name));
    StatementReset reset(drop);
    drop.step("excluir o índice");
    refresh();
}

Index TableDef::createIndex(std::string name) const
{
    Index index;
    index.name = std::move(name);
    return index;
}

void TableDef::appendIndex(const Index& index)
{
    if (m_server) {
        pg::createIndex(*m_server, pg::requireTable(*m_server, m_name), index);
        refresh();
        return;
    }
    if (index.fields.empty())
        throw Error(Error::Kind::Usage, "O índice \"" + index.name + "\" não tem campos.", 0, index.name);
    std::string sql = index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += quoteIdentifier(index.name) + " ON " + quoteIdentifier(m_name) + " (";
    for (std::size_t i = 0; i < index.fields.size(); ++i) {
        if (i)
            sql += ", ";
        sql += quoteIdentifier(index.fields[i]);
        if (index.ignoreCase)
            sql += " COLLATE NOCASE";
    }
    sql += ")";
    Statement create(*m_connection, sql);
    StatementReset reset(create);
    create.step("criar o índice");
    refresh();
}

} // namespace brimora::dao
