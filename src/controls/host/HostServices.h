#pragma once

#include "common/OleColor.h"
#include "common/Rect.h"
#include "controls/host/Dialogs.h"
#include "controls/host/PaintEnvironment.h"
#include "platform/raster/DeviceContext.h"
#include "platform/raster/Font.h"
#include "platform/raster/Region.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The services a control needs of its host, each a small interface of its
// own: who and where it is (ambient), what it draws on (surface), its
// input (capture, focus, cursor, posted messages), timers and window
// properties, and dialogs. The host-held properties have one shared
// implementation (HostProperties.h). A host implements them all through
// ControlHost; a part of a control may ask for just the one it uses.
namespace brimora::host {

// A window as the controls see it. 0 is no window. Handles are opaque and
// never reused within a process.
using WindowHandle = std::uintptr_t;

// Windows message numbers a control may post.
inline constexpr std::uint32_t kWmKeyDown = 0x0100;
inline constexpr std::uint32_t kWmTimer = 0x0113;

// (window, message, timer id, time in milliseconds)
using TimerProc = std::function<void(WindowHandle, std::uint32_t, std::uintptr_t, std::uint32_t)>;

// Identity, mode and the ambient properties of the container.
class ControlAmbient {
public:
    virtual ~ControlAmbient() = default;

    virtual WindowHandle window() const = 0;
    virtual WindowHandle containerWindow() const = 0;
    // True in a designer, False at run time.
    virtual bool designMode() const = 0;
    virtual std::string displayName() const = 0;

    // The control hears of a change through HostedControl::ambientChanged
    // with the property's name.
    virtual OleColor ambientBackColor() const = 0;
    virtual bool ambientDisplayAsDefault() const = 0;
    virtual raster::FontDesc ambientFont() const = 0;
    // The back colour of the object the control sits on.
    virtual OleColor parentBackColor() const = 0;
};

// The client area in pixels and a drawing context on it, of the client
// size. What is drawn there shows after refresh().
class ControlSurface {
public:
    virtual ~ControlSurface() = default;

    // The screen and the system colours to paint for, asked at each paint
    // so that a change shows at the next one.
    virtual PaintEnvironment paintEnvironment() const = 0;

    virtual int scaleWidth() const = 0;
    virtual int scaleHeight() const = 0;
    virtual raster::DeviceContext& surface() = 0;
    virtual void refresh() = 0;
    // Cuts the window to a shape (none: the whole rectangle). The host
    // redraws the window at once.
    virtual void setWindowRegion(std::optional<raster::Region> region) = 0;
    // Changes the control's width, in pixels; the resize notification that
    // follows arrives before this returns.
    virtual void setWidth(int pixels) = 0;
};

// Mouse capture, keyboard focus, the cursor and posted messages.
class ControlInput {
public:
    virtual ~ControlInput() = default;

    // Mouse capture of the control's window, and the window that holds the
    // capture now (0: none), whichever it is.
    virtual void setCapture() = 0;
    virtual void releaseCapture() = 0;
    virtual WindowHandle captureWindow() const = 0;

    // Keyboard focus of the control's window. Giving it to a disabled
    // control does nothing.
    virtual void setFocus() = 0;
    virtual bool hasFocus() const = 0;

    // Screen cursor and the window under a screen point, honouring window
    // shapes.
    virtual Point cursorPos() const = 0;
    virtual WindowHandle windowFromPoint(Point screen) const = 0;
    virtual Point screenToClient(Point screen) const = 0;

    // Queues a message for a window; it is handled after the current
    // notification returns. A key-down reaches the window's control as a
    // key-down; an arrow key posted to a container moves the focus to the
    // next (right, down) or previous (left, up) control in it.
    virtual void postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;
};

// Timers and named values of any window, by handle.
class ControlTimers {
public:
    virtual ~ControlTimers() = default;

    // Timers belong to a window; the same id on two windows is two timers.
    // Setting an existing timer again replaces its interval and callback.
    virtual void setTimer(WindowHandle window, std::uintptr_t id, int intervalMs, TimerProc proc) = 0;
    virtual void killTimer(WindowHandle window, std::uintptr_t id) = 0;

    // Named 32-bit values attached to a window; an absent one reads 0.
    virtual void setWindowProp(WindowHandle window, std::string_view name, std::int32_t value) = 0;
    virtual std::int32_t windowProp(WindowHandle window, std::string_view name) const = 0;
    virtual void removeWindowProp(WindowHandle window, std::string_view name) = 0;
};

// Message boxes and the open-file dialog.
class ControlDialogs {
public:
    virtual ~ControlDialogs() = default;

    virtual Dialogs& dialogs() = 0;
    int messageBox(const MessageBoxRequest& request) { return dialogs().messageBox(request); }
};

} // namespace brimora::host
