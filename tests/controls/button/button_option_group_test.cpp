/*
 * Tests for buttons in option mode: such buttons form a group per container window, and choosing
 * one clears the others. Each option button is listed on its container in the properties
 * bx_OptCount and bx_Obj1 to bx_ObjN, kept in joining order and with no gaps. The Group fixture
 * builds several buttons on one form and reads that list back as ids, so each test can compare the
 * stored order with the buttons it expects. The tests cover joining, clicks, arrow keys, focus,
 * leaving the mode, destruction, stale entries and reloading.
 */
#include "button_behaviour_support.h"

#include <gtest/gtest.h>

using namespace brimora;
using namespace brimora::button;
using namespace brimora::button::testing;

namespace {

// Three option buttons A, B, C on one container, registered in that order.
struct Group {
    host::MemoryDesktop desk;
    host::WindowHandle form = desk.createWindow({0, 0, 400, 300});
    std::vector<std::unique_ptr<HostedButton>> buttons;

    // Button i sits 30 pixels below button i-1, so button 1 covers {10, 40, 101, 61}. The log and
    // the reports are cleared after setMode, so no test sees the events from entering the mode.
    explicit Group(int count = 3)
    {
        for (int i = 0; i < count; ++i) {
            buttons.push_back(
                std::make_unique<HostedButton>(desk, false, Rect{10, 10 + 30 * i, 101, 31 + 30 * i}, form));
            buttons.back()->button->setMode(ModeOption);
            buttons.back()->log.clear();
            buttons.back()->host->clearReports();
        }
    }
    // operator[] gives the button itself. hosted() gives the wrapper with its host and event log.
    BotaoXP2& operator[](int i) { return *buttons[i]->button; }
    HostedButton& hosted(int i) { return *buttons[i]; }

    // The registry as the button ids it holds, in order.
    std::vector<std::int32_t> registry() const
    {
        std::vector<std::int32_t> ids;
        // Entries are numbered from 1 up to the stored count, so slot k holds the k-th member.
        const int n = desk.prop(form, "bx_OptCount");
        for (int i = 1; i <= n; ++i)
            ids.push_back(desk.prop(form, "bx_Obj" + std::to_string(i)));
        return ids;
    }
    // Turns fixture indexes into registry ids in the order given, so the result can be compared
    // directly with registry().
    std::vector<std::int32_t> ids(std::initializer_list<int> which)
    {
        std::vector<std::int32_t> out;
        for (int i : which)
            out.push_back((*this)[i].registryId());
        return out;
    }
    std::vector<bool> values()
    {
        std::vector<bool> out;
        for (auto& b : buttons)
            out.push_back(b->button->Value());
        return out;
    }
};

} // namespace

TEST(ButtonOptionGroup, EnteringOptionModeRegistersInOrder)
{
    Group g;
    EXPECT_EQ(g.registry(), g.ids({0, 1, 2}));
    // One count plus three entries: entering option mode adds nothing else to the form.
    EXPECT_EQ(g.desk.props(g.form).size(), 4u) << "bx_OptCount and three bx_Obj entries";
}

TEST(ButtonOptionGroup, ClickingSelectsAndClearsTheOthers)
{
    Group g;
    g.hosted(0).host->click(1, 5, 5);
    EXPECT_EQ(g.values(), (std::vector<bool>{true, false, false}));
    g.hosted(2).host->click(1, 5, 5);
    EXPECT_EQ(g.values(), (std::vector<bool>{false, false, true}));
    // Being cleared by C gives A no events, only the second Value report.
    EXPECT_EQ(g.hosted(0).events(), (Log{"MouseDown(1,0,5,5)", "MouseUp(1,0,5,5)", "Click"}));
    EXPECT_EQ(g.hosted(0).host->reports(), (Log{"Value", "Value"})) << "selected, then cleared by C";

    // A selected option button stays selected and raises no Click.
    g.hosted(2).log.clear();
    g.hosted(2).host->click(1, 5, 5);
    EXPECT_TRUE(g[2].Value());
    EXPECT_EQ(g.hosted(2).events(), (Log{"MouseDown(1,0,5,5)", "MouseUp(1,0,5,5)"}));
}

TEST(ButtonOptionGroup, LeavingOptionModeClosesTheGap)
{
    Group g;
    // Leaving the mode shifts C from slot 3 down to slot 2 and removes the last slot.
    g[1].setMode(ModeCommand);
    EXPECT_EQ(g.registry(), g.ids({0, 2}));
    EXPECT_FALSE(g.desk.hasProp(g.form, "bx_Obj3"));
    // Setting A clears C, which shows the shortened list is still walked in full.
    g[2].setValue(true);
    g[0].setValue(true);
    EXPECT_EQ(g.values(), (std::vector<bool>{true, false, false}));
    g[0].setMode(ModeCheckBox);
    g[2].setMode(ModeCheckBox);
    EXPECT_FALSE(g.desk.hasProp(g.form, "bx_OptCount")) << "an empty group leaves no count";
    EXPECT_TRUE(g.desk.props(g.form).empty());
}

TEST(ButtonOptionGroup, ArrowReleaseSelectsAnUnselectedOption)
{
    Group g;
    g[0].setValue(true);
    // Key codes 40 and 38 are the down and up arrow keys. Only the release selects: B gets a
    // single Click.
    g.hosted(1).host->keyDown(40);
    g.hosted(1).host->keyUp(40);
    EXPECT_EQ(g.values(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(g.hosted(1).events(), Log{"Click"});
    // On the selected one, nothing.
    g.hosted(1).log.clear();
    g.hosted(1).host->keyUp(38);
    EXPECT_TRUE(g.hosted(1).events().empty());
}

TEST(ButtonOptionGroup, FocusSelectsOnlyWhenNothingIsSelected)
{
    Group g;
    // Focus selects B only because no member was selected yet.
    g.hosted(1).host->giveFocus();
    EXPECT_EQ(g.values(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(g.hosted(1).events(), Log{"Click"});
    g.hosted(2).host->giveFocus();
    EXPECT_EQ(g.values(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(g.hosted(2).events().empty());
}

TEST(ButtonOptionGroup, FocusOnCommandsAndCheckBoxesDoesNothing)
{
    // Modes 0 and 1 are the command and check-box modes.
    for (int mode : {0, 1}) {
        host::MemoryDesktop desk;
        HostedButton b(desk);
        b.button->setMode(mode);
        b.log.clear();
        b.host->giveFocus();
        EXPECT_TRUE(b.events().empty());
        EXPECT_FALSE(b.button->Value());
    }
}

TEST(ButtonOptionGroup, GroupsArePerContainer)
{
    host::MemoryDesktop desk;
    host::WindowHandle left = desk.createWindow({0, 0, 200, 200});
    host::WindowHandle right = desk.createWindow({200, 0, 400, 200});
    // Each button is on its own window, so each forms its own group and both can stay selected.
    HostedButton a(desk, false, {10, 10, 100, 30}, left);
    HostedButton b(desk, false, {210, 10, 300, 30}, right);
    a.button->setMode(ModeOption);
    b.button->setMode(ModeOption);
    a.button->setValue(true);
    b.button->setValue(true);
    EXPECT_TRUE(a.button->Value());
    EXPECT_TRUE(b.button->Value());
}

TEST(ButtonOptionGroup, ADestroyedButtonLeavesItsGroup)
{
    Group g;
    g[1].setValue(true);
    ASSERT_EQ(g.values(), (std::vector<bool>{false, true, false}));
    const auto idA = g[0].registryId();
    const auto idC = g[2].registryId();
    g.hosted(0).host->clearReports();
    // Destroying B takes it out of the list without changing any member's Value, so A gets no
    // report.
    g.buttons[1].reset();
    ASSERT_EQ(g.registry(), (std::vector<std::int32_t>{idA, idC}));
    EXPECT_FALSE(g.desk.hasProp(g.form, "bx_Obj3"));
    EXPECT_TRUE(g.hosted(0).host->reports().empty()) << "nobody's Value changed";

    // The group goes on working without the missing member.
    g.hosted(2).host->giveFocus();
    EXPECT_TRUE(g[2].Value());
    g.hosted(0).host->click(1, 5, 5);
    EXPECT_TRUE(g[0].Value());
    EXPECT_FALSE(g[2].Value());
}

TEST(ButtonOptionGroup, AStaleEntryEndsTheToggleQuietly)
{
    Group g(2);
    // An entry that names no live button (as a foreign writer might leave).
    g.desk.setProp(g.form, "bx_OptCount", 3);
    g.desk.setProp(g.form, "bx_Obj3", 0x7FFFFFFF);
    // The test expects false while the stale entry is there.
    EXPECT_FALSE(g[0].OptionToggle(2));
    g[0].setValue(true); // clears button 2, then stops at the stale entry
    EXPECT_TRUE(g[0].Value());
    EXPECT_FALSE(g[1].Value());
}

TEST(ButtonOptionGroup, ReloadingFromABagKeepsOneEntryPerButton)
{
    Group g;
    host::PropertyBag bag;
    // The bag holds B in option mode, so reading it makes B join the group.
    g[1].writeProperties(bag);
    // Reading a bag joins the group; reloading must not join it twice.
    g[1].reload(bag);
    g[1].reload(bag);
    // B is now last and appears once, so a reload takes it out and appends it again rather than
    // adding a second entry.
    EXPECT_EQ(g.registry(), g.ids({0, 2, 1}));
    g.hosted(1).host->click(1, 5, 5);
    EXPECT_EQ(g.values(), (std::vector<bool>{false, true, false}));
}
