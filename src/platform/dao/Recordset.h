#pragma once

#include "platform/dao/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace brimora::dao {

class EngineCursor;

// A table cursor (dbOpenTable). moveFirst/moveNext meet the rows in table
// order (the order they were added), with or without an index; the index
// set with setIndex serves seeks. Statements are prepared once per cursor and reused,
// so a seek + edit/addNew + update per record costs no more than the
// corresponding hand-written prepared statements.
//
// Column names compare without regard to case. Assignments between
// edit()/addNew() and update() are kept in a buffer; update() writes only
// the assigned columns. Moving, seeking, edit() or addNew() drop an edit
// that was not updated, as DAO does.
class Recordset {
public:
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;
    ~Recordset();

    const std::string& tableName() const;

    // True when there is no current row (empty table, moved past the
    // last row, or after a seek without a match).
    bool eof() const;
    bool noMatch() const;

    void moveFirst();
    void moveNext();

    // Index by name, case ignored. Throws NotFound for an unknown index,
    // leaving the previous index in place.
    void setIndex(std::string_view name);
    const std::string& index() const;

    // Seeks the first column of the current index. comparison is one of
    // "=", "<", "<=", ">=", ">". Sets noMatch(); on a match the found row
    // becomes current. Throws Usage when no index is set.
    void seek(std::string_view comparison, const Value& key);
    void seek(std::string_view comparison, std::string_view key);
    void seek(std::string_view comparison, const char* key) { seek(comparison, std::string_view(key)); }
    void seek(std::string_view comparison, const std::string& key) { seek(comparison, std::string_view(key)); }

    // Starts changing the current row; throws Usage at EOF.
    void edit();
    // Starts a new row; columns not assigned get their defaults.
    void addNew();
    void cancelUpdate() noexcept;
    bool isEditing() const;

    // Column position for the fast assignment overloads, or -1.
    int fieldIndex(std::string_view column) const;

    // Assignment by name throws NotFound for an unknown column and Usage
    // when no edit is pending. A value is converted to the column's type as
    // DAO would: text into a numeric column must be a plain number with a
    // decimal point ("12.5"), else Error (Usage); a currency or double into
    // a currency column is stored as an SQL number of four decimals at most.
    void set(std::string_view column, const Value& value);
    void setText(std::string_view column, std::string_view text);
    void setCurrency(std::string_view column, Currency value);
    void set(int fieldIndex, const Value& value);
    void setText(int fieldIndex, std::string_view text);
    // As setText, without a copy: the text must stay alive and unchanged
    // until update() or cancelUpdate().
    void setTextView(int fieldIndex, std::string_view text);
    void setCurrency(int fieldIndex, Currency value);

    // Stores the pending row. Throws Error (Constraint, ReadOnly, Busy,
    // Sql); the pending edit is dropped either way, and the current row
    // stays what it was (after addNew: the row current before addNew).
    void update(int type = dbUpdateRegular);

    // The current row's value of a column; Null for SQL NULL. Currency
    // columns come back as Currency, integer columns as std::int64_t, text
    // columns as std::string. Throws Usage at EOF.
    Value get(std::string_view column) const;
    std::string getText(std::string_view column) const;  // "" for Null
    Currency getCurrency(std::string_view column) const; // 0 for Null

    void close() noexcept;
    bool isOpen() const;

private:
    friend class Database;
    explicit Recordset(std::unique_ptr<EngineCursor> cursor);
    std::unique_ptr<EngineCursor> m_cursor;
};

} // namespace brimora::dao
