#pragma once

#include <cstdint>

namespace brimora::host {

class HostedControl;

// Window properties hold 32-bit values, too small for a pointer. A control
// that must be found through one registers here and stores its id; an id
// whose control is gone finds nothing, so a stale window property can
// never reach freed memory. Ids are never reused within a process. The
// table belongs to the program's ControlsRuntime.
class ControlRegistry {
public:
    static std::int32_t add(HostedControl* control);
    static void remove(std::int32_t id);
    static HostedControl* find(std::int32_t id);
};

} // namespace brimora::host
