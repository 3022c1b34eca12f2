/*
 * Keeps the registry's table inside the current ControlsRuntime. add hands out the next id and
 * records the pointer, find looks it up, and remove erases it.
 */
#include "controls/host/ControlRegistry.h"

#include "controls/host/ControlsRuntime.h"

namespace brimora::host {

std::int32_t ControlRegistry::add(HostedControl* control)
{
    ControlsRuntime& runtime = ControlsRuntime::current();
    // Post-increment, so each add gets a fresh, higher id.
    const std::int32_t id = runtime.m_nextControlId++;
    runtime.m_controls[id] = control;
    return id;
}

void ControlRegistry::remove(std::int32_t id)
{
    // A control outliving the program's runtime has nothing left to leave.
    if (ControlsRuntime::exists())
        ControlsRuntime::current().m_controls.erase(id);
}

HostedControl* ControlRegistry::find(std::int32_t id)
{
    // Throws std::logic_error through current() when no runtime exists.
    const auto& controls = ControlsRuntime::current().m_controls;
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
}

} // namespace brimora::host
