#pragma once

// Internal to the database layer: the table cursor of the server engine.
//
// Inside a transaction, a seek "=" on a unique one-column index is answered
// from the keys the table held when the cursor first sought (read once, as
// one stream) and those the cursor stored since, and each stored row joins a
// COPY stream into a staging table. The rows are merged into the table by
// one insert-or-update on the index's key when anything else needs the
// server: another statement, a commit, closing the cursor. A whole import is
// so one stream and one statement, not a round trip per record. Outside a
// transaction, and for anything else, each operation is its own statement.

#include "platform/dao/Types.h"
#include "platform/dao/pg/Catalog.h"
#include "platform/dao/pg/Session.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao::pg {

// Hashes of keys, 8 bytes a key: enough to say whether a code was met
// without holding the codes. Each key also carries one mark, so that a
// second set is not needed to tell which keys a batch holds already.
class KeySet {
public:
    bool contains(std::uint64_t hash) const;
    void insert(std::uint64_t hash);
    // Inserts when absent and marks; true when the key was marked already.
    bool mark(std::uint64_t hash);
    void clearMarks();
    void clear();
    std::size_t size() const { return m_count; }

private:
    static std::uint64_t identity(std::uint64_t hash) { return (hash | 2u) & ~std::uint64_t{1}; }
    std::uint64_t* find(std::uint64_t key, bool add);
    std::vector<std::uint64_t> m_slots;
    std::size_t m_count = 0;
};

class Cursor final : public BulkWriter {
public:
    Cursor(std::shared_ptr<Session> session, TableInfo info);
    ~Cursor() override;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const std::string& tableName() const { return m_info.name; }
    bool eof() const;
    bool noMatch() const { return m_noMatch; }
    void moveFirst();
    void moveNext();
    void setIndex(std::string_view name);
    const std::string& index() const { return m_indexName; }
    void seek(std::string_view comparison, const Value& key);
    void seekText(std::string_view comparison, std::string_view key);
    void edit();
    void addNew();
    void cancelUpdate() noexcept { clearEdit(); }
    bool isEditing() const { return m_mode != Mode::None; }
    int fieldIndex(std::string_view column) const;
    void set(int position, const Value& value);
    void setText(int position, std::string_view text, bool borrow);
    void setCurrency(int position, Currency value);
    void update();
    Value get(std::string_view column);

    void flushBulk() override;
    void abandonBulk() noexcept override;

private:
    // Unknown: not yet looked for (the first row is found when it is asked
    // for, not when the cursor opens: an import seeks and never asks).
    enum class At { Unknown, Nothing, Row, Key };
    enum class Mode { None, Edit, Add };
    struct Slot {
        bool null = true;
        bool borrowed = false;
        std::string text;
        std::string_view view;
        std::string_view value() const { return borrowed ? view : std::string_view(text); }
    };

    int requireColumn(std::string_view name) const;
    void requireEditing(int position) const;
    [[noreturn]] void badValue(int position, std::string_view why) const;
    void assignText(int position, std::string_view text, bool borrow);
    void assignNumber(int position, double value);
    void assignCurrency(int position, Currency value);
    void setSlot(int position, std::string text);
    void clearEdit();

    void positionOn(const Result& result);
    void serverSeek(std::string_view comparison, const std::optional<std::string>& key);
    void resolveKey();
    bool bulkEligible() const;
    std::uint64_t keyHash(std::string_view key);
    void loadKeys();
    bool canStage() const;
    void stageRow();
    void mergeBatch();
    void storeDirect();
    std::string compared(const std::string& operand) const;

    std::shared_ptr<Session> m_session;
    TableInfo m_info;
    std::vector<std::string> m_quoted;
    std::string m_order; // ORDER BY of table order

    int m_indexPosition = -1;
    std::string m_indexName;
    int m_keyColumn = -1;
    bool m_keyIgnoresCase = false;

    void position() const;
    mutable At m_at = At::Unknown;
    mutable std::string m_ctid;
    mutable std::string m_orderValue;
    std::string m_key;
    bool m_noMatch = false;

    Mode m_mode = Mode::None;
    std::vector<Slot> m_slots;
    std::vector<bool> m_assigned;

    // Keys of the table (hashes), valid while nobody else wrote through
    // the session since they were read.
    KeySet m_known;
    bool m_knownLoaded = false;
    std::uint64_t m_knownGeneration = 0;
    std::string m_scratch;

    // The staging batch.
    bool m_batchOpen = false;
    std::vector<bool> m_batchColumns;
    std::string m_stage;
    std::string m_copy;
    std::int64_t m_staged = 0;
    bool m_batchRepeats = false;
};

} // namespace brimora::dao::pg
