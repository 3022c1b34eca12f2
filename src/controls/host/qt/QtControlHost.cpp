#include "controls/host/qt/QtControlHost.h"

#include "controls/host/ControlsRuntime.h"
#include "controls/host/HostError.h"
#include "controls/host/qt/QtRaster.h"
#include "platform/raster/Picture.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

namespace brimora::host {

// ---- Window handles -----------------------------------------------------------

namespace {

struct HandleTable {
    std::unordered_map<QWidget*, WindowHandle> byWidget;
    std::unordered_map<WindowHandle, QPointer<QWidget>> byHandle;
    WindowHandle next = 0x10000;
};

HandleTable& handles()
{
    return ControlsRuntime::current().hostState<HandleTable>();
}

struct TimerTable {
    std::map<std::pair<WindowHandle, std::uintptr_t>, QPointer<QTimer>> timers;
};

TimerTable& timers()
{
    return ControlsRuntime::current().hostState<TimerTable>();
}

std::int16_t buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    case Qt::MiddleButton: return kMiddleButton;
    default: return 0;
    }
}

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

// A posted message waits in Qt's event queue as this event, addressed to
// the dispatcher below, and is handled when the event loop comes to it.
class PostedMessageEvent : public QEvent {
public:
    static QEvent::Type type()
    {
        static const int t = QEvent::registerEventType();
        return static_cast<QEvent::Type>(t);
    }
    PostedMessageEvent(WindowHandle toWindow, std::uint32_t code, std::uintptr_t wordParam, std::intptr_t longParam)
        : QEvent(type())
        , window(toWindow)
        , message(code)
        , wParam(wordParam)
        , lParam(longParam)
    {
    }
    WindowHandle window;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Whether the focus may go to a widget by the keyboard.
bool takesFocus(const QWidget* w)
{
    return w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus);
}

// Moves the focus among a container's own children that take it, in the
// window's focus order, wrapping round: the container's handling of an
// arrow key. False when there is none to move to.
bool moveFocusAmongChildren(QWidget* container, int step)
{
    // The focus chain is a ring through every widget of the window, which
    // itself is always on it.
    std::vector<QWidget*> children;
    QWidget* const start = container->window();
    QWidget* w = start;
    do {
        if (w->parentWidget() == container && takesFocus(w))
            children.push_back(w);
        w = w->nextInFocusChain();
    } while (w && w != start);
    if (children.empty())
        return false;
    const auto n = static_cast<int>(children.size());
    const auto at = std::find(children.begin(), children.end(), QApplication::focusWidget());
    const int next =
        at == children.end() ? (step > 0 ? 0 : n - 1) : (static_cast<int>(at - children.begin()) + step + n) % n;
    children[static_cast<std::size_t>(next)]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

class PostedMessageDispatcher : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessageEvent::type())
            return QObject::event(e);
        const auto* m = static_cast<PostedMessageEvent*>(e);
        QWidget* target = QtControlHost::widgetOf(m->window);
        if (!target || m->message != kWmKeyDown)
            return true;
        const int vk = static_cast<int>(m->wParam);
        if (const int step = focusStepForKey(vk); step != 0 && moveFocusAmongChildren(target, step))
            return true;
        // Any other key reaches the window as the key-down it stands for.
        const auto scanCode = static_cast<quint32>((m->lParam >> 16) & 0xFF);
        QKeyEvent key(QEvent::KeyPress, qtKeyFromVirtualKey(vk), Qt::NoModifier, scanCode, static_cast<quint32>(vk), 0);
        QCoreApplication::sendEvent(target, &key);
        return true;
    }
};

PostedMessageDispatcher& dispatcher()
{
    static PostedMessageDispatcher* d = new PostedMessageDispatcher; // lives as long as the process
    return *d;
}

} // namespace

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
    QObject::connect(widget, &QObject::destroyed, [widget, h] {
        // A widget that outlives the program's runtime has no table left.
        if (!ControlsRuntime::exists())
            return;
        handles().byWidget.erase(widget);
        handles().byHandle.erase(h);
        for (auto timer = timers().timers.begin(); timer != timers().timers.end();) {
            if (timer->first.first == h)
                timer = timers().timers.erase(timer);
            else
                ++timer;
        }
    });
    return h;
}

qreal QtControlHost::drawingScale(qreal devicePixelRatio)
{
    // At 1 the surface is the screen's pixels, as the controls were
    // designed. At any other ratio, whole ones included, the control is
    // drawn at the device's own pixels: its pixels doubled would show a
    // blurred caption beside Qt's sharp labels.
    if (devicePixelRatio <= 0 || std::abs(devicePixelRatio - 1.0) < 1e-3)
        return 1.0;
    return devicePixelRatio;
}

void QtControlHost::adoptScreenMetrics()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The controls draw at the pixels the host gives them: at a fractional
    // scale the device's, whose inch holds more of them.
    const qreal scale = drawingScale(screen->devicePixelRatio());
    raster::ScreenMetrics m;
    m.width = static_cast<int>(std::lround(screen->geometry().width() * scale));
    m.height = static_cast<int>(std::lround(screen->geometry().height() * scale));
    const double dpiX = screen->logicalDotsPerInchX() * scale;
    const double dpiY = screen->logicalDotsPerInchY() * scale;
    m.twipsPerPixelX = dpiX > 0 ? static_cast<int>(std::lround(1440.0 / dpiX)) : 15;
    m.twipsPerPixelY = dpiY > 0 ? static_cast<int>(std::lround(1440.0 / dpiY)) : 15;
    ControlsRuntime::current().setScreenMetrics(m);
}

QWidget* QtControlHost::widgetOf(WindowHandle window)
{
    auto it = handles().byHandle.find(window);
    return it == handles().byHandle.end() ? nullptr : it->second.data();
}

// ---- Key codes --------------------------------------------------------------------

int virtualKeyFromQt(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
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

namespace {

// One row of surface colours (red in the low byte, a zero top byte) as
// opaque Qt pixels. Written for the vectoriser: the first frame of a window
// converts every pixel of its owner-drawn controls once.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void toOpaqueRow(const RgbColor* src, QRgb* dst, int n)
{
    for (int x = 0; x < n; ++x) {
        const std::uint32_t c = src[x].value();
        dst[x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
}

// Shows the part of a control's surface that the paint asks for. Only
// that part is converted, so a refresh costs no copy of the whole surface.
// A surface colour keeps a zero fourth byte, which a device with an alpha
// channel would take as transparent: the conversion makes every pixel
// opaque.
void drawSurface(QPainter& p, const raster::Bitmap& bitmap, const QRect& exposed)
{
    const QRect part = exposed & QRect(0, 0, bitmap.width(), bitmap.height());
    if (part.isEmpty())
        return;
    QImage image(part.size(), QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y)
        toOpaqueRow(bitmap.scanLine(part.top() + y) + part.left(), reinterpret_cast<QRgb*>(image.scanLine(y)),
                    part.width());
    p.drawImage(part.topLeft(), image);
}

// The same for a surface drawn at the device's pixels. Its pixel 0 lies on
// the device pixel that the widget's left edge rounds to, `shift` widget
// pixels from that edge; the exposed part, given in the widget's pixels, is
// widened to whole device pixels and shown one device pixel for one
// surface pixel. Outside the control's shape the pixels are left
// transparent, since the widget's mask can only follow the shape to the
// nearest whole widget pixel.
void drawDeviceSurface(QPainter& p, const raster::Bitmap& bitmap, const QRect& exposed, qreal scale, QPointF shift,
                       const std::optional<raster::Region>& shape)
{
    const int left = static_cast<int>(std::floor((exposed.left() - shift.x()) * scale));
    const int top = static_cast<int>(std::floor((exposed.top() - shift.y()) * scale));
    const int right = static_cast<int>(std::ceil((exposed.right() + 1 - shift.x()) * scale));
    const int bottom = static_cast<int>(std::ceil((exposed.bottom() + 1 - shift.y()) * scale));
    const QRect part = QRect(left, top, right - left, bottom - top) & QRect(0, 0, bitmap.width(), bitmap.height());
    if (part.isEmpty())
        return;
    QImage image(part.size(), shape ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        const RgbColor* src = bitmap.scanLine(part.top() + y) + part.left();
        if (!shape) {
            toOpaqueRow(src, dst, part.width());
            continue;
        }
        std::fill(dst, dst + part.width(), 0u);
        for (const raster::Region::Interval& i : shape->row(part.top() + y)) {
            const int a = std::max(i.left, part.left());
            const int b = std::min(i.right, part.left() + part.width());
            if (a < b)
                toOpaqueRow(src + (a - part.left()), dst + (a - part.left()), b - a);
        }
    }
    image.setDevicePixelRatio(scale);
    p.drawImage(QPointF(part.left() / scale + shift.x(), part.top() / scale + shift.y()), image);
}

// The widget pixels that hold any device pixel of a shape drawn at the
// device's pixels.
QRegion widgetRegionOf(const raster::Region& shape, qreal scale, QPointF shift)
{
    std::vector<QRect> rects;
    for (const Rect& r : shape.rects()) {
        const int left = static_cast<int>(std::floor(r.left / scale + shift.x()));
        const int top = static_cast<int>(std::floor(r.top / scale + shift.y()));
        const int right = static_cast<int>(std::ceil(r.right / scale + shift.x()));
        const int bottom = static_cast<int>(std::ceil(r.bottom / scale + shift.y()));
        rects.emplace_back(left, top, right - left, bottom - top);
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

} // namespace

class ControlWidget : public QWidget {
public:
    ControlWidget(QtControlHost& host, QWidget* parent) : QWidget(parent), m_host(host)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    bool inPaint = false;
    bool refreshing = false;

protected:
    bool event(QEvent* e) override
    {
        // Arrow keys belong to the control: no shortcut of the window may
        // take them first.
        if (e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (focusStepForKey(virtualKeyFromQt(k->key())) != 0) {
                e->accept();
                return true;
            }
        }
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent* e) override
    {
        inPaint = true;
        if (m_host.m_resizeWhenShown) {
            m_host.m_resizeWhenShown = false;
            m_host.m_notifiedWidth = -1;
            m_host.m_notifiedHeight = -1;
            m_host.handleResize();
        }
        // A paint the window system asks for goes to the control, unless its
        // surface keeps its drawing; the one that the control's own refresh
        // causes only shows the surface.
        HostedControl* control = m_host.m_router.control();
        if (!refreshing && control && !control->persistentSurface())
            control->paint();
        QPainter p(this);
        // The region leaves out the panels that lie opaque on the body.
        if (const auto& bitmap = m_host.m_surface.bitmap()) {
            for (const QRect& r : e->region()) {
                if (m_host.m_scale == 1.0) {
                    // Each rectangle the painter's only clip: through the
                    // clip of the whole uneven region an image goes span by
                    // span through Qt's worker threads, where one rectangle
                    // is a plain copy of rows.
                    p.setClipRect(r);
                    drawSurface(p, *bitmap, r);
                } else {
                    drawDeviceSurface(p, *bitmap, r, m_host.m_scale, m_host.deviceShift(), m_host.m_shape);
                }
            }
        }
        inPaint = false;
    }

    void resizeEvent(QResizeEvent*) override { m_host.handleResize(); }

    void mousePressEvent(QMouseEvent* e) override
    {
        m_host.m_router.press(buttonCode(e->button()), shiftCode(e->modifiers()), x(e), y(e), over(e));
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        m_host.m_router.release(buttonCode(e->button()), shiftCode(e->modifiers()), x(e), y(e), over(e));
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override { m_host.m_router.doubleClick(over(e)); }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        m_host.m_router.move(buttonsCode(e->buttons()), shiftCode(e->modifiers()), x(e), y(e), over(e));
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (int vk = virtualKeyFromQt(e->key()))
            m_host.m_router.keyDown(static_cast<std::int16_t>(vk), shiftCode(e->modifiers()));
        const QString text = e->text();
        if (!text.isEmpty() && text.at(0).unicode() < 0x8000)
            m_host.m_router.keyPress(static_cast<std::int16_t>(text.at(0).unicode()));
    }

    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (e->isAutoRepeat())
            return;
        if (int vk = virtualKeyFromQt(e->key()))
            m_host.m_router.keyUp(static_cast<std::int16_t>(vk), shiftCode(e->modifiers()));
    }

    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        m_host.m_router.focusIn();
        m_host.focusChanged(true);
    }

    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        m_host.m_router.focusOut();
        m_host.focusChanged(false);
    }

private:
    float x(const QMouseEvent* e) const
    {
        return static_cast<float>((e->position().x() - m_host.deviceShift().x()) * m_host.m_scale);
    }
    float y(const QMouseEvent* e) const
    {
        return static_cast<float>((e->position().y() - m_host.deviceShift().y()) * m_host.m_scale);
    }
    bool over(const QMouseEvent* e) const
    {
        const QPoint local = e->position().toPoint();
        return rect().contains(local) && (mask().isEmpty() || mask().contains(local));
    }

    QtControlHost& m_host;
};

// ---- Modal windows -------------------------------------------------------------

namespace {

// Whether the modal window shown now keeps input from a top-level window,
// as Qt blocks it: an application-modal one from every other window, a
// window-modal one from the windows it stands over.
bool isBlockedByModal(const QWidget* top)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!top || !modal || modal == top || modal->isAncestorOf(top))
        return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget* w = modal->parentWidget(); w; w = w->parentWidget())
        if (w->window() == top)
            return true;
    return false;
}

// The capture of a control is a grab of the whole pointer: were it kept
// when a modal dialog or page opens, nothing would take the mouse (nor,
// under some window managers, the keyboard) until the dialog went away by
// other means. The host lets go for the control at once.
class ModalWatch : public QObject {
public:
    explicit ModalWatch(std::function<void()> blocked) : m_blocked(std::move(blocked)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            m_blocked();
        return false;
    }

private:
    std::function<void()> m_blocked;
};

} // namespace

// ---- The host ----------------------------------------------------------------------

QtControlHost::QtControlHost(QWidget* container, std::string displayName, bool designMode)
    : m_widget(new ControlWidget(*this, container))
    , m_router(*this)
    , m_defaultDialogs(container)
    , m_displayName(std::move(displayName))
    , m_design(designMode)
{
    m_dialogs = &m_defaultDialogs;
    m_modalWatch = std::make_unique<ModalWatch>([this] { windowBlocked(); });
    if (container) {
        const QColor c = container->palette().color(QPalette::Window);
        m_ambientBackColor = OleColor(rgb(c.red(), c.green(), c.blue()));
        m_parentBackColor = m_ambientBackColor;
    }
    m_surface.selectBitmap(raster::Bitmap::create(1, 1));
}

QtControlHost::~QtControlHost()
{
    for (QShortcut* s : m_shortcuts)
        delete s;
    m_shortcuts.clear();
    m_router.attach(nullptr);
    if (m_control) {
        m_control->terminate();
        m_control.reset();
    }
    delete m_widget.data();
}

void QtControlHost::setControl(std::unique_ptr<HostedControl> control)
{
    m_control = std::move(control);
}

void QtControlHost::start(const PropertyBag* bag)
{
    if (!m_control || !m_widget)
        return;
    m_started = true;
    m_scale = drawingScale(m_widget->devicePixelRatioF());
    // Outside its shape a control drawn at the device's pixels shows what
    // lies below it, which an opaque widget would not paint.
    m_widget->setAttribute(Qt::WA_OpaquePaintEvent, m_scale == 1.0);
    m_router.attach(m_control.get());
    // A control added to a window already on screen shows as well.
    m_widget->show();
    if (bag) {
        // A resize while the bag is read would find half its properties:
        // the control gets its size once they are all in. What it draws
        // meanwhile is never shown, since the first resize below paints it
        // all again: a one-pixel surface takes those drawings, which for a
        // tab strip that paints itself once per property read is most of
        // its start-up.
        m_notifiedWidth = deviceWidth();
        m_notifiedHeight = deviceHeight();
        m_loading = true;
        // A control that ends its reading with a paint at its size draws
        // on the real surface, and needs no first resize to paint again.
        const bool paintsWhenLoaded = m_control->paintsWhenLoaded();
        const int surfaceWidth = paintsWhenLoaded ? std::max(deviceWidth(), 1) : 1;
        const int surfaceHeight = paintsWhenLoaded ? std::max(deviceHeight(), 1) : 1;
        if (const auto& b = m_surface.bitmap(); !b || b->width() != surfaceWidth || b->height() != surfaceHeight)
            m_surface.selectBitmap(newSurface(surfaceWidth, surfaceHeight));
        {
            struct Loaded {
                bool& loading;
                ~Loaded() { loading = false; }
            } loaded{m_loading};
            m_control->readProperties(*bag);
        }
        if (paintsWhenLoaded) {
            // Only a size that changed while it read (a widening) is news.
            handleResize();
            return;
        }
    } else {
        m_notifiedWidth = deviceWidth();
        m_notifiedHeight = deviceHeight();
        handleResize();
        m_control->initNew();
    }
    // The first resize, as a form sends it to a control it has just made or
    // loaded in its place: the control lays itself out and paints from the
    // properties it now has. Without it a loaded control would show what
    // it drew half-way through reading.
    if (m_control->paintsWhenShown() && bag && !m_widget->isVisible()) {
        m_resizeWhenShown = true;
        return;
    }
    m_notifiedWidth = -1;
    m_notifiedHeight = -1;
    handleResize();
}

PropertyBag QtControlHost::save()
{
    PropertyBag bag;
    if (m_control)
        m_control->writeProperties(bag);
    return bag;
}

QWidget* QtControlHost::widget() const
{
    return m_widget.data();
}

void QtControlHost::setGeometry(int x, int y, int width, int height)
{
    if (!m_widget)
        return;
    m_widget->setGeometry(x, y, width, height);
    handleResize();
}

void QtControlHost::handleResize()
{
    if (!m_widget)
        return;
    // Until its first resize a control waiting to be shown keeps drawing
    // on the surface it was loaded on.
    if (m_resizeWhenShown)
        return;
    const int w = deviceWidth();
    const int h = deviceHeight();
    // Nothing draws on the surface before the control starts: it is made
    // at its size then, not at every placing before.
    const auto& bitmap = m_surface.bitmap();
    if (m_started && !m_loading && (!bitmap || bitmap->width() != w || bitmap->height() != h))
        m_surface.selectBitmap(newSurface(w, h));
    if (m_loading || !m_started || (w == m_notifiedWidth && h == m_notifiedHeight))
        return;
    m_notifiedWidth = w;
    m_notifiedHeight = h;
    if (m_control)
        m_control->resize();
}

std::shared_ptr<raster::Bitmap> QtControlHost::newSurface(int width, int height) const
{
    // A control that has a background colour shows it wherever it paints
    // nothing, also when it paints nothing at all (a tab strip aligned in a
    // way it does not draw).
    if (const auto& held = heldBackColor())
        return raster::Bitmap::create(width, height, raster::PixelFormat::Color32,
                                      resolveColor(*held, paintEnvironment().colors));
    return m_control && m_control->paintsWholeSurface() ? raster::Bitmap::createForOverwrite(width, height)
                                : raster::Bitmap::create(width, height);
}

void QtControlHost::setDefaultButton(bool isDefault)
{
    if (m_default == isDefault)
        return;
    const bool wasDefault = ambientDisplayAsDefault();
    m_default = isDefault;
    rebuildShortcuts();
    if (m_control && ambientDisplayAsDefault() != wasDefault)
        m_control->ambientChanged("DisplayAsDefault");
}

void QtControlHost::focusChanged(bool in)
{
    // As every dialog does it: the focused push button shows as the default
    // one (the button then decides its look by ShowFocusRect) and takes
    // Enter. A designer's form takes no keys.
    // The host letting go of its control takes no more shortcuts.
    if (!m_control)
        return;
    const bool focusDefault = in && m_defaultWhileFocused && !m_design && m_control->canBeDefault();
    if (focusDefault == m_focusDefault)
        return;
    const bool wasDefault = ambientDisplayAsDefault();
    m_focusDefault = focusDefault;
    rebuildShortcuts();
    if (m_control && ambientDisplayAsDefault() != wasDefault)
        m_control->ambientChanged("DisplayAsDefault");
}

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

WindowHandle QtControlHost::window() const
{
    return handleOf(m_widget.data());
}

WindowHandle QtControlHost::containerWindow() const
{
    return m_widget ? handleOf(m_widget->parentWidget()) : 0;
}

PaintEnvironment QtControlHost::paintEnvironment() const
{
    return ControlsRuntime::current().paintEnvironment();
}

int QtControlHost::scaleWidth() const
{
    return deviceWidth();
}
int QtControlHost::scaleHeight() const
{
    return deviceHeight();
}

// At a fractional scale a widget's edges fall between device pixels, and
// the device shows the pixels from the one each edge rounds to: so many
// the surface has, and that far it lies from the widget's edges.
namespace {
QPoint placeInWindow(const QWidget* w)
{
    return w->isWindow() ? QPoint(0, 0) : w->mapTo(w->window(), QPoint(0, 0));
}
int deviceEdge(int pixels, qreal scale)
{
    return static_cast<int>(std::lround(pixels * scale));
}
} // namespace

int QtControlHost::deviceWidth() const
{
    if (!m_widget)
        return 0;
    if (m_scale == 1.0)
        return m_widget->width();
    const int x = placeInWindow(m_widget).x();
    return deviceEdge(x + m_widget->width(), m_scale) - deviceEdge(x, m_scale);
}

int QtControlHost::deviceHeight() const
{
    if (!m_widget)
        return 0;
    if (m_scale == 1.0)
        return m_widget->height();
    const int y = placeInWindow(m_widget).y();
    return deviceEdge(y + m_widget->height(), m_scale) - deviceEdge(y, m_scale);
}

QPointF QtControlHost::deviceShift() const
{
    if (!m_widget || m_scale == 1.0)
        return {};
    const QPoint at = placeInWindow(m_widget);
    return {deviceEdge(at.x(), m_scale) / m_scale - at.x(), deviceEdge(at.y(), m_scale) / m_scale - at.y()};
}

void QtControlHost::refresh()
{
    if (!m_widget || m_widget->inPaint || m_loading)
        return;
    m_widget->refreshing = true;
    m_widget->repaint();
    m_widget->refreshing = false;
}

void QtControlHost::setWindowRegion(std::optional<raster::Region> region)
{
    if (!m_widget)
        return;
    if (region)
        m_widget->setMask(m_scale == 1.0 ? toQRegion(*region) : widgetRegionOf(*region, m_scale, deviceShift()));
    else
        m_widget->clearMask();
    m_shape = std::move(region);
    refresh();
}

void QtControlHost::setWidth(int pixels)
{
    if (!m_widget)
        return;
    m_widget->resize(static_cast<int>(std::lround(pixels / m_scale)), m_widget->height());
    handleResize();
}

void QtControlHost::applyCursor()
{
    if (!m_widget)
        return;
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,     Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor};
    const std::int16_t pointer = mousePointer();
    if (pointer == 0) {
        m_widget->unsetCursor();
    } else if (pointer == kCustomMousePointer) {
        if (const PicturePtr icon = mouseIcon())
            m_widget->setCursor(QCursor(QPixmap::fromImage(toQImage(*icon))));
        else
            m_widget->unsetCursor();
    } else {
        m_widget->setCursor(shapes[pointer]);
    }
}

void QtControlHost::rebuildShortcuts()
{
    for (QShortcut* s : m_shortcuts)
        delete s;
    m_shortcuts.clear();
    if (!m_widget)
        return;
    auto add = [this](const QKeySequence& keys, char32_t code) {
        auto* s = new QShortcut(keys, m_widget.data());
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, [this, code] { deliverAccessKey(code); });
        m_shortcuts.push_back(s);
    };
    const QString keys = QString::fromStdString(accessKeys());
    for (QChar c : keys) {
        const QChar upper = c.toUpper();
        add(QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(upper.unicode()))),
            static_cast<char32_t>(c.unicode()));
    }
    if (m_default || m_focusDefault) {
        add(QKeySequence(Qt::Key_Return), 13);
        add(QKeySequence(Qt::Key_Enter), 13);
    }
    if (m_cancel)
        add(QKeySequence(Qt::Key_Escape), 27);
}

void QtControlHost::deliverAccessKey(char32_t character)
{
    if (character == 13 || character == 27)
        m_router.defaultKey(static_cast<std::int16_t>(character));
    else
        m_router.accessKey(character);
}

void QtControlHost::setCapture()
{
    if (!m_widget || !m_widget->isVisible() || blockedByModal())
        return;
    m_widget->grabMouse();
    // Watched from the window the control is in now: a form put into
    // another window (the designer's) takes its controls along.
    m_widget->window()->installEventFilter(m_modalWatch.get());
}

void QtControlHost::releaseCapture()
{
    if (m_widget && QWidget::mouseGrabber() == m_widget.data())
        m_widget->releaseMouse();
    if (m_widget)
        m_widget->window()->removeEventFilter(m_modalWatch.get());
}

bool QtControlHost::blockedByModal() const
{
    return m_widget && isBlockedByModal(m_widget->window());
}

void QtControlHost::windowBlocked()
{
    m_router.cancelMode();
    releaseCapture();
}

WindowHandle QtControlHost::captureWindow() const
{
    return handleOf(QWidget::mouseGrabber());
}

void QtControlHost::setFocus()
{
    if (m_widget && enabled())
        m_widget->setFocus(Qt::OtherFocusReason);
}

bool QtControlHost::hasFocus() const
{
    return m_widget && m_widget->hasFocus();
}

raster::FontDesc fontDescFromQt(const QFont& font)
{
    raster::FontDesc d;
    d.name = font.family().toStdString();
    if (font.pointSizeF() > 0)
        d.pointSize = font.pointSizeF();
    else if (font.pixelSize() > 0)
        d.pointSize = font.pixelSize() * 72.0 / 96.0;
    d.weight = font.weight();
    d.bold = font.weight() >= QFont::DemiBold;
    d.italic = font.italic();
    d.underline = font.underline();
    d.strikethrough = font.strikeOut();
    return d;
}

raster::FontDesc QtControlHost::ambientFont() const
{
    const QWidget* container = m_widget ? m_widget->parentWidget() : nullptr;
    return fontDescFromQt(container ? container->font() : QApplication::font());
}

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
    if (QTimer* t = it->second.data()) {
        t->stop();
        t->deleteLater();
    }
    timers().timers.erase(it);
}

void QtControlHost::setWindowProp(WindowHandle window, std::string_view name, std::int32_t value)
{
    if (QWidget* w = widgetOf(window))
        w->setProperty(std::string(name).c_str(), QVariant(static_cast<int>(value)));
}

std::int32_t QtControlHost::windowProp(WindowHandle window, std::string_view name) const
{
    QWidget* w = widgetOf(window);
    if (!w)
        return 0;
    const QVariant v = w->property(std::string(name).c_str());
    return v.isValid() ? static_cast<std::int32_t>(v.toInt()) : 0;
}

void QtControlHost::removeWindowProp(WindowHandle window, std::string_view name)
{
    if (QWidget* w = widgetOf(window))
        w->setProperty(std::string(name).c_str(), QVariant());
}

Point QtControlHost::cursorPos() const
{
    // The screen in the pixels the control draws at.
    const QPoint p = QCursor::pos();
    return {static_cast<int>(std::lround(p.x() * m_scale)), static_cast<int>(std::lround(p.y() * m_scale))};
}

WindowHandle QtControlHost::windowFromPoint(Point screen) const
{
    // A window that a modal one keeps from input is not where the pointer
    // acts: a control over it hovers no more.
    QWidget* under = QApplication::widgetAt(fromDevice(screen));
    if (under && isBlockedByModal(under->window()))
        return 0;
    return handleOf(under);
}

QPoint QtControlHost::fromDevice(Point p) const
{
    return QPoint(static_cast<int>(std::floor(p.x / m_scale)), static_cast<int>(std::floor(p.y / m_scale)));
}

Point QtControlHost::screenToClient(Point screen) const
{
    if (!m_widget)
        return screen;
    const QPoint p = m_widget->mapFromGlobal(fromDevice(screen));
    return {static_cast<int>(std::lround(p.x() * m_scale)), static_cast<int>(std::lround(p.y() * m_scale))};
}

void QtControlHost::postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!widgetOf(window))
        return;
    QCoreApplication::postEvent(&dispatcher(), new PostedMessageEvent(window, message, wParam, lParam));
}

} // namespace brimora::host
