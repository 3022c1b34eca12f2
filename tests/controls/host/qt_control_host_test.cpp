#include "controls/host/HostError.h"
#include "controls/host/qt/QtControlHost.h"
#include "support/QtTestSupport.h"
#include "platform/raster/Picture.h"
#include "platform/raster/Screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace brimora;
using namespace brimora::host;

namespace {

// Records what the host tells it.
struct Recorder : HostedControl {
    Recorder(ControlHost& host, std::vector<std::string>& calls) : host(host), calls(calls) {}
    ControlHost& host;
    std::vector<std::string>& calls;
    void initNew() override { calls.push_back("initNew"); }
    void readProperties(const PropertyBag&) override { calls.push_back("readProperties"); }
    void writeProperties(PropertyBag& bag) override { bag.writeInt32("Mode", 1); }
    void resize() override
    {
        calls.push_back("resize " + std::to_string(host.scaleWidth()) + "x" + std::to_string(host.scaleHeight()));
    }
    void paint() override { calls.push_back("paint"); }
    void terminate() override { calls.push_back("terminate"); }
    void mouseDown(std::int16_t& b, std::int16_t& s, float& x, float& y) override
    {
        calls.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(int(x)) + ","
                        + std::to_string(int(y)));
    }
    void mouseUp(std::int16_t& b, std::int16_t&, float&, float&) override { calls.push_back("up " + std::to_string(b)); }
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
    const std::pair<int, int> keys[] = {{Qt::Key_Space, 32}, {Qt::Key_Shift, 16}, {Qt::Key_Left, 37},
                                        {Qt::Key_Up, 38},    {Qt::Key_Right, 39}, {Qt::Key_Down, 40},
                                        {Qt::Key_Return, 13}, {Qt::Key_Escape, 27}, {Qt::Key_A, 65},
                                        {Qt::Key_Z, 90},     {Qt::Key_5, 53},     {Qt::Key_F1, 112}};
    for (auto [qt, vk] : keys) {
        EXPECT_EQ(virtualKeyFromQt(qt), vk) << vk;
        EXPECT_EQ(qtKeyFromVirtualKey(vk), qt) << vk;
    }
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_Enter), 13);
    EXPECT_EQ(virtualKeyFromQt(Qt::Key_Launch0), 0);
}

TEST(QtControlHost, LifecycleInputAndHostHeldValues)
{
    ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
    QWidget form;
    form.resize(200, 100);
    auto host = std::make_unique<QtControlHost>(&form, "Control1");
    std::vector<std::string> calls;
    Recorder& r = host->emplace<Recorder>(calls);
    host->setGeometry(10, 10, 60, 20);
    EXPECT_TRUE(r.calls.empty()) << "nothing before the control starts";
    host->start();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"initNew", "resize 60x20"}));
    EXPECT_EQ(host->surface().bitmap()->width(), 60);
    EXPECT_EQ(host->containerWindow(), QtControlHost::handleOf(&form));
    EXPECT_EQ(QtControlHost::widgetOf(host->window()), host->widget());

    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    r.calls.clear();
    host->setWidth(80);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"resize 80x20"}));
    EXPECT_EQ(host->surface().bitmap()->width(), 80);

    r.calls.clear();
    QTest::mouseClick(host->widget(), Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(3, 4));
    host->setEnabled(false);
    QTest::mouseClick(host->widget(), Qt::LeftButton, {}, QPoint(3, 4));
    host->setEnabled(true);
    QTest::keyClick(host->widget(), Qt::Key_A);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"down 2 3 3,4", "up 2", "click", "keydown 65 0", "keypress 97",
                                                 "keyup 65"}));

    EXPECT_THROW(host->setMousePointer(16), HostError);
    host->setMousePointer(99);
    EXPECT_EQ(host->mousePointer(), 99);
    auto bitmap = raster::Picture::fromBitmap(raster::Bitmap(8, 8));
    EXPECT_THROW(host->setMouseIcon(bitmap), HostError);
    host->setMouseIcon(raster::Picture::fromIcon(raster::Bitmap(8, 8)));
    EXPECT_EQ(host->widget()->cursor().shape(), Qt::BitmapCursor);

    r.calls.clear();
    host->setDefaultButton(true);
    EXPECT_TRUE(host->ambientDisplayAsDefault());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"ambient DisplayAsDefault"}));

    EXPECT_EQ(host->save().names(), (std::vector<std::string>{"Mode"}));
    calls.clear();
    host.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"terminate"}));
}

TEST(QtControlHost, WindowPropertiesTimersAndPostedKeys)
{
    QWidget form;
    form.resize(200, 100);
    QtControlHost host(&form);
    const WindowHandle container = host.containerWindow();
    host.setWindowProp(container, "bx_OptCount", 2);
    EXPECT_EQ(form.property("bx_OptCount").toInt(), 2);
    EXPECT_EQ(host.windowProp(container, "bx_OptCount"), 2);
    host.removeWindowProp(container, "bx_OptCount");
    EXPECT_FALSE(form.property("bx_OptCount").isValid());
    EXPECT_EQ(host.windowProp(container, "bx_OptCount"), 0);
    EXPECT_EQ(host.windowProp(0xDEAD, "x"), 0) << "an unknown window reads 0";

    // The same id on two windows is two timers.
    int ticksForm = 0, ticksControl = 0;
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
    QElapsedTimer clock;
    clock.start();
    while (ticksForm < 3 && clock.elapsed() < 2000)
        QTest::qWait(5);
    host.killTimer(container, 237);
    const int stopped = ticksForm;
    QTest::qWait(50);
    EXPECT_GE(stopped, 3);
    EXPECT_EQ(ticksForm, stopped);
    EXPECT_EQ(ticksControl, 1);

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
    host.setGeometry(20, 20, 76, 26);
    host.start();
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    host.setWindowRegion(raster::Region::ellipse(0, 0, 77, 27));
    const QPoint corner = host.widget()->mapToGlobal(QPoint(1, 1));
    const QPoint middle = host.widget()->mapToGlobal(QPoint(38, 13));
    EXPECT_EQ(host.windowFromPoint({corner.x(), corner.y()}), host.containerWindow());
    EXPECT_EQ(host.windowFromPoint({middle.x(), middle.y()}), host.window());
    host.setWindowRegion(std::nullopt);
    EXPECT_EQ(host.windowFromPoint({corner.x(), corner.y()}), host.window());
    EXPECT_EQ(host.screenToClient({middle.x(), middle.y()}), (Point{38, 13}));
}

TEST(QtControlHost, ScreenMetricsComeFromThePrimaryScreen)
{
    QtControlHost::adoptScreenMetrics();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(raster::screenMetrics().width, screen->geometry().width());
    EXPECT_EQ(raster::screenMetrics().height, screen->geometry().height());
    EXPECT_EQ(raster::screenMetrics().twipsPerPixelY,
              static_cast<int>(std::lround(1440.0 / screen->logicalDotsPerInchY())));
    raster::resetScreenMetrics();
}
