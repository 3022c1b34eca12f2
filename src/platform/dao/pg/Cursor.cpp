/*
 * Implements the table cursor declared alongside: lazy positioning by ctid or an order column,
 * seeks, edits, and two write paths. A "=" seek on a unique one-column index inside a transaction
 * is answered from a KeySet of key hashes, filled once by loadKeys and kept current as rows are
 * stored. update() either streams the row into a COPY staging batch (stageRow) or writes it at
 * once (storeDirect). flushBulk later merges the batch with one INSERT ... ON CONFLICT inside its
 * own savepoint. The session's generation counter says whether the cached hashes still describe
 * the table; any write that bypasses this cursor forces a reload.
 */
#include "platform/dao/pg/Cursor.h"

#include "platform/dao/NumberText.h"

#include "common/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace brimora::dao::pg {

namespace {

// Groups the column type codes by how values are converted on the way in and out; dbDecimal and
// any unlisted type land in Other.
enum class Family { Text, Integer, Currency, Real, Other };

Family familyOf(int type)
{
    switch (type) {
    case dbText:
    case dbMemo: return Family::Text;
    case dbLong:
    case dbInteger:
    case dbByte: return Family::Integer;
    case dbCurrency: return Family::Currency;
    case dbDouble:
    case dbSingle: return Family::Real;
    default: return Family::Other;
    }
}

// A numeric of the server ("-12.3400") as a currency amount, exactly.
std::optional<Currency> currencyOf(std::string_view text)
{
    // Parses sign, whole digits and fraction digits by hand so the amount is exact; "-12.3400"
    // with a kScale of 10000 gives raw -123400.
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Rejects "", "+", "-" and "." alike; "12." and ".5" are accepted.
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    unsigned __int128 units = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        units = units * 10 + static_cast<unsigned>(c - '0');
        // Capping the whole part at 2^64 keeps units * kScale inside 128 bits; the int64 range is
        // checked after the fraction is added.
        if (units > (static_cast<unsigned __int128>(1) << 64))
            return std::nullopt;
    }
    unsigned __int128 raw = units * Currency::kScale;
    std::int64_t scale = Currency::kScale;
    for (char c : fraction) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Each fraction digit weighs a tenth of the previous one; with kScale 10000, "3" then "4"
        // add 3000 and 400.
        scale /= 10;
        if (scale == 0) {
            if (c != '0')
                return std::nullopt; // more than four decimals: not a currency amount
            continue;
        }
        raw += static_cast<unsigned>(c - '0') * static_cast<unsigned __int128>(scale);
    }
    constexpr unsigned __int128 kMax = static_cast<unsigned __int128>(INT64_MAX);
    // A negative amount may reach INT64_MAX + 1, so INT64_MIN itself is accepted.
    if (raw > kMax + (negative ? 1 : 0))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(negative ? -static_cast<__int128>(raw) : static_cast<__int128>(raw));
    return Currency::fromRaw(value);
}

char asciiLower(char c)
{
    // Only ASCII letters are folded; other bytes, including UTF-8 sequences, pass through
    // unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The only comparison operators serverSeek accepts, since the operator is pasted into SQL text.
const char* const kComparisons[] = {"=", "<", "<=", ">=", ">"};

} // namespace

// ---- KeySet

std::uint64_t* KeySet::find(std::uint64_t key, bool add)
{
    // Open addressing with linear probing. The table starts at 1024 slots and doubles, so its size
    // stays a power of two and the mask works; it grows before an insert would fill more than half
    // of it.
    if (add && (m_count + 1) * 2 > m_slots.size()) {
        std::vector<std::uint64_t> old(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
        old.swap(m_slots);
        // The count is rebuilt while rehashing, and each stored value is moved with its mark bit
        // intact.
        m_count = 0;
        const std::size_t mask = m_slots.size() - 1;
        for (std::uint64_t stored : old) {
            if (!stored)
                continue;
            std::size_t i = (stored >> 2) & mask;
            while (m_slots[i])
                i = (i + 1) & mask;
            m_slots[i] = stored;
            ++m_count;
        }
    }
    if (m_slots.empty())
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = (key >> 2) & mask;; i = (i + 1) & mask) {
        // Bit 0 of a slot is the mark, so slots are compared with it cleared; a zero slot is empty
        // and ends the probe.
        if ((m_slots[i] & ~std::uint64_t{1}) == key)
            return &m_slots[i];
        if (m_slots[i] == 0) {
            if (!add)
                return nullptr;
            m_slots[i] = key;
            ++m_count;
            return &m_slots[i];
        }
    }
}

bool KeySet::contains(std::uint64_t hash) const
{
    // find only inserts when add is true, so the const_cast never changes the set here.
    return const_cast<KeySet*>(this)->find(identity(hash), false) != nullptr;
}

void KeySet::insert(std::uint64_t hash)
{
    find(identity(hash), true);
}

bool KeySet::mark(std::uint64_t hash)
{
    // Inserts the hash if absent, sets its mark, and returns whether it was already marked;
    // stageRow uses this to detect a code repeated within one batch.
    std::uint64_t* slot = find(identity(hash), true);
    const bool marked = *slot & 1u;
    *slot |= 1u;
    return marked;
}

void KeySet::clearMarks()
{
    for (std::uint64_t& slot : m_slots)
        slot &= ~std::uint64_t{1};
}

void KeySet::clear()
{
    // shrink_to_fit frees the storage, and the next insert starts again at 1024 slots.
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
}

// ---- Cursor

Cursor::Cursor(std::shared_ptr<Session> session, TableInfo info)
    : m_session(std::move(session))
    , m_info(std::move(info))
{
    // Identifiers are quoted once here and reused in every statement the cursor builds.
    for (const Field& f : m_info.fields)
        m_quoted.push_back(quoteIdentifier(f.name));
    // Without an order column, rows are walked in physical order by ctid.
    m_order = m_info.orderColumn.empty() ? std::string("ctid") : quoteIdentifier(m_info.orderColumn);
    // One slot and one assigned flag per field, indexed by field position.
    m_slots.resize(m_info.fields.size());
    m_assigned.assign(m_info.fields.size(), false);
}

bool Cursor::eof() const
{
    position();
    return m_at == At::Nothing;
}

void Cursor::position() const
{
    // Lazy and const: the first row is only fetched when something asks for it, filling the
    // mutable position members.
    if (m_at != At::Unknown)
        return;
    const Result first = m_session->exec("SELECT ctid::text, " + m_order + "::text FROM " + m_info.qualified
                                             + " ORDER BY " + m_order + " LIMIT 1",
                                         "ler a tabela", m_info.name);
    m_at = first.rows() == 0 ? At::Nothing : At::Row;
    if (m_at == At::Row) {
        m_ctid = first.text(0, 0);
        m_orderValue = first.text(0, 1);
    }
}

Cursor::~Cursor()
{
    // A destructor cannot throw, so a failed final merge is stored as the session's deferred
    // failure, and an earlier one already stored is kept.
    if (!m_batchOpen)
        return;
    try {
        flushBulk();
    } catch (const Error& error) {
        if (!m_session->deferredFailure)
            m_session->deferredFailure = error;
    }
}

int Cursor::fieldIndex(std::string_view column) const
{
    const Field* f = findField(m_info, column);
    return f ? static_cast<int>(f - m_info.fields.data()) : -1;
}

int Cursor::requireColumn(std::string_view name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(Error::Kind::NotFound,
                    "A coluna \"" + std::string(name) + "\" não existe na tabela \"" + m_info.name + "\".", 0,
                    m_info.name + "." + std::string(name));
    return i;
}

void Cursor::requireEditing(int position) const
{
    if (m_mode == Mode::None)
        throw Error(Error::Kind::Usage, "Não há edição pendente na tabela \"" + m_info.name + "\".", 0, m_info.name);
    // Checks the position as well, because set/setText index m_slots and m_assigned with it
    // directly.
    if (position < 0 || position >= static_cast<int>(m_slots.size()))
        throw Error(Error::Kind::NotFound, "Coluna inexistente na tabela \"" + m_info.name + "\".", 0, m_info.name);
}

void Cursor::badValue(int position, std::string_view why) const
{
    throw Error(Error::Kind::Usage,
                "Valor inválido para a coluna \"" + m_info.fields[position].name + "\" da tabela \"" + m_info.name
                    + "\": " + std::string(why) + ".",
                0, m_info.name + "." + m_info.fields[position].name);
}

void Cursor::clearEdit()
{
    m_mode = Mode::None;
    std::fill(m_assigned.begin(), m_assigned.end(), false);
}

void Cursor::setSlot(int position, std::string text)
{
    Slot& slot = m_slots[position];
    slot.null = false;
    slot.borrowed = false;
    slot.text = std::move(text);
}

void Cursor::assignText(int position, std::string_view text, bool borrow)
{
    // Text-like columns keep the string as given; numeric columns must parse, so "abc" into an
    // Integer column throws through badValue.
    const Family family = familyOf(m_info.fields[position].type);
    if (family == Family::Text || family == Family::Other) {
        Slot& slot = m_slots[position];
        slot.null = false;
        slot.borrowed = borrow;
        // A borrowed slot holds only a view, so the caller's text must outlive its use by
        // update().
        if (borrow)
            slot.view = text;
        else
            slot.text.assign(text);
        return;
    }
    const std::optional<double> number = parseNumber(text);
    if (!number)
        badValue(position, "\"" + std::string(text) + "\" não é um número");
    assignNumber(position, *number);
}

void Cursor::assignNumber(int position, double value)
{
    switch (familyOf(m_info.fields[position].type)) {
    case Family::Integer:
        // Written as a negated comparison so NaN fails too; larger magnitudes would not fit int64.
        if (!(std::fabs(value) < 9.2e18))
            badValue(position, "número fora do intervalo");
        setSlot(position, std::to_string(roundHalfEven(value)));
        return;
    case Family::Currency: {
        const std::optional<Currency> c = Currency::fromDouble(value);
        if (!c)
            badValue(position, "valor fora do intervalo da moeda");
        setSlot(position, c->toString());
        return;
    }
    // Real, Text and Other columns all take numberText's rendering.
    default: setSlot(position, numberText(value)); return;
    }
}

void Cursor::assignCurrency(int position, Currency value)
{
    switch (familyOf(m_info.fields[position].type)) {
    // Currency into an integer column is rounded through double, e.g. 2.5000 rounded by
    // roundHalfEven.
    case Family::Integer: setSlot(position, std::to_string(roundHalfEven(value.toDouble()))); return;
    case Family::Real: setSlot(position, numberText(value.toDouble())); return;
    default: setSlot(position, value.toString()); return;
    }
}

void Cursor::set(int position, const Value& value)
{
    requireEditing(position);
    // Null only marks the slot; its earlier text is ignored because value() is never read for null
    // slots.
    if (std::holds_alternative<Null>(value)) {
        m_slots[position].null = true;
        m_slots[position].borrowed = false;
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        assignText(position, *text, false);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        setSlot(position, std::to_string(*integer));
    } else if (const auto* real = std::get_if<double>(&value)) {
        assignNumber(position, *real);
    } else {
        // Any alternative not matched above is taken as Currency; std::get throws
        // bad_variant_access if it is not.
        assignCurrency(position, std::get<Currency>(value));
    }
    // Only assigned columns reach the INSERT, UPDATE or COPY column lists.
    m_assigned[position] = true;
}

void Cursor::setText(int position, std::string_view text, bool borrow)
{
    requireEditing(position);
    assignText(position, text, borrow);
    m_assigned[position] = true;
}

void Cursor::setCurrency(int position, Currency value)
{
    requireEditing(position);
    assignCurrency(position, value);
    m_assigned[position] = true;
}

// ---- Position

void Cursor::positionOn(const Result& result)
{
    // Expects a result whose columns 0 and 1 are ctid and the order value as text.
    if (result.rows() == 0) {
        m_at = At::Nothing;
        return;
    }
    m_at = At::Row;
    m_ctid = result.text(0, 0);
    m_orderValue = result.text(0, 1);
}

void Cursor::moveFirst()
{
    clearEdit();
    // Forcing Unknown makes position() query again instead of keeping an earlier row.
    m_at = At::Unknown;
    position();
}

void Cursor::moveNext()
{
    position();
    // A Key position has no ctid or order value yet, so it is found on the server first.
    if (m_at == At::Key)
        resolveKey();
    if (m_at == At::Nothing)
        throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + m_info.name + "\".", 0, m_info.name);
    clearEdit();
    // The previous order value is cast back to the order column's type; with ctid order, "(0,5)"
    // leads to the first row whose ctid is > '(0,5)'::tid.
    const std::string type = m_info.orderColumn.empty() ? "tid" : "bigint";
    positionOn(m_session->exec("SELECT ctid::text, " + m_order + "::text FROM " + m_info.qualified + " WHERE " + m_order
                                   + " > $1::" + type + " ORDER BY " + m_order + " LIMIT 1",
                               Parameters{m_orderValue}, "ler a tabela", m_info.name));
}

void Cursor::setIndex(std::string_view name)
{
    for (std::size_t i = 0; i < m_info.indexes.size(); ++i) {
        const Index& index = m_info.indexes[i];
        if (index.fields.empty())
            continue;
        // Index names are matched ignoring ASCII case, and indexes without fields are skipped.
        std::string a(index.name), b(name);
        for (char& c : a)
            c = asciiLower(c);
        for (char& c : b)
            c = asciiLower(c);
        if (a != b)
            continue;
        const int key = fieldIndex(index.fields.front());
        // The search goes on, so a later index of the same name may still match.
        if (key < 0)
            continue; // an index on an expression the cursor cannot seek by
        // An open batch merges on the previous index's key, so it is flushed before the key
        // changes.
        if (m_batchOpen)
            flushBulk();
        m_indexPosition = static_cast<int>(i);
        m_indexName = index.name;
        m_keyColumn = key;
        m_keyIgnoresCase = index.ignoreCase;
        // The cached hashes belong to the old key column and are dropped; the next eligible seek
        // reloads them.
        m_known.clear();
        m_knownLoaded = false;
        return;
    }
    throw Error(Error::Kind::NotFound,
                "O índice \"" + std::string(name) + "\" não existe na tabela \"" + m_info.name + "\".", 0,
                std::string(name));
}

std::string Cursor::compared(const std::string& operand) const
{
    // Applied to both sides of a comparison, so column and operand are folded the same way.
    return m_keyIgnoresCase ? caseBlindKey(operand) : operand;
}

bool Cursor::bulkEligible() const
{
    // Only inside a transaction: a batch depends on the savepoint and on the ON COMMIT DROP
    // staging table.
    if (m_indexPosition < 0 || m_session->transactionDepth == 0)
        return false;
    const Index& index = m_info.indexes[m_indexPosition];
    // Needs a unique one-column index, so one key value identifies at most one row and ON CONFLICT
    // can target it.
    return index.unique && index.fields.size() == 1;
}

std::uint64_t Cursor::keyHash(std::string_view key)
{
    // Case-blind keys are lowercased into a reused buffer first, so "ab1" and "AB1" give the same
    // hash in loadKeys, seeks and update.
    if (!m_keyIgnoresCase)
        return std::hash<std::string_view>{}(key);
    m_scratch.assign(key);
    for (char& c : m_scratch)
        c = asciiLower(c);
    return std::hash<std::string_view>{}(m_scratch);
}

void Cursor::loadKeys()
{
    // Reused while no write has bumped the session's generation since it was loaded or adjusted.
    if (m_knownLoaded && m_knownGeneration == m_session->generation)
        return;
    // Staged rows must reach the table before its keys are read.
    if (m_batchOpen)
        flushBulk();
    m_known.clear();
    const std::string column = m_quoted[m_keyColumn];
    m_session->copyOut("COPY (SELECT " + column + " FROM " + m_info.qualified + " WHERE " + column
                           + " IS NOT NULL) TO STDOUT",
                       "ler os códigos da tabela", [&](std::string_view line) {
                           // COPY text output escapes special bytes with backslashes; lines
                           // without one are hashed as they are, avoiding a copy.
                           if (line.find('\\') == std::string_view::npos)
                               m_known.insert(keyHash(line));
                           else
                               m_known.insert(keyHash(unescapeCopyText(line)));
                       });
    m_knownLoaded = true;
    m_knownGeneration = m_session->generation;
}

void Cursor::seekText(std::string_view comparison, std::string_view key)
{
    clearEdit();
    if (m_indexPosition < 0)
        throw Error(Error::Kind::Usage, "Nenhum índice foi escolhido para a busca na tabela \"" + m_info.name + "\".",
                    0, m_info.name);
    // Answered locally with no round trip: a hit becomes At::Key holding the code, and the row is
    // located on the server only when something needs it.
    if (comparison == "=" && bulkEligible()) {
        loadKeys();
        const bool found = m_known.contains(keyHash(key));
        m_noMatch = !found;
        m_at = found ? At::Key : At::Nothing;
        if (found)
            m_key.assign(key);
        return;
    }
    // Any other comparison, or a cursor not eligible for the cache, asks the server.
    serverSeek(comparison, std::string(key));
}

void Cursor::seek(std::string_view comparison, const Value& key)
{
    // Text keys take the path that can use the cached hashes.
    if (const auto* text = std::get_if<std::string>(&key)) {
        seekText(comparison, *text);
        return;
    }
    clearEdit();
    if (m_indexPosition < 0)
        throw Error(Error::Kind::Usage, "Nenhum índice foi escolhido para a busca na tabela \"" + m_info.name + "\".",
                    0, m_info.name);
    // A Null key leaves the operand empty, and serverSeek then reports no match without querying.
    std::optional<std::string> operand;
    if (const auto* integer = std::get_if<std::int64_t>(&key))
        operand = std::to_string(*integer);
    else if (const auto* real = std::get_if<double>(&key))
        operand = numberText(*real);
    else if (const auto* c = std::get_if<Currency>(&key))
        operand = c->toString();
    serverSeek(comparison, operand);
}

void Cursor::serverSeek(std::string_view comparison, const std::optional<std::string>& key)
{
    if (std::find(std::begin(kComparisons), std::end(kComparisons), comparison) == std::end(kComparisons))
        throw Error(Error::Kind::Usage, "Comparação de busca inválida: \"" + std::string(comparison) + "\".");
    m_at = At::Nothing;
    if (key) {
        const std::string column = compared(m_quoted[m_keyColumn]);
        const std::string operand = compared("$1::text");
        // "<" and "<=" sort descending so LIMIT 1 returns the nearest key below; seeking "<" "M"
        // gives the largest key under "M". ctid breaks ties.
        const bool descending = comparison == "<" || comparison == "<=";
        const std::string order = descending ? " DESC" : "";
        // Both sides are compared as text through $1::text.
        positionOn(m_session->exec("SELECT ctid::text, " + m_order + "::text FROM " + m_info.qualified + " WHERE "
                                       + column + "::text " + std::string(comparison) + " " + operand + " ORDER BY "
                                       + column + order + ", ctid" + order + " LIMIT 1",
                                   Parameters{*key}, "buscar o registro", m_info.name));
    }
    // Also reached for a Null key, where no query ran.
    m_noMatch = m_at == At::Nothing;
}

// The row a seek answered from the cached keys, found on the server.
void Cursor::resolveKey()
{
    // Runs an "=" server seek on the code kept by the cached seek, restoring the index position
    // afterwards.
    const std::string key = m_key;
    const int saved = m_indexPosition;
    serverSeek("=", key);
    m_indexPosition = saved;
    // Thrown when the server has no row for a code the cache reported.
    if (m_at == At::Nothing)
        throw Error(Error::Kind::NotFound,
                    "O registro de código \"" + key + "\" da tabela \"" + m_info.name + "\" não foi encontrado.", 0,
                    m_info.name);
}

void Cursor::edit()
{
    clearEdit();
    // An At::Key position is left unresolved, so canStage can stage an edit as an insert-or-update
    // by code.
    position();
    if (m_at == At::Nothing)
        throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + m_info.name + "\" para editar.", 0,
                    m_info.name);
    m_mode = Mode::Edit;
}

void Cursor::addNew()
{
    clearEdit();
    // No current row is needed to add, and the position is kept.
    m_mode = Mode::Add;
}

// ---- Storing

bool Cursor::canStage() const
{
    // The key column must be assigned and not null, because it decides the ON CONFLICT merge.
    if (!bulkEligible() || !m_assigned[m_keyColumn] || m_slots[m_keyColumn].null)
        return false;
    // An edit is staged only from a cached seek; an edit of a row reached by moving or a server
    // seek is written directly.
    if (m_mode == Mode::Edit && m_at != At::Key)
        return false;
    // One COPY carries a fixed column list, so a row assigning other columns cannot join the open
    // batch.
    if (m_batchOpen && m_batchColumns != m_assigned)
        return false;
    return true;
}

void Cursor::update()
{
    if (m_mode == Mode::None)
        throw Error(Error::Kind::Usage, "Não há edição pendente na tabela \"" + m_info.name + "\".", 0, m_info.name);
    // Clears the edit state on every exit from update, including exceptions.
    struct ClearOnExit {
        Cursor& cursor;
        ~ClearOnExit() { cursor.clearEdit(); }
    } clear{*this};
    const bool any = std::find(m_assigned.begin(), m_assigned.end(), true) != m_assigned.end();
    // An edit that assigned nothing writes nothing; an add with nothing assigned still inserts
    // default values.
    if (m_mode == Mode::Edit && !any)
        return;

    if (bulkEligible() && m_assigned[m_keyColumn] && !m_slots[m_keyColumn].null) {
        loadKeys();
        const std::string_view key = m_slots[m_keyColumn].value();
        const std::uint64_t hash = keyHash(key);
        // Staged rows are marked in m_known, so a code already stored or staged earlier in this
        // batch is rejected before the server sees it.
        if (m_mode == Mode::Add && m_known.contains(hash))
            throw Error(Error::Kind::Constraint,
                        "Já existe um registro com o código \"" + std::string(key) + "\" na tabela \"" + m_info.name
                            + "\" (índice " + m_indexName + ").",
                        0, m_info.name);
        // An edit that changes the code of the row is not an insert-or-update
        // by that code.
        if (m_mode == Mode::Edit && m_at == At::Key && keyHash(m_key) != hash) {
            storeDirect();
            return;
        }
        // After this flush, m_batchOpen is false and canStage can start a new batch with the
        // current columns.
        if (m_batchOpen && m_batchColumns != m_assigned)
            flushBulk();
        if (canStage()) {
            stageRow();
            return;
        }
    }
    storeDirect();
}

void Cursor::stageRow()
{
    if (!m_batchOpen) {
        // settle is called before the savepoint and staging table are created.
        m_session->settle();
        // The session counter keeps staging table names unique within the session.
        m_stage = "brimora_stage_" + std::to_string(++m_session->stagingTables);
        std::string columns;
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            if (m_assigned[i])
                columns += ", " + m_quoted[i];
        // The batch is a step of its own: when it cannot be merged, the
        // transaction goes on without it and the commit says so.
        m_session->control("SAVEPOINT brimora_batch", "preparar a gravação em lote");
        // WITH NO DATA copies only the column types of the assigned columns; ON COMMIT DROP
        // removes the table even when no merge runs.
        m_session->exec("CREATE TEMP TABLE " + m_stage + " ON COMMIT DROP AS SELECT " + columns.substr(2) + " FROM "
                            + m_info.qualified + " WITH NO DATA",
                        "preparar a gravação em lote", m_info.name);
        m_session->copyInBegin("COPY " + m_stage + " (" + columns.substr(2) + ") FROM STDIN",
                               "gravar os registros em lote");
        m_batchOpen = true;
        m_batchColumns = m_assigned;
        m_staged = 0;
        m_batchRepeats = false;
        // Registers this cursor as the session's open bulk writer; flushBulk and abandonBulk
        // remove it.
        m_session->bulk = this;
        // Starting the batch is no change to the table's keys.
        m_knownGeneration = m_session->generation;
    }
    // A mark already set means this code was staged earlier in the same batch, which switches
    // mergeBatch to DISTINCT ON.
    if (m_known.mark(keyHash(m_slots[m_keyColumn].value())))
        m_batchRepeats = true;
    ++m_staged;
    bool first = true;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_assigned[i])
            continue;
        // Columns are tab-separated in COPY text format, with \N for null and appendCopyText
        // escaping the rest.
        if (!std::exchange(first, false))
            m_copy += '\t';
        if (m_slots[i].null)
            m_copy += "\\N";
        else
            appendCopyText(m_copy, m_slots[i].value());
    }
    m_copy += '\n';
    // Smaller than a socket's buffer, so that the server reads one piece
    // while the next is being made instead of each waiting for the other.
    if (m_copy.size() >= (1u << 15)) {
        m_session->copyInPut(m_copy, "gravar os registros em lote");
        m_copy.clear();
    }
}

void Cursor::flushBulk()
{
    if (!m_batchOpen)
        return;
    // Closed before the work starts, so a failure below or a reentrant call does not try to merge
    // the same batch again.
    m_batchOpen = false;
    if (m_session->bulk == this)
        m_session->bulk = nullptr;
    // Moved out, then cleared, because a moved-from string is only guaranteed to be valid, not
    // empty.
    const std::string rows = std::move(m_copy);
    m_copy.clear();
    try {
        if (!rows.empty())
            m_session->copyInPut(rows, "gravar os registros em lote");
        m_session->copyInEnd("gravar os registros em lote");
        mergeBatch();
        m_session->control("RELEASE SAVEPOINT brimora_batch", "gravar os registros em lote");
    } catch (...) {
        // Undoes the staging table and any partial merge. The cached hashes include staged codes
        // that were never stored, so they are marked for reload.
        m_session->execQuietly("ROLLBACK TO SAVEPOINT brimora_batch; RELEASE SAVEPOINT brimora_batch");
        m_knownLoaded = false;
        throw;
    }
    // Marks only describe the batch just merged; clearing them lets the next batch detect repeats
    // from scratch.
    if (m_batchRepeats || m_staged > 0)
        m_known.clearMarks();
    m_knownGeneration = m_session->generation;
}

void Cursor::mergeBatch()
{
    // Builds the assigned column list and an "x = EXCLUDED.x" assignment for each column.
    std::string columns;
    std::string updates;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_batchColumns[i])
            continue;
        columns += (columns.empty() ? "" : ", ") + m_quoted[i];
        updates += (updates.empty() ? "" : ", ") + m_quoted[i] + " = EXCLUDED." + m_quoted[i];
    }
    const std::string& keyText = m_info.firstKeys[m_indexPosition];
    // For a case-blind index, the conflict target is the index's own key expression in
    // parentheses, so ON CONFLICT matches that index.
    const std::string key = m_keyIgnoresCase ? "(" + keyText + ")" : m_quoted[m_keyColumn];
    // A code met twice in the batch: its last record decides the row, as
    // the second record updates the row the first stored. One COPY fills
    // the fresh staging table in the order it sends the rows.
    const std::string source = m_batchRepeats ? "SELECT DISTINCT ON (" + key + ") " + columns + " FROM " + m_stage
                                                    + " ORDER BY " + key + ", ctid DESC"
                                              : "SELECT " + columns + " FROM " + m_stage;
    // Without DISTINCT ON, a repeated code would make one INSERT ... ON CONFLICT update the same
    // row twice, which PostgreSQL refuses; with it, staging "A" priced 1 then 2 inserts only the
    // row priced 2.
    m_session->exec("INSERT INTO " + m_info.qualified + " (" + columns + ") " + source + " ON CONFLICT (" + key
                        + ") DO UPDATE SET " + updates,
                    "gravar os registros em lote", m_info.name);
    m_session->exec("DROP TABLE " + m_stage, "gravar os registros em lote");
}

void Cursor::abandonBulk() noexcept
{
    // Cannot throw, so nothing is merged: the buffer is dropped, the COPY cancelled and the
    // savepoint rolled back.
    if (!m_batchOpen)
        return;
    m_batchOpen = false;
    if (m_session->bulk == this)
        m_session->bulk = nullptr;
    m_copy.clear();
    m_session->copyInCancel();
    m_session->execQuietly("ROLLBACK TO SAVEPOINT brimora_batch; RELEASE SAVEPOINT brimora_batch");
    // The cached hashes still include the discarded staged codes, so they are reloaded later.
    m_knownLoaded = false;
}

void Cursor::storeDirect()
{
    // Staged rows go first, so the writes reach the table in the order they were made.
    if (m_batchOpen)
        flushBulk();
    Parameters values;
    std::string sql;
    const bool adding = m_mode == Mode::Add;
    if (adding) {
        std::string names;
        std::string places;
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (!m_assigned[i])
                continue;
            values.push_back(m_slots[i].null ? std::nullopt : std::optional<std::string>(m_slots[i].value()));
            names += (names.empty() ? "" : ", ") + m_quoted[i];
            // Placeholders are numbered as values are added: two assigned columns give "($1, $2)".
            places += (places.empty() ? "$" : ", $") + std::to_string(values.size());
        }
        sql = values.empty() ? "INSERT INTO " + m_info.qualified + " DEFAULT VALUES"
                             : "INSERT INTO " + m_info.qualified + " (" + names + ") VALUES (" + places + ")";
        m_session->exec(sql, values, "incluir o registro", m_info.name);
        // m_keyColumn is -1 until an index is chosen; the check also keeps the cache in step with
        // this cursor's own insert.
        if (m_knownLoaded && m_keyColumn >= 0 && m_assigned[m_keyColumn] && !m_slots[m_keyColumn].null)
            m_known.insert(keyHash(m_slots[m_keyColumn].value()));
        // Records the current generation so the next loadKeys reuses the cache updated above.
        m_knownGeneration = m_session->generation;
        return;
    }
    // A cached seek has no ctid yet, so the row is found before it can be updated.
    if (m_at == At::Key)
        resolveKey();
    sql = "UPDATE " + m_info.qualified + " SET ";
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_assigned[i])
            continue;
        values.push_back(m_slots[i].null ? std::nullopt : std::optional<std::string>(m_slots[i].value()));
        sql += (values.size() == 1 ? "" : ", ") + m_quoted[i] + " = $" + std::to_string(values.size());
    }
    values.push_back(m_ctid);
    // An update in PostgreSQL gives the row a new ctid, so RETURNING fetches it for later reads
    // and edits.
    sql += " WHERE ctid = $" + std::to_string(values.size()) + "::tid RETURNING ctid::text";
    const Result result = m_session->exec(sql, values, "gravar o registro", m_info.name);
    // No row means the ctid no longer matches, because the row was updated or deleted elsewhere
    // since it was found.
    if (result.rows() == 0)
        throw Error(Error::Kind::NotFound,
                    "O registro atual da tabela \"" + m_info.name + "\" foi alterado ou excluído por outra estação.", 0,
                    m_info.name);
    m_ctid = result.text(0, 0);
    // The row's code may have changed: the cached codes are read again.
    m_knownLoaded = false;
}

// ---- Reading

Value Cursor::get(std::string_view column)
{
    // An unknown column throws NotFound before any query runs.
    const int position = requireColumn(column);
    this->position();
    if (m_at == At::Key)
        resolveKey();
    if (m_at == At::Nothing)
        throw Error(Error::Kind::Usage, "Não há registro atual na tabela \"" + m_info.name + "\".", 0, m_info.name);
    // Reads the one column by ctid as text, then converts it by the column's family.
    const Result row =
        m_session->exec("SELECT " + m_quoted[position] + "::text FROM " + m_info.qualified + " WHERE ctid = $1::tid",
                        Parameters{m_ctid}, "ler o registro", m_info.name);
    if (row.rows() == 0)
        throw Error(Error::Kind::NotFound, "O registro atual da tabela \"" + m_info.name + "\" foi excluído.", 0,
                    m_info.name);
    if (row.isNull(0, 0))
        return Null{};
    const std::string_view text = row.text(0, 0);
    switch (familyOf(m_info.fields[position].type)) {
    case Family::Text: return std::string(text);
    case Family::Currency:
        // Exact decimal parse; "12.34567" has five decimals, fails here, and is returned as text
        // at the end.
        if (auto c = currencyOf(text))
            return *c;
        break;
    case Family::Integer: {
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be consumed, so "12.5" is not read as 12.
        if (ec == std::errc() && end == text.data() + text.size())
            return value;
        break;
    }
    case Family::Real:
        if (auto value = parseNumber(text))
            return *value;
        break;
    default: break;
    }
    // Decimal columns give int64 when the text is a whole number ("12") and a double otherwise
    // ("12.5").
    if (m_info.fields[position].type == dbDecimal) {
        std::int64_t whole = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
        if (ec == std::errc() && end == text.data() + text.size())
            return whole;
        if (auto value = parseNumber(text))
            return *value;
    }
    // Any value that fits none of the conversions is returned as text.
    return std::string(text);
}

} // namespace brimora::dao::pg
