/*
 * Tests how a BotaoXP2 tracks the pointer. Hover starts on the first mouse move inside the button,
 * which raises MouseOnButton(True), repaints once and starts a 50 ms timer on the button's window,
 * with bx_TimerID and bx_ClassID set there as window properties. Because the desktop's cursor can
 * move with no move message reaching the button, leaving is detected on a later tick, by
 * desk.advance or a direct HoverTimerProc call. Tests check that hover ends when the pointer or
 * another window takes the spot, and that the timer dies with the button.
 */
#include "button_behaviour_support.h"

#include <gtest/gtest.h>

using namespace brimora;
using namespace brimora::button;
using namespace brimora::button::testing;

namespace {

// The timer id the button starts on its window; the bx_TimerID property carries the same number.
constexpr std::uintptr_t kTimer = 237;

} // namespace

TEST(ButtonHover, EnteringRaisesMouseOnButtonFirstAndRepaintsOnce)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    const int before = b.host->refreshCount();
    b.host->mouseMove(0, 10, 5);
    b.host->mouseMove(0, 11, 5);
    EXPECT_EQ(b.log, (Log{"MouseOnButton(True)", "MouseMove(0,0,10,5)", "MouseMove(0,0,11,5)"}));
    // Two moves inside cause one repaint only: the second move does not change the hover state.
    EXPECT_EQ(b.host->refreshCount(), before + 1);
    EXPECT_TRUE(b.button->model().has(Hovered));
    EXPECT_TRUE(b.button->model().hoverTimerActive);

    const host::WindowHandle w = b.host->window();
    EXPECT_TRUE(desk.timerActive(w, kTimer));
    EXPECT_EQ(desk.timerInterval(w, kTimer), 50);
    EXPECT_EQ(desk.prop(w, "bx_TimerID"), 237);
    EXPECT_EQ(desk.prop(w, "bx_ClassID"), b.button->registryId());
}

TEST(ButtonHover, LeavingEndsHoverAtTheNextTick)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    b.host->mouseMove(0, 10, 5);
    desk.advance(50); // still over the button
    EXPECT_TRUE(b.button->model().has(Hovered));
    b.log.clear();
    const int before = b.host->refreshCount();

    desk.setCursor({50, 50}); // onto the container, no move reaches the button
    // advance returns how many timer ticks ran; the single tick sees the pointer on the container,
    // ends hover and kills the timer, so 500 ms more runs none.
    EXPECT_EQ(desk.advance(50), 1);
    EXPECT_EQ(b.log, Log{"MouseOnButton(False)"});
    EXPECT_FALSE(b.button->model().has(Hovered));
    EXPECT_FALSE(b.button->model().hoverTimerActive);
    EXPECT_EQ(b.host->refreshCount(), before + 1);
    EXPECT_FALSE(desk.timerActive(b.host->window(), kTimer));
    EXPECT_EQ(desk.prop(b.host->window(), "bx_ClassID"), b.button->registryId()) << "the properties stay";
    EXPECT_EQ(desk.advance(500), 0);
}

TEST(ButtonHover, AWindowThatComesOverTheButtonEndsHover)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    b.host->mouseMove(0, 40, 10);
    desk.advance(50);
    ASSERT_TRUE(b.button->model().has(Hovered));
    // The pointer sits at desktop (140,110), button origin plus (40,10), which lies inside the new
    // window's 120..200 by 90..140, so the next tick finds that window under the pointer.
    desk.createWindow({120, 90, 200, 140}); // a window opens over the pointer
    desk.advance(50);
    EXPECT_FALSE(b.button->model().has(Hovered));
    EXPECT_EQ(b.log.back(), "MouseOnButton(False)");
}

TEST(ButtonHover, TheCornerOfAnOvalButtonIsNotTheButton)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    b.button->setButtonShape(ShapeOval);
    ASSERT_TRUE(b.host->windowRegion().has_value());
    b.host->mouseMove(0, 45, 10); // the middle
    desk.advance(50);
    EXPECT_TRUE(b.button->model().has(Hovered));
    // The oval region leaves the corners outside the button's window, so the desktop reports the
    // container at (101,101) and the tick ends hover.
    desk.setCursor({101, 101}); // inside the rectangle, outside the ellipse
    ASSERT_EQ(desk.windowFromPoint({101, 101}), b.host->containerWindow());
    desk.advance(50);
    EXPECT_FALSE(b.button->model().has(Hovered));
}

TEST(ButtonHover, DraggingOffAndBackWhileHeld)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    b.host->mouseMove(0, 10, 5);
    b.host->mouseDown(1, 10, 5);
    EXPECT_TRUE(b.button->model().pressedLook());

    // While the left button is held the mouse is captured, so a move to x=150, past the 91-wide
    // button, still reaches the button.
    b.host->mouseMove(1, 150, 5); // captured: the move comes from outside
    desk.advance(50);
    EXPECT_FALSE(b.button->model().has(Hovered));
    EXPECT_TRUE(b.button->model().has(Pressed)) << "the press is kept";
    // Leaving keeps Pressed but clears heldDown, so the pressed look goes away until the pointer
    // comes back.
    EXPECT_FALSE(b.button->model().heldDown);
    EXPECT_FALSE(b.button->model().pressedLook());

    b.log.clear();
    b.host->mouseMove(1, 20, 6);
    EXPECT_EQ(b.log, (Log{"MouseOnButton(True)", "MouseMove(1,0,20,6)"}));
    EXPECT_TRUE(b.button->model().heldDown);
    EXPECT_TRUE(b.button->model().pressedLook());
    b.host->mouseUp(1, 20, 6);
    // Returning raises MouseOnButton(True) again, and the release over the button then clicks.
    EXPECT_EQ(b.events(), (Log{"MouseOnButton(True)", "MouseUp(1,0,20,6)", "Click"}));
}

TEST(ButtonHover, EdgesOfTheRectangle)
{
    struct Case {
        float x, y;
        bool starts;
    };
    // Calling the button directly, bypassing the host: for the 91×21 button x from 0 to 91 and y
    // from 0 to 21 count as inside, while −1, 92 and 22 do not.
    const Case cases[] = {{-1, 5, false}, {5, -1, false}, {92, 5, false}, {5, 22, false},
                          {91, 5, true},  {5, 21, true},  {0, 0, true}};
    for (const Case& c : cases) {
        host::MemoryDesktop desk;
        HostedButton b(desk);
        // Locals are needed because mouseMove takes every argument by reference.
        std::int16_t button = 1, shift = 0;
        float x = c.x, y = c.y;
        b.button->mouseMove(button, shift, x, y);
        EXPECT_EQ(b.button->model().has(Hovered), c.starts) << c.x << "," << c.y;
        EXPECT_EQ(b.log.back().rfind("MouseMove", 0), 0u) << "MouseMove is raised in every case";
    }
}

TEST(ButtonHover, DestroyingAHoveredButtonStopsItsTimer)
{
    host::MemoryDesktop desk;
    auto b = std::make_unique<HostedButton>(desk);
    b->host->mouseMove(0, 10, 5);
    const host::WindowHandle w = b->host->window();
    ASSERT_TRUE(desk.timerActive(w, kTimer));
    b->button.reset();
    EXPECT_FALSE(desk.timerActive(w, kTimer));
    // With the timer killed, 200 ms of desktop time fire no tick.
    EXPECT_EQ(desk.advance(200), 0);
}

// The button's bx_ClassID copied onto a window that outlives the button must not lead a late tick
// back to the freed button.
TEST(ButtonHover, ATickForAWindowWhoseButtonIsGoneReachesNothing)
{
    host::MemoryDesktop desk;
    host::WindowHandle w;
    std::int32_t id;
    {
        HostedButton b(desk);
        b.host->mouseMove(0, 10, 5);
        w = b.host->window();
        id = b.button->registryId();
        // A stale property copied to a window that outlives the button.
        host::WindowHandle other = desk.createWindow({0, 0, 5, 5});
        desk.setProp(other, "bx_ClassID", id);
        desk.setProp(other, "bx_TimerID", 237);
        b.button.reset();
        HoverTimerProc(*b.host, other, host::kWmTimer, 237, 0); // must not touch freed memory
        EXPECT_EQ(desk.prop(other, "bx_ClassID"), id);
    }
    // Leaving the scope destroys the fixture, but the button's own reset already killed the timer
    // on its window.
    EXPECT_FALSE(desk.timerActive(w, kTimer));
}
