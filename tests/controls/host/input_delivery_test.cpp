/*
 * Drives MemoryHost with synthetic mouse, access-key and posted keyboard input, and checks through
 * a logging control which events reach the control and at what client coordinates. The One fixture
 * hosts a single 40 by 20 control on a MemoryDesktop. The multi-host tests place several hosts in
 * one container window, so capture and focus moves can be seen across them. Posted messages reach
 * controls only when MemoryDesktop::dispatchPosted runs. The last test checks that ScriptedDialogs
 * hands out queued replies in order and then falls back to defaults.
 */
#include "controls/host/InputRouter.h"
#include "controls/host/MemoryHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace brimora;
using namespace brimora::host;

namespace {

// Writes down what reaches it, with client positions.
struct Log : HostedControl {
    // Each entry is the event name, the button, then x,y, so the expected lists can spell
    // positions exactly.
    std::vector<std::string> calls;
    void initNew() override {}
    void readProperties(const PropertyBag&) override {}
    void writeProperties(PropertyBag&) override {}
    void resize() override {}
    void terminate() override {}
    void mouseDown(std::int16_t& b, std::int16_t&, float& x, float& y) override { add("down", b, x, y); }
    void mouseUp(std::int16_t& b, std::int16_t&, float& x, float& y) override { add("up", b, x, y); }
    void mouseMove(std::int16_t& b, std::int16_t&, float& x, float& y) override { add("move", b, x, y); }
    void click() override { calls.push_back("click"); }
    void dblClick() override { calls.push_back("dblclick"); }
    void keyDown(std::int16_t& k, std::int16_t&) override { calls.push_back("keydown " + std::to_string(k)); }
    void accessKeyPress(std::int16_t& k) override { calls.push_back("access " + std::to_string(k)); }
    void gotFocus() override { calls.push_back("gotfocus"); }
    void lostFocus() override { calls.push_back("lostfocus"); }
    // Truncates x and y toward zero with static_cast, so 5.5 is logged as 5.
    void add(const char* what, std::int16_t b, float x, float y)
    {
        calls.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(static_cast<int>(x)) + ","
                        + std::to_string(static_cast<int>(y)));
    }
};

// A control of 40 x 20 at (100, 100); (50, 5) is right of it.
struct One {
    MemoryDesktop desk;
    // Mouse coordinates given to this host are client coordinates relative to the rectangle's
    // top-left corner, which is why (3, 4) lies inside and (50, 5) does not.
    MemoryHost host{desk, {100, 100, 140, 120}};
    Log control;
    // The control is attached before any input, and every case builds a fresh One, so no press,
    // capture or focus state carries over between cases.
    One() { host.attach(&control); }
};

using Calls = std::vector<std::string>;

} // namespace

TEST(InputDelivery, ClicksCaptureAndTheDisabledControl)
{
    // Down and Up press and release the left button, Move carries no button, MoveHeld carries the
    // left one, and Double sends a double click at one point.
    enum Step { Down, Up, Move, MoveHeld, Double };
    struct Case {
        const char* name;
        bool enabled;
        bool captured;
        std::vector<std::tuple<Step, float, float>> steps;
        Calls expected;
    };
    // The expected lists set the rules. A release over the control is still reported after a press
    // outside it, but no click follows. A move with the button held is reported even outside the
    // control. A double click yields down, up, click, dblclick and one more up, with no second
    // click.
    const Case cases[] = {
        {"press and release over the control click",
         true,
         false,
         {{Down, 3, 4}, {Up, 5, 6}},
         {"down 1 3,4", "up 1 5,6", "click"}},
        {"a release outside ends the press without a click",
         true,
         false,
         {{Down, 3, 4}, {Up, 50, 5}},
         {"down 1 3,4", "up 1 50,5"}},
        {"a press outside reaches nothing, nor its release", true, false, {{Down, 50, 5}, {Up, 3, 4}}, {"up 1 3,4"}},
        {"moves outside reach nothing", true, false, {{Move, 50, 5}, {Move, 3, 4}}, {"move 0 3,4"}},
        {"a held button drags the moves along",
         true,
         false,
         {{Down, 3, 4}, {MoveHeld, 50, 5}},
         {"down 1 3,4", "move 1 50,5"}},
        {"with the capture, input from anywhere",
         true,
         true,
         {{Move, 50, 5}, {Down, -5, -5}, {Up, -5, -5}},
         {"move 0 50,5", "down 1 -5,-5", "up 1 -5,-5"}},
        {"a double click clicks once",
         true,
         false,
         {{Double, 3, 4}},
         {"down 1 3,4", "up 1 3,4", "click", "dblclick", "up 1 3,4"}},
        {"nothing while disabled", false, true, {{Down, 3, 4}, {Up, 3, 4}, {Move, 3, 4}, {Double, 3, 4}}, {}},
    };
    for (const Case& c : cases) {
        One o;
        // Enabled state is set before the capture, so the disabled case also shows that holding
        // the capture lets no input through.
        o.host.setEnabled(c.enabled);
        if (c.captured)
            o.host.setCapture();
        // In the capture case the negative coordinates, left of and above the control, arrive
        // unchanged in the control's log.
        for (auto [step, x, y] : c.steps) {
            switch (step) {
            case Down: o.host.mouseDown(kLeftButton, x, y); break;
            case Up: o.host.mouseUp(kLeftButton, x, y); break;
            case Move: o.host.mouseMove(0, x, y); break;
            case MoveHeld: o.host.mouseMove(kLeftButton, x, y); break;
            case Double: o.host.doubleClick(x, y); break;
            }
        }
        EXPECT_EQ(o.control.calls, c.expected) << c.name;
    }
}

TEST(InputDelivery, AClickNeedsTheReleaseOverTheShape)
{
    One o;
    // The window region narrows what counts as over the control, so a point inside the rectangle
    // can still be outside the shape.
    o.host.setWindowRegion(raster::Region::ellipse(0, 0, 41, 21));
    o.host.mouseDown(kLeftButton, 20, 10);
    o.host.mouseUp(kLeftButton, 1, 1); // inside the rectangle, outside the ellipse
    // Both the press at the centre and the release near the corner are reported, but there is no
    // click because the release falls outside the ellipse.
    EXPECT_EQ(o.control.calls, (Calls{"down 1 20,10", "up 1 1,1"}));
}

TEST(InputDelivery, TheCapturingControlGetsInputMeantForTheWindowUnderThePointer)
{
    MemoryDesktop desk;
    const WindowHandle form = desk.createWindow({0, 0, 400, 300});
    // Both hosts are children of the same form window on one desktop, so they share a single
    // capture state.
    MemoryHost left(desk, {10, 10, 110, 40}, form);
    MemoryHost right(desk, {200, 10, 300, 40}, form);
    Log a, b;
    left.attach(&a);
    right.attach(&b);

    left.setCapture();
    EXPECT_EQ(right.captureWindow(), left.window()) << "every host sees who holds it";
    // right's mouseMove returns true and hands the event to left. left's client area starts 190
    // pixels further left (10 against 200), so (5.5, 6) in right's pixels becomes 195,6 after
    // truncation.
    EXPECT_TRUE(right.mouseMove(0, 5.5f, 6));
    EXPECT_TRUE(right.mouseDown(kLeftButton, 5, 6));
    EXPECT_EQ(a.calls, (Calls{"move 0 195,6", "down 1 195,6"})) << "in the capturing control's own pixels";
    EXPECT_TRUE(b.calls.empty());

    left.releaseCapture();
    // After the release the capture window reads 0, and input goes back to the host whose window
    // lies under the point.
    EXPECT_EQ(left.captureWindow(), 0u);
    a.calls.clear();
    right.mouseMove(0, 5, 6);
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ(b.calls, (Calls{"move 0 5,6"}));
}

TEST(InputDelivery, AccessKeysArriveInLowerCase)
{
    struct Case {
        const char* keys;
        char32_t pressed;
        Calls expected;
    };
    // The pressed character is compared with the declared keys after lowering both, and the
    // control gets the lower-case code: W gives 119, and g matches a declared G as 103. An empty
    // key list, or a key that is not declared, delivers nothing.
    const Case cases[] = {
        {"wt", U'W', {"access 119"}},
        {"wt", U't', {"access 116"}},
        {"G", U'g', {"access 103"}},
        {"G", U'h', {}},
        {"\xC3\xA7", U'\u00C7', {"access 231"}}, // "ç" declared, Alt+Ç pressed
        {"", U'a', {}},
    };
    for (const Case& c : cases) {
        One o;
        o.host.setAccessKeys(c.keys);
        o.host.pressAccessKey(c.pressed);
        EXPECT_EQ(o.control.calls, c.expected) << c.keys << " " << static_cast<int>(c.pressed);
    }
    EXPECT_EQ(accessKeyCode(U'\u00D7'), 0xD7) << "the multiplication sign has no lower case";
}

TEST(InputDelivery, FocusMovesBetweenControlsAndPostedArrowKeysMoveIt)
{
    MemoryDesktop desk;
    const WindowHandle form = desk.createWindow({0, 0, 400, 300});
    // Three controls in a column; the middle one is disabled, so focus moves by arrow key must
    // skip it.
    MemoryHost h1(desk, {10, 10, 50, 30}, form), h2(desk, {10, 40, 50, 60}, form), h3(desk, {10, 70, 50, 90}, form);
    Log c1, c2, c3;
    h1.attach(&c1);
    h2.attach(&c2);
    h3.attach(&c3);
    h2.setEnabled(false);

    // setFocus on a disabled control leaves the desktop focus at 0, meaning no window.
    h2.setFocus();
    EXPECT_EQ(desk.focus(), 0u) << "a disabled control takes no focus";
    h1.setFocus();
    EXPECT_TRUE(h1.hasFocus());
    EXPECT_EQ(c1.calls, (Calls{"gotfocus"}));

    // The container moves the focus, skipping the disabled control, once the
    // message loop comes to the message.
    h1.postMessage(form, kWmKeyDown, 39, 0x004D0001);
    EXPECT_TRUE(h1.hasFocus());
    EXPECT_EQ(desk.dispatchPosted(), 1);
    EXPECT_TRUE(h3.hasFocus());
    EXPECT_EQ(c1.calls, (Calls{"gotfocus", "lostfocus"}));
    EXPECT_EQ(c3.calls, (Calls{"gotfocus"}));
    h3.postMessage(form, kWmKeyDown, 40, 0x00500001); // down wraps round to the first
    h3.postMessage(form, kWmKeyDown, 37, 0x004B0001); // and left goes back
    // Dispatching both messages gives h1 the focus and then h3 again, so c1 logs one more gotfocus
    // and lostfocus, and the disabled c2 logs nothing at all.
    EXPECT_EQ(desk.dispatchPosted(), 2);
    EXPECT_TRUE(h3.hasFocus());
    EXPECT_EQ(c1.calls, (Calls{"gotfocus", "lostfocus", "gotfocus", "lostfocus"}));
    EXPECT_TRUE(c2.calls.empty());

    // A key posted to a control's own window reaches it as a key-down.
    h1.postMessage(h1.window(), kWmKeyDown, 65, 0);
    desk.dispatchPosted();
    EXPECT_EQ(c1.calls.back(), "keydown 65");
}

TEST(ScriptedDialogs, AnswersInTurnThenTheDefaultsAndRecordsEveryRequest)
{
    // Each queue feeds only its own kind of request: message answers go to messageBox and paths go
    // to openFile. Once a queue is empty, messageBox returns kAnswerOk and openFile returns an
    // empty path. Every request is recorded, whether it was answered from the queue or by default.
    ScriptedDialogs d;
    d.queueMessageAnswer(kAnswerNo);
    d.queueOpenFile("/tmp/a.bmp");
    EXPECT_EQ(d.messageBox({"Sure?", "", MessageIcon::Question, MessageButtons::YesNo}), kAnswerNo);
    EXPECT_EQ(d.messageBox({"Done", "", MessageIcon::Information}), kAnswerOk);
    EXPECT_EQ(d.openFile({"Load Picture", {{"All Picture Files", {"*.bmp"}}}, "*.*"}), "/tmp/a.bmp");
    EXPECT_EQ(d.openFile({"Load Picture", {}, ""}), "") << "nothing queued: cancelled";
    ASSERT_EQ(d.messages().size(), 2u);
    EXPECT_EQ(d.messages()[0].text, "Sure?");
    ASSERT_EQ(d.openFileRequests().size(), 2u);
    EXPECT_EQ(d.openFileRequests()[0].title, "Load Picture");
}
