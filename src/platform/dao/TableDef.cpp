/*
 * Keeps a table's columns and indexes as last read through its Engine, finds them by name without
 * regard to case, and changes indexes by handing the work to the engine. Each changing call checks
 * that an engine is present and open, has the engine change the database, then rereads the whole
 * shape with refresh() so the cached vectors match it. Pointers from the find methods point into
 * vectors that refresh() replaces.
 */
#include "platform/dao/TableDef.h"

#include "platform/dao/Engine.h"

#include "common/NoCase.h"

namespace brimora::dao {

TableDef::TableDef(std::shared_ptr<Engine> engine, std::string name)
    : m_engine(std::move(engine))
    , m_name(std::move(name))
{
}

// A linear scan; when two names differ only in case, the first in table order wins.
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
    // The subject joins table and column with a dot: table "clientes", column "nome" gives
    // "clientes.nome".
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
    if (!m_engine || !m_engine->isOpen())
        refuseClosedDatabase();
    TableShape shape = m_engine->readTable(m_name);
    // The name is replaced too, so its case follows what the engine reports.
    m_name = std::move(shape.name);
    m_fields = std::move(shape.fields);
    m_indexes = std::move(shape.indexes);
}

void TableDef::deleteIndex(std::string_view name)
{
    if (!m_engine || !m_engine->isOpen())
        refuseClosedDatabase();
    m_engine->dropIndex(m_name, name);
    // After this, pointers and references taken earlier from findField, field or findIndex refer
    // to replaced vectors.
    refresh();
}

// Touches neither the database nor this definition; the index exists only once appendIndex
// succeeds.
Index TableDef::createIndex(std::string name) const
{
    Index index;
    index.name = std::move(name);
    return index;
}

void TableDef::appendIndex(const Index& index)
{
    if (!m_engine || !m_engine->isOpen())
        refuseClosedDatabase();
    m_engine->createIndex(m_name, index);
    refresh();
}

} // namespace brimora::dao
