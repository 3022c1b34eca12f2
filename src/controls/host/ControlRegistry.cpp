#include "controls/host/ControlRegistry.h"

#include <unordered_map>

namespace brimora::host {

namespace {
std::unordered_map<std::int32_t, HostedControl*>& table()
{
    static std::unordered_map<std::int32_t, HostedControl*> t;
    return t;
}
std::int32_t g_next = 0x100;
} // namespace

std::int32_t ControlRegistry::add(HostedControl* control)
{
    std::int32_t id = g_next++;
    table()[id] = control;
    return id;
}

void ControlRegistry::remove(std::int32_t id)
{
    table().erase(id);
}

HostedControl* ControlRegistry::find(std::int32_t id)
{
    auto it = table().find(id);
    return it == table().end() ? nullptr : it->second;
}

} // namespace brimora::host
