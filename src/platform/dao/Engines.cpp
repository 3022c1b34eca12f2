#include "platform/dao/Engine.h"

#include "platform/dao/file/FileEngine.h"
#include "platform/dao/file/FileOperations.h"
#include "platform/dao/pg/ServerEngine.h"
#include "platform/dao/pg/ServerOperations.h"

namespace brimora::dao {

std::vector<std::string> Engine::texts(std::string_view sql)
{
    std::vector<std::string> out;
    eachRow(sql, 1, [&](std::span<const std::optional<std::string_view>> row) {
        out.emplace_back(row.front().value_or(std::string_view()));
    });
    return out;
}

// The one place that knows every engine: a location names its engine, and
// a new engine is one more line here beside its own folder.
std::shared_ptr<Engine> openEngine(const Location& location, const OpenOptions& options)
{
    if (location.isServer())
        return pg::openServer(location, options);
    return file::openFile(location.path(), options);
}

std::shared_ptr<Engine> createEngine(const Location& location, const OpenOptions& options)
{
    if (location.isServer())
        return pg::openServer(location, options);
    return file::createFile(location.path(), options);
}

Maintenance maintainEngine(const Location& location, std::chrono::milliseconds wait,
                           const std::filesystem::path& leftover)
{
    if (location.isServer())
        return pg::maintain(location);
    return file::maintain(location.path(), wait, leftover);
}

} // namespace brimora::dao
