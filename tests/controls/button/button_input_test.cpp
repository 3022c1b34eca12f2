/*
 * Tests the input behaviour of a hosted BotaoXP2 in its three modes (0 command, 1 check box, 2
 * option). Most cases drive the MemoryHost's input methods, which return whether the input was
 * delivered, and compare the event log from events() with the expected order. Some call the
 * button's handlers directly with lvalue arguments to see what a handler changes by reference.
 * Checks cover capture and the Pressed, heldDown and Value state after each sequence, repaint
 * counts, messages posted to the container, ambient properties and mode changes.
 */
#include "button_behaviour_support.h"

#include <gtest/gtest.h>

using namespace brimora;
using namespace brimora::button;
using namespace brimora::button::testing;

namespace {

// Key codes as the host passes them: 32 for the space bar and 16 for shift.
constexpr std::int16_t kSpace = 32;
constexpr std::int16_t kShift = 16;

} // namespace

// Button 1 is the left button, 2 the right and 4 the middle. Only a left press sets Pressed and
// captures the mouse, and only a left release raises Click, which on a check box comes after Value
// has toggled.
TEST(ButtonInput, MouseClickOrdersByModeAndButton)
{
    struct Case {
        const char* name;
        int mode;
        std::int16_t button;
        bool valueAfter;
        Log events;
    };
    const Case cases[] = {
        {"left on command", 0, 1, false, {"MouseDown(1,0,10,5)", "MouseUp(1,0,10,5)", "Click"}},
        {"left on check box", 1, 1, true, {"MouseDown(1,0,10,5)", "MouseUp(1,0,10,5)", "Click"}},
        {"right on check box", 1, 2, false, {"MouseDown(2,0,10,5)", "MouseUp(2,0,10,5)"}},
        {"middle on command", 0, 4, false, {"MouseDown(4,0,10,5)", "MouseUp(4,0,10,5)"}},
    };
    for (const Case& c : cases) {
        host::MemoryDesktop desk;
        HostedButton b(desk);
        b.button->setMode(c.mode);
        bool valueAtClick = false;
        // Copies the fixture's logging handler, so the replacement can record Value at click time
        // and still log "Click".
        auto log = b.button->events().Click;
        b.button->events().Click = [&] {
            valueAtClick = b.button->Value();
            log();
        };
        b.host->mouseDown(c.button, 10, 5);
        EXPECT_EQ(b.button->model().has(Pressed), c.button == 1) << c.name;
        EXPECT_EQ(b.host->captured(), c.button == 1) << c.name;
        b.host->mouseUp(c.button, 10, 5);
        EXPECT_EQ(b.events(), c.events) << c.name;
        EXPECT_EQ(b.button->Value(), c.valueAfter) << c.name;
        EXPECT_EQ(valueAtClick, c.valueAfter) << c.name << ": Click comes after the change";
        EXPECT_FALSE(b.host->captured()) << c.name;
        EXPECT_FALSE(b.button->model().has(Pressed)) << c.name;
        EXPECT_FALSE(b.button->model().heldDown) << c.name;
    }
}

TEST(ButtonInput, PressOnTheButtonAndReleaseOutsideRaisesNoClick)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    b.host->mouseDown(1, 10, 5);
    b.host->mouseMove(1, 150, 5);
    b.host->mouseUp(1, 150, 5);
    // Releasing at x=150, off the 91-wide button, raises MouseUp but no Click, and capture is
    // still released.
    EXPECT_EQ(b.events(), (Log{"MouseDown(1,0,10,5)", "MouseUp(1,0,150,5)"}));
    EXPECT_FALSE(b.host->captured());
}

TEST(ButtonInput, CommandButtonRepaintsOnReleaseCheckBoxThroughItsClick)
{
    for (int mode : {0, 1}) {
        host::MemoryDesktop desk;
        HostedButton b(desk);
        b.button->setMode(mode);
        b.host->mouseDown(1, 10, 5);
        const int afterPress = b.host->refreshCount();
        std::int16_t button = 1, shift = 0;
        float x = 10, y = 5;
        // Calls the button's mouseUp directly: a command button repaints on release, while a check
        // box adds no repaint here.
        b.button->mouseUp(button, shift, x, y);
        EXPECT_EQ(b.host->refreshCount(), afterPress + (mode == 0 ? 1 : 0)) << mode;
    }
}

TEST(ButtonInput, AHandlerThatChangesTheReleasedButtonChangesWhatTheClickSees)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    // The handler replaces the logging one, so no MouseUp line appears; it rewrites the button to
    // 1 by reference, which turns the right click into a Click.
    b.button->events().MouseUp = [](std::int16_t& button, std::int16_t&, float&, float&) { button = 1; };
    b.host->click(2, 10, 5);
    EXPECT_EQ(b.events(), (Log{"MouseDown(2,0,10,5)", "Click"}));
}

// A command clicks during the space release before KeyUp is raised; check box and option raise
// KeyUp first, and an option already selected raises no Click.
TEST(ButtonInput, SpaceBarOrders)
{
    struct Case {
        const char* name;
        int mode;
        bool value;
        Log events;
    };
    const Case cases[] = {
        {"command", 0, false, {"KeyDown(32)", "Click", "KeyUp(32)"}},
        {"check box", 1, false, {"KeyDown(32)", "KeyUp(32)", "Click"}},
        {"option", 2, false, {"KeyDown(32)", "KeyUp(32)", "Click"}},
        {"selected option", 2, true, {"KeyDown(32)", "KeyUp(32)"}},
    };
    for (const Case& c : cases) {
        host::MemoryDesktop desk;
        HostedButton b(desk);
        b.button->setMode(c.mode);
        b.button->setValue(c.value);
        b.log.clear();
        const int before = b.host->refreshCount();
        b.host->keyDown(kSpace);
        EXPECT_TRUE(b.button->model().has(Pressed)) << c.name;
        EXPECT_FALSE(b.button->model().has(Hovered)) << c.name << ": hover only lasts the repaint";
        EXPECT_TRUE(b.button->model().heldDown) << c.name;
        EXPECT_EQ(b.host->refreshCount(), before + 1) << c.name;
        b.host->keyDown(kSpace); // auto-repeat: nothing more than the event
        EXPECT_EQ(b.host->refreshCount(), before + 1) << c.name;
        // Drops the auto-repeat KeyDown at index 1 so each case compares one KeyDown.
        b.log.erase(b.log.begin() + 1);
        b.host->keyUp(kSpace);
        EXPECT_EQ(b.events(), c.events) << c.name;
        EXPECT_FALSE(b.button->model().has(Pressed)) << c.name;
        // After the release a command's Value stays false, a check box goes from false to true and
        // an option ends true.
        EXPECT_EQ(b.button->Value(), c.mode != 0) << c.name;
    }
}

TEST(ButtonInput, SpaceReleaseWithoutAPressOnlyRaisesKeyUpAndShiftNeverRaisesKeyUp)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    // A space release with no space press before it raises KeyUp only, with no Click.
    b.host->keyUp(kSpace);
    b.host->keyDown(kShift, 1);
    b.host->keyUp(kShift, 0);
    b.host->keyDown(65);
    b.host->keyPress(97);
    b.host->keyUp(65);
    EXPECT_EQ(b.events(), (Log{"KeyUp(32)", "KeyDown(16)", "KeyDown(65)", "KeyPress(97)", "KeyUp(65)"}));
}

TEST(ButtonInput, ArrowKeysAreSwallowedAndPostedToTheContainer)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    // The lParam values are the exact key data each arrow must be posted with.
    const std::pair<std::int16_t, std::intptr_t> arrows[] = {
        {37, 0x004B0001}, {38, 0x00480001}, {39, 0x004D0001}, {40, 0x00500001}};
    for (auto [vk, data] : arrows) {
        std::int16_t code = vk, shift = 0;
        b.button->keyDown(code, shift);
        // The key code is zeroed through the reference, so the key is not handled further by the
        // button, and no KeyDown is logged for it.
        EXPECT_EQ(code, 0) << vk;
        ASSERT_FALSE(desk.posted().empty());
        const auto& m = desk.posted().back();
        EXPECT_EQ(m.window, b.host->containerWindow());
        EXPECT_EQ(m.message, 0x0100u);
        EXPECT_EQ(m.wParam, static_cast<std::uintptr_t>(vk));
        EXPECT_EQ(m.lParam, data);
        b.host->keyUp(vk);
    }
    // One posted message per arrow and no logged events, not even the KeyUp calls.
    EXPECT_EQ(desk.posted().size(), 4u);
    EXPECT_TRUE(b.events().empty());
}

TEST(ButtonInput, AccessKeyEnterAndEscape)
{
    struct Case {
        const char* name;
        int mode;
        bool isDefault, isCancel;
        const char* press; // "I", "enter", "esc"
        bool delivered;
        Log events;
    };
    const Case cases[] = {
        {"access key on command", 0, false, false, "I", true, {"Click"}},
        {"lower-case access key", 0, false, false, "i", true, {"Click"}},
        {"other letter", 0, false, false, "X", false, {}},
        {"access key toggles a check box", 1, false, false, "I", true, {"Click"}},
        {"enter on default command", 0, true, false, "enter", true, {"Click"}},
        {"enter on a non-default button", 0, false, false, "enter", false, {}},
        {"escape on cancel command", 0, false, true, "esc", true, {"Click"}},
        {"enter on default check box", 1, true, false, "enter", true, {}},
        {"escape on cancel option", 2, false, true, "esc", true, {}},
    };
    for (const Case& c : cases) {
        host::MemoryDesktop desk;
        HostedButton b(desk);
        b.button->setCaption("&Importar");
        b.button->setMode(c.mode);
        b.host->setDefaultButton(c.isDefault);
        b.host->setCancelButton(c.isCancel);
        b.log.clear();
        bool delivered;
        if (std::string(c.press) == "enter")
            delivered = b.host->pressEnter();
        else if (std::string(c.press) == "esc")
            delivered = b.host->pressEscape();
        else
            delivered = b.host->pressAccessKey(c.press[0]);
        EXPECT_EQ(delivered, c.delivered) << c.name;
        EXPECT_EQ(b.events(), c.events) << c.name;
        // Value ends true only for a check box that got a Click.
        EXPECT_EQ(b.button->Value(), c.mode == 1 && !c.events.empty()) << c.name;
    }
}

TEST(ButtonInput, DisabledButtonGetsNoInput)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    b.button->setCaption("&Gravar");
    b.button->setEnabled(false);
    b.host->setDefaultButton(true);
    // Every host entry point reports the input as not delivered, including the access key and
    // Enter on a default button.
    EXPECT_FALSE(b.host->click(1, 10, 5));
    EXPECT_FALSE(b.host->mouseMove(0, 10, 5));
    EXPECT_FALSE(b.host->keyDown(kSpace));
    EXPECT_FALSE(b.host->pressAccessKey('G'));
    EXPECT_FALSE(b.host->pressEnter());
    EXPECT_TRUE(b.log.empty());
}

TEST(ButtonInput, DoubleClickOrder)
{
    for (int mode : {0, 1}) {
        host::MemoryDesktop desk;
        HostedButton b(desk);
        b.button->setMode(mode);
        b.log.clear();
        b.host->doubleClick(12, 7);
        // The second press of a double click raises DoubleClick, MouseDown and MouseUp but no
        // second Click, so a check box toggles once.
        EXPECT_EQ(b.events(), (Log{"MouseDown(1,0,12,7)", "MouseUp(1,0,12,7)", "Click", "DoubleClick(1)",
                                   "MouseDown(1,0,12,7)", "MouseUp(1,0,12,7)"}))
            << mode;
        EXPECT_EQ(b.button->Value(), mode == 1) << "a check box toggles once";
        EXPECT_FALSE(b.host->captured());
    }
}

TEST(ButtonInput, DoubleClickHandlerCannotChangeTheRememberedButtonAndOtherButtonsOnlyRaiseMouseDown)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    // Rewriting the argument must not change the button used by the MouseDown that follows, which
    // still reports 1.
    b.button->events().DoubleClick = [&](std::int16_t& button) {
        b.log.push_back("DoubleClick(" + std::to_string(button) + ")");
        button = 2;
    };
    b.host->click(1, 3, 4);
    b.log.clear();
    b.button->dblClick();
    EXPECT_EQ(b.events(), (Log{"DoubleClick(1)", "MouseDown(1,0,3,4)"}));
    EXPECT_TRUE(b.button->model().has(Pressed)) << "the press handling ran";
    // The remembered button is cleared to −1 once the double click has used it.
    EXPECT_EQ(b.button->model().lastMouseButton, -1);

    // After a right click the double click raises MouseDown only.
    b.host->mouseUp(1, 3, 4);
    b.host->click(2, 3, 4);
    b.log.clear();
    const int before = b.host->refreshCount();
    b.button->dblClick();
    // With a right click remembered, the double click raises MouseDown only: no press state,
    // capture or repaint follows.
    EXPECT_EQ(b.events(), (Log{"DoubleClick(2)", "MouseDown(1,0,3,4)"}));
    EXPECT_FALSE(b.button->model().has(Pressed));
    EXPECT_FALSE(b.host->captured());
    EXPECT_EQ(b.host->refreshCount(), before);
}

TEST(ButtonInput, AmbientChangesNamedInAnyCase)
{
    struct Case {
        int shape;
        const char* name;
        bool repaints;
    };
    // The ambient name is matched in any case; shapes 4 and 6 repaint on a BackColor change, shape
    // 0 does not, and "Font" leaves the stored ambient colour unchanged.
    const Case cases[] = {{0, "BackColor", false},
                          {0, "backcolor", false},
                          {4, "BACKCOLOR", true},
                          {6, "BackColor", true},
                          {3, "Font", false}};
    for (const Case& c : cases) {
        host::MemoryDesktop desk;
        HostedButton b(desk);
        b.button->setButtonShape(c.shape);
        const int before = b.host->refreshCount();
        const RgbColor old = b.button->model().ambientBackColor;
        b.host->setAmbientBackColor(OleColor{0x00336699});
        b.button->ambientChanged(c.name);
        EXPECT_EQ(b.host->refreshCount(), before + (c.repaints ? 1 : 0)) << c.name;
        const bool named = std::string(c.name) != "Font";
        EXPECT_EQ(b.button->model().ambientBackColor, named ? RgbColor{0x00336699} : old) << c.name;
    }
}

TEST(ButtonInput, DisplayAsDefaultFollowsTheAmbientAndShowFocusRect)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    b.host->changeAmbientDisplayAsDefault(true);
    EXPECT_TRUE(b.button->model().has(ShowAsDefault));
    b.host->changeAmbientDisplayAsDefault(false);
    EXPECT_FALSE(b.button->model().has(ShowAsDefault));
    // With ShowFocusRect off, the ambient DisplayAsDefault no longer sets ShowAsDefault.
    b.button->setShowFocusRect(false);
    b.host->changeAmbientDisplayAsDefault(true);
    EXPECT_FALSE(b.button->model().has(ShowAsDefault));
}

TEST(ButtonInput, DragAndDropNotificationsAreRaisedUnchanged)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    host::DataObject data;
    data.formats[1] = "text";
    std::string seen;
    b.button->events().OLEDragOver = [&](host::DataObject& d, std::int32_t& effect, std::int16_t& button,
                                         std::int16_t& shift, float& x, float& y, std::int16_t& state) {
        seen = d.formats[1] + " " + std::to_string(effect) + " " + std::to_string(button) + " " + std::to_string(shift)
               + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(state);
        effect = 0;
    };
    std::int32_t effect = 3;
    std::int16_t button = 1, shift = 2, state = 1;
    float x = 4, y = 5;
    b.button->oleDragOver(data, effect, button, shift, x, y, state);
    EXPECT_EQ(seen, "text 3 1 2 4 5 1");
    // Effect is passed by reference, so the 0 set by the handler reaches the caller.
    EXPECT_EQ(effect, 0) << "by reference";
}

TEST(ButtonInput, TheSpaceBarShowsTheSameLookAsAHoveredMousePress)
{
    host::MemoryDesktop desk;
    // Two buttons of the same size at different places on one desktop, so their bitmaps can be
    // compared pixel for pixel.
    HostedButton bySpace(desk, false, {100, 100, 191, 121});
    HostedButton byMouse(desk, false, {100, 200, 191, 221});
    const raster::Bitmap normal = bySpace.host->surfaceBitmap();

    bySpace.host->keyDown(kSpace);
    // The mouse must hover before pressing, since the space press is compared with a hovered
    // press.
    byMouse.host->mouseMove(0, 40, 10);
    byMouse.host->mouseDown(1, 40, 10);
    EXPECT_NE(bySpace.host->surfaceBitmap(), normal) << "the space bar repaints pressed";
    EXPECT_EQ(bySpace.host->surfaceBitmap(), byMouse.host->surfaceBitmap());

    bySpace.host->keyUp(kSpace);
    EXPECT_EQ(bySpace.host->surfaceBitmap(), normal) << "and normal again on release";
    // Releases the mouse press so the second button ends without capture.
    byMouse.host->mouseUp(1, 40, 10);
}

TEST(ButtonInput, ModeChangesClearTheValueOnlyWhenBecomingACommandButton)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    b.button->setMode(ModeCheckBox);
    b.button->setValue(true);
    b.host->clearReports();
    b.button->setMode(ModeOption);
    EXPECT_TRUE(b.button->Value());
    // Changing between check box and option keeps Value and reports only Mode.
    EXPECT_EQ(b.host->reports(), Log{"Mode"});
    b.host->clearReports();
    b.button->setMode(ModeCommand);
    EXPECT_FALSE(b.button->Value());
    // Becoming a command clears Value, reported before Mode, and the container's bx_OptCount
    // property is 0 afterwards.
    EXPECT_EQ(b.host->reports(), (Log{"Value", "Mode"}));
    EXPECT_EQ(desk.prop(b.host->containerWindow(), "bx_OptCount"), 0);
}
