#include "platform/dao/file/FileKeyedStore.h"

#include "platform/dao/file/Connection.h"
#include "platform/dao/NumberText.h"

#include "common/NoCase.h"
#include "common/Rounding.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <optional>
#include <utility>

namespace brimora::dao::file {

namespace {

// How a value goes to SQLite. Text is bound where it lies: the caller's
// for the call, or the slot's own.
struct Slot {
    enum class Kind : std::uint8_t { Null, Int, Real, Text };
    Kind kind = Kind::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string_view text;
    std::string own;
};

// The largest whole amount of the currency range, in units.
constexpr std::int64_t kMaxUnits = INT64_MAX / Currency::kScale;

// An amount as a currency column keeps it, so that other programs read it
// as a number and this one reads back the very amount: a whole amount as
// an INTEGER of units, any other as the REAL that holds it to the
// ten-thousandth. (An INTEGER of ten-thousandths, beyond kMaxUnits, is
// only ever read, from files written by earlier versions.)
void setAmount(Slot& slot, Currency c)
{
    if (c.raw() % Currency::kScale == 0) {
        slot.kind = Slot::Kind::Int;
        slot.i = c.raw() / Currency::kScale;
        return;
    }
    const double real = c.toDouble();
    const std::optional<Currency> back = Currency::fromDouble(real);
    const bool beyondUnits = c.raw() > kMaxUnits || c.raw() < -kMaxUnits;
    if ((back && *back == c) || !beyondUnits) {
        slot.kind = Slot::Kind::Real;
        slot.d = real;
    } else {
        slot.kind = Slot::Kind::Int;
        slot.i = c.raw();
    }
}

// Whether every program reads the amount back exactly as written.
bool storableAmount(Currency c)
{
    if (c.raw() % Currency::kScale == 0)
        return true;
    const std::optional<Currency> back = Currency::fromDouble(c.toDouble());
    return back && *back == c;
}

std::string unstorableAmount(Currency c)
{
    return "o valor " + c.toString()
           + " tem casas decimais que o banco de dados não guarda exatamente num valor tão grande (acima de cerca de "
             "550 bilhões, nem todos os valores com casas decimais cabem); outros programas o leriam errado";
}

Currency currencyOfInteger(std::int64_t stored)
{
    if (stored > kMaxUnits || stored < -kMaxUnits)
        return Currency::fromRaw(stored);
    return Currency::fromUnits(stored);
}

std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A plain decimal ("-12.3456") read without a double, every digit kept;
// nothing for anything else, more than four decimals included.
std::optional<Currency> exactAmount(std::string_view text)
{
    text = trimmedBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || fraction.size() > 4)
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (const std::string_view digits : {whole, fraction}) {
        for (const char c : digits) {
            if (c < '0' || c > '9' || magnitude > (UINT64_MAX - 9) / 10)
                return std::nullopt;
            magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        }
    }
    for (std::size_t k = fraction.size(); k < 4; ++k) {
        if (magnitude > UINT64_MAX / 10)
            return std::nullopt;
        magnitude *= 10;
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit)
        return std::nullopt;
    return Currency::fromRaw(negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude));
}

std::string quotedList(const std::vector<std::string>& names, std::string_view separator, std::string_view suffix)
{
    std::string out;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k)
            out += separator;
        out += names[k];
        if (!suffix.empty())
            out += std::string(suffix) + std::to_string(k + 1);
    }
    return out;
}

class FileKeyedStore final : public KeyedStore {
public:
    FileKeyedStore(std::shared_ptr<Connection> connection, const TableShape& definition, const Index& key,
                   const std::vector<std::string>& columns);

    const std::vector<bool>& present() const override { return m_present; }
    void store(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes) override;
    void find(std::span<const std::string_view> keys, std::span<FoundRow> rows) override;
    bool lost() const override { return m_lost; }
    std::int64_t removeAll(const RowCallback& removed, std::string_view copy) override;

private:
    struct Column {
        std::size_t asked; // its place among the columns asked for
        std::string name;  // as the table spells it
        Family family;
    };

    [[noreturn]] void badValue(const Column& column, std::string_view why) const;
    void assign(Slot& slot, const Column& column, const ValueView& value);
    void assignText(Slot& slot, const Column& column, std::string_view text);
    void assignNumber(Slot& slot, const Column& column, double value);
    void assignCurrency(Slot& slot, const Column& column, Currency value);
    Value readColumn(const Statement& statement, int at, const Column& column) const;
    void storeRow(std::span<const ValueView> row, KeyedOutcome& outcome);

    std::shared_ptr<Connection> m_connection;
    std::string m_table;
    std::size_t m_asked = 0;
    std::vector<bool> m_present;
    std::vector<Column> m_columns; // those the table has, in the order asked
    std::size_t m_key = 0;         // the key column's place among m_columns
    std::vector<Slot> m_slots;     // one per column of m_columns
    Statement m_find;
    Statement m_insert;
    Statement m_update;
    // The same without the key column, for a row whose key stays byte for
    // byte as it is: the key's index is then left untouched.
    Statement m_updateKeyKept;
    std::string m_selectAll;
    std::string m_deleteAll;
    bool m_lost = false;
};

FileKeyedStore::FileKeyedStore(std::shared_ptr<Connection> connection, const TableShape& definition, const Index& key,
                               const std::vector<std::string>& columns)
    : m_connection(std::move(connection))
    , m_table(definition.name)
    , m_asked(columns.size())
    , m_present(columns.size(), false)
{
    const std::string keyColumn = key.fields.front();
    bool keyFound = false;
    std::vector<std::string> quoted;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const Field* field = nullptr;
        for (const Field& f : definition.fields)
            if (equalsNoCase(f.name, columns[k]))
                field = &f;
        if (!field)
            continue;
        m_present[k] = true;
        if (equalsNoCase(field->name, keyColumn)) {
            m_key = m_columns.size();
            keyFound = true;
        }
        m_columns.push_back({k, field->name, familyOf(field->type)});
        quoted.push_back(quoteIdentifier(field->name));
    }
    if (!keyFound)
        throw Error(Error::Kind::Usage,
                    "O índice \"" + key.name + "\" da tabela \"" + m_table + "\" não é sobre uma das colunas gravadas.",
                    0, key.name);
    m_slots.resize(m_columns.size());

    const std::string table = quoteIdentifier(m_table);
    // The key compares as its index does, or the index cannot serve it.
    const std::string compared = quoteIdentifier(keyColumn) + (key.ignoreCase ? " COLLATE NOCASE" : "");
    m_find = Statement(*m_connection, "SELECT rowid, " + quotedList(quoted, ", ", {}) + " FROM " + table + " WHERE "
                                          + compared + " = ?1 ORDER BY " + compared + ", rowid LIMIT 1");
    std::string places;
    for (std::size_t k = 0; k < quoted.size(); ++k)
        places += (k ? ", ?" : "?") + std::to_string(k + 1);
    m_insert =
        Statement(*m_connection, "INSERT INTO " + table + " (" + quotedList(quoted, ", ", {}) + ") VALUES (" + places + ")");
    m_update = Statement(*m_connection, "UPDATE " + table + " SET " + quotedList(quoted, ", ", " = ?")
                                            + " WHERE rowid = ?" + std::to_string(quoted.size() + 1));
    std::string keptSets;
    for (std::size_t k = 0; k < quoted.size(); ++k)
        if (k != m_key)
            keptSets += (keptSets.empty() ? "" : ", ") + quoted[k] + " = ?" + std::to_string(k + 1);
    if (!keptSets.empty())
        m_updateKeyKept = Statement(*m_connection, "UPDATE " + table + " SET " + keptSets + " WHERE rowid = ?"
                                                       + std::to_string(quoted.size() + 1));
    m_selectAll = "SELECT " + quotedList(quoted, ", ", {}) + " FROM " + table + " ORDER BY rowid";
    m_deleteAll = "DELETE FROM " + table;
}

void FileKeyedStore::badValue(const Column& column, std::string_view why) const
{
    throw Error(Error::Kind::Usage,
                "Valor inválido para a coluna \"" + column.name + "\" da tabela \"" + m_table + "\": "
                    + std::string(why) + ".",
                SQLITE_MISMATCH, m_table + "." + column.name);
}

void FileKeyedStore::assignText(Slot& slot, const Column& column, std::string_view text)
{
    if (column.family == Family::Text || column.family == Family::Other) {
        slot.kind = Slot::Kind::Text;
        slot.text = text;
        return;
    }
    if (column.family == Family::Currency) {
        if (const std::optional<Currency> amount = exactAmount(text)) {
            if (!storableAmount(*amount))
                badValue(column, unstorableAmount(*amount));
            setAmount(slot, *amount);
            return;
        }
    }
    const std::optional<double> number = parseNumber(text);
    if (!number)
        badValue(column, "\"" + std::string(text) + "\" não é um número");
    assignNumber(slot, column, *number);
}

void FileKeyedStore::assignNumber(Slot& slot, const Column& column, double value)
{
    switch (column.family) {
    case Family::Text:
        slot.kind = Slot::Kind::Text;
        slot.own = numberText(value);
        slot.text = slot.own;
        return;
    case Family::Integer:
        if (!(std::fabs(value) < 9.2e18))
            badValue(column, "número fora do intervalo");
        slot.kind = Slot::Kind::Int;
        slot.i = roundHalfEven(value);
        return;
    case Family::Currency: {
        const std::optional<Currency> c = Currency::fromDouble(value);
        if (!c)
            badValue(column, "valor fora do intervalo da moeda");
        if (!storableAmount(*c))
            badValue(column, unstorableAmount(*c));
        setAmount(slot, *c);
        return;
    }
    case Family::Real:
    case Family::Other:
        slot.kind = Slot::Kind::Real;
        slot.d = value;
        return;
    }
}

void FileKeyedStore::assignCurrency(Slot& slot, const Column& column, Currency value)
{
    switch (column.family) {
    case Family::Text:
        slot.kind = Slot::Kind::Text;
        slot.own = value.toString();
        slot.text = slot.own;
        return;
    case Family::Integer:
        slot.kind = Slot::Kind::Int;
        slot.i = roundHalfEven(value.toDouble());
        return;
    case Family::Real:
        slot.kind = Slot::Kind::Real;
        slot.d = value.toDouble();
        return;
    case Family::Currency:
    case Family::Other:
        if (!storableAmount(value))
            badValue(column, unstorableAmount(value));
        setAmount(slot, value);
        return;
    }
}

void FileKeyedStore::assign(Slot& slot, const Column& column, const ValueView& value)
{
    if (std::holds_alternative<Null>(value)) {
        slot.kind = Slot::Kind::Null;
    } else if (const auto* text = std::get_if<std::string_view>(&value)) {
        assignText(slot, column, *text);
    } else if (const auto* c = std::get_if<Currency>(&value)) {
        assignCurrency(slot, column, *c);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        if (column.family == Family::Text) {
            slot.kind = Slot::Kind::Text;
            slot.own = std::to_string(*integer);
            slot.text = slot.own;
        } else if (column.family == Family::Real) {
            slot.kind = Slot::Kind::Real;
            slot.d = static_cast<double>(*integer);
        } else {
            slot.kind = Slot::Kind::Int;
            slot.i = *integer;
        }
    } else {
        assignNumber(slot, column, std::get<double>(value));
    }
}

Value FileKeyedStore::readColumn(const Statement& statement, int at, const Column& column) const
{
    const int storage = statement.columnStorageType(at);
    if (storage == SQLITE_NULL)
        return Null{};
    if (column.family == Family::Text)
        return std::string(statement.columnText(at));
    if (column.family == Family::Currency) {
        if (storage == SQLITE_INTEGER)
            return currencyOfInteger(statement.columnInt(at));
        if (storage == SQLITE_FLOAT) {
            if (auto c = Currency::fromDouble(statement.columnDouble(at)))
                return *c;
        }
        if (storage == SQLITE_TEXT) {
            if (auto c = exactAmount(statement.columnText(at)))
                return *c;
        }
    }
    if (storage == SQLITE_INTEGER)
        return statement.columnInt(at);
    if (storage == SQLITE_FLOAT)
        return statement.columnDouble(at);
    return std::string(statement.columnText(at));
}

void bindSlot(Statement& statement, int parameter, const Slot& slot)
{
    switch (slot.kind) {
    case Slot::Kind::Null: statement.bindNull(parameter); break;
    case Slot::Kind::Int: statement.bindInt(parameter, slot.i); break;
    case Slot::Kind::Real: statement.bindDouble(parameter, slot.d); break;
    case Slot::Kind::Text: statement.bindTextStatic(parameter, slot.text); break;
    }
}

void FileKeyedStore::storeRow(std::span<const ValueView> row, KeyedOutcome& outcome)
{
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        assign(m_slots[c], m_columns[c], row[m_columns[c].asked]);

    bool found = false;
    bool keyKept = false;
    std::int64_t rowid = 0;
    {
        StatementReset reset(m_find);
        bindSlot(m_find, 1, m_slots[m_key]);
        if (m_find.step("buscar o registro")) {
            found = true;
            rowid = m_find.columnInt(0);
            const Slot& key = m_slots[m_key];
            keyKept = key.kind == Slot::Kind::Text && m_find.columnStorageType(static_cast<int>(m_key) + 1) == SQLITE_TEXT
                      && m_find.columnText(static_cast<int>(m_key) + 1) == key.text && m_updateKeyKept.isPrepared();
            outcome.before.assign(m_asked, Value{Null{}});
            for (std::size_t c = 0; c < m_columns.size(); ++c)
                outcome.before[m_columns[c].asked] = readColumn(m_find, static_cast<int>(c) + 1, m_columns[c]);
        }
    }
    Statement& write = !found ? m_insert : keyKept ? m_updateKeyKept : m_update;
    StatementReset reset(write);
    for (std::size_t c = 0; c < m_slots.size(); ++c)
        if (!(keyKept && c == m_key))
            bindSlot(write, static_cast<int>(c) + 1, m_slots[c]);
    if (found)
        write.bindInt(static_cast<int>(m_slots.size()) + 1, rowid);
    write.step(found ? "gravar o registro" : "incluir o registro");
    outcome.kind = found ? KeyedOutcome::Kind::Updated : KeyedOutcome::Kind::Inserted;
}

void FileKeyedStore::store(std::span<const ValueView> cells, std::span<KeyedOutcome> outcomes)
{
    const std::size_t rows = m_asked == 0 ? 0 : cells.size() / m_asked;
    for (std::size_t r = 0; r < rows && r < outcomes.size(); ++r) {
        KeyedOutcome& outcome = outcomes[r];
        outcome = KeyedOutcome{};
        if (m_lost)
            continue;
        try {
            storeRow(cells.subspan(r * m_asked, m_asked), outcome);
        } catch (const Error& error) {
            outcome = KeyedOutcome{};
            outcome.failure = error;
            m_lost = endsWriting(error);
        }
    }
}

// One lookup of the key index per key: in the same process as the file,
// that is as quick as any join.
void FileKeyedStore::find(std::span<const std::string_view> keys, std::span<FoundRow> rows)
{
    for (std::size_t r = 0; r < keys.size() && r < rows.size(); ++r) {
        rows[r].reset();
        assign(m_slots[m_key], m_columns[m_key], ValueView{keys[r]});
        StatementReset reset(m_find);
        bindSlot(m_find, 1, m_slots[m_key]);
        if (!m_find.step("buscar o registro"))
            continue;
        std::vector<Value>& row = rows[r].emplace(m_asked, Value{Null{}});
        for (std::size_t c = 0; c < m_columns.size(); ++c)
            row[m_columns[c].asked] = readColumn(m_find, static_cast<int>(c) + 1, m_columns[c]);
    }
}

std::int64_t FileKeyedStore::removeAll(const RowCallback& removed, std::string_view /*copy*/)
{
    if (removed) {
        Statement all(*m_connection, m_selectAll);
        StatementReset reset(all);
        std::vector<Value> row(m_asked, Value{Null{}});
        while (all.step("ler a tabela")) {
            for (std::size_t c = 0; c < m_columns.size(); ++c)
                row[m_columns[c].asked] = readColumn(all, static_cast<int>(c), m_columns[c]);
            removed(row);
        }
    }
    Statement wipe(*m_connection, m_deleteAll);
    StatementReset reset(wipe);
    wipe.step("executar o comando");
    return sqlite3_changes64(m_connection->handle());
}

} // namespace

std::unique_ptr<KeyedStore> openKeyedStore(std::shared_ptr<Connection> connection, const TableShape& definition,
                                           std::string_view keyIndex, const std::vector<std::string>& columns)
{
    for (const Index& index : definition.indexes)
        if (equalsNoCase(index.name, keyIndex) && !index.fields.empty())
            return std::make_unique<FileKeyedStore>(std::move(connection), definition, index, columns);
    throw Error(Error::Kind::NotFound,
                "O índice \"" + std::string(keyIndex) + "\" não existe na tabela \"" + definition.name + "\".", 0,
                std::string(keyIndex));
}

} // namespace brimora::dao::file
