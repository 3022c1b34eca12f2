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
    void take(const std::function<void()>& /*copying*/) override {}
    std::string_view rowsGoTo() const override { return m_table; }
    Kept settle(bool committed) override
    {
        Kept kept;
        if (committed)
            kept.table = m_table;
        return kept;
    }

private:
    std::string m_table;
};

} // namespace

std::unique_ptr<WipeCopy> wipeCopy(std::string_view copyTable)
{
    return std::make_unique<ServerWipeCopy>(copyTable);
}

Maintenance maintain(const Location& location)
{
    Maintenance result;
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
