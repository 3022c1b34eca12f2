/*
 * Connects a hosted control to a Qt widget. A process-wide table gives each widget an integer
 * handle on first request. The timer table and the window-property calls locate their widget
 * through that handle. ControlWidget turns Qt paint, mouse, key and focus events into calls on the
 * control, but only after start() and while the host is enabled. QtControlHost runs the control's
 * lifecycle: setControl, then start with a bag or as new, then save. It also sends resize notices,
 * and it builds shortcuts for access keys, Enter and Escape. It keeps the cursor and the surface
 * bitmap in step with the widget.
 */
#include "controls/host/QtControlHost.h"

#include "controls/host/HostError.h"
#include "platform/raster/Picture.h"
#include "platform/raster/Screen.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <map>
#include <unordered_map>

namespace brimora::host {

// ---- Window handles -----------------------------------------------------------

namespace {

// Maps in both directions between widgets and handles. Handles count up from next and are never
// reused.
struct HandleTable {
    std::unordered_map<QWidget*, WindowHandle> byWidget;
    std::unordered_map<WindowHandle, QPointer<QWidget>> byHandle;
    WindowHandle next = 0x10000;
};

// A function-local static, so one table is built on first use and shared by every host in the
// process.
HandleTable& handles()
{
    static HandleTable t;
    return t;
}

// Keyed by window handle and timer id, so the same id can run on several windows at once. The
// QPointer becomes null if the widget that owns the timer deletes it.
struct TimerTable {
    std::map<std::pair<WindowHandle, std::uintptr_t>, QPointer<QTimer>> timers;
};

TimerTable& timers()
{
    static TimerTable t;
    return t;
}

// Names only the one button that changed in a press or release. Any other button gives 0.
std::int16_t buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    case Qt::MiddleButton: return kMiddleButton;
    default: return 0;
    }
}

// Combines every button held, for moves where several can be down. With left and right held, the
// result is kLeftButton | kRightButton.
std::int16_t buttonsCode(Qt::MouseButtons b)
{
    std::int16_t code = 0;
    if (b & Qt::LeftButton)
        code |= kLeftButton;
    if (b & Qt::RightButton)
        code |= kRightButton;
    if (b & Qt::MiddleButton)
        code |= kMiddleButton;
    return code;
}

// Only Shift, Control and Alt are reported. Other modifiers are dropped.
std::int16_t shiftCode(Qt::KeyboardModifiers m)
{
    std::int16_t code = 0;
    if (m & Qt::ShiftModifier)
        code |= kShiftMask;
    if (m & Qt::ControlModifier)
        code |= kCtrlMask;
    if (m & Qt::AltModifier)
        code |= kAltMask;
    return code;
}

// Any message other than a key-down reaches its window as this event.
class PostedMessageEvent : public QEvent {
public:
    // The type is registered on the first call only, so every PostedMessageEvent shares one type
    // id.
    static QEvent::Type type()
    {
        static const int t = QEvent::registerEventType();
        return static_cast<QEvent::Type>(t);
    }
    PostedMessageEvent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(type()), message(message), wParam(wParam), lParam(lParam)
    {
    }
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

} // namespace

// A null widget gives 0. A new widget gets the next handle on first lookup, and later lookups
// return that same handle.
WindowHandle QtControlHost::handleOf(QWidget* widget)
{
    if (!widget)
        return 0;
    HandleTable& t = handles();
    auto it = t.byWidget.find(widget);
    if (it != t.byWidget.end())
        return it->second;
    const WindowHandle h = t.next++;
    t.byWidget[widget] = h;
    t.byHandle[h] = widget;
    // When the widget is destroyed, both map entries are erased, along with the table entries for
    // every timer on that handle.
    QObject::connect(widget, &QObject::destroyed, [widget, h] {
        handles().byWidget.erase(widget);
        handles().byHandle.erase(h);
        for (auto it = timers().timers.begin(); it != timers().timers.end();) {
            if (it->first.first == h)
                it = timers().timers.erase(it);
            else
                ++it;
        }
    });
    return h;
}

// Twips per pixel is 1440 divided by the logical DPI, rounded. At 96 DPI it is 15, and at 144 DPI
// it is 10. A DPI that is not positive falls back to 15. With no primary screen, the metrics are
// left unchanged.
void QtControlHost::adoptScreenMetrics()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    raster::ScreenMetrics m;
    m.width = screen->geometry().width();
    m.height = screen->geometry().height();
    const double dpiX = screen->logicalDotsPerInchX();
    const double dpiY = screen->logicalDotsPerInchY();
    m.twipsPerPixelX = dpiX > 0 ? static_cast<int>(std::lround(1440.0 / dpiX)) : 15;
    m.twipsPerPixelY = dpiY > 0 ? static_cast<int>(std::lround(1440.0 / dpiY)) : 15;
    raster::setScreenMetrics(m);
}

// Returns nullptr for an unknown handle, and also when the widget has been deleted and the
// QPointer has gone null.
QWidget* QtControlHost::widgetOf(WindowHandle window)
{
    auto it = handles().byHandle.find(window);
    return it == handles().byHandle.end() ? nullptr : it->second.data();
}

// ---- Key codes --------------------------------------------------------------------

int virtualKeyFromQt(int key)
{
    // Letters and digits map to their uppercase character codes: Key_A gives 'A' (65) and Key_5
    // gives '5'. F1 to F24 map to 0x70 to 0x87. Keys with no mapping return 0, which keyPressEvent
    // treats as "no key-down".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    // Main Return and keypad Enter both map to 13.
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

// Reverses virtualKeyFromQt, except that 13 always becomes Key_Return, so a keypad Enter comes
// back as Return. Unmapped codes give Key_unknown.
int qtKeyFromVirtualKey(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    switch (vk) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 16: return Qt::Key_Shift;
    case 17: return Qt::Key_Control;
    case 18: return Qt::Key_Alt;
    case 19: return Qt::Key_Pause;
    case 20: return Qt::Key_CapsLock;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    default: return Qt::Key_unknown;
    }
}

// ---- The widget -------------------------------------------------------------------

class ControlWidget : public QWidget {
public:
    // Mouse tracking lets moves arrive without a button held. StrongFocus lets the widget take
    // focus, so key events reach it. The opaque-paint attribute stops Qt from clearing the
    // background before paintEvent draws the surface.
    ControlWidget(QtControlHost& host, QWidget* parent) : QWidget(parent), m_host(host)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // inPaint stops refresh() from starting a repaint from inside a paint. refreshing marks a
    // repaint started by refresh(), during which the control's paint() is not called again.
    bool inPaint = false;
    bool refreshing = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        inPaint = true;
        // A paint the window system asks for goes to the control; the one
        // that the control's own refresh causes only shows the surface.
        if (!refreshing && m_host.m_control && m_host.m_started)
            m_host.m_control->paint();
        // The surface bitmap is copied to the widget on every paint, whether or not the control
        // drew this time.
        QPainter p(this);
        if (const auto& bitmap = m_host.m_surface.bitmap())
            p.drawImage(0, 0, bitmap->toQImage());
        inPaint = false;
    }

    void resizeEvent(QResizeEvent*) override { m_host.handleResize(); }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (!deliverable())
            return;
        // Remembers that the press began on this control, so the matching release can count as a
        // click.
        m_pressedHere = true;
        std::int16_t button = buttonCode(e->button());
        std::int16_t shift = shiftCode(e->modifiers());
        float x = static_cast<float>(e->position().x());
        float y = static_cast<float>(e->position().y());
        m_host.m_control->mouseDown(button, shift, x, y);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!deliverable())
            return;
        // The release counts as over the control only inside its rectangle and, if a window region
        // mask is set, inside that mask too.
        const QPoint local = e->position().toPoint();
        const bool over = rect().contains(local) && (mask().isEmpty() || mask().contains(local));
        // Example: press, release (Click), double-click event, release (no Click). The release
        // after a double click sends MouseUp without Click.
        const bool clicks = m_pressedHere && over && !m_afterDoubleClick;
        m_pressedHere = false;
        m_afterDoubleClick = false;
        std::int16_t button = buttonCode(e->button());
        std::int16_t shift = shiftCode(e->modifiers());
        float x = static_cast<float>(e->position().x());
        float y = static_cast<float>(e->position().y());
        m_host.m_control->mouseUp(button, shift, x, y);
        // Click always comes after MouseUp.
        if (clicks && m_host.m_control)
            m_host.m_control->click();
    }

    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (!deliverable())
            return;
        // Qt delivers the second press of a double click as this event, so m_pressedHere is set
        // here the same way mousePressEvent sets it.
        m_afterDoubleClick = true;
        m_pressedHere = true;
        m_host.m_control->dblClick();
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!deliverable())
            return;
        // Moves report every button held, not just one.
        std::int16_t button = buttonsCode(e->buttons());
        std::int16_t shift = shiftCode(e->modifiers());
        float x = static_cast<float>(e->position().x());
        float y = static_cast<float>(e->position().y());
        m_host.m_control->mouseMove(button, shift, x, y);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (!deliverable())
            return;
        // Only keys with a mapped code get keyDown.
        if (int vk = virtualKeyFromQt(e->key())) {
            std::int16_t code = static_cast<std::int16_t>(vk);
            std::int16_t shift = shiftCode(e->modifiers());
            m_host.m_control->keyDown(code, shift);
        }
        const QString text = e->text();
        // A key that produces text also gets keyPress with its first character. Characters at or
        // above 0x8000 are skipped because they do not fit a positive int16.
        if (!text.isEmpty() && text.at(0).unicode() < 0x8000 && m_host.m_control) {
            std::int16_t ascii = static_cast<std::int16_t>(text.at(0).unicode());
            m_host.m_control->keyPress(ascii);
        }
    }

    void keyReleaseEvent(QKeyEvent* e) override
    {
        // Auto-repeat releases are ignored. A held key therefore repeats keyDown and keyPress, but
        // sends keyUp only once.
        if (!deliverable() || e->isAutoRepeat())
            return;
        if (int vk = virtualKeyFromQt(e->key())) {
            std::int16_t code = static_cast<std::int16_t>(vk);
            std::int16_t shift = shiftCode(e->modifiers());
            m_host.m_control->keyUp(code, shift);
        }
    }

    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        if (deliverable())
            m_host.m_control->gotFocus();
    }

    // Unlike gotFocus, lostFocus is sent even when the host is disabled or not started.
    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        if (m_host.m_control)
            m_host.m_control->lostFocus();
    }

private:
    // Input reaches the control only when a control is set, start() has run, and the host is
    // enabled.
    bool deliverable() const { return m_host.m_control && m_host.m_enabled && m_host.m_started; }

    // The host owns this widget through m_widget and deletes it in its destructor.
    QtControlHost& m_host;
    bool m_pressedHere = false;
    bool m_afterDoubleClick = false;
};

// ---- Message boxes -----------------------------------------------------------------

int QtMessageBoxes::show(const MessageBoxRequest& request)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Exclamation is shown with Qt's Warning icon; None shows no icon.
    switch (request.icon) {
    case MessageIcon::Information: icon = QMessageBox::Information; break;
    case MessageIcon::Exclamation: icon = QMessageBox::Warning; break;
    case MessageIcon::Critical: icon = QMessageBox::Critical; break;
    case MessageIcon::Question: icon = QMessageBox::Question; break;
    case MessageIcon::None: break;
    }
    // An empty title falls back to the application name.
    const QString title = request.title.empty() ? QCoreApplication::applicationName()
                                                : QString::fromStdString(request.title);
    // The box has only an OK button, and show returns 1 however it is closed.
    QMessageBox box(icon, title, QString::fromStdString(request.text), QMessageBox::Ok, m_parent);
    box.exec();
    return 1;
}

// ---- The host ----------------------------------------------------------------------

QtControlHost::QtControlHost(QWidget* container, std::string displayName, bool designMode)
    : m_widget(new ControlWidget(*this, container)), m_defaultBoxes(container),
      m_displayName(std::move(displayName)), m_design(designMode)
{
    // messageBox goes through m_boxes, which starts out pointing at the built-in boxes parented to
    // the container.
    m_boxes = &m_defaultBoxes;
    // The ambient and parent back colors come from the container palette's window color. Without a
    // container, they keep their initial values.
    if (container) {
        const QColor c = container->palette().color(QPalette::Window);
        m_ambientBackColor = rgb(c.red(), c.green(), c.blue());
        m_parentBackColor = m_ambientBackColor;
    }
    // The bitmap is at least 1x1 even when the widget starts with zero size. handleResize replaces
    // it once the widget has its real size.
    m_surface.selectBitmap(raster::Bitmap::create(std::max(m_widget->width(), 1),
                                                  std::max(m_widget->height(), 1)));
}

// Shortcuts go first because their callbacks capture this. The control is then terminated and
// released while the widget still exists.
QtControlHost::~QtControlHost()
{
    for (QShortcut* s : m_shortcuts)
        delete s;
    m_shortcuts.clear();
    if (m_control) {
        m_control->terminate();
        m_control.reset();
    }
    delete m_widget.data();
}

// Must be called before start(), which does nothing without a control.
void QtControlHost::setControl(std::unique_ptr<HostedControl> control)
{
    m_control = std::move(control);
}

// A loaded control gets its saved properties after the surface is sized. A new control gets
// initNew and then a resize notice. Does nothing without a control or widget.
void QtControlHost::start(const PropertyBag* bag)
{
    if (!m_control || !m_widget)
        return;
    // Set first, so that widget events and handleResize reach the control while it loads or
    // initializes.
    m_started = true;
    if (bag) {
        // Loading ends with its own resize handling.
        m_notifiedWidth = m_widget->width();
        m_notifiedHeight = m_widget->height();
        handleResize();
        m_control->readProperties(*bag);
    } else {
        m_control->initNew();
        handleResize();
    }
}

// Returns a fresh bag each call; it stays empty without a control.
PropertyBag QtControlHost::save()
{
    PropertyBag bag;
    if (m_control)
        m_control->writeProperties(bag);
    return bag;
}

QWidget* QtControlHost::widget() const { return m_widget.data(); }

void QtControlHost::setGeometry(int x, int y, int width, int height)
{
    if (!m_widget)
        return;
    m_widget->setGeometry(x, y, width, height);
    handleResize();
}

// The surface bitmap is replaced whenever its size differs from the widget's, even before start.
// The control's resize() runs only after start, and only when the size changed since the last
// notice. Setting the same geometry twice sends one resize.
void QtControlHost::handleResize()
{
    if (!m_widget)
        return;
    const int w = m_widget->width();
    const int h = m_widget->height();
    const auto& bitmap = m_surface.bitmap();
    if (!bitmap || bitmap->width() != w || bitmap->height() != h)
        m_surface.selectBitmap(raster::Bitmap::create(w, h));
    if (!m_started || (w == m_notifiedWidth && h == m_notifiedHeight))
        return;
    m_notifiedWidth = w;
    m_notifiedHeight = h;
    if (m_control)
        m_control->resize();
}

// Does nothing when the value is unchanged. Otherwise it rebuilds shortcuts so Enter is added or
// removed, and tells the control that DisplayAsDefault changed.
void QtControlHost::setDefaultButton(bool isDefault)
{
    if (m_default == isDefault)
        return;
    m_default = isDefault;
    rebuildShortcuts();
    if (m_control)
        m_control->ambientChanged("DisplayAsDefault");
}

// Unlike setDefaultButton, this always rebuilds and sends no ambient notice.
void QtControlHost::setCancelButton(bool isCancel)
{
    m_cancel = isCancel;
    rebuildShortcuts();
}

void QtControlHost::setAmbientBackColor(OleColor color)
{
    m_ambientBackColor = color;
    if (m_control)
        m_control->ambientChanged("BackColor");
}

// The widget's handle is assigned on first request.
WindowHandle QtControlHost::window() const { return handleOf(m_widget.data()); }

WindowHandle QtControlHost::containerWindow() const
{
    return m_widget ? handleOf(m_widget->parentWidget()) : 0;
}

int QtControlHost::scaleWidth() const { return m_widget ? m_widget->width() : 0; }
int QtControlHost::scaleHeight() const { return m_widget ? m_widget->height() : 0; }

// Repaints synchronously. It is skipped during a paint so paintEvent is not re-entered. During
// this repaint, paintEvent only copies the surface.
void QtControlHost::refresh()
{
    if (!m_widget || m_widget->inPaint)
        return;
    m_widget->refreshing = true;
    m_widget->repaint();
    m_widget->refreshing = false;
}

// The region becomes the widget mask. The mask also decides which releases count as clicks in
// mouseReleaseEvent.
void QtControlHost::setWindowRegion(std::optional<raster::Region> region)
{
    if (!m_widget)
        return;
    if (region)
        m_widget->setMask(region->toQRegion());
    else
        m_widget->clearMask();
    refresh();
}

// Keeps the height. handleResize notifies the control only if the width actually changed.
void QtControlHost::setWidth(int pixels)
{
    if (!m_widget)
        return;
    m_widget->resize(pixels, m_widget->height());
    handleResize();
}

// Accepts 0 to 15 and 99. Any other code throws and leaves the current cursor in place.
void QtControlHost::setMousePointer(std::int16_t code)
{
    if (!((code >= 0 && code <= 15) || code == 99))
        throw HostError("Invalid property value");
    m_mousePointer = code;
    applyCursor();
}

// A null icon is accepted and clears the custom cursor. A picture that is not an icon throws.
void QtControlHost::setMouseIcon(PicturePtr icon)
{
    if (icon && icon->type() != raster::PictureType::Icon)
        throw HostError("Invalid picture");
    m_mouseIcon = std::move(icon);
    applyCursor();
}

void QtControlHost::applyCursor()
{
    if (!m_widget)
        return;
    // Indexed by pointer code. Code 0 never reaches it, and setMousePointer keeps every other
    // index within 1 to 15.
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,  Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,  Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor, Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor, Qt::WhatsThisCursor, Qt::SizeAllCursor};
    // Code 0 restores the widget's default cursor.
    if (m_mousePointer == 0) {
        m_widget->unsetCursor();
    } else if (m_mousePointer == 99) {
        // Code 99 uses the mouse icon's image as the cursor, or the default cursor when no icon is
        // set.
        if (m_mouseIcon)
            m_widget->setCursor(QCursor(QPixmap::fromImage(m_mouseIcon->toQImage())));
        else
            m_widget->unsetCursor();
    } else {
        m_widget->setCursor(shapes[m_mousePointer]);
    }
}

void QtControlHost::setAccessKeys(const std::string& keys)
{
    m_accessKeys = keys;
    rebuildShortcuts();
}

// Deletes and rebuilds every shortcut. Runs after any change to the access keys, the default flag
// or the cancel flag.
void QtControlHost::rebuildShortcuts()
{
    for (QShortcut* s : m_shortcuts)
        delete s;
    m_shortcuts.clear();
    if (!m_widget)
        return;
    auto add = [this](const QKeySequence& keys, std::int16_t code) {
        auto* s = new QShortcut(keys, m_widget.data());
        // With window context, the shortcut fires anywhere in the widget's top-level window, not
        // just when the control has focus.
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, [this, code] { deliverAccessKey(code); });
        m_shortcuts.push_back(s);
    };
    const QString keys = QString::fromStdString(m_accessKeys);
    // Each character becomes Alt plus its uppercase form, and the code passed on is the character
    // as written. For keys "aB", Alt+A delivers 97 and Alt+B delivers 66.
    for (QChar c : keys) {
        const QChar upper = c.toUpper();
        add(QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(upper.unicode()))),
            static_cast<std::int16_t>(c.unicode()));
    }
    if (m_default) {
        // Main and keypad Enter both deliver 13.
        add(QKeySequence(Qt::Key_Return), 13);
        add(QKeySequence(Qt::Key_Enter), 13);
    }
    if (m_cancel)
        add(QKeySequence(Qt::Key_Escape), 27);
}

// Needs a control and the enabled state, but not start(). Enter and Escape (13, 27) are dropped
// when the control says it cannot be a default button, while other access keys always pass.
void QtControlHost::deliverAccessKey(std::int16_t code)
{
    if (!m_control || !m_enabled)
        return;
    if ((code == 13 || code == 27) && !m_control->canBeDefault())
        return;
    m_control->accessKeyPress(code);
}

void QtControlHost::setCapture()
{
    // Skipped while the widget is hidden.
    if (m_widget && m_widget->isVisible())
        m_widget->grabMouse();
}

void QtControlHost::releaseCapture()
{
    // Releases the grab only when this widget holds it, so another widget's grab is left alone.
    if (m_widget && QWidget::mouseGrabber() == m_widget.data())
        m_widget->releaseMouse();
}

// Throws for an unknown handle. Any timer already running under the same window and id is killed
// first, so this call replaces it. The QTimer is a child of the owner widget and is deleted with
// it.
void QtControlHost::setTimer(WindowHandle window, std::uintptr_t id, int intervalMs, TimerProc proc)
{
    QWidget* owner = widgetOf(window);
    if (!owner)
        throw HostError("Invalid window handle");
    killTimer(window, id);
    auto* timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The callback receives the milliseconds elapsed since this setTimer call, truncated to 32
    // bits. With a 100 ms interval, the first tick reports about 100. Using the timer as the
    // context object ends the connection along with the timer.
    QObject::connect(timer, &QTimer::timeout, timer, [window, id, proc, clock] {
        proc(window, kWmTimer, id, static_cast<std::uint32_t>(clock->elapsed()));
    });
    timers().timers[{window, id}] = timer;
    timer->start();
}

void QtControlHost::killTimer(WindowHandle window, std::uintptr_t id)
{
    auto it = timers().timers.find({window, id});
    if (it == timers().timers.end())
        return;
    // Null when the owner widget has already deleted the timer. stop() runs at once, while
    // deleteLater defers the deletion, so a timer killed from its own callback is not deleted
    // while its timeout is still being handled.
    if (QTimer* t = it->second.data()) {
        t->stop();
        t->deleteLater();
    }
    timers().timers.erase(it);
}

void QtControlHost::setWindowProp(WindowHandle window, std::string_view name, std::int32_t value)
{
    // Stored as a Qt dynamic property named exactly as given; no case folding is done. Unknown
    // handles are ignored.
    if (QWidget* w = widgetOf(window))
        w->setProperty(std::string(name).c_str(), QVariant(static_cast<int>(value)));
}

std::int32_t QtControlHost::windowProp(WindowHandle window, std::string_view name) const
{
    QWidget* w = widgetOf(window);
    if (!w)
        return 0;
    const QVariant v = w->property(std::string(name).c_str());
    // A missing property, or an unknown handle, reads as 0.
    return v.isValid() ? static_cast<std::int32_t>(v.toInt()) : 0;
}

void QtControlHost::removeWindowProp(WindowHandle window, std::string_view name)
{
    if (QWidget* w = widgetOf(window))
        w->setProperty(std::string(name).c_str(), QVariant());
}

Point QtControlHost::cursorPos() const
{
    // The position is in global screen coordinates.
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

WindowHandle QtControlHost::windowFromPoint(Point screen) const
{
    // Gives 0 when no widget lies under the point. Any widget found gets a handle if it had none.
    return handleOf(QApplication::widgetAt(QPoint(screen.x, screen.y)));
}

Point QtControlHost::screenToClient(Point screen) const
{
    if (!m_widget)
        return screen;
    const QPoint p = m_widget->mapFromGlobal(QPoint(screen.x, screen.y));
    return {p.x(), p.y()};
}

// A key-down becomes a real Qt key press, so it goes through keyPressEvent. Every other message is
// wrapped in a PostedMessageEvent. Both are queued and delivered later by the event loop. An
// unknown target drops the message.
void QtControlHost::postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam)
{
    QWidget* target = widgetOf(window);
    if (!target)
        return;
    if (message == kWmKeyDown) {
        const int vk = static_cast<int>(wParam);
        // The scan code comes from bits 16 to 23 of lParam: 0x001C0001 gives 0x1C. The virtual key
        // is passed as the native key.
        const auto scanCode = static_cast<quint32>((lParam >> 16) & 0xFF);
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, qtKeyFromVirtualKey(vk),
                                                          Qt::NoModifier, scanCode,
                                                          static_cast<quint32>(vk), 0));
    } else {
        QCoreApplication::postEvent(target, new PostedMessageEvent(message, wParam, lParam));
    }
}

int QtControlHost::messageBox(const MessageBoxRequest& request)
{
    // Answers 1 when no boxes object is set.
    return m_boxes ? m_boxes->show(request) : 1;
}

} // namespace brimora::host
