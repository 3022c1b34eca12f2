#pragma once

#include "controls/host/ControlHost.h"
#include "controls/host/HostedControl.h"
#include "controls/host/InputRouter.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brimora::host {

class MemoryHost;

// An in-memory screen shared by the hosts on it: windows with screen
// rectangles, parents and shapes in z-order, window properties, timers, the
// cursor, mouse capture, keyboard focus and posted messages. Nothing runs
// by itself: whoever drives it fires timers and handles posted messages
// when it wants to. Tests use it, and so do tools that render a control
// without a window system.
class MemoryDesktop {
public:
    struct Posted {
        WindowHandle window;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };

    // A new window above every existing one, a child of parent (0: none).
    WindowHandle createWindow(const Rect& screenRect, WindowHandle parent = 0);
    void destroyWindow(WindowHandle window);
    void moveWindow(WindowHandle window, const Rect& screenRect);
    Rect windowRect(WindowHandle window) const;
    // A shape in the window's own coordinates; none is the whole rectangle.
    void setWindowShape(WindowHandle window, std::optional<raster::Region> shape);
    const std::optional<raster::Region>& windowShape(WindowHandle window) const;
    void showWindow(WindowHandle window, bool visible);
    // Puts an existing window above every other.
    void bringToFront(WindowHandle window);
    // The topmost visible window whose rectangle and shape hold the point.
    WindowHandle windowFromPoint(Point screen) const;

    Point cursor() const { return m_cursor; }
    void setCursor(Point screen) { m_cursor = screen; }

    void setProp(WindowHandle window, std::string_view name, std::int32_t value);
    std::int32_t prop(WindowHandle window, std::string_view name) const;
    void removeProp(WindowHandle window, std::string_view name);
    bool hasProp(WindowHandle window, std::string_view name) const;
    // Names and values on a window, names in lower case.
    std::map<std::string, std::int32_t> props(WindowHandle window) const;

    void setTimer(WindowHandle window, std::uintptr_t id, int intervalMs, TimerProc proc);
    void killTimer(WindowHandle window, std::uintptr_t id);
    bool timerActive(WindowHandle window, std::uintptr_t id) const;
    int timerInterval(WindowHandle window, std::uintptr_t id) const;
    // Every timer due within the next ms milliseconds ticks, in time order;
    // returns the number of ticks delivered.
    int advance(int ms);

    void setCapture(WindowHandle window) { m_capture = window; }
    void releaseCapture(WindowHandle window);
    WindowHandle capture() const { return m_capture; }

    // The window with the keyboard focus; moving it tells the hosts of the
    // window that loses it and of the one that gains it, in that order.
    WindowHandle focus() const { return m_focus; }
    void setFocus(WindowHandle window);

    void post(const Posted& message) { m_posted.push_back(message); }
    const std::vector<Posted>& posted() const { return m_posted; }
    // Handles the queued messages in order, and those they post in turn, as
    // a message loop would: a key-down reaches the control of its window, an
    // arrow key posted to a container moves the focus among the enabled
    // controls on it (in the order they were made, wrapping round).
    // Returns the number handled.
    int dispatchPosted();

    // The screen and the system colours its hosts paint for: the default
    // screen and the classic scheme until changed.
    const PaintEnvironment& paintEnvironment() const { return m_paint; }
    void setScreenMetrics(const raster::ScreenMetrics& screen) { m_paint.screen = screen; }
    void setSystemColor(int index, RgbColor color);

    // The host whose control lives in a window (MemoryHost keeps this).
    void attachHost(WindowHandle window, MemoryHost* host);
    void detachHost(WindowHandle window);
    MemoryHost* hostOf(WindowHandle window) const;

private:
    struct Window {
        WindowHandle handle;
        WindowHandle parent = 0;
        Rect rect;
        std::optional<raster::Region> shape;
        bool visible = true;
        std::map<std::string, std::int32_t> props;
    };
    struct Timer {
        int interval;
        std::uint64_t due;
        TimerProc proc;
    };
    Window* find(WindowHandle window);
    const Window* find(WindowHandle window) const;

    std::vector<Window> m_windows; // bottom to top
    std::map<std::pair<WindowHandle, std::uintptr_t>, Timer> m_timers;
    std::vector<Posted> m_posted;
    std::map<WindowHandle, MemoryHost*> m_hosts;
    PaintEnvironment m_paint;
    Point m_cursor{-10000, -10000};
    WindowHandle m_capture = 0;
    WindowHandle m_focus = 0;
    WindowHandle m_nextHandle = 0x1000;
    std::uint64_t m_now = 0;
};

// A ControlHost in memory. It records what the control asks of it (reports,
// dialogs, access keys, refreshes) and lets its owner drive input the way
// a window would, through the same delivery rules as the Qt host
// (InputRouter): pointer input goes to the window holding the capture, or
// else to the window under the pointer; nothing while Enabled is False; a
// click only after a release over the control; the Windows order of a
// double click. Dialogs are answered by a ScriptedDialogs unless others
// are given.
class MemoryHost : public ControlHost {
public:
    // The control's window is created on the desktop at screenRect, above
    // the container (give 0 for a container of its own).
    MemoryHost(MemoryDesktop& desktop, const Rect& screenRect, WindowHandle container = 0);
    ~MemoryHost() override;

    MemoryDesktop& desktop() { return m_desktop; }
    // The control that hears this host's notifications (not owned).
    void attach(HostedControl* control);
    HostedControl* control() const { return m_router.control(); }

    // Settings a test may change.
    void setDesignMode(bool design) { m_design = design; }
    void setDisplayName(std::string name) { m_displayName = std::move(name); }
    // Changes the ambient back colour without telling the control.
    void setAmbientBackColor(OleColor color) { m_ambientBackColor = color; }
    // These notify the control, as a host does.
    void changeAmbientBackColor(OleColor color);
    void changeAmbientDisplayAsDefault(bool value);
    void changeAmbientFont(const raster::FontDesc& font);
    void setParentBackColor(OleColor color) { m_parentBackColor = color; }
    ScriptedDialogs& scriptedDialogs() { return m_scripted; }
    // Dialogs to use instead of the scripted ones (not owned; null: back).
    void setDialogs(Dialogs* dialogs) { m_dialogs = dialogs ? dialogs : &m_scripted; }
    // Changes the control's size and sends the resize notification.
    void resizeControl(int width, int height);

    // What the control did (its property reports are reports()).
    const std::vector<MessageBoxRequest>& messages() const { return m_scripted.messages(); }
    void clearMessages() { m_scripted.clearMessages(); }
    int refreshCount() const { return m_refreshCount; }
    int setWidthCount() const { return m_setWidthCount; }
    bool captured() const { return m_desktop.capture() == m_window; }
    const std::optional<raster::Region>& windowRegion() const { return m_desktop.windowShape(m_window); }
    const raster::Bitmap& surfaceBitmap() const { return *m_surface.bitmap(); }

    // Input, as the window system delivers it; each returns false when no
    // control was told (disabled, or the pointer elsewhere and not
    // captured). Positions are this control's client pixels; the cursor
    // moves there first. While another window holds the capture, pointer
    // input goes to that window's control instead.
    bool mouseDown(std::int16_t button, float x, float y, std::int16_t shift = 0);
    // Releases; sends the click when the release is over the control.
    bool mouseUp(std::int16_t button, float x, float y, std::int16_t shift = 0);
    bool mouseMove(std::int16_t button, float x, float y, std::int16_t shift = 0);
    // Press, release and click at a point.
    bool click(std::int16_t button, float x, float y);
    // Press, release, click, double click, release.
    bool doubleClick(float x, float y);
    bool keyDown(std::int16_t keyCode, std::int16_t shift = 0);
    bool keyPress(std::int16_t keyAscii);
    bool keyUp(std::int16_t keyCode, std::int16_t shift = 0);
    // Alt+character: delivered when the character is one of the access keys
    // (without regard to case).
    bool pressAccessKey(char32_t character);
    // Enter / Esc on the window: delivered when this host treats the
    // control as its default / cancel button.
    void setDefaultButton(bool isDefault) { m_default = isDefault; }
    void setCancelButton(bool isCancel) { m_cancel = isCancel; }
    bool pressEnter();
    bool pressEscape();
    // Moves the focus here; false when the control cannot take it.
    bool giveFocus();

    // ControlHost.
    WindowHandle window() const override { return m_window; }
    WindowHandle containerWindow() const override { return m_container; }
    bool designMode() const override { return m_design; }
    std::string displayName() const override { return m_displayName; }
    OleColor ambientBackColor() const override { return m_ambientBackColor; }
    bool ambientDisplayAsDefault() const override { return m_ambientDisplayAsDefault; }
    raster::FontDesc ambientFont() const override { return m_ambientFont; }
    OleColor parentBackColor() const override { return m_parentBackColor; }
    PaintEnvironment paintEnvironment() const override;
    int scaleWidth() const override;
    int scaleHeight() const override;
    raster::DeviceContext& surface() override { return m_surface; }
    void refresh() override { ++m_refreshCount; }
    void setWindowRegion(std::optional<raster::Region> region) override;
    void setWidth(int pixels) override;
    void setCapture() override { m_desktop.setCapture(m_window); }
    void releaseCapture() override { m_desktop.releaseCapture(m_window); }
    WindowHandle captureWindow() const override { return m_desktop.capture(); }
    void setFocus() override;
    bool hasFocus() const override { return m_desktop.focus() == m_window; }
    void setTimer(WindowHandle window, std::uintptr_t id, int intervalMs, TimerProc proc) override
    {
        m_desktop.setTimer(window, id, intervalMs, std::move(proc));
    }
    void killTimer(WindowHandle window, std::uintptr_t id) override { m_desktop.killTimer(window, id); }
    void setWindowProp(WindowHandle window, std::string_view name, std::int32_t value) override
    {
        m_desktop.setProp(window, name, value);
    }
    std::int32_t windowProp(WindowHandle window, std::string_view name) const override
    {
        return m_desktop.prop(window, name);
    }
    void removeWindowProp(WindowHandle window, std::string_view name) override { m_desktop.removeProp(window, name); }
    Point cursorPos() const override { return m_desktop.cursor(); }
    WindowHandle windowFromPoint(Point screen) const override { return m_desktop.windowFromPoint(screen); }
    Point screenToClient(Point screen) const override;
    void postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        m_desktop.post({window, message, wParam, lParam});
    }
    Dialogs& dialogs() override { return *m_dialogs; }

private:
    friend class MemoryDesktop;
    enum class Pointer { Down, Up, Move };
    // Delivers pointer input at a screen point to this host's control.
    bool deliverPointer(Pointer kind, std::int16_t button, std::int16_t shift, Point screen, float fx, float fy);
    bool routePointer(Pointer kind, std::int16_t button, float x, float y, std::int16_t shift);
    Point toScreen(float x, float y) const;
    void focusChanged(bool gained);
    bool canTakeFocus() const { return enabled() && m_router.control() != nullptr; }

    MemoryDesktop& m_desktop;
    WindowHandle m_window = 0;
    WindowHandle m_container = 0;
    bool m_ownsContainer = false;
    InputRouter m_router;
    raster::DeviceContext m_surface;
    ScriptedDialogs m_scripted;
    Dialogs* m_dialogs = &m_scripted;

    bool m_design = false;
    std::string m_displayName = "BotaoXP21";
    OleColor m_ambientBackColor{0x00FFFFFFu};
    bool m_ambientDisplayAsDefault = false;
    raster::FontDesc m_ambientFont;
    OleColor m_parentBackColor = kSysButtonFace;
    bool m_default = false;
    bool m_cancel = false;

    int m_refreshCount = 0;
    int m_setWidthCount = 0;
};

} // namespace brimora::host
