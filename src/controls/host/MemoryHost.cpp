/*
 * Simulates a desktop in memory so controls can run without a real window system. MemoryDesktop
 * holds windows in z-order (the last in the list is on top), their shapes and named values, timers
 * driven by a virtual millisecond clock, and the capture, focus and posted-message queue. Each
 * MemoryHost puts one control in its own window under a container and registers itself with the
 * desktop under that window. The desktop calls back into the hosts for focus changes and posted
 * key-downs. A MemoryHost turns simulated mouse and keyboard calls into InputRouter calls,
 * redirecting pointer input to whichever host holds the capture.
 */
#include "controls/host/MemoryHost.h"

#include "common/NoCase.h"

#include <algorithm>
#include <cmath>

namespace brimora::host {

// ---- MemoryDesktop ------------------------------------------------------------

void MemoryDesktop::setSystemColor(int index, RgbColor color)
{
    // An index out of range is ignored. Only the low 24 bits of the colour are kept.
    if (index >= 0 && index < kSystemColorCount)
        m_paint.colors[static_cast<std::size_t>(index)] = RgbColor(color.value() & 0x00FFFFFFu);
}

MemoryDesktop::Window* MemoryDesktop::find(WindowHandle window)
{
    // A linear search by handle returns a pointer into m_windows, which stays valid only until the
    // list next changes.
    auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const Window& w) { return w.handle == window; });
    return it == m_windows.end() ? nullptr : &*it;
}

const MemoryDesktop::Window* MemoryDesktop::find(WindowHandle window) const
{
    // The const overload reuses the non-const search; the result is handed back as const.
    return const_cast<MemoryDesktop*>(this)->find(window);
}

WindowHandle MemoryDesktop::createWindow(const Rect& screenRect, WindowHandle parent)
{
    Window w;
    // Handles come from a counter that only rises, so a destroyed window's handle is not given out
    // again.
    w.handle = m_nextHandle++;
    w.parent = parent;
    w.rect = screenRect;
    // A new window is appended, which puts it on top of the z-order.
    m_windows.push_back(std::move(w));
    return m_windows.back().handle;
}

void MemoryDesktop::destroyWindow(WindowHandle window)
{
    // Destroying a window also drops its timers, gives up the capture or focus if it held them,
    // and forgets its host. The focus is simply cleared, so no lostFocus is sent.
    std::erase_if(m_windows, [&](const Window& w) { return w.handle == window; });
    std::erase_if(m_timers, [&](const auto& t) { return t.first.first == window; });
    if (m_capture == window)
        m_capture = 0;
    if (m_focus == window)
        m_focus = 0;
    m_hosts.erase(window);
}

void MemoryDesktop::moveWindow(WindowHandle window, const Rect& screenRect)
{
    if (Window* w = find(window))
        w->rect = screenRect;
}

Rect MemoryDesktop::windowRect(WindowHandle window) const
{
    const Window* w = find(window);
    // An unknown handle reads as an empty Rect.
    return w ? w->rect : Rect{};
}

void MemoryDesktop::setWindowShape(WindowHandle window, std::optional<raster::Region> shape)
{
    if (Window* w = find(window))
        w->shape = std::move(shape);
}

const std::optional<raster::Region>& MemoryDesktop::windowShape(WindowHandle window) const
{
    // A static empty optional lets an unknown window still be answered by reference.
    static const std::optional<raster::Region> none;
    const Window* w = find(window);
    return w ? w->shape : none;
}

void MemoryDesktop::showWindow(WindowHandle window, bool visible)
{
    if (Window* w = find(window))
        w->visible = visible;
}

void MemoryDesktop::bringToFront(WindowHandle window)
{
    auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const Window& w) { return w.handle == window; });
    if (it == m_windows.end())
        return;
    // Moving the window to the end of the list makes it the topmost.
    Window w = std::move(*it);
    m_windows.erase(it);
    m_windows.push_back(std::move(w));
}

WindowHandle MemoryDesktop::windowFromPoint(Point p) const
{
    // Windows are scanned from the top down, so the topmost visible window under the point wins.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        if (!it->visible || !it->rect.contains(p.x, p.y))
            continue;
        // The shape is tested in window-relative coordinates. A window at left 100, top 50 tests
        // point (130, 60) at (30, 10); a point outside the shape falls through to the windows
        // below.
        if (it->shape && !it->shape->contains(p.x - it->rect.left, p.y - it->rect.top))
            continue;
        return it->handle;
    }
    return 0;
}

void MemoryDesktop::setProp(WindowHandle window, std::string_view name, std::int32_t value)
{
    // Names are stored in lower case, so lookups ignore ASCII case.
    if (Window* w = find(window))
        w->props[lowerAscii(name)] = value;
}

std::int32_t MemoryDesktop::prop(WindowHandle window, std::string_view name) const
{
    const Window* w = find(window);
    if (!w)
        return 0;
    auto it = w->props.find(lowerAscii(name));
    // An absent name reads as 0. hasProp is the way to tell it from a stored 0.
    return it == w->props.end() ? 0 : it->second;
}

void MemoryDesktop::removeProp(WindowHandle window, std::string_view name)
{
    if (Window* w = find(window))
        w->props.erase(lowerAscii(name));
}

bool MemoryDesktop::hasProp(WindowHandle window, std::string_view name) const
{
    const Window* w = find(window);
    return w && w->props.count(lowerAscii(name)) != 0;
}

std::map<std::string, std::int32_t> MemoryDesktop::props(WindowHandle window) const
{
    const Window* w = find(window);
    return w ? w->props : std::map<std::string, std::int32_t>{};
}

void MemoryDesktop::setTimer(WindowHandle window, std::uintptr_t id, int intervalMs, TimerProc proc)
{
    // Assigning through the key replaces an existing timer. An interval of 0 or less is scheduled
    // 1 ms on, so at now 1000 it falls due at 1001.
    m_timers[{window, id}] =
        Timer{intervalMs, m_now + static_cast<std::uint64_t>(std::max(intervalMs, 1)), std::move(proc)};
}

void MemoryDesktop::killTimer(WindowHandle window, std::uintptr_t id)
{
    m_timers.erase({window, id});
}

bool MemoryDesktop::timerActive(WindowHandle window, std::uintptr_t id) const
{
    return m_timers.count({window, id}) != 0;
}

int MemoryDesktop::timerInterval(WindowHandle window, std::uintptr_t id) const
{
    auto it = m_timers.find({window, id});
    return it == m_timers.end() ? 0 : it->second.interval;
}

int MemoryDesktop::advance(int ms)
{
    // A negative advance is treated as 0.
    const std::uint64_t end = m_now + static_cast<std::uint64_t>(std::max(ms, 0));
    int ticks = 0;
    for (;;) {
        // The earliest due timer; a callback may add or kill timers.
        auto next = m_timers.end();
        // The earliest timer is searched for again on each pass, because a callback may have
        // changed the set. On equal due times, the first in iteration order wins.
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (next == m_timers.end() || it->second.due < next->second.due)
                next = it;
        // A timer due exactly at the end still fires.
        if (next == m_timers.end() || next->second.due > end)
            break;
        m_now = next->second.due;
        // The timer is rescheduled before its callback runs, so the callback can replace or kill
        // it. Example: from 0 with interval 30, advance(100) fires at 30, 60 and 90, returns 3,
        // and leaves it due at 120 with the clock at 100.
        next->second.due = m_now + static_cast<std::uint64_t>(std::max(next->second.interval, 1));
        auto key = next->first;
        TimerProc proc = next->second.proc; // the callback may kill its own timer
        ++ticks;
        // The time passed to the callback is the virtual clock truncated to 32 bits.
        proc(key.first, kWmTimer, key.second, static_cast<std::uint32_t>(m_now));
    }
    // The clock reaches the end even when no timer fired.
    m_now = end;
    return ticks;
}

void MemoryDesktop::releaseCapture(WindowHandle window)
{
    if (m_capture == window)
        m_capture = 0;
}

void MemoryDesktop::setFocus(WindowHandle window)
{
    // Setting focus to the window that already has it sends no notifications.
    if (window == m_focus)
        return;
    const WindowHandle old = m_focus;
    m_focus = window;
    // The old host hears of the loss first. The new host hears of the gain only if the focus is
    // still this window, since the loss handler may have moved it elsewhere.
    if (MemoryHost* h = hostOf(old))
        h->focusChanged(false);
    if (MemoryHost* h = hostOf(window); h && m_focus == window)
        h->focusChanged(true);
}

void MemoryDesktop::attachHost(WindowHandle window, MemoryHost* host)
{
    m_hosts[window] = host;
}
void MemoryDesktop::detachHost(WindowHandle window)
{
    m_hosts.erase(window);
}

MemoryHost* MemoryDesktop::hostOf(WindowHandle window) const
{
    auto it = m_hosts.find(window);
    return it == m_hosts.end() ? nullptr : it->second;
}

int MemoryDesktop::dispatchPosted()
{
    int handled = 0;
    while (!m_posted.empty()) {
        // The message is copied before it is erased, so the handlers below may post more. Those
        // are handled in this same call.
        const Posted p = m_posted.front();
        m_posted.erase(m_posted.begin());
        ++handled;
        // Every dequeued message counts toward the result, but only key-downs have any effect.
        if (p.message != kWmKeyDown)
            continue;
        const int vk = static_cast<int>(p.wParam);
        std::vector<WindowHandle> children;
        for (const Window& w : m_windows) {
            const MemoryHost* h = hostOf(w.handle);
            // Only visible child windows whose host can take the focus are candidates.
            if (w.parent == p.window && w.visible && h && h->canTakeFocus())
                children.push_back(w.handle);
        }
        // Window order is z-order; the order of making is the handle order.
        std::sort(children.begin(), children.end());
        if (const int step = focusStepForKey(vk); step != 0 && !children.empty()) {
            const auto n = static_cast<int>(children.size());
            const auto at = std::find(children.begin(), children.end(), m_focus);
            // The step wraps around. With 3 children, +1 from index 2 gives (2 + 1 + 3) % 3 = 0,
            // and -1 from 0 gives 2. When the focus is not among them, right/down goes to the
            // first and left/up to the last.
            const int next = at == children.end() ? (step > 0 ? 0 : n - 1)
                                                  : (static_cast<int>(at - children.begin()) + step + n) % n;
            setFocus(children[static_cast<std::size_t>(next)]);
        } else if (MemoryHost* h = hostOf(p.window)) {
            // Any other key, or an arrow sent to a window with no focusable children, reaches that
            // window's control as a key-down.
            h->keyDown(static_cast<std::int16_t>(vk));
        }
    }
    return handled;
}

// ---- MemoryHost ---------------------------------------------------------------

MemoryHost::MemoryHost(MemoryDesktop& desktop, const Rect& screenRect, WindowHandle container)
    : m_desktop(desktop)
    , m_router(*this)
{
    // Without a container, the host makes its own, 20 pixels larger on every side, and destroys it
    // with itself.
    if (container == 0) {
        container = desktop.createWindow(
            {screenRect.left - 20, screenRect.top - 20, screenRect.right + 20, screenRect.bottom + 20});
        m_ownsContainer = true;
    }
    m_container = container;
    m_window = desktop.createWindow(screenRect, container);
    desktop.attachHost(m_window, this);
    // The surface bitmap starts at the window's size.
    m_surface.selectBitmap(raster::Bitmap::create(screenRect.width(), screenRect.height()));
}

MemoryHost::~MemoryHost()
{
    // The host is detached before its window is destroyed.
    m_desktop.detachHost(m_window);
    m_desktop.destroyWindow(m_window);
    if (m_ownsContainer)
        m_desktop.destroyWindow(m_container);
}

void MemoryHost::attach(HostedControl* control)
{
    m_router.attach(control);
}

PaintEnvironment MemoryHost::paintEnvironment() const
{
    return m_desktop.paintEnvironment();
}

int MemoryHost::scaleWidth() const
{
    // The size is read from the desktop rectangle, so it follows every resizeControl.
    return m_desktop.windowRect(m_window).width();
}
int MemoryHost::scaleHeight() const
{
    return m_desktop.windowRect(m_window).height();
}

void MemoryHost::changeAmbientBackColor(OleColor color)
{
    m_ambientBackColor = color;
    // The new value is stored first, so a control reading the ambient property in its handler sees
    // it. Nothing is sent if no control is attached.
    if (HostedControl* c = control())
        c->ambientChanged("BackColor");
}

void MemoryHost::changeAmbientDisplayAsDefault(bool value)
{
    m_ambientDisplayAsDefault = value;
    if (HostedControl* c = control())
        c->ambientChanged("DisplayAsDefault");
}

void MemoryHost::changeAmbientFont(const raster::FontDesc& font)
{
    m_ambientFont = font;
    if (HostedControl* c = control())
        c->ambientChanged("Font");
}

void MemoryHost::resizeControl(int width, int height)
{
    Rect r = m_desktop.windowRect(m_window);
    // The top-left corner stays put; only the size changes.
    m_desktop.moveWindow(m_window, {r.left, r.top, r.left + width, r.top + height});
    const auto& held = heldBackColor();
    // A fresh bitmap replaces the surface, dropping what was drawn. It is filled with the
    // control's held back colour, resolved through the current system colours, or a default
    // RgbColor when none was set.
    m_surface.selectBitmap(raster::Bitmap::create(width, height, raster::PixelFormat::Color32,
                                                  held ? resolveColor(*held, paintEnvironment().colors) : RgbColor{}));
    // The control's resize runs before this returns, as setWidth's callers expect.
    if (HostedControl* c = control())
        c->resize();
}

void MemoryHost::setWindowRegion(std::optional<raster::Region> region)
{
    m_desktop.setWindowShape(m_window, std::move(region));
}

void MemoryHost::setWidth(int pixels)
{
    // Calls are counted so a test can check how often the control changed its width.
    ++m_setWidthCount;
    resizeControl(pixels, scaleHeight());
}

Point MemoryHost::screenToClient(Point screen) const
{
    Rect r = m_desktop.windowRect(m_window);
    return {screen.x - r.left, screen.y - r.top};
}

void MemoryHost::setFocus()
{
    // A host that cannot take the focus ignores the request.
    if (canTakeFocus())
        m_desktop.setFocus(m_window);
}

void MemoryHost::focusChanged(bool gained)
{
    if (gained)
        m_router.focusIn();
    else
        m_router.focusOut();
}

Point MemoryHost::toScreen(float x, float y) const
{
    Rect r = m_desktop.windowRect(m_window);
    // Coordinates are floored, not truncated: with the window at left 100, x = 3.7 gives 103 and x
    // = -0.5 gives 99.
    return {r.left + static_cast<int>(std::floor(x)), r.top + static_cast<int>(std::floor(y))};
}

bool MemoryHost::routePointer(Pointer kind, std::int16_t button, float x, float y, std::int16_t shift)
{
    const Point screen = toScreen(x, y);
    m_desktop.setCursor(screen);
    MemoryHost* target = this;
    // While any host holds the capture, the event goes to that host instead of this one.
    if (MemoryHost* holder = m_desktop.hostOf(m_desktop.capture()))
        target = holder;
    // Client positions keep their fraction; only the window changes.
    const Rect mine = m_desktop.windowRect(m_window);
    const Rect theirs = m_desktop.windowRect(target->m_window);
    // Positions are re-based into the target window. With this window at left 100 and the holder
    // at 40, x = 5.5 becomes 65.5.
    const float fx = x + static_cast<float>(mine.left - theirs.left);
    const float fy = y + static_cast<float>(mine.top - theirs.top);
    return target->deliverPointer(kind, button, shift, screen, fx, fy);
}

bool MemoryHost::deliverPointer(Pointer kind, std::int16_t button, std::int16_t shift, Point screen, float x, float y)
{
    // `over` comes from a desktop hit test, so a window on top of this one or a cut-away part of
    // its shape counts as not over.
    const bool over = m_desktop.windowFromPoint(screen) == m_window;
    switch (kind) {
    case Pointer::Down: return m_router.press(button, shift, x, y, over);
    case Pointer::Up: return m_router.release(button, shift, x, y, over);
    // For moves, the button argument is passed as the set of buttons held.
    case Pointer::Move: return m_router.move(button, shift, x, y, over);
    }
    return false;
}

bool MemoryHost::mouseDown(std::int16_t button, float x, float y, std::int16_t shift)
{
    return routePointer(Pointer::Down, button, x, y, shift);
}

bool MemoryHost::mouseUp(std::int16_t button, float x, float y, std::int16_t shift)
{
    return routePointer(Pointer::Up, button, x, y, shift);
}

bool MemoryHost::mouseMove(std::int16_t button, float x, float y, std::int16_t shift)
{
    return routePointer(Pointer::Move, button, x, y, shift);
}

bool MemoryHost::click(std::int16_t button, float x, float y)
{
    // If the press is not delivered, no release is sent.
    if (!mouseDown(button, x, y))
        return false;
    return mouseUp(button, x, y);
}

bool MemoryHost::doubleClick(float x, float y)
{
    // The sequence is MouseDown, MouseUp, Click, DblClick, and then a MouseUp with no second
    // Click. The double-click press skips the capture redirection.
    if (!click(kLeftButton, x, y))
        return false;
    const Point screen = toScreen(x, y);
    m_desktop.setCursor(screen);
    if (!m_router.doubleClick(m_desktop.windowFromPoint(screen) == m_window))
        return false;
    return mouseUp(kLeftButton, x, y);
}

bool MemoryHost::keyDown(std::int16_t keyCode, std::int16_t shift)
{
    return m_router.keyDown(keyCode, shift);
}
bool MemoryHost::keyPress(std::int16_t keyAscii)
{
    return m_router.keyPress(keyAscii);
}
bool MemoryHost::keyUp(std::int16_t keyCode, std::int16_t shift)
{
    return m_router.keyUp(keyCode, shift);
}

bool MemoryHost::pressAccessKey(char32_t character)
{
    return m_router.accessKey(character);
}

bool MemoryHost::pressEnter()
{
    // Enter goes only to a host marked as the window's default, and only if its control allows it.
    return m_default && m_router.defaultKey(13);
}
bool MemoryHost::pressEscape()
{
    return m_cancel && m_router.defaultKey(27);
}

bool MemoryHost::giveFocus()
{
    // Unlike setFocus, this reports whether the focus was requested. It still answers true when
    // the window already has the focus.
    if (!canTakeFocus())
        return false;
    m_desktop.setFocus(m_window);
    return true;
}

} // namespace brimora::host
