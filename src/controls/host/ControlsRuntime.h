#pragma once

#include "controls/host/PaintEnvironment.h"

#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace brimora::host {

class HostedControl;

// What the controls share across a program: the screen and the system
// colours the hosts paint for, the registry of controls found through
// window properties (ControlRegistry), and what a host implementation keeps
// for all its windows (hostState). The application makes one where it
// starts and keeps it to the end; a test program's support fixture makes
// one and resets it before every test. One exists at a time.
class ControlsRuntime {
public:
    ControlsRuntime();
    ~ControlsRuntime();
    ControlsRuntime(const ControlsRuntime&) = delete;
    ControlsRuntime& operator=(const ControlsRuntime&) = delete;

    // The one the program made. Asking in a program that made none throws
    // std::logic_error: the controls have no screen to paint for.
    static ControlsRuntime& current();
    static bool exists();

    // The screen starts as 1024 x 768 at 15 twips per pixel and the colours
    // as the classic scheme; the Qt host adopts the real screen on request.
    const PaintEnvironment& paintEnvironment() const { return m_paint; }
    void setScreenMetrics(const raster::ScreenMetrics& screen) { m_paint.screen = screen; }
    void setSystemColor(int index, RgbColor color);

    // Back to the start: the default screen and the classic colours.
    // Controls alive stay registered (they leave the registry themselves)
    // and neither control ids nor a host's window handles are reused.
    void reset();

    // One object of type T per runtime, made on first use: a host's tables
    // of windows and timers live here rather than in statics.
    template <typename T>
    T& hostState()
    {
        auto& slot = m_hostState[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    friend class ControlRegistry;

    PaintEnvironment m_paint;
    std::unordered_map<std::int32_t, HostedControl*> m_controls;
    std::int32_t m_nextControlId = 0x100;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_hostState;
};

} // namespace brimora::host
