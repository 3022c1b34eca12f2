#pragma once

#include "common/Currency.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace brimora::dao {

// A column of a table to be created: its name and field type (dbText,
// dbCurrency, ...); precision and scale for dbDecimal. Which SQL type each
// engine declares for it is the engine's business (Database::createTable).
struct ColumnSpec {
    std::string name;
    int type = 0;
    int precision = 0;
    int scale = 0;
};

// Appends rows to one table, every column in table order, value by value:
// a row is complete when each column has had one value, then endRow()
// hands it on. Rows are streamed (on a server through COPY, on a file a
// few dozen at a time), so a table of any size is never held; a failure
// may show at a later endRow() or at finish(), which stores the last
// rows. A writer dropped without finish() stores them not, and leaves the
// open transaction unfit for a commit on a server.
class RowWriter {
public:
    struct Impl;
    explicit RowWriter(std::unique_ptr<Impl> impl);
    RowWriter(RowWriter&&) noexcept;
    RowWriter& operator=(RowWriter&&) noexcept;
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    ~RowWriter();

    void null();
    void integer(std::int64_t value);
    void real(double value);
    void text(std::string_view value);
    // Stored as the engine stores every amount, so that the converter and
    // other programs read it like any price.
    void currency(Currency value);
    void blob(std::string_view bytes);
    void endRow();
    void finish();

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace brimora::dao
