#include "platform/dao/TableWriter.h"

#include "platform/dao/Connection.h"
#include "platform/dao/Database.h"
#include "platform/dao/NumberText.h"
#include "platform/dao/pg/Catalog.h"
#include "platform/dao/pg/Dialect.h"
#include "platform/dao/pg/Session.h"

#include <sqlite3.h>

namespace brimora::dao {

namespace {

constexpr std::size_t kCopyChunk = 256 * 1024;

void wrongCount(const std::string& table, std::size_t given, std::size_t columns)
{
    throw Error(Error::Kind::Usage,
                "O registro da tabela \"" + table + "\" recebeu " + std::to_string(given) + " valores para "
                    + std::to_string(columns) + " colunas.",
                0, table);
}

} // namespace

struct RowWriter::Impl {
    virtual ~Impl() = default;
    virtual void null() = 0;
    virtual void integer(std::int64_t value) = 0;
    virtual void real(double value) = 0;
    virtual void text(std::string_view value) = 0;
    virtual void currency(Currency value) = 0;
    virtual void blob(std::string_view bytes) = 0;
    virtual void endRow() = 0;
    virtual void finish() = 0;
};

namespace {

// A file: one prepared INSERT, bound and stepped per row.
class FileRows final : public RowWriter::Impl {
public:
    FileRows(std::shared_ptr<Connection> connection, std::string table, int columns)
        : m_connection(std::move(connection))
        , m_table(std::move(table))
        , m_columns(columns)
    {
        std::string sql = "INSERT INTO " + quoteIdentifier(m_table) + " VALUES (";
        for (int i = 0; i < m_columns; ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
        m_insert = Statement(*m_connection, sql);
    }

    void null() override { m_insert.bindNull(next()); }
    void integer(std::int64_t value) override { m_insert.bindInt(next(), value); }
    void real(double value) override { m_insert.bindDouble(next(), value); }
    void text(std::string_view value) override { m_insert.bindText(next(), value); }
    void currency(Currency value) override { bindCurrency(m_insert, next(), value); }
    void blob(std::string_view bytes) override { m_insert.bindBlob(next(), bytes); }
    void endRow() override
    {
        if (m_bound != m_columns)
            wrongCount(m_table, static_cast<std::size_t>(m_bound), static_cast<std::size_t>(m_columns));
        StatementReset reset(m_insert);
        m_insert.step("gravar o registro");
        m_bound = 0;
    }
    void finish() override {}

private:
    int next()
    {
        if (m_bound >= m_columns)
            wrongCount(m_table, static_cast<std::size_t>(m_bound) + 1, static_cast<std::size_t>(m_columns));
        return ++m_bound;
    }

    std::shared_ptr<Connection> m_connection;
    std::string m_table;
    int m_columns;
    int m_bound = 0;
    Statement m_insert;
};

// A server: COPY in its text form, sent in chunks.
class ServerRows final : public RowWriter::Impl {
public:
    ServerRows(std::shared_ptr<pg::Session> session, const pg::TableInfo& info)
        : m_session(std::move(session))
        , m_table(info.name)
        , m_columns(info.fields.size())
    {
        m_session->settle();
        std::string sql = "COPY " + info.qualified + " (";
        for (std::size_t i = 0; i < info.fields.size(); ++i)
            sql += (i ? ", " : "") + pg::quoteIdentifier(info.fields[i].name);
        sql += ") FROM STDIN";
        m_session->copyInBegin(sql, "gravar os registros");
        m_open = true;
    }
    ~ServerRows() override
    {
        if (m_open)
            m_session->copyInCancel();
    }

    void null() override { field("\\N"); }
    void integer(std::int64_t value) override { field(std::to_string(value)); }
    void real(double value) override { field(numberText(value)); }
    void text(std::string_view value) override
    {
        separate();
        pg::appendCopyText(m_buffer, value);
    }
    void currency(Currency value) override { field(value.toString()); }
    void blob(std::string_view bytes) override
    {
        // bytea's hex form; COPY's own escape doubles the backslash.
        static constexpr char kHex[] = "0123456789abcdef";
        separate();
        m_buffer += "\\\\x";
        for (unsigned char b : bytes) {
            m_buffer += kHex[b >> 4];
            m_buffer += kHex[b & 0xF];
        }
    }
    void endRow() override
    {
        if (m_given != m_columns)
            wrongCount(m_table, m_given, m_columns);
        m_buffer += '\n';
        m_given = 0;
        if (m_buffer.size() >= kCopyChunk)
            flush();
    }
    void finish() override
    {
        flush();
        m_open = false;
        m_session->copyInEnd("gravar os registros");
    }

private:
    void separate()
    {
        if (m_given >= m_columns)
            wrongCount(m_table, m_given + 1, m_columns);
        if (m_given++)
            m_buffer += '\t';
    }
    void field(std::string_view text)
    {
        separate();
        m_buffer += text;
    }
    void flush()
    {
        if (!m_buffer.empty())
            m_session->copyInPut(m_buffer, "gravar os registros");
        m_buffer.clear();
    }

    std::shared_ptr<pg::Session> m_session;
    std::string m_table;
    std::size_t m_columns;
    std::size_t m_given = 0;
    std::string m_buffer;
    bool m_open = false;
};

} // namespace

RowWriter::RowWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
RowWriter::RowWriter(RowWriter&&) noexcept = default;
RowWriter& RowWriter::operator=(RowWriter&&) noexcept = default;
RowWriter::~RowWriter() = default;

void RowWriter::null()
{
    m_impl->null();
}
void RowWriter::integer(std::int64_t value)
{
    m_impl->integer(value);
}
void RowWriter::real(double value)
{
    m_impl->real(value);
}
void RowWriter::text(std::string_view value)
{
    m_impl->text(value);
}
void RowWriter::currency(Currency value)
{
    m_impl->currency(value);
}
void RowWriter::blob(std::string_view bytes)
{
    m_impl->blob(bytes);
}
void RowWriter::endRow()
{
    m_impl->endRow();
}
void RowWriter::finish()
{
    m_impl->finish();
}

// ---- Database: whole tables

std::string Database::storedName(std::string_view name) const
{
    return m_server ? pg::storedName(name) : std::string(name);
}

void Database::createTable(std::string_view table, const std::vector<ColumnSpec>& columns)
{
    if (!isOpen())
        throw Error(Error::Kind::Usage, "O banco de dados está fechado.");
    if (hasTable(table))
        throw Error(Error::Kind::AlreadyExists, "A tabela \"" + std::string(table) + "\" já existe.", 0,
                    std::string(table));
    const bool server = m_server != nullptr;
    auto quote = [server](std::string_view name) {
        return server ? pg::quoteIdentifier(pg::storedName(name)) : quoteIdentifier(name);
    };
    std::string sql = "CREATE TABLE " + quote(table) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnSpec& c = columns[i];
        sql += (i ? ", " : "") + quote(c.name) + " " + columnType(c.type, false, c.precision, c.scale);
    }
    sql += ")";
    if (server) {
        m_server->exec(sql, "criar a tabela", table);
        return;
    }
    Statement create(*m_connection, sql);
    StatementReset reset(create);
    create.step("criar a tabela");
}

void Database::dropTable(std::string_view table)
{
    if (m_server) {
        const pg::TableInfo info = pg::requireTable(*m_server, table);
        m_server->exec("DROP TABLE " + info.qualified, "excluir a tabela", table);
        return;
    }
    if (!isOpen())
        throw Error(Error::Kind::Usage, "O banco de dados está fechado.");
    Statement drop(*m_connection, "DROP TABLE " + quoteIdentifier(table));
    StatementReset reset(drop);
    drop.step("excluir a tabela");
}

std::int64_t Database::rowCount(std::string_view table)
{
    if (m_server) {
        const pg::TableInfo info = pg::requireTable(*m_server, table);
        const pg::Result result =
            m_server->exec("SELECT count(*) FROM " + info.qualified, "contar os registros", table);
        return std::stoll(std::string(result.text(0, 0)));
    }
    if (!isOpen())
        throw Error(Error::Kind::Usage, "O banco de dados está fechado.");
    Statement count(*m_connection, "SELECT count(*) FROM " + quoteIdentifier(table));
    StatementReset reset(count);
    count.step("contar os registros");
    return count.columnInt(0);
}

RowWriter Database::appendRows(std::string_view table)
{
    if (m_server)
        return RowWriter(std::make_unique<ServerRows>(m_server, pg::requireTable(*m_server, table)));
    const TableDef definition = tableDef(table);
    return RowWriter(
        std::make_unique<FileRows>(m_connection, definition.name(), static_cast<int>(definition.fields().size())));
}

} // namespace brimora::dao
