#pragma once

#include "controls/host/ControlHost.h"
#include "controls/host/HostedControl.h"
#include "controls/host/InputRouter.h"
#include "controls/host/qt/QtDialogs.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class QFont;
class QPoint;
class QPointF;
class QWidget;
class QShortcut;

namespace brimora::host {

class ControlWidget;

// Puts a control into a real Qt window: a child widget of the container
// that shows the control's surface, forwards mouse, keyboard, focus and
// paint events with Windows button and key codes through the shared
// delivery rules (InputRouter), takes the control's shape as its mask,
// delivers access keys (Alt+character, as the lower-case code) and, for the
// default or cancel button, Enter and Esc. Arrow keys reach the control;
// they never move the focus by themselves.
//
// A control with a persistent surface (HostedControl::persistentSurface)
// gets no paint notifications: every expose shows its last drawing. The
// control's other paint-order answers are heeded at start(): one that
// paints when loaded reads its bag onto the real surface and gets no first
// resize; one that paints when shown, started in a window not yet shown,
// draws meanwhile on a one-pixel surface and is laid out and painted once,
// at its widget's first paint, with all it has been told by then; one that
// paints its whole surface gets new surfaces unfilled. The
// host widget is also a container: widgets made with widget() as their
// parent lie on the control's body, above its drawing, and take their own
// input.
//
// Window handles name widgets; window properties are dynamic properties of
// the widget, timers are QTimers, the window under a point is
// QApplication::widgetAt, which honours masks.
class QtControlHost : public ControlHost {
public:
    QtControlHost(QWidget* container, std::string displayName = {}, bool designMode = false);
    ~QtControlHost() override;
    QtControlHost(const QtControlHost&) = delete;
    QtControlHost& operator=(const QtControlHost&) = delete;

    // Makes the control, which the host then owns: C(host, args...).
    template <typename C, typename... Args>
    C& emplace(Args&&... args)
    {
        auto control = std::make_unique<C>(*this, std::forward<Args>(args)...);
        C& ref = *control;
        setControl(std::move(control));
        return ref;
    }
    void setControl(std::unique_ptr<HostedControl> control);
    HostedControl* control() const { return m_control.get(); }
    // Starts the control: new instance, or load from a bag; then the first
    // resize (which paints it).
    void start(const PropertyBag* bag = nullptr);
    // Writes the control's properties.
    PropertyBag save();

    // The control's window, and the parent for widgets placed on it.
    QWidget* widget() const;
    void setGeometry(int x, int y, int width, int height);

    // Dialogs to use instead of the Qt ones (not owned; null: back).
    void setDialogs(Dialogs* dialogs) { m_dialogs = dialogs ? dialogs : &m_defaultDialogs; }
    void setDesignMode(bool design) { m_design = design; }
    void setDefaultButton(bool isDefault);
    // As in a dialog: while the control has the focus, and may be a
    // default button, it stands as the window's default (ambient
    // DisplayAsDefault, and Enter reaches it). Run mode only.
    void setDefaultWhileFocused(bool on) { m_defaultWhileFocused = on; }
    void setCancelButton(bool isCancel);
    void setAmbientBackColor(OleColor color);
    void setParentBackColor(OleColor color) { m_parentBackColor = color; }
    // Whether the control reported a change (reports()).
    bool dirty() const { return !reports().empty(); }

    // Gives the program's ControlsRuntime the primary screen (size in
    // pixels, twips per pixel from its logical DPI), which every Qt host
    // then paints for. An application calls it once at start-up; tests
    // keep the fixed defaults.
    static void adoptScreenMetrics();
    // The device pixels per widget pixel a control is drawn at on a screen
    // of the given ratio: 1 at 1, else the ratio itself (captions and
    // pictures drawn at the device's pixels, as Qt draws its labels).
    static qreal drawingScale(qreal devicePixelRatio);
    // What the control draws at: device pixels per widget pixel.
    qreal scale() const { return m_scale; }

    // The handle of any widget (made on first use) and back.
    static WindowHandle handleOf(QWidget* widget);
    static QWidget* widgetOf(WindowHandle window);

    // ControlHost.
    WindowHandle window() const override;
    WindowHandle containerWindow() const override;
    bool designMode() const override { return m_design; }
    std::string displayName() const override { return m_displayName; }
    OleColor ambientBackColor() const override { return m_ambientBackColor; }
    // As in a dialog: the window's default button, or a button that may
    // be one while it has the focus (run mode only).
    bool ambientDisplayAsDefault() const override { return m_default || m_focusDefault; }
    // The container's font.
    raster::FontDesc ambientFont() const override;
    OleColor parentBackColor() const override { return m_parentBackColor; }
    PaintEnvironment paintEnvironment() const override;
    int scaleWidth() const override;
    int scaleHeight() const override;
    raster::DeviceContext& surface() override { return m_surface; }
    void refresh() override;
    void setWindowRegion(std::optional<raster::Region> region) override;
    void setWidth(int pixels) override;
    void setCapture() override;
    void releaseCapture() override;
    WindowHandle captureWindow() const override;
    void setFocus() override;
    bool hasFocus() const override;
    void setTimer(WindowHandle window, std::uintptr_t id, int intervalMs, TimerProc proc) override;
    void killTimer(WindowHandle window, std::uintptr_t id) override;
    void setWindowProp(WindowHandle window, std::string_view name, std::int32_t value) override;
    std::int32_t windowProp(WindowHandle window, std::string_view name) const override;
    void removeWindowProp(WindowHandle window, std::string_view name) override;
    Point cursorPos() const override;
    WindowHandle windowFromPoint(Point screen) const override;
    Point screenToClient(Point screen) const override;
    void postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    Dialogs& dialogs() override { return *m_dialogs; }

protected:
    void pointerChanged() override { applyCursor(); }
    void accessKeysChanged() override { rebuildShortcuts(); }

private:
    friend class ControlWidget;
    void handleResize();
    void applyCursor();
    void rebuildShortcuts();
    void deliverAccessKey(char32_t character);
    // A modal dialog or page came over the control's window.
    void windowBlocked();
    // The focus came to the control or left it.
    void focusChanged(bool in);
    // Whether a modal window keeps input from the control's window now.
    bool blockedByModal() const;
    // The widget's size in the pixels the control draws at.
    int deviceWidth() const;
    int deviceHeight() const;
    QPoint fromDevice(Point screen) const;
    // Where the surface's first pixel lies from the widget's corner, in
    // widget pixels (none at a whole scale).
    QPointF deviceShift() const;
    std::shared_ptr<raster::Bitmap> newSurface(int width, int height) const;

    QPointer<ControlWidget> m_widget;
    std::unique_ptr<HostedControl> m_control;
    InputRouter m_router;
    raster::DeviceContext m_surface;
    std::vector<QShortcut*> m_shortcuts;
    // Watches the window of a control holding the capture for a modal
    // window coming over it.
    std::unique_ptr<QObject> m_modalWatch;
    QtDialogs m_defaultDialogs;
    Dialogs* m_dialogs = nullptr;

    std::string m_displayName;
    bool m_design = false;
    bool m_default = false;
    bool m_focusDefault = false;
    bool m_defaultWhileFocused = false;
    bool m_cancel = false;
    OleColor m_ambientBackColor{0x00FFFFFFu};
    OleColor m_parentBackColor = kSysButtonFace;

    qreal m_scale = 1.0;
    // The control's shape at the pixels it draws at.
    std::optional<raster::Region> m_shape;
    // The first resize waits for the widget's first paint.
    bool m_resizeWhenShown = false;
    bool m_started = false;
    bool m_loading = false;
    int m_notifiedWidth = -1;
    int m_notifiedHeight = -1;
};

// A font as the controls describe it.
raster::FontDesc fontDescFromQt(const QFont& font);

// Windows virtual-key code of a Qt key (0 when there is none), and back.
int virtualKeyFromQt(int qtKey);
int qtKeyFromVirtualKey(int vk);

} // namespace brimora::host
