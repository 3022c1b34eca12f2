/*
 * Drives a BotaoXP2 button hosted in a real Qt window with QTest input, and checks the events it
 * raises, the state its model keeps and the properties it leaves on its widget and form. QtForm
 * builds the form, places and starts the host, wires each event to append one readable line to
 * log, shows and activates the window, parks the pointer away from the button and then clears the
 * log, so each test starts from an empty log. Without a QApplication the constructor stops early,
 * ok() is false and each test ends at its first assertion. Hover changes are observed only after a
 * delay, so tests poll them with waitFor and up to 500 ms rather than asserting at once.
 */
#include "button_behaviour_support.h"

#include "controls/button/ButtonPainter.h"
#include "controls/host/qt/QtControlHost.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace brimora;
using brimora::testing::waitFor;
using namespace brimora::button;
using namespace brimora::button::testing;

namespace {

// A form with one push button at (50, 40), 91 x 21.
struct QtForm {
    QWidget form;
    std::unique_ptr<host::QtControlHost> host;
    // Stays null when the constructor returns early; ok() reports exactly this.
    BotaoXP2* button = nullptr;
    // Tests compare the whole log against an expected list, so both the order and the count of
    // entries matter.
    Log log;

    // Geometry is left, top, right, bottom: the default {50, 40, 141, 61} gives width 141 - 50 =
    // 91 and height 61 - 40 = 21.
    explicit QtForm(const host::PropertyBag* bag = nullptr, Rect geometry = {50, 40, 141, 61})
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        form.resize(300, 200);
        form.move(0, 0);
        host = std::make_unique<host::QtControlHost>(&form, "BotaoXP21");
        // Points at the button that emplace creates inside the host, so it is valid only while
        // host lives.
        button = &host->emplace<BotaoXP2>();
        host->setGeometry(geometry.left, geometry.top, geometry.width(), geometry.height());
        // Handlers are wired before host->start, so no event raised once the host runs goes
        // unlogged.
        auto& e = button->events();
        e.MouseOnButton = [this](bool& on) { log.push_back(on ? "MouseOnButton(True)" : "MouseOnButton(False)"); };
        e.Click = [this] { log.push_back("Click"); };
        // Logs the button, the shift state and the position truncated to int; a left press at (12,
        // 7) with no modifiers logs "MouseDown(1,0,12,7)".
        e.MouseDown = [this](std::int16_t& b, std::int16_t& s, float& x, float& y) {
            log.push_back("MouseDown(" + std::to_string(b) + "," + std::to_string(s) + "," + std::to_string(int(x))
                          + "," + std::to_string(int(y)) + ")");
        };
        e.MouseUp = [this](std::int16_t& b, std::int16_t&, float&, float&) {
            log.push_back("MouseUp(" + std::to_string(b) + ")");
        };
        e.DoubleClick = [this](std::int16_t& b) { log.push_back("DoubleClick(" + std::to_string(b) + ")"); };
        e.KeyDown = [this](std::int16_t& k, std::int16_t&) { log.push_back("KeyDown(" + std::to_string(k) + ")"); };
        e.KeyUp = [this](std::int16_t& k, std::int16_t&) { log.push_back("KeyUp(" + std::to_string(k) + ")"); };
        host->start(bag);
        form.show();
        form.activateWindow();
        (void)QTest::qWaitForWindowExposed(&form);
        (void)QTest::qWaitForWindowActive(&form);
        // Park the pointer away from the button.
        QCursor::setPos(form.mapToGlobal(QPoint(5, 5)));
        // Delivers the events caused by showing the window and moving the pointer, so that the
        // clear below also drops whatever they logged.
        QCoreApplication::processEvents();
        log.clear();
    }
    bool ok() const { return button != nullptr; }
    QWidget* widget() { return host->widget(); }
    QPoint global(int x, int y) { return widget()->mapToGlobal(QPoint(x, y)); }
    bool hovered() const { return button->model().has(Hovered); }
};

} // namespace

// The first move over the widget starts hover and leaves two properties on the widget, the second
// equal to the button's registry id; leaving ends hover and stops the hover timer.
TEST(ButtonQtHost, HoverStartsOnTheFirstMoveAndEndsWhenThePointerLeaves)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    QTest::mouseMove(f.widget(), QPoint(10, 5));
    ASSERT_TRUE(waitFor([&] { return f.hovered(); }));
    EXPECT_EQ(f.log, Log{"MouseOnButton(True)"});
    EXPECT_EQ(f.widget()->property("bx_TimerID").toInt(), 237);
    EXPECT_EQ(f.widget()->property("bx_ClassID").toInt(), f.button->registryId());

    // (10, 10) in form coordinates lies above and left of the button at (50, 40), so the pointer
    // is now outside it.
    QTest::mouseMove(&f.form, QPoint(10, 10));
    ASSERT_TRUE(waitFor([&] { return !f.hovered(); }, 500));
    EXPECT_EQ(f.log, (Log{"MouseOnButton(True)", "MouseOnButton(False)"}));
    EXPECT_FALSE(f.button->model().hoverTimerActive);
}

// An oval button sets a mask on its widget, so a point in the rectangle's corner no longer belongs
// to the widget while a point near the middle, (45, 10) of 91 x 21, still does.
TEST(ButtonQtHost, TheCornerOfAnOvalButtonIsOutsideIt)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    f.button->setButtonShape(ShapeOval);
    ASSERT_FALSE(f.widget()->mask().isEmpty());
    EXPECT_NE(QApplication::widgetAt(f.global(1, 1)), f.widget());
    EXPECT_EQ(QApplication::widgetAt(f.global(45, 10)), f.widget());

    QTest::mouseMove(f.widget(), QPoint(45, 10));
    ASSERT_TRUE(waitFor([&] { return f.hovered(); }));
    // The pointer stays inside the widget's rectangle but outside the mask, so hover must end by
    // the mask and not by the rectangle.
    QCursor::setPos(f.global(1, 1)); // still inside the rectangle
    ASSERT_TRUE(waitFor([&] { return !f.hovered(); }, 500));
    EXPECT_EQ(f.log.back(), "MouseOnButton(False)");
}

// The cover spans x 40..159 and y 30..89 of the form, fully over the button at x 50..140 and y
// 40..60, so hover must end while the pointer does not move.
TEST(ButtonQtHost, AWindowThatComesOverTheHoveredButtonEndsHover)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    QTest::mouseMove(f.widget(), QPoint(30, 10));
    ASSERT_TRUE(waitFor([&] { return f.hovered(); }));
    // Lets the hover timer run while the pointer rests on the button; hover must survive this.
    QTest::qWait(120);
    ASSERT_TRUE(f.hovered()) << "ticks over the button change nothing";

    QWidget cover(&f.form);
    cover.setGeometry(40, 30, 120, 60);
    cover.show();
    cover.raise();
    ASSERT_TRUE(waitFor([&] { return !f.hovered(); }, 500));
    EXPECT_EQ(f.log, (Log{"MouseOnButton(True)", "MouseOnButton(False)"}));
}

// A double click yields DoubleClick and then a MouseDown but no second Click, and the extra
// release below supplies the closing MouseUp; the check box therefore toggles only once, from the
// first click.
TEST(ButtonQtHost, MouseClickAndDoubleClickArriveInWindowsOrder)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    f.button->setMode(ModeCheckBox);
    // The double click reads where the cursor is, as a real one would be.
    QCursor::setPos(f.global(12, 7));
    QCoreApplication::processEvents();
    f.log.clear();
    QTest::mouseClick(f.widget(), Qt::LeftButton, {}, QPoint(12, 7));
    QTest::mouseDClick(f.widget(), Qt::LeftButton, {}, QPoint(12, 7));
    QTest::mouseRelease(f.widget(), Qt::LeftButton, {}, QPoint(12, 7));
    Log events;
    // rfind with position 0 is a starts-with test; hover lines are dropped because their place in
    // the log depends on pointer timing.
    for (const auto& s : f.log)
        if (s.rfind("MouseOnButton", 0) != 0)
            events.push_back(s);
    EXPECT_EQ(events, (Log{"MouseDown(1,0,12,7)", "MouseUp(1)", "Click", "DoubleClick(1)", "MouseDown(1,0,12,7)",
                           "MouseUp(1)"}));
    EXPECT_TRUE(f.button->Value()) << "toggled once";

    f.log.clear();
    // A right click raises MouseDown and MouseUp with button 2 but no Click.
    QTest::mouseClick(f.widget(), Qt::RightButton, {}, QPoint(12, 7));
    EXPECT_EQ(f.log, (Log{"MouseDown(2,0,12,7)", "MouseUp(2)"}));
}

// A press inside the mask followed by a release in the rectangle's corner, outside the mask,
// raises MouseUp but no Click, and leaves no widget holding the mouse grab.
TEST(ButtonQtHost, AReleaseOutsideTheMaskIsNoClick)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    f.button->setButtonShape(ShapeOvalOutlined);
    QTest::mousePress(f.widget(), Qt::LeftButton, {}, QPoint(45, 10));
    ASSERT_FALSE(f.widget()->mask().contains(QPoint(1, 1)));
    QTest::mouseRelease(f.widget(), Qt::LeftButton, {}, QPoint(1, 1)); // inside the rectangle
    EXPECT_EQ(f.log, (Log{"MouseDown(1,0,45,10)", "MouseUp(1)"}));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(ButtonQtHost, AccessKeyEnterAndSpaceFromTheKeyboard)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    f.button->setCaption("&Importar");
    EXPECT_EQ(f.host->accessKeys(), "I");
    QTest::keyClick(&f.form, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(f.log, Log{"Click"});

    f.log.clear();
    QTest::keyClick(&f.form, Qt::Key_Return);
    EXPECT_TRUE(f.log.empty()) << "not the default button yet";
    f.host->setDefaultButton(true);
    EXPECT_TRUE(f.button->model().has(ShowAsDefault));
    QTest::keyClick(&f.form, Qt::Key_Return);
    EXPECT_EQ(f.log, Log{"Click"});

    f.log.clear();
    f.widget()->setFocus();
    ASSERT_TRUE(waitFor([&] { return f.widget()->hasFocus(); }));
    QTest::keyPress(f.widget(), Qt::Key_Space);
    EXPECT_TRUE(f.button->model().has(Pressed));
    QTest::keyRelease(f.widget(), Qt::Key_Space);
    EXPECT_EQ(f.log, (Log{"KeyDown(32)", "Click", "KeyUp(32)"}));

    f.log.clear();
    f.button->setEnabled(false);
    QTest::keyClick(&f.form, Qt::Key_I, Qt::AltModifier);
    QTest::mouseClick(f.widget(), Qt::LeftButton, {}, QPoint(12, 7));
    EXPECT_TRUE(f.log.empty()) << "a disabled button hears nothing";
}

// Down moves the focus to the next button only once the event loop runs, and the button logs no
// key events for it; Up then returns the focus.
TEST(ButtonQtHost, ArrowKeysArePostedToTheContainerWhichMovesTheFocus)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    host::QtControlHost second(&f.form, "BotaoXP22");
    second.emplace<BotaoXP2>();
    second.setGeometry(50, 80, 91, 21);
    second.start();
    f.widget()->setFocus();
    ASSERT_TRUE(waitFor([&] { return f.widget()->hasFocus(); }));
    QTest::keyClick(f.widget(), Qt::Key_Down);
    EXPECT_TRUE(f.widget()->hasFocus()) << "posted, not sent";
    QCoreApplication::processEvents();
    EXPECT_TRUE(second.widget()->hasFocus());
    EXPECT_TRUE(f.log.empty()) << "neither KeyDown nor KeyUp";
    QTest::keyClick(second.widget(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.widget()->hasFocus());
}

// Putting both buttons into option mode records the count and the second button's registry id as
// properties of the shared form; clicking the second then selects it and clears the first.
TEST(ButtonQtHost, OptionButtonsOfOneFormShareTheContainersProperties)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    host::QtControlHost second(&f.form, "BotaoXP22");
    BotaoXP2& b2 = second.emplace<BotaoXP2>();
    second.setGeometry(50, 80, 91, 21);
    second.start();
    f.button->setMode(ModeOption);
    b2.setMode(ModeOption);
    EXPECT_EQ(f.form.property("bx_OptCount").toInt(), 2);
    EXPECT_EQ(f.form.property("bx_Obj2").toInt(), b2.registryId());
    f.button->setValue(true);
    QTest::mouseClick(second.widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b2.Value());
    EXPECT_FALSE(f.button->Value());
}

// The bag supplies the caption and shape that the host applies on start; the 20 x 30 geometry
// comes out 40 wide, with a mask, an access key and a surface bitmap of the same width.
TEST(ButtonQtHost, LoadedFromABagTheWindowTakesTheShapeAndTheSurfaceThePicture)
{
    host::PropertyBag bag;
    bag.set("Caption", std::string("&Gravar"));
    bag.set("Shape", std::int32_t{2});
    QtForm f(&bag, {50, 40, 70, 70}); // 20 x 30: too narrow for the slant
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.widget()->width(), 40) << "widened for the slant";
    EXPECT_FALSE(f.widget()->mask().isEmpty());
    EXPECT_EQ(f.host->accessKeys(), "G");
    EXPECT_EQ(f.host->surface().bitmap()->width(), 40);
    const QImage shown = f.widget()->grab().toImage();
    EXPECT_EQ(shown.width(), 40);
    ASSERT_TRUE(f.button->painter().backBuffer());
    // What the window shows is the back buffer, pixel for pixel.
    const auto& back = *f.button->painter().backBuffer();
    const RgbColor inside = back.pixel(5, 15);
    const QRgb seen = shown.pixel(5, 15);
    // Only red, green and blue are compared, since rgb() rebuilds the grabbed pixel without its
    // alpha.
    EXPECT_EQ(rgb(qRed(seen), qGreen(seen), qBlue(seen)), inside);
}
