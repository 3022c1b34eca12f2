/*
 * Supplies the server engine's own versions of the wipe copy, the kept copy and the maintenance
 * that follows a run. A wipe copy does no work before or during the wipe. It reports its table as
 * kept only when the run committed. A kept copy checks for, reads and restores rows from that
 * table through an Engine. Maintenance opens the database at a location and compacts it, turning
 * any exception into a failure message.
 */
#include "platform/dao/pg/ServerOperations.h"

#include "platform/dao/Database.h"

namespace brimora::dao::pg {

namespace {

// Nothing to take beforehand: the wipe moves the rows into the table in one
// statement, and the table goes or stays with the run's transaction.
class ServerWipeCopy final : public WipeCopy {
public:
    explicit ServerWipeCopy(std::string_view table) : m_table(table) {}

    const std::string& name() const override { return m_table; }
    // The callback is ignored and never invoked here; the rows reach the copy through rowsGoTo
    // instead.
    void take(const std::function<void()>& /*copying*/) override {}
    std::string_view rowsGoTo() const override { return m_table; }
    Kept settle(bool committed) override
    {
        // Kept stays default-constructed unless the run committed, so an uncommitted run leaves no
        // table named to restore from.
        Kept kept;
        if (committed)
            kept.table = m_table;
        return kept;
    }

private:
    std::string m_table;
};

// The copy is a table beside the table: one statement puts its rows back,
// with their identity.
class ServerKeptCopy final : public KeptCopy {
public:
    ServerKeptCopy(Engine& engine, std::string_view table, std::string_view copy)
        : m_engine(engine), m_table(table), m_copy(copy)
    {
    }

    // Empty while the copy table exists, otherwise a Failure naming the copy; putBack throws this
    // same Failure.
    std::optional<Failure> missing() override
    {
        if (m_engine.hasTable(m_copy))
            return std::nullopt;
        return Failure("a tabela " + m_copy + ", a cópia feita antes de zerar a tabela, não existe mais; nada foi desfeito",
                       m_copy);
    }

    std::vector<std::string> texts(std::string_view column) override
    {
        // A vanished copy yields an empty list rather than an error; the column text is pasted
        // into the SQL unquoted, so it must already be a usable column expression.
        if (!m_engine.hasTable(m_copy))
            return {};
        return m_engine.texts("SELECT " + std::string(column) + " FROM " + m_copy);
    }

    std::int64_t putBack(std::string_view keyColumn, std::string_view skip) override
    {
        // Checks for the copy first, so a missing copy raises the same Failure that missing()
        // reports.
        if (auto failure = missing())
            throw *failure;
        const std::string key(keyColumn);
        // Copies every row of the copy back except those whose key matches a codigo value in the
        // table named by skip, both sides under the NOCASE collation; the count returned is
        // whatever Engine::execute returns for this insert.
        return m_engine.execute("INSERT INTO " + m_table + " SELECT * FROM " + m_copy + " WHERE NOT (" + key
                                + " COLLATE NOCASE) IN (SELECT (codigo COLLATE NOCASE) FROM " + std::string(skip) + ")");
    }

private:
    Engine& m_engine;
    std::string m_table;
    std::string m_copy;
};

} // namespace

std::unique_ptr<KeptCopy> keptCopy(Engine& engine, std::string_view table, std::string_view copyTable)
{
    return std::make_unique<ServerKeptCopy>(engine, table, copyTable);
}

std::unique_ptr<WipeCopy> wipeCopy(std::string_view copyTable)
{
    return std::make_unique<ServerWipeCopy>(copyTable);
}

Maintenance maintain(const Location& location)
{
    Maintenance result;
    // done is set only after compact returns; any exception from opening or compacting leaves it
    // at its default and adds the message to failures.
    try {
        Database db = Database::open(location);
        db.compact();
        result.done = true;
    } catch (const std::exception& failure) {
        result.failures.emplace_back(
            std::string("a manutenção das tabelas no servidor falhou; os registros gravados estão nele: ")
            + failure.what());
    }
    return result;
}

} // namespace brimora::dao::pg
