/*
 * Tests MemoryDesktop, the in-memory window system. It covers hit testing by shape, stacking order
 * and visibility, per-window timers driven by advance, and window properties looked up without
 * regard to case. The last test checks that ControlRegistry never repeats an id and that a removed
 * id or 0 finds nothing.
 */
#include "controls/host/ControlRegistry.h"
#include "controls/host/MemoryHost.h"

#include "support/NullControl.h"

#include <gtest/gtest.h>

using namespace brimora;
using namespace brimora::host;

TEST(MemoryDesktop, WindowUnderPointHonoursShapesZOrderAndVisibility)
{
    MemoryDesktop desk;
    WindowHandle back = desk.createWindow({0, 0, 200, 200});
    WindowHandle oval = desk.createWindow({10, 10, 85, 35});
    // The ellipse is in the window's own coordinates, 76 by 26 from its top left, so desktop point
    // (11, 11) maps to (1, 1), which is outside the curve.
    desk.setWindowShape(oval, raster::Region::ellipse(0, 0, 76, 26));

    EXPECT_EQ(desk.windowFromPoint({11, 11}), back) << "corner outside the ellipse";
    EXPECT_EQ(desk.windowFromPoint({47, 22}), oval);
    EXPECT_EQ(desk.windowFromPoint({500, 5}), 0u);

    // Created last, over sits on top of oval and wins the hit test at (47, 22) while it is
    // visible.
    WindowHandle over = desk.createWindow({40, 0, 60, 50});
    EXPECT_EQ(desk.windowFromPoint({47, 22}), over);
    desk.showWindow(over, false);
    EXPECT_EQ(desk.windowFromPoint({47, 22}), oval);
    desk.showWindow(over, true);
    // bringToFront lifts oval above over even though over is visible again.
    desk.bringToFront(oval);
    EXPECT_EQ(desk.windowFromPoint({47, 22}), oval);
}

TEST(MemoryDesktop, TimersArePerWindowAndTickInTimeOrder)
{
    MemoryDesktop desk;
    WindowHandle a = desk.createWindow({0, 0, 10, 10});
    WindowHandle b = desk.createWindow({0, 0, 10, 10});
    std::vector<std::pair<WindowHandle, std::uintptr_t>> ticks;
    auto proc = [&](WindowHandle w, std::uint32_t msg, std::uintptr_t id, std::uint32_t) {
        EXPECT_EQ(msg, kWmTimer);
        ticks.emplace_back(w, id);
    };
    // Both timers use id 237 but belong to different windows, so they are two separate timers.
    desk.setTimer(a, 237, 50, proc);
    desk.setTimer(b, 237, 30, proc);
    // advance moves the clock forward by the given milliseconds and returns how many ticks fired;
    // after 49 ms only b's 30 ms timer is due, and one more ms reaches a's 50.
    EXPECT_EQ(desk.advance(49), 1); // b at 30
    EXPECT_EQ(desk.advance(1), 1);  // a at 50
    desk.killTimer(b, 237);
    EXPECT_EQ(desk.advance(100), 2); // a at 100 and 150
    EXPECT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[0].first, b);
    EXPECT_EQ(ticks[1].first, a);
    EXPECT_FALSE(desk.timerActive(b, 237));
    EXPECT_TRUE(desk.timerActive(a, 237));

    // A callback that stops its own timer gets no further tick.
    int count = 0;
    // The callback receives its window and id, so killing them from inside the first tick stops
    // the timer before advance can fire it again within the same 100 ms.
    desk.setTimer(b, 1, 10, [&](WindowHandle w, std::uint32_t, std::uintptr_t id, std::uint32_t) {
        ++count;
        desk.killTimer(w, id);
    });
    desk.advance(100);
    EXPECT_EQ(count, 1);
}

TEST(MemoryDesktop, WindowPropertiesAreNamedWithoutRegardToCaseAndAbsentReadsZero)
{
    MemoryDesktop desk;
    WindowHandle w = desk.createWindow({0, 0, 10, 10});
    // A property that was never set reads 0 instead of failing.
    EXPECT_EQ(desk.prop(w, "bx_OptCount"), 0);
    desk.setProp(w, "bx_OptCount", 3);
    EXPECT_EQ(desk.prop(w, "BX_OPTCOUNT"), 3);
    desk.removeProp(w, "bx_optcount");
    EXPECT_FALSE(desk.hasProp(w, "bx_OptCount"));
}

TEST(ControlRegistry, AStaleIdFindsNothing)
{
    brimora::testing::NullControl dummy;
    std::int32_t id = ControlRegistry::add(&dummy);
    EXPECT_EQ(ControlRegistry::find(id), &dummy);
    ControlRegistry::remove(id);
    EXPECT_EQ(ControlRegistry::find(id), nullptr);
    // Id 0 finds nothing either.
    EXPECT_EQ(ControlRegistry::find(0), nullptr);
    const std::int32_t next = ControlRegistry::add(&dummy);
    EXPECT_NE(next, id) << "ids are not reused";
    ControlRegistry::remove(next); // the registry outlives this test
}
