/*
 * Forwards each RowWriter call unchanged to its engine's Impl, and builds the Usage error for a
 * row given the wrong number of values.
 */
#include "platform/dao/TableWriter.h"

#include "platform/dao/Engine.h"

namespace brimora::dao {

// Three values for a four-column table read "recebeu 3 valores para 4 colunas", with the table as
// subject.
void refuseValueCount(const std::string& table, std::size_t given, std::size_t columns)
{
    throw Error(Error::Kind::Usage,
                "O registro da tabela \"" + table + "\" recebeu " + std::to_string(given) + " valores para "
                    + std::to_string(columns) + " colunas.",
                0, table);
}

RowWriter::RowWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// A moved-from writer has no Impl left and must not be written to again.
RowWriter::RowWriter(RowWriter&&) noexcept = default;
RowWriter& RowWriter::operator=(RowWriter&&) noexcept = default;
// Defined here, where Impl is complete, as unique_ptr needs to delete it.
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

} // namespace brimora::dao
