/*
 * Runs QtControlHost against real Qt widgets. A Recorder control logs each lifecycle, input and
 * ambient call the host makes, and the tests show forms, wait for exposure or activation, then
 * drive input with QTest. The tests cover the virtual key mapping and start-up ordering, where
 * initNew or readProperties comes before the first resize. They also cover window properties,
 * timers, posted keys, hit testing under a mask, screen metrics, kept surfaces, a first resize
 * deferred in hidden windows, dialog keyboard routing, focus, capture and QtDialogs. The call log
 * is kept outside the host because destroying the host calls terminate.
 */
#include "controls/host/ControlsRuntime.h"
#include "controls/host/HostError.h"
#include "controls/host/qt/QtControlHost.h"
#include "platform/raster/Picture.h"
#include "platform/raster/Screen.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace brimora;
using namespace brimora::host;
using brimora::testing::waitFor;

namespace {

// Records what the host tells it.
struct Recorder : HostedControl {
    // Holds the host and the log by reference, so the log must outlive the control;
    // writeProperties writes Mode 1 with no default, which save() then shows.
    Recorder(ControlHost& controlHost, std::vector<std::string>& record) : host(controlHost), calls(record) {}
    ControlHost& host;
    std::vector<std::string>& calls;
    void initNew() override { calls.push_back("initNew"); }
    void readProperties(const PropertyBag&) override { calls.push_back("readProperties"); }
    void writeProperties(PropertyBag& bag) override { bag.writeInt32("Mode", 1); }
    void resize() override
    {
        // Logs the host's scale size at the moment of the resize, so a test can see which geometry
        // the control was given.
        calls.push_back("resize " + std::to_string(host.scaleWidth()) + "x" + std::to_string(host.scaleHeight()));
    }
    void paint() override { calls.push_back("paint"); }
    void terminate() override { calls.push_back("terminate"); }
    void mouseDown(std::int16_t& b, std::int16_t& s, float& x, float& y) override
    {
        // Logs button, shift state and truncated position; the right button is expected as 2, and
        // Shift with Control as 3.
        calls.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(int(x)) + ","
                        + std::to_string(int(y)));
    }
    void mouseUp(std::int16_t& b, std::int16_t&, float&, float&) override
    {
        calls.push_back("up " + std::to_string(b));
    }
    void mouseMove(std::int16_t&, std::int16_t&, float&, float&) override {}
    void click() override { calls.push_back("click"); }
    void dblClick() override { calls.push_back("dblclick"); }
    void keyDown(std::int16_t& k, std::int16_t& s) override
    {
        calls.push_back("keydown " + std::to_string(k) + " " + std::to_string(s));
    }
    void keyPress(std::int16_t& a) override { calls.push_back("keypress " + std::to_string(a)); }
    void keyUp(std::int16_t& k, std::int16_t&) override { calls.push_back("keyup " + std::to_string(k)); }
    void accessKeyPress(std::int16_t& a) override { calls.push_back("access " + std::to_string(a)); }
    void ambientChanged(std::string_view name) override { calls.push_back("ambient " + std::string(name)); }
    bool canBeDefault() const override { return true; }
};

} // namespace

TEST(QtControlHost, VirtualKeyCodesMapBothWays)
{
    const std::pair<int, int> keys[] = {{Qt::Key_Space, 32},  {Qt::Key_Shift, 16},  {Qt::Key_Left, 37},
                                        {Qt::Key_Up, 38},     {Qt::Key_Right, 39},  {Qt::Key_Down, 40},
                                        {Qt::Key_Return, 13}, {Qt::Key_Escape, 27}, {Qt::Key_A, 65},
                                        {Qt::Key_Z, 90},      {Qt::Key_5, 53},      {Qt::Key_F1, 112}};
    // Every pair must map both ways; Key_Enter maps to 13 only in the Qt-to-virtual direction, and
    // a key with no mapping gives 0.
    for (auto [qt, vk] : keys) {
        EXPECT_EQ(virtualKeyFromQt(qt), vk) << vk;
        EXPECT_EQ(qtKeyFromVirtualKey(vk), qt) << vk;
    }
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_Enter), 13);
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_Launch0), 0);
}

TEST(QtControlHost, LifecycleInputAndHostHeldValues)
{
    // QtControlHost creates widgets, which need a QApplication and not just a QCoreApplication.
    ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
    QWidget form;
    form.resize(200, 100);
    auto host = std::make_unique<QtControlHost>(&form, "Control1");
    std::vector<std::string> calls;
    // emplace builds the control with the host first and the extra arguments after, as Recorder's
    // constructor expects, and returns a reference to it.
    Recorder& r = host->emplace<Recorder>(calls);
    host->setGeometry(10, 10, 60, 20);
    EXPECT_TRUE(r.calls.empty()) << "nothing before the control starts";
    // start with no bag runs initNew, then one resize at the geometry set earlier, and the surface
    // bitmap takes that 60-pixel width.
    host->start();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"initNew", "resize 60x20"}));
    EXPECT_EQ(host->surface().bitmap()->width(), 60);
    EXPECT_EQ(host->containerWindow(), QtControlHost::handleOf(&form));
    EXPECT_EQ(QtControlHost::widgetOf(host->window()), host->widget());

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    r.calls.clear();
    // Once the form is shown, a geometry change resizes at once and gives the surface the new
    // width.
    host->setWidth(80);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"resize 80x20"}));
    EXPECT_EQ(host->surface().bitmap()->width(), 80);

    r.calls.clear();
    // The right click with Shift and Control ends in a click; the left click while disabled adds
    // nothing; the key A gives keydown 65, keypress 97 and keyup 65.
    QTest::mouseClick(host->widget(), Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(3, 4));
    host->setEnabled(false);
    QTest::mouseClick(host->widget(), Qt::LeftButton, {}, QPoint(3, 4));
    host->setEnabled(true);
    QTest::keyClick(host->widget(), Qt::Key_A);
    EXPECT_EQ(r.calls,
              (std::vector<std::string>{"down 2 3 3,4", "up 2", "click", "keydown 65 0", "keypress 97", "keyup 65"}));

    // Code 16 is refused and 99 accepted, as in HostProperties; only an icon picture becomes the
    // mouse icon, and the widget then shows it as a bitmap cursor.
    EXPECT_THROW(host->setMousePointer(16), HostError);
    host->setMousePointer(99);
    EXPECT_EQ(host->mousePointer(), 99);
    auto bitmap = raster::Picture::fromBitmap(raster::Bitmap(8, 8));
    EXPECT_THROW(host->setMouseIcon(bitmap), HostError);
    host->setMouseIcon(raster::Picture::fromIcon(raster::Bitmap(8, 8)));
    EXPECT_EQ(host->widget()->cursor().shape(), Qt::BitmapCursor);

    r.calls.clear();
    // setDefaultButton changes the DisplayAsDefault ambient and tells the control its name.
    host->setDefaultButton(true);
    EXPECT_TRUE(host->ambientDisplayAsDefault());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"ambient DisplayAsDefault"}));

    EXPECT_EQ(host->save().names(), (std::vector<std::string>{"Mode"}));
    calls.clear();
    // Destroying the host calls terminate, which is the only entry after the clear.
    host.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"terminate"}));
}

TEST(QtControlHost, StartingEndsWithOneResizeAfterTheControlIsNewOrLoaded)
{
    // A loaded control lays itself out and paints on that resize: one that
    // never got it would show what it drew half-way through its bag.
    PropertyBag bag;
    // Mode has no default, so it is always stored and the bag is not empty.
    bag.writeInt32("Mode", 1);
    const struct {
        const char* name;
        const PropertyBag* bag;
        std::vector<std::string> calls;
    } cases[] = {
        {"new", nullptr, {"initNew", "resize 60x20"}},
        {"loaded", &bag, {"readProperties", "resize 60x20"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> calls; // outlives the control's terminate
        QWidget form;
        form.resize(200, 100);
        QtControlHost host(&form);
        host.emplace<Recorder>(calls);
        host.setGeometry(10, 10, 60, 20);
        // The form is never shown here, yet both cases expect the resize at once, unlike
        // FocusPainter below, which overrides paintsWhenShown.
        host.start(c.bag);
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST(QtControlHost, WindowPropertiesTimersAndPostedKeys)
{
    QWidget form;
    form.resize(200, 100);
    QtControlHost host(&form);
    const WindowHandle container = host.containerWindow();
    // On the container, window properties live as dynamic properties of the form widget, so
    // form.property sees them, and after removal the property is invalid.
    host.setWindowProp(container, "bx_OptCount", 2);
    EXPECT_EQ(form.property("bx_OptCount").toInt(), 2);
    EXPECT_EQ(host.windowProp(container, "bx_OptCount"), 2);
    host.removeWindowProp(container, "bx_OptCount");
    EXPECT_FALSE(form.property("bx_OptCount").isValid());
    EXPECT_EQ(host.windowProp(container, "bx_OptCount"), 0);
    EXPECT_EQ(host.windowProp(0xDEAD, "x"), 0) << "an unknown window reads 0";

    // The same id on two windows is two timers.
    int ticksForm = 0, ticksControl = 0;
    // Timer callbacks receive the window, kWmTimer and the id, the same signature MemoryDesktop's
    // timers use.
    host.setTimer(container, 237, 10, [&](WindowHandle w, std::uint32_t msg, std::uintptr_t id, std::uint32_t) {
        EXPECT_EQ(w, container);
        EXPECT_EQ(msg, kWmTimer);
        EXPECT_EQ(id, 237u);
        ++ticksForm;
    });
    host.setTimer(host.window(), 237, 10, [&](WindowHandle w, std::uint32_t, std::uintptr_t id, std::uint32_t) {
        ++ticksControl;
        host.killTimer(w, id); // a callback may stop its own timer
    });
    // Waits for at least three form ticks and one control tick; the control's callback killed its
    // own timer on its first tick.
    ASSERT_TRUE(waitFor([&] { return ticksForm >= 3 && ticksControl >= 1; }));
    host.killTimer(container, 237);
    const int stopped = ticksForm;
    // A stopped timer is shown by one of the same interval that keeps
    // going: once it has ticked a few times, the other had every chance.
    int witnessTicks = 0;
    QTimer witness;
    QObject::connect(&witness, &QTimer::timeout, [&] { ++witnessTicks; });
    witness.start(10);
    ASSERT_TRUE(waitFor([&] { return witnessTicks >= 5; }));
    EXPECT_EQ(ticksForm, stopped);
    EXPECT_EQ(ticksControl, 1);

    // Records the key presses that reach the form, and returns false so they continue to their
    // target.
    struct Filter : QObject {
        std::vector<std::tuple<int, quint32, quint32>> keys;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) {
                auto* k = static_cast<QKeyEvent*>(e);
                keys.emplace_back(k->key(), k->nativeVirtualKey(), k->nativeScanCode());
            }
            return false;
        }
    } filter;
    form.installEventFilter(&filter);
    // Posting delivers nothing at once; only processEvents turns it into a QKeyEvent on the form
    // carrying Key_Left, native virtual key 37 and scan code 0x4B taken from 0x004B0001.
    host.postMessage(container, kWmKeyDown, 37, 0x004B0001);
    EXPECT_TRUE(filter.keys.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(filter.keys.size(), 1u);
    EXPECT_EQ(std::get<0>(filter.keys[0]), Qt::Key_Left);
    EXPECT_EQ(std::get<1>(filter.keys[0]), 37u);
    EXPECT_EQ(std::get<2>(filter.keys[0]), 0x4Bu);
    form.removeEventFilter(&filter);
}

TEST(QtControlHost, WindowUnderPointHonoursTheMask)
{
    QWidget form;
    form.resize(200, 100);
    // The record outlives the host, which calls terminate on destruction.
    std::vector<std::string> calls;
    QtControlHost host(&form);
    host.emplace<Recorder>(calls);
    // The control is 76 by 26 at (20, 20), and the ellipse given below is in the widget's own
    // coordinates.
    host.setGeometry(20, 20, 76, 26);
    host.start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    host.setWindowRegion(raster::Region::ellipse(0, 0, 77, 27));
    const QPoint corner = host.widget()->mapToGlobal(QPoint(1, 1));
    const QPoint middle = host.widget()->mapToGlobal(QPoint(38, 13));
    // (1, 1) falls outside the ellipse, so the hit goes to the container, while the centre hits
    // the control; clearing the region with nullopt gives the corner back to the control.
    EXPECT_EQ(host.windowFromPoint({corner.x(), corner.y()}), host.containerWindow());
    EXPECT_EQ(host.windowFromPoint({middle.x(), middle.y()}), host.window());
    host.setWindowRegion(std::nullopt);
    EXPECT_EQ(host.windowFromPoint({corner.x(), corner.y()}), host.window());
    // screenToClient undoes mapToGlobal and gives back the widget point (38, 13).
    EXPECT_EQ(host.screenToClient({middle.x(), middle.y()}), (Point{38, 13}));
}

TEST(QtControlHost, ScreenMetricsComeFromThePrimaryScreen)
{
    // The metrics are the program's runtime's, back to the defaults before
    // the next test.
    QtControlHost::adoptScreenMetrics();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const raster::ScreenMetrics& adopted = ControlsRuntime::current().paintEnvironment().screen;
    EXPECT_EQ(adopted.width, screen->geometry().width());
    EXPECT_EQ(adopted.height, screen->geometry().height());
    // Twips per pixel are 1440 over the logical vertical DPI, rounded: at 96 dpi that is 15, the
    // default the runtime test expects.
    EXPECT_EQ(adopted.twipsPerPixelY, static_cast<int>(std::lround(1440.0 / screen->logicalDotsPerInchY())));
}

namespace {

// Draws its surface in one colour on every resize; the host keeps it.
struct Persistent : Recorder {
    using Recorder::Recorder;
    // Returning true makes the host keep the bitmap and show it on expose, without asking the
    // control to paint.
    bool persistentSurface() const override { return true; }
    void resize() override
    {
        Recorder::resize();
        // Fills the whole surface red and calls refresh, so the widget shows the new drawing.
        host.surface().fillRect({0, 0, host.scaleWidth(), host.scaleHeight()}, rgb(200, 0, 0));
        host.refresh();
    }
    void gotFocus() override { calls.push_back("gotfocus"); }
};

} // namespace

TEST(QtControlHost, APersistentSurfaceShowsItsLastDrawingAndTheBodyHoldsWidgets)
{
    QWidget form;
    form.resize(200, 150);
    std::vector<std::string> calls;
    QtControlHost host(&form);
    host.emplace<Persistent>(calls);
    host.setGeometry(10, 10, 120, 100);
    host.start();
    // A panel on the control's body, as a window places its pages.
    QPushButton panel("Panel", host.widget());
    panel.setGeometry(20, 40, 60, 30);
    int panelClicks = 0;
    QObject::connect(&panel, &QPushButton::clicked, [&] { ++panelClicks; });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    calls.clear();
    // A forced repaint must log no paint, and the pixels shown must come from the kept surface.
    host.widget()->repaint(); // an expose
    const QImage shown = host.widget()->grab().toImage();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "paint"), 0) << "no paint notification";
    EXPECT_EQ(shown.pixel(5, 5), qRgb(200, 0, 0)) << "the last drawing";
    EXPECT_NE(shown.pixel(50, 55), qRgb(200, 0, 0)) << "the panel lies above the drawing";
    // The surface's fourth byte is zero: drawn on a device with an alpha
    // channel it must still come out opaque.
    QImage onAlpha(host.widget()->size(), QImage::Format_ARGB32_Premultiplied);
    onAlpha.fill(Qt::transparent);
    // Passing DrawWindowBackground without DrawChildren leaves the panel out, so only the widget's
    // own drawing lands on the transparent image.
    host.widget()->render(&onAlpha, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    EXPECT_EQ(onAlpha.pixel(5, 5), qRgb(200, 0, 0));

    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(panelClicks, 1);
    EXPECT_TRUE(calls.empty()) << "the panel's input is its own";
    const QPoint onPanel = panel.mapToGlobal(QPoint(10, 10));
    // Hit testing over the panel returns the panel's own handle, not the host's window.
    EXPECT_EQ(host.windowFromPoint({onPanel.x(), onPanel.y()}), QtControlHost::handleOf(&panel));
}

namespace {

// Paints its whole surface on every resize and on getting the focus, as the
// tab strip does, in a colour that tells whether it has the focus.
struct FocusPainter : Recorder {
    using Recorder::Recorder;
    bool focused = false;
    bool persistentSurface() const override { return true; }
    // Returning true makes the host hold back the first resize until the widget first paints, as
    // the next test shows.
    bool paintsWhenShown() const override { return true; }
    void resize() override
    {
        Recorder::resize();
        draw();
    }
    void gotFocus() override
    {
        focused = true;
        // Logs the surface width at the moment focus arrives, to show whether the first resize has
        // happened yet.
        calls.push_back("gotfocus on " + std::to_string(host.surface().bitmap()->width()) + " pixels across");
        draw();
    }
    void draw()
    {
        host.surface().fillRect({0, 0, host.scaleWidth(), host.scaleHeight()},
                                focused ? rgb(0, 160, 0) : rgb(200, 0, 0));
        host.refresh();
    }
};

} // namespace

TEST(QtControlHost, AControlLoadedInAHiddenWindowIsFirstResizedWhenItsWidgetFirstPaints)
{
    // The control's first resize waits for the window to be shown, and the
    // focus the shown window gives it is drawn by that one full paint.
    PropertyBag bag;
    bag.writeInt32("Mode", 1);
    std::vector<std::string> calls;
    QWidget form;
    form.resize(200, 150);
    QtControlHost host(&form);
    auto& control = host.emplace<FocusPainter>(calls);
    host.setGeometry(10, 10, 120, 100);
    host.start(&bag);
    // With paintsWhenShown and the form hidden, start after readProperties holds back the resize,
    // so only readProperties is logged.
    EXPECT_EQ(calls, std::vector<std::string>{"readProperties"});
    // A geometry change while still hidden also brings no resize, and the first resize, when it
    // comes, uses this last size of 130 by 100.
    host.setGeometry(10, 10, 130, 100);
    host.widget()->setFocus();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(waitFor([&] { return control.focused; }));
    const QImage shown = host.widget()->grab().toImage();
    // Focus arrives while the surface is still 1 pixel wide, and the first resize then repaints
    // everything in the focused green, out to the far corner at (129, 99).
    EXPECT_EQ(calls, (std::vector<std::string>{"readProperties", "gotfocus on 1 pixels across", "resize 130x100"}));
    EXPECT_EQ(shown.pixel(5, 5), qRgb(0, 160, 0)) << "drawn with the focus";
    EXPECT_EQ(shown.pixel(129, 99), qRgb(0, 160, 0));
    // From then on it is resized as ever.
    host.setGeometry(10, 10, 140, 100);
    EXPECT_EQ(calls.back(), "resize 140x100");
}

TEST(QtControlHost, ArrowKeysAndAccessKeysReachTheControlInADialog)
{
    QDialog dialog;
    dialog.resize(300, 200);
    std::vector<std::string> calls;
    QtControlHost host(&dialog);
    host.emplace<Recorder>(calls);
    host.setGeometry(10, 10, 120, 60);
    host.start();
    QPushButton ok("OK", &dialog);
    ok.setGeometry(150, 150, 80, 30);
    host.setAccessKeys("wt");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    host.setFocus();
    ASSERT_TRUE(waitFor([&] { return host.hasFocus(); }));

    calls.clear();
    // Arrows reach the control as keydown and keyup with no keypress between them, and Alt with a
    // declared key gives the lower-case access codes 119 and 116.
    QTest::keyClick(host.widget(), Qt::Key_Right);
    QTest::keyClick(host.widget(), Qt::Key_Up);
    QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(calls, (std::vector<std::string>{"keydown 39 0", "keyup 39", "keydown 38 0", "keyup 38", "access 119",
                                               "access 116"}));
    EXPECT_TRUE(host.hasFocus()) << "arrows leave the focus where it is";
}

TEST(QtControlHost, FocusCaptureAndTheAmbientFontAreTheWindowSystems)
{
    QWidget form;
    form.resize(200, 100);
    // The form's font becomes the host's ambient font, and a bold 12-point face reads back with
    // weight 700.
    QFont font("DejaVu Sans", 12);
    font.setBold(true);
    form.setFont(font);
    std::vector<std::string> calls;
    QtControlHost host(&form);
    host.emplace<Persistent>(calls);
    host.setGeometry(10, 10, 60, 20);
    host.start();
    QLineEdit other(&form);
    other.setGeometry(10, 50, 60, 20);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Focus starts on the line edit, so the host's later gaining of focus is a real move from
    // another widget.
    other.setFocus();
    ASSERT_TRUE(waitFor([&] { return other.hasFocus(); }));

    const raster::FontDesc ambient = host.ambientFont();
    EXPECT_EQ(ambient.name, "DejaVu Sans");
    EXPECT_DOUBLE_EQ(ambient.pointSize, 12.0);
    EXPECT_TRUE(ambient.bold);
    EXPECT_EQ(ambient.weight, 700);

    // A disabled host refuses the focus; once it is enabled again, setFocus logs exactly one
    // gotfocus.
    host.setEnabled(false);
    host.setFocus();
    EXPECT_FALSE(host.hasFocus());
    host.setEnabled(true);
    calls.clear();
    host.setFocus();
    ASSERT_TRUE(waitFor([&] { return host.hasFocus(); }));
    EXPECT_EQ(calls, (std::vector<std::string>{"gotfocus"}));

    // Capture is reported by window handle, and reads 0 when no window holds it.
    EXPECT_EQ(host.captureWindow(), 0u);
    host.setCapture();
    EXPECT_EQ(host.captureWindow(), host.window());
    host.releaseCapture();
    EXPECT_EQ(host.captureWindow(), 0u);
}

TEST(QtDialogs, TheOpenFileDialogAnswersThePathOrNothingAndMessageBoxesTheButton)
{
    // nameFilters puts each filter's patterns, joined by spaces, in parentheses after its label.
    EXPECT_EQ(QtDialogs::nameFilters({{"All Picture Files", {"*.bmp", "*.ico", "*.gif"}}}),
              QStringLiteral("All Picture Files (*.bmp *.ico *.gif)"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("tab.bmp");
    QImage(4, 4, QImage::Format_RGB32).save(file, "BMP");

    // Answers the next modal dialog as a person would.
    auto answer = [](std::function<void(QWidget*)> act) {
        QTimer::singleShot(0, [act] {
            QWidget* modal = nullptr;
            if (waitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }))
                act(modal);
            else
                ADD_FAILURE() << "no dialog opened";
        });
    };
    QtDialogs dialogs;
    const OpenFileRequest request{"Load Picture", {{"All Picture Files", {"*.bmp", "*.ico", "*.gif"}}}, "*.*"};
    answer([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Load Picture");
        d->setDirectory(dir.path());
        d->selectFile("tab.bmp");
        // accept is invoked through the meta-object, so the dialog closes as confirmed and
        // openFile returns the file's absolute path.
        QMetaObject::invokeMethod(d, "accept");
    });
    EXPECT_EQ(dialogs.openFile(request), QFileInfo(file).absoluteFilePath().toStdString());
    // Rejecting the dialog makes openFile return an empty path.
    answer([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(dialogs.openFile(request), "");

    answer([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(dialogs.messageBox({"Replace?", "Brimora", MessageIcon::Question, MessageButtons::YesNo}), kAnswerNo);

    // Enter presses the default button: the box's first one unless the
    // caller names another.
    const struct {
        int defaultAnswer;
        int enterAnswers;
    } defaults[] = {{0, kAnswerYes}, {kAnswerNo, kAnswerNo}, {kAnswerYes, kAnswerYes}};
    for (const auto& c : defaults) {
        answer([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
        EXPECT_EQ(dialogs.messageBox(
                      {"Cancel the run?", "Brimora", MessageIcon::Question, MessageButtons::YesNo, c.defaultAnswer}),
                  c.enterAnswers)
            << c.defaultAnswer;
    }
}
