/*
 * Simulates a desktop and a control host, so controls can be driven without a window system.
 * TestDesktop keeps its windows in a list whose last entry is topmost, and gives each window
 * case-insensitive integer props. Its timers run on a virtual clock that moves only through
 * advance(). TestHost creates the control's window on a TestDesktop, plus a container if none is
 * given. Its mouse, key and access-key methods follow the same click, double-click and
 * Enter/Escape rules as the Qt widget. Each returns false when it delivered nothing.
 */
#include "controls/host/TestHost.h"

#include "controls/host/HostError.h"
#include "platform/raster/Picture.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace brimora::host {

namespace {

// Lowercases byte by byte. Window props use it so names match without regard to case.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// The same range the Qt host checks: 0 to 15, or 99.
bool isKnownMousePointer(std::int16_t code) { return (code >= 0 && code <= 15) || code == 99; }

// ---- TestDesktop ------------------------------------------------------------

TestDesktop::Window* TestDesktop::find(WindowHandle window)
{
    // A linear search. The returned pointer points into the vector, so adding, removing or
    // reordering windows invalidates it.
    auto it = std::find_if(m_windows.begin(), m_windows.end(),
                           [&](const Window& w) { return w.handle == window; });
    return it == m_windows.end() ? nullptr : &*it;
}

const TestDesktop::Window* TestDesktop::find(WindowHandle window) const
{
    // Reuses the non-const search, which changes nothing.
    return const_cast<TestDesktop*>(this)->find(window);
}

// Handles come from a rising counter. Each new window is appended, so it starts on top.
WindowHandle TestDesktop::createWindow(const Rect& screenRect)
{
    Window w;
    w.handle = m_nextHandle++;
    w.rect = screenRect;
    m_windows.push_back(std::move(w));
    return m_windows.back().handle;
}

void TestDesktop::destroyWindow(WindowHandle window)
{
    // Destroying a window also drops all its timers and releases mouse capture if it held it.
    std::erase_if(m_windows, [&](const Window& w) { return w.handle == window; });
    std::erase_if(m_timers, [&](const auto& t) { return t.first.first == window; });
    if (m_capture == window)
        m_capture = 0;
}

void TestDesktop::moveWindow(WindowHandle window, const Rect& screenRect)
{
    if (Window* w = find(window))
        w->rect = screenRect;
}

Rect TestDesktop::windowRect(WindowHandle window) const
{
    const Window* w = find(window);
    // An unknown window yields an empty Rect.
    return w ? w->rect : Rect{};
}

void TestDesktop::setWindowShape(WindowHandle window, std::optional<raster::Region> shape)
{
    if (Window* w = find(window))
        w->shape = std::move(shape);
}

const std::optional<raster::Region>& TestDesktop::windowShape(WindowHandle window) const
{
    // A static empty value lets a reference be returned for unknown windows.
    static const std::optional<raster::Region> none;
    const Window* w = find(window);
    return w ? w->shape : none;
}

void TestDesktop::showWindow(WindowHandle window, bool visible)
{
    if (Window* w = find(window))
        w->visible = visible;
}

void TestDesktop::bringToFront(WindowHandle window)
{
    auto it = std::find_if(m_windows.begin(), m_windows.end(),
                           [&](const Window& w) { return w.handle == window; });
    if (it == m_windows.end())
        return;
    // Moving the window to the end of the list makes it topmost for windowFromPoint.
    Window w = std::move(*it);
    m_windows.erase(it);
    m_windows.push_back(std::move(w));
}

WindowHandle TestDesktop::windowFromPoint(Point p) const
{
    // Walks from the top window down and skips hidden windows. The shape is tested in
    // window-relative coordinates: with the rect at left 100, top 50, the point (110, 60) tests
    // the shape at (10, 10). Returns 0 when no window matches.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        if (!it->visible || !it->rect.contains(p.x, p.y))
            continue;
        if (it->shape && !it->shape->contains(p.x - it->rect.left, p.y - it->rect.top))
            continue;
        return it->handle;
    }
    return 0;
}

void TestDesktop::setProp(WindowHandle window, std::string_view name, std::int32_t value)
{
    // Names are lowercased, so "Foo" and "FOO" share one prop.
    if (Window* w = find(window))
        w->props[lower(name)] = value;
}

std::int32_t TestDesktop::prop(WindowHandle window, std::string_view name) const
{
    const Window* w = find(window);
    if (!w)
        return 0;
    auto it = w->props.find(lower(name));
    return it == w->props.end() ? 0 : it->second;
}

void TestDesktop::removeProp(WindowHandle window, std::string_view name)
{
    if (Window* w = find(window))
        w->props.erase(lower(name));
}

bool TestDesktop::hasProp(WindowHandle window, std::string_view name) const
{
    const Window* w = find(window);
    return w && w->props.count(lower(name)) != 0;
}

std::map<std::string, std::int32_t> TestDesktop::props(WindowHandle window) const
{
    const Window* w = find(window);
    return w ? w->props : std::map<std::string, std::int32_t>{};
}

void TestDesktop::setTimer(WindowHandle window, std::uintptr_t id, int intervalMs, TimerProc proc)
{
    // Replaces any timer with the same window and id. The first tick is due one interval from now,
    // with intervals below 1 counted as 1: at now 500 with interval 0, it is due at 501.
    m_timers[{window, id}] = Timer{intervalMs, m_now + static_cast<std::uint64_t>(std::max(intervalMs, 1)),
                                   std::move(proc)};
}

void TestDesktop::killTimer(WindowHandle window, std::uintptr_t id) { m_timers.erase({window, id}); }

bool TestDesktop::timerActive(WindowHandle window, std::uintptr_t id) const
{
    return m_timers.count({window, id}) != 0;
}

int TestDesktop::timerInterval(WindowHandle window, std::uintptr_t id) const
{
    auto it = m_timers.find({window, id});
    return it == m_timers.end() ? 0 : it->second.interval;
}

// Fires due timers in due order, moving the clock to each due time, and returns the tick count. A
// negative ms is taken as 0. Example: an interval 30 timer set at time 0, then advance(100), fires
// at 30, 60 and 90, returns 3 and ends at 100.
int TestDesktop::advance(int ms)
{
    const std::uint64_t end = m_now + static_cast<std::uint64_t>(std::max(ms, 0));
    int ticks = 0;
    for (;;) {
        // The earliest due timer; a callback may add or kill timers.
        auto next = m_timers.end();
        // Because the comparison is strict, a tie goes to the timer first in map order, by window
        // and then by id.
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (next == m_timers.end() || it->second.due < next->second.due)
                next = it;
        if (next == m_timers.end() || next->second.due > end)
            break;
        m_now = next->second.due;
        // The timer is rescheduled before its callback runs, so a setTimer or killTimer inside the
        // callback decides what happens next.
        next->second.due = m_now + static_cast<std::uint64_t>(std::max(next->second.interval, 1));
        auto key = next->first;
        TimerProc proc = next->second.proc; // the callback may kill its own timer
        ++ticks;
        // The callback is given the virtual clock, truncated to 32 bits.
        proc(key.first, kWmTimer, key.second, static_cast<std::uint32_t>(m_now));
    }
    m_now = end;
    return ticks;
}

void TestDesktop::releaseCapture(WindowHandle window)
{
    // Only the window that holds capture can release it.
    if (m_capture == window)
        m_capture = 0;
}

// ---- TestHost ---------------------------------------------------------------

TestHost::TestHost(TestDesktop& desktop, const Rect& screenRect, WindowHandle container)
    : m_desktop(desktop)
{
    // With no container given, one is created 20 pixels larger on every side and is destroyed with
    // the host. Example: a control at {100, 100, 200, 150} gets a container at {80, 80, 220, 170}.
    if (container == 0) {
        container = desktop.createWindow(
            {screenRect.left - 20, screenRect.top - 20, screenRect.right + 20, screenRect.bottom + 20});
        m_ownsContainer = true;
    }
    m_container = container;
    m_window = desktop.createWindow(screenRect);
    // The surface bitmap matches the control window's size.
    m_surface.selectBitmap(raster::Bitmap::create(screenRect.width(), screenRect.height()));
}

TestHost::~TestHost()
{
    // destroyWindow also drops any timers still set on the window.
    m_desktop.destroyWindow(m_window);
    if (m_ownsContainer)
        m_desktop.destroyWindow(m_container);
}

// The scale is the window's size in pixels.
int TestHost::scaleWidth() const { return m_desktop.windowRect(m_window).width(); }
int TestHost::scaleHeight() const { return m_desktop.windowRect(m_window).height(); }

void TestHost::changeAmbientBackColor(OleColor color)
{
    m_ambientBackColor = color;
    if (m_control)
        m_control->ambientChanged("BackColor");
}

void TestHost::changeAmbientDisplayAsDefault(bool value)
{
    m_ambientDisplayAsDefault = value;
    if (m_control)
        m_control->ambientChanged("DisplayAsDefault");
}

void TestHost::changeAmbientFont(const raster::FontDesc& font)
{
    m_ambientFont = font;
    if (m_control)
        m_control->ambientChanged("Font");
}

void TestHost::resizeControl(int width, int height)
{
    // Keeps the top-left corner and replaces the surface bitmap. resize() is always sent, even
    // when the size is unchanged.
    Rect r = m_desktop.windowRect(m_window);
    m_desktop.moveWindow(m_window, {r.left, r.top, r.left + width, r.top + height});
    m_surface.selectBitmap(raster::Bitmap::create(width, height));
    if (m_control)
        m_control->resize();
}

void TestHost::setWindowRegion(std::optional<raster::Region> region)
{
    m_desktop.setWindowShape(m_window, std::move(region));
}

void TestHost::setWidth(int pixels)
{
    // Counts calls so a test can check how often the control set its width.
    ++m_setWidthCount;
    resizeControl(pixels, scaleHeight());
}

void TestHost::setMousePointer(std::int16_t code)
{
    if (!isKnownMousePointer(code))
        throw HostError("Invalid property value");
    m_mousePointer = code;
}

void TestHost::setMouseIcon(PicturePtr icon)
{
    // A null icon is always accepted. m_refuseMouseIcon makes even a real icon throw.
    if (icon && (m_refuseMouseIcon || icon->type() != raster::PictureType::Icon))
        throw HostError("Invalid picture");
    m_mouseIcon = std::move(icon);
}

Point TestHost::screenToClient(Point screen) const
{
    Rect r = m_desktop.windowRect(m_window);
    // Subtracts the window's top-left corner.
    return {screen.x - r.left, screen.y - r.top};
}

int TestHost::messageBox(const MessageBoxRequest& request)
{
    // Records the request and returns the configured answer instead of showing anything.
    m_messages.push_back(request);
    return m_messageAnswer;
}

void TestHost::moveCursorTo(float x, float y)
{
    Rect r = m_desktop.windowRect(m_window);
    // Coordinates are floored, so 10.7 becomes 10 and -0.5 becomes -1 before the window's corner
    // is added.
    m_desktop.setCursor({r.left + static_cast<int>(std::floor(x)), r.top + static_cast<int>(std::floor(y))});
}

bool TestHost::inside(float x, float y) const
{
    Rect r = m_desktop.windowRect(m_window);
    // Inside only if this window is topmost at the point, which also respects its shape. A point
    // covered by another window gives false.
    return m_desktop.windowFromPoint({r.left + static_cast<int>(std::floor(x)),
                                      r.top + static_cast<int>(std::floor(y))})
        == m_window;
}

bool TestHost::mouseDown(std::int16_t button, float x, float y, std::int16_t shift)
{
    if (!m_enabled || !m_control)
        return false;
    // The desktop cursor is moved first, so the control sees it at the event's position.
    moveCursorTo(x, y);
    m_pressedHere = true;
    m_control->mouseDown(button, shift, x, y);
    return true;
}

bool TestHost::mouseUp(std::int16_t button, float x, float y, std::int16_t shift)
{
    if (!m_enabled || !m_control)
        return false;
    moveCursorTo(x, y);
    // The same click rule as ControlWidget: a press here, a release over the window, and no double
    // click just before.
    const bool clicks = m_pressedHere && inside(x, y) && !m_afterDoubleClick;
    m_pressedHere = false;
    m_afterDoubleClick = false;
    m_control->mouseUp(button, shift, x, y);
    if (clicks)
        m_control->click();
    return true;
}

bool TestHost::mouseMove(std::int16_t button, float x, float y, std::int16_t shift)
{
    if (!m_enabled || !m_control)
        return false;
    moveCursorTo(x, y);
    m_control->mouseMove(button, shift, x, y);
    return true;
}

bool TestHost::click(std::int16_t button, float x, float y)
{
    // Press then release at the same point; this yields Click only if the point is inside the
    // window.
    if (!mouseDown(button, x, y))
        return false;
    return mouseUp(button, x, y);
}

bool TestHost::doubleClick(float x, float y)
{
    // Order: press, release with Click, dblClick, then a release with m_afterDoubleClick set,
    // which sends MouseUp without a second Click. No second press is sent, just as the Qt widget
    // gets none.
    if (!click(kLeftButton, x, y))
        return false;
    moveCursorTo(x, y);
    m_control->dblClick();
    m_afterDoubleClick = true;
    return mouseUp(kLeftButton, x, y);
}

bool TestHost::keyDown(std::int16_t keyCode, std::int16_t shift)
{
    if (!m_enabled || !m_control)
        return false;
    m_control->keyDown(keyCode, shift);
    return true;
}

bool TestHost::keyPress(std::int16_t keyAscii)
{
    if (!m_enabled || !m_control)
        return false;
    m_control->keyPress(keyAscii);
    return true;
}

bool TestHost::keyUp(std::int16_t keyCode, std::int16_t shift)
{
    if (!m_enabled || !m_control)
        return false;
    m_control->keyUp(keyCode, shift);
    return true;
}

bool TestHost::pressAccessKey(char character)
{
    if (!m_enabled || !m_control)
        return false;
    // Matches without regard to case. The code sent is the character as passed, so with keys "Ok",
    // pressing 'O' sends 79. Returns false when the character is not an access key.
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    for (char k : m_accessKeys) {
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(k))) == wanted) {
            std::int16_t code = static_cast<unsigned char>(character);
            m_control->accessKeyPress(code);
            return true;
        }
    }
    return false;
}

bool TestHost::pressEnter()
{
    // Requires the default flag and the control's consent, as the Qt host does for Enter.
    if (!m_enabled || !m_control || !m_default || !m_control->canBeDefault())
        return false;
    std::int16_t code = 13;
    m_control->accessKeyPress(code);
    return true;
}

bool TestHost::pressEscape()
{
    // Escape uses the cancel flag, but still asks canBeDefault, matching deliverAccessKey.
    if (!m_enabled || !m_control || !m_cancel || !m_control->canBeDefault())
        return false;
    std::int16_t code = 27;
    m_control->accessKeyPress(code);
    return true;
}

// No focus state is tracked; this only tells the control it got focus.
bool TestHost::giveFocus()
{
    if (!m_enabled || !m_control)
        return false;
    m_control->gotFocus();
    return true;
}

} // namespace brimora::host
