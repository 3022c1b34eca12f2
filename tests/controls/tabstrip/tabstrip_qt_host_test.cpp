/*
 * Exercises the window's tab strip inside a real Qt host on a shown form, checking hover, mouse
 * capture, pressing, painting, keyboard selection and a modal dialog. QtForm builds a 400 x 260
 * form, places the hosted strip on it and sends TabPressed, MouseIn and MouseOut into a log. It
 * then starts the strip from a property bag, shows the form and parks the cursor away from the
 * strip before clearing the log. Each test then drives the widget with QTest and waits on the
 * strip's state or the log.
 */
#include "tabstrip_test_support.h"

#include "controls/host/ControlsRuntime.h"
#include "controls/host/qt/QtControlHost.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace brimora::tabstrip {
namespace {

using brimora::testing::waitFor;
using testing::Log;

// A form with the window's tab strip at (10, 10), 367 x 230.
struct QtForm {
    QWidget form;
    std::unique_ptr<host::QtControlHost> host;
    xpTarvelTab* strip = nullptr;
    Log log;

    explicit QtForm(const host::PropertyBag& bag = testing::windowBag(1))
    {
        // Without a QApplication no widget can be made, so strip stays null and ok() lets each
        // test stop at its ASSERT rather than fail inside Qt.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        form.resize(400, 260);
        form.move(0, 0);
        host = std::make_unique<host::QtControlHost>(&form, "xpTarvelTab1");
        // strip points at the control the host made, so it is used only while host is alive.
        strip = &host->emplace<xpTarvelTab>();
        // In form coordinates the strip covers x 10 to 377 and y 10 to 240, so the form points
        // (390, 250), (395, 255) and (5, 255) all lie outside it.
        host->setGeometry(10, 10, 367, 230);
        auto& e = strip->events();
        // The events are wired before start, so anything raised while starting, showing or moving
        // the cursor reaches the log and is then dropped at the end of the constructor.
        e.TabPressed = [this](std::int16_t& previous) {
            log.push_back("TabPressed(" + std::to_string(previous) + ")");
        };
        e.MouseIn = [this](std::int16_t&, std::int16_t&, float&, float&) { log.push_back("MouseIn"); };
        e.MouseOut = [this](std::int16_t&, std::int16_t&, float&, float&) { log.push_back("MouseOut"); };
        host->start(&bag);
        form.show();
        form.activateWindow();
        (void)QTest::qWaitForWindowExposed(&form);
        // Parking the cursor outside the strip means no tab is hot at the start, so a test's first
        // move onto the strip is an entry.
        QCursor::setPos(form.mapToGlobal(QPoint(390, 250)));
        QCoreApplication::processEvents();
        log.clear();
    }
    bool ok() const { return strip != nullptr; }
    QWidget* widget() { return host->widget(); }
    // Counts exact matches only, so "MouseIn" never counts a longer entry.
    int count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
};

TEST(TabStripQtHost, HoverKeepsTheHotTabOverAGapAndLeavingEndsItOnce)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    // Widget coordinates: x 120 falls in the second 80-pixel tab and y 12 inside the 22-pixel tab
    // row.
    QTest::mouseMove(f.widget(), QPoint(120, 12));
    ASSERT_TRUE(waitFor([&] { return f.strip->HotTab() == 2; }));
    EXPECT_EQ(QWidget::mouseGrabber(), f.widget()) << "captured while over the control";

    // x 165 is past tab 2 but still inside the 367-pixel strip, so a second MouseIn arrives while
    // tab 2 stays hot.
    QTest::mouseMove(f.widget(), QPoint(165, 12)); // right of tab 2
    ASSERT_TRUE(waitFor([&] { return f.count("MouseIn") >= 2; }));
    EXPECT_EQ(f.strip->HotTab(), 2);

    // Moved on the form rather than the widget, to a point outside the strip's rectangle; a single
    // MouseOut, no hot tab and a released grab are expected.
    QTest::mouseMove(&f.form, QPoint(395, 255)); // off the control, on the form
    ASSERT_TRUE(waitFor([&] { return f.count("MouseOut") == 1; }));
    EXPECT_EQ(f.strip->HotTab(), 0);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "capture released";
    // Without the grab the strip gets no move from this point, so the MouseOut count must stay at
    // one.
    QTest::mouseMove(&f.form, QPoint(5, 255));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.count("MouseOut"), 1) << "once the capture is gone the strip hears no more";
}

TEST(TabStripQtHost, APressOnATabSelectsItAndTheWindowShowsTheSurface)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    // The bag starts with tab 1 selected, so pressing tab 2 logs the previous tab, 1.
    QTest::mouseClick(f.widget(), Qt::LeftButton, {}, QPoint(120, 12));
    EXPECT_EQ(f.strip->SelectedTab(), 2);
    EXPECT_EQ(f.log.back(), "TabPressed(1)");
    // grab() renders the hosted widget, so pixel positions are in the strip's own coordinates.
    const QImage shown = f.widget()->grab().toImage();
    const auto seen = [&](int x, int y) {
        const QRgb c = shown.pixel(x, y);
        return rgb(qRed(c), qGreen(c), qBlue(c));
    };
    EXPECT_EQ(seen(82, 10), rgb(152, 160, 160)) << "tab 2's raised left side";
    EXPECT_EQ(seen(100, 23), rgb(255, 255, 255)) << "tab 2 opens into the body";
    EXPECT_EQ(seen(40, 21), rgb(240, 240, 240)) << "tab 1 shaded: bottom band of white";
    brimora::testing::keepImageOnFailure(shown, "tabstrip_qt_host_press");
}

TEST(TabStripQtHost, PaintsInTheSystemColoursOfTheProgramsRuntime)
{
    // The runtime colour is set before QtForm exists, so the strip's first paint already uses it.
    host::ControlsRuntime::current().setSystemColor(15, rgb(10, 120, 200));
    host::PropertyBag bag = testing::windowBag(1);
    bag.set("BackColor", static_cast<std::int32_t>(kSysButtonFace.value()));
    QtForm f(bag);
    ASSERT_TRUE(f.ok());
    const QImage shown = f.widget()->grab().toImage();
    // (200, 100) lies below the 22-pixel tab row, in the body, which should show the colour set
    // above rather than any fixed value.
    const QRgb body = shown.pixel(200, 100);
    EXPECT_EQ(rgb(qRed(body), qGreen(body), qBlue(body)), rgb(10, 120, 200));
    brimora::testing::keepImageOnFailure(shown, "tabstrip_qt_host_system_colour");
}

TEST(TabStripQtHost, ArrowAndAccessKeysSelectThroughTheWindow)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    f.widget()->setFocus();
    ASSERT_TRUE(waitFor([&] { return f.widget()->hasFocus(); }));
    ASSERT_TRUE(f.strip->model().hasFocus);
    // Drops whatever focusing logged, so the final check sees only the three key presses.
    f.log.clear();
    QTest::keyClick(f.widget(), Qt::Key_Right);
    EXPECT_EQ(f.strip->SelectedTab(), 2);
    EXPECT_TRUE(f.widget()->hasFocus()) << "the arrow stays with the strip";
    // Right at the last tab keeps tab 2 yet still raises TabPressed, with 2 as the previous tab.
    QTest::keyClick(f.widget(), Qt::Key_Right);
    EXPECT_EQ(f.strip->SelectedTab(), 2) << "the last tab chosen again";
    // Alt+M goes to the form, not the widget; M is the marked letter of tab 1's text, so tab 1 is
    // selected through the window.
    QTest::keyClick(&f.form, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(f.strip->SelectedTab(), 1);
    // Each entry names the tab selected before that key: 1, then 2, then 2.
    EXPECT_EQ(f.log, (Log{"TabPressed(1)", "TabPressed(2)", "TabPressed(2)"}));
}

TEST(TabStripQtHost, AModalDialogOpeningOverTheStripEndsItsCaptureAndHover)
{
    QtForm f;
    ASSERT_TRUE(f.ok());
    QTest::mouseMove(f.widget(), QPoint(120, 12));
    ASSERT_TRUE(waitFor([&] { return f.strip->HotTab() == 2; }));
    ASSERT_EQ(QWidget::mouseGrabber(), f.widget());

    // A page opened over the form, the pointer still where it was.
    QDialog pages(&f.form);
    // Window-modal, so the form and the strip under it stop getting mouse input while the dialog
    // is open.
    pages.setWindowModality(Qt::WindowModal);
    QPushButton ok(QStringLiteral("OK"), &pages);
    bool pressed = false;
    QObject::connect(&ok, &QPushButton::clicked, [&] { pressed = true; });
    pages.show();
    (void)QTest::qWaitForWindowExposed(&pages);
    QCoreApplication::processEvents();
    // The pointer has not moved, yet only showing the dialog must drop the grab, clear the hot tab
    // and send one MouseOut.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the capture does not outlive the opening of a modal page";
    EXPECT_EQ(f.strip->HotTab(), 0) << "no tab stays hot under a page";
    EXPECT_EQ(f.count("MouseOut"), 1);

    // The page takes the mouse; moves over the form reach the strip no more.
    QTest::mouseClick(&ok, Qt::LeftButton);
    EXPECT_TRUE(pressed);
    // A move over the strip after the dialog has taken a click must not give the strip the grab
    // again.
    QTest::mouseMove(f.widget(), QPoint(40, 12));
    QCoreApplication::processEvents();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    pages.close();
}

} // namespace
} // namespace brimora::tabstrip
