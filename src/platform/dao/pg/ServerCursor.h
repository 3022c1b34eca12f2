#pragma once

// Internal to the database layer: the table cursor of the server engine.
// Every operation is one parameterized statement, prepared on the session
// the first time and reused; the current row is known by its physical
// address (ctid) and the table's order.

#include "platform/dao/Engine.h"
#include "platform/dao/NumberText.h"
#include "platform/dao/Types.h"
#include "platform/dao/pg/Catalog.h"
#include "platform/dao/pg/Session.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::dao::pg {

// The identity column a table without a key gets as the order of its rows.
inline constexpr std::string_view kOrderColumn = "brimora_ordem";

class ServerCursor final : public EngineCursor {
public:
    ServerCursor(std::shared_ptr<Session> session, TableInfo info);
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    const std::string& tableName() const override { return m_info.name; }
    bool eof() const override;
    bool noMatch() const override { return m_noMatch; }
    void moveFirst() override;
    void moveNext() override;
    void setIndex(std::string_view name) override;
    const std::string& index() const override { return m_indexName; }
    void seek(std::string_view comparison, const Value& key) override;
    void seekText(std::string_view comparison, std::string_view key) override;
    void edit() override;
    void addNew() override;
    void cancelUpdate() noexcept override { clearEdit(); }
    bool isEditing() const override { return m_mode != Mode::None; }
    int fieldIndex(std::string_view column) const override;
    void set(int position, const Value& value) override;
    void setText(int position, std::string_view text, bool borrow) override;
    void setCurrency(int position, Currency value) override;
    void update() override;
    Value get(std::string_view column) const override;

private:
    // Unknown: not yet looked for (the first row is found when it is asked
    // for, not when the cursor opens: a caller that only seeks never asks).
    enum class At { Unknown, Nothing, Row };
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
    ColumnTarget target(int position) const;
    void assignText(int position, std::string_view text, bool borrow);
    void assignNumber(int position, double value);
    void assignCurrency(int position, Currency value);
    void setSlot(int position, std::string text);
    void clearEdit();

    void position() const;
    void positionOn(const Result& result) const;
    void serverSeek(std::string_view comparison, const std::optional<std::string>& key);
    void store();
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

    mutable At m_at = At::Unknown;
    mutable std::string m_ctid;
    mutable std::string m_orderValue;
    bool m_noMatch = false;

    Mode m_mode = Mode::None;
    std::vector<Slot> m_slots;
    std::vector<bool> m_assigned;
};

} // namespace brimora::dao::pg
