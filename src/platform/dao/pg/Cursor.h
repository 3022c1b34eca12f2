#pragma once

// Internal to the database layer: the table cursor of the server engine.
//
// Inside a transaction, a seek "=" on a unique one-column index is answered
// from the keys the table held when the cursor first sought (read once, as
// one stream) and those the cursor stored since, and each stored row joins a
// COPY stream into a staging table. The rows are merged into the table by
// one insert-or-update on the index's key when anything else needs the
// server (another statement, a commit, closing the cursor) and every
// kBatchRows rows. A whole import is so one stream and a statement per batch,
// not a round trip per record. Outside a transaction, and for anything else,
// each operation is its own statement.
//
// The keys are kept as hashes (KeySet), since a seek must be answered
// before the record is stored and the caller counts what it found. What
// they cost in memory stays bounded (the set moves to a temporary file as
// it grows), as do the rows, the batch's keys and the stream's buffer.

#include "platform/dao/Types.h"
#include "platform/dao/pg/Catalog.h"
#include "platform/dao/pg/KeySet.h"
#include "platform/dao/pg/Session.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao::pg {

// The identity column a table without a key gets as the order of its rows.
inline constexpr std::string_view kOrderColumn = "brimora_ordem";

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

    void describe();
    void giveOrder();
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
    bool known(std::uint64_t hash);
    void remember(std::uint64_t hash);
    void keysLost(const Error& error);
    void loadKeys();
    bool canStage() const;
    void stageRow();
    void mergeBatch();
    void mergeFullBatch();
    void storeDirect();
    std::string compared(const std::string& operand) const;

    std::shared_ptr<Session> m_session;
    TableInfo m_info;
    std::vector<std::string> m_quoted;
    std::string m_order; // ORDER BY of table order
    bool m_orderTried = false;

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

    // The staging batch, merged whenever it holds kBatchRows rows, so that
    // what it must remember stays bounded.
    static constexpr std::int64_t kBatchRows = 65536;
    bool m_batchOpen = false;
    std::vector<bool> m_batchColumns;
    std::string m_stage;
    std::string m_copy;
    std::int64_t m_staged = 0;
    // Keys of the batch, to tell whether a code comes twice in it.
    HashSet m_batchKeys;
    bool m_batchRepeats = false;
};

} // namespace brimora::dao::pg
