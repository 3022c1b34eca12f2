#pragma once

#include "common/OleColor.h"
#include "common/Rect.h"
#include "controls/host/Dialogs.h"
#include "controls/host/PropertyBag.h"
#include "platform/raster/DeviceContext.h"
#include "platform/raster/Font.h"
#include "platform/raster/Region.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brimora::host {

// Pointer codes a host knows: the standard pointers 0 to 15, and the
// control's own MouseIcon.
inline constexpr std::int16_t kCustomMousePointer = 99;
constexpr bool isKnownMousePointer(std::int16_t code)
{
    return (code >= 0 && code <= 15) || code == kCustomMousePointer;
}

// A window as the controls see it. 0 is no window. Handles are opaque and
// never reused within a process.
using WindowHandle = std::uintptr_t;

// Windows message numbers a control may post.
inline constexpr std::uint32_t kWmKeyDown = 0x0100;
inline constexpr std::uint32_t kWmTimer = 0x0113;

// (window, message, timer id, time in milliseconds)
using TimerProc = std::function<void(WindowHandle, std::uint32_t, std::uintptr_t, std::uint32_t)>;

// Everything a control needs of the window or designer holding it. One
// host serves one control instance; the window-level services (timers,
// window properties, cursor, posting) act on whatever window handle they
// are given.
class ControlHost {
public:
    virtual ~ControlHost() = default;

    // Identity and mode.
    virtual WindowHandle window() const = 0;
    virtual WindowHandle containerWindow() const = 0;
    // True in a designer, False at run time.
    virtual bool designMode() const = 0;
    virtual std::string displayName() const = 0;

    // Ambient properties; the control hears of a change through
    // HostedControl::ambientChanged with the property's name.
    virtual OleColor ambientBackColor() const = 0;
    virtual bool ambientDisplayAsDefault() const = 0;
    virtual raster::FontDesc ambientFont() const = 0;
    // The back colour of the object the control sits on.
    virtual OleColor parentBackColor() const = 0;

    // Surface: the client area in pixels and a drawing context on it, of
    // the client size. What is drawn there shows after refresh().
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
    // The screen's size and twips per pixel are raster::screenMetrics(),
    // which the Qt host fills from the real screen.

    // Host-held properties.
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual raster::FontDesc font() const = 0;
    virtual void setFont(const raster::FontDesc& font) = 0;
    virtual OleColor foreColor() const = 0;
    virtual void setForeColor(OleColor color) = 0;
    // The surface's background colour: setting it clears the surface to
    // it, and a surface made anew at another size starts in it. Until a
    // control sets one, a new surface's pixels are the host's matter.
    virtual OleColor backColor() const = 0;
    virtual void setBackColor(OleColor color) = 0;
    virtual std::int16_t mousePointer() const = 0;
    // Throws HostError ("Invalid property value") for a code that is not
    // isKnownMousePointer.
    virtual void setMousePointer(std::int16_t code) = 0;
    virtual PicturePtr mouseIcon() const = 0;
    // Throws HostError for a picture that is neither an icon nor a cursor.
    virtual void setMouseIcon(PicturePtr icon) = 0;
    // The characters whose Alt-combinations reach the control as access
    // keys; empty clears them.
    virtual std::string accessKeys() const = 0;
    virtual void setAccessKeys(const std::string& keys) = 0;

    // The control names a stored key that changed; the design is dirty.
    virtual void propertyChanged(std::string_view key) = 0;

    // Mouse capture of the control's window, and the window that holds the
    // capture now (0: none), whichever it is.
    virtual void setCapture() = 0;
    virtual void releaseCapture() = 0;
    virtual WindowHandle captureWindow() const = 0;

    // Keyboard focus of the control's window. Giving it to a disabled
    // control does nothing.
    virtual void setFocus() = 0;
    virtual bool hasFocus() const = 0;

    // Timers belong to a window; the same id on two windows is two timers.
    // Setting an existing timer again replaces its interval and callback.
    virtual void setTimer(WindowHandle window, std::uintptr_t id, int intervalMs, TimerProc proc) = 0;
    virtual void killTimer(WindowHandle window, std::uintptr_t id) = 0;

    // Named 32-bit values attached to a window; an absent one reads 0.
    virtual void setWindowProp(WindowHandle window, std::string_view name, std::int32_t value) = 0;
    virtual std::int32_t windowProp(WindowHandle window, std::string_view name) const = 0;
    virtual void removeWindowProp(WindowHandle window, std::string_view name) = 0;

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

    // Message boxes and the open-file dialog.
    virtual Dialogs& dialogs() = 0;
    int messageBox(const MessageBoxRequest& request) { return dialogs().messageBox(request); }
};

} // namespace brimora::host
