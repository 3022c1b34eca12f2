/*
 * Checks the strip's behaviour outside painting: setters and the order of their reports and
 * repaints, adding and deleting tabs, range errors on tab indices, every path that changes the
 * selection, access keys, and mouse, hover and focus handling. Most tests load threeTabs, whose
 * tabs sit at x 2..82, 84..164 and 166..246. After an action they compare s.log, which records
 * property reports, paints and raised events in order. Selection changes from setters, keys,
 * access keys and mouse presses are all expected to raise TabPressed through one setter.
 */
#include "tabstrip_test_support.h"

#include "controls/host/HostError.h"
#include "platform/raster/Picture.h"

#include <gtest/gtest.h>

#include <functional>

namespace brimora::tabstrip {
namespace {

using testing::HostedStrip;
using testing::Log;

// Three tabs One, T&wo and &Three of 80 pixels, 22 high, tab 1 selected.
host::PropertyBag threeTabs()
{
    host::PropertyBag bag;
    bag.set("TabHeight", std::int32_t{22});
    bag.set("SelectedTab", std::int32_t{1});
    bag.set("NumberOfTabs", std::int32_t{3});
    // "T&wo" and "&Three" give the access keys w and t; "One" has none.
    const char* captions[] = {"One", "T&wo", "&Three"};
    for (int i = 1; i <= 3; ++i) {
        bag.set("TabWidth" + std::to_string(i), std::int32_t{80});
        bag.set("TabText" + std::to_string(i), std::string(captions[i - 1]));
    }
    return bag;
}

TEST(TabStripSetters, EachSetterStoresReportsAndRepaintsInItsOrder)
{
    const auto picture = raster::Picture::fromBitmap(raster::Bitmap(4, 4));
    // A Case holds a setter to run on a fresh strip and the exact log it must produce.
    struct Case {
        const char* name;
        std::function<void(xpTarvelTab&)> set;
        Log expected;
    } cases[] = {
        {"TabHeight", [](auto& t) { t.setTabHeight(30); }, {"report:TabHeight", "paint"}},
        {"BackColor", [](auto& t) { t.setBackColor(OleColor{0x00FFFFFF}); }, {"report:BackColor", "paint"}},
        {"ForeColor", [](auto& t) { t.setForeColor(OleColor{0x000000FF}); }, {"report:ForeColor", "paint"}},
        {"ForeColorActive", [](auto& t) { t.setForeColorActive(OleColor{1}); }, {"report:ForeColorActive", "paint"}},
        {"ForeColorHot", [](auto& t) { t.setForeColorHot(OleColor{1}); }, {"report:ForeColorHot"}},
        {"FrameColor", [](auto& t) { t.setFrameColor(OleColor{1}); }, {"report:FrameColor", "paint"}},
        {"MaskColor", [](auto& t) { t.setMaskColor(OleColor{1}); }, {"report:MaskColor", "paint"}},
        {"Alignment", [](auto& t) { t.setAlignment(1); }, {"report:Alignment", "paint"}},
        {"Font",
         [](auto& t) {
             t.setFont({"Arial", 10, 700, true});
         },
         {"report:Font", "paint"}},
        {"TabWidth", [](auto& t) { t.setTabWidth(1, 70); }, {"paint", "report:TabWidth"}},
        {"TabCaption", [](auto& t) { t.setTabCaption(1, "&Uno"); }, {"paint", "report:TabCaption"}},
        {"TabPicture", [&](auto& t) { t.setTabPicture(1, picture); }, {"paint", "report:TabPicture"}},
        {"SelectedTab",
         [](auto& t) { t.setSelectedTab(1); },
         {"TabPressed(0) selected=1", "report:SelectedTab", "paint"}},
    };
    // A new strip per case keeps each log free of the others' entries. Most setters report, then
    // paint. ForeColorHot only reports. The per-tab setters paint first, then report.
    for (const auto& c : cases) {
        HostedStrip s;
        s.fresh();
        c.set(*s.strip);
        EXPECT_EQ(s.log, c.expected) << c.name;
    }

    HostedStrip s;
    s.fresh();
    s.strip->setForeColor(OleColor{0x000000FF});
    s.strip->setFont({"Arial", 10, 700, true});
    s.strip->setTabCaption(1, "&Uno");
    // ForeColor and Font are also passed on to the host surface, and a new caption updates the
    // host's access keys.
    EXPECT_EQ(s.host->foreColor(), OleColor{0x000000FF}) << "the surface's foreground";
    EXPECT_EQ(s.host->font().name, "Arial") << "the surface's font";
    EXPECT_EQ(s.strip->Font().name, "Arial");
    EXPECT_EQ(s.host->accessKeys(), "u");
    // A negative height is stored as given.
    s.strip->setTabHeight(-7);
    EXPECT_EQ(s.strip->TabHeight(), -7) << "no range check";
}

TEST(TabStripSetters, ForeColorHotShowsAtTheNextRepaint)
{
    HostedStrip s;
    host::PropertyBag bag = threeTabs();
    bag.set("ForeColor", std::int32_t{0});
    s.load(bag);
    // x = 120 makes tab 2 hot, so its caption is drawn in ForeColorHot, and clear() drops that
    // paint from the log.
    s.host->mouseMove(0, 120, 12); // tab 2 hot, painted in the old hot colour
    s.clear();
    s.strip->setForeColorHot(OleColor{0x000000FF});
    const auto redPixels = [&] {
        int n = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 84; x < 164; ++x)
                n += s.at(x, y) == rgb(255, 0, 0);
        return n;
    };
    // Setting ForeColorHot does not repaint, so no red appears yet. 0x000000FF is red in the low
    // byte.
    EXPECT_EQ(redPixels(), 0);
    s.strip->DrawTab();
    EXPECT_GT(redPixels(), 0);
}

TEST(TabStripTabs, AddTabHandsBackTheDefaultCaption)
{
    HostedStrip s;
    s.load(threeTabs());
    // The count drops to 2, but record 3 stays, which lets a picture still be set on it.
    s.strip->DeleteTab(); // two tabs, a record left over
    s.strip->setTabPicture(3, raster::Picture::fromBitmap(raster::Bitmap(2, 2)));
    s.clear();
    std::int32_t width = 90;
    // The text is passed by reference. When it is empty, AddTab fills in the default caption "Tab"
    // plus the new tab number.
    std::string text;
    PicturePtr none;
    EXPECT_EQ(s.strip->AddTab(width, text, none), 3);
    EXPECT_EQ(text, "Tab3");
    // AddTab reuses the left-over record 3 and resets its picture to null.
    EXPECT_EQ(s.strip->TabCaption(3), "Tab3") << "the left-over record is overwritten";
    EXPECT_EQ(s.strip->TabWidth(3), 90);
    EXPECT_EQ(s.strip->TabPicture(3), nullptr);
    EXPECT_EQ(s.log, (Log{"report:NumberOfTabs", "paint"}));
    // The default caption has no ampersand, so the list stays "w". The left-over "&Three" record
    // no longer contributes its t.
    EXPECT_EQ(s.host->accessKeys(), "w") << "a default caption leaves the access keys alone";

    std::string named = "&Four";
    width = 50;
    EXPECT_EQ(s.strip->AddTab(width, named, none), 4);
    EXPECT_EQ(named, "&Four");
    EXPECT_EQ(s.host->accessKeys(), "wf");
}

TEST(TabStripTabs, DeleteTabKeepsTheLastTabAndTheRecords)
{
    HostedStrip one;
    one.fresh();
    // With one tab the count stays 1, but the report and paint still happen.
    one.strip->DeleteTab();
    EXPECT_EQ(one.strip->NumberOfTabs(), 1);
    EXPECT_EQ(one.log, (Log{"report:NumberOfTabs", "paint"}));

    HostedStrip s;
    s.load(threeTabs());
    s.strip->DeleteTab();
    EXPECT_EQ(s.strip->NumberOfTabs(), 2);
    EXPECT_EQ(s.strip->SelectedTab(), 1);
    EXPECT_EQ(s.log, (Log{"report:NumberOfTabs", "paint"}));
    EXPECT_EQ(s.host->accessKeys(), "w");
    EXPECT_EQ(s.strip->layout().tabRects.size(), 2u);
    // The records past the count keep answering getters and setters.
    EXPECT_EQ(s.strip->TabCaption(3), "&Three") << "left-over records still answer";
    s.strip->setTabWidth(3, 10);
    EXPECT_EQ(s.strip->TabWidth(3), 10);
}

TEST(TabStripTabs, DeletingTheSelectedLastTabSelectsTheNewLastOne)
{
    HostedStrip s;
    s.load(threeTabs());
    s.strip->setSelectedTab(3);
    s.clear();
    s.strip->DeleteTab();
    EXPECT_EQ(s.strip->SelectedTab(), 2);
    // Deleting the selected last tab first moves the selection to tab 2 (TabPressed, report,
    // paint), then reports and paints the new count.
    EXPECT_EQ(s.log, (Log{"TabPressed(3) selected=2", "report:SelectedTab", "paint", "report:NumberOfTabs", "paint"}));
    EXPECT_EQ(s.strip->layout().tabRects[1], (Rect{82, 0, 166, 24})) << "tab 2 painted raised";
}

TEST(TabStripTabs, AnIndexOutsideTheRecordsRaisesTheHostsError)
{
    HostedStrip s;
    s.load(threeTabs());
    s.strip->DeleteTab();
    // After DeleteTab three records remain, so 4 and 5 lie past them, and 0 and -1 lie below index
    // 1.
    const std::function<void()> calls[] = {
        [&] { (void)s.strip->TabCaption(4); },  [&] { (void)s.strip->TabWidth(0); },
        [&] { (void)s.strip->TabPicture(-1); }, [&] { s.strip->setTabCaption(4, "x"); },
        [&] { s.strip->setTabWidth(0, 1); },    [&] { s.strip->setTabPicture(5, nullptr); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        s.clear();
        try {
            calls[i]();
            ADD_FAILURE() << "call " << i << " did not throw";
        } catch (const host::HostError& e) {
            EXPECT_STREQ(e.what(), "Subscript out of range") << "call " << i;
        }
        // A failing index is rejected before anything is reported or painted.
        EXPECT_TRUE(s.log.empty()) << "call " << i << " reported or painted";
    }
}

// Every source of a selection goes through the one setter: TabPressed gets
// the selection the setter last made, whatever the source.
TEST(TabStripSelection, TabPressedFromEverySource)
{
    // Log entries read "TabPressed(previous) selected=current". Moves that cannot go further, such
    // as Left at tab 1, still raise the event with the same tab.
    struct Case {
        const char* name;
        std::function<void(HostedStrip&)> act;
        Log expected;
        std::int32_t selectedAfter;
    } cases[] = {
        {"setter", [](auto& s) { s.strip->setSelectedTab(2); }, {"TabPressed(1) selected=2"}, 2},
        {"setter, same tab", [](auto& s) { s.strip->setSelectedTab(1); }, {"TabPressed(1) selected=1"}, 1},
        {"left arrow at tab 1", [](auto& s) { s.host->keyDown(KeyLeft); }, {"TabPressed(1) selected=1"}, 1},
        {"up arrow at tab 1", [](auto& s) { s.host->keyDown(KeyUp); }, {"TabPressed(1) selected=1"}, 1},
        {"right arrow", [](auto& s) { s.host->keyDown(KeyRight, host::kShiftMask); }, {"TabPressed(1) selected=2"}, 2},
        {"down arrow, then at the last tab",
         [](auto& s) {
             // Down at the last tab keeps tab 3 but still raises TabPressed, with 3 as previous.
             s.strip->setSelectedTab(3);
             s.host->keyDown(KeyDown);
         },
         {"TabPressed(1) selected=3", "TabPressed(3) selected=3"},
         3},
        {"left arrow from tab 3",
         [](auto& s) {
             s.strip->setSelectedTab(3);
             s.host->keyDown(KeyLeft);
         },
         {"TabPressed(1) selected=3", "TabPressed(3) selected=2"},
         2},
        {"other keys do nothing", [](auto& s) { s.host->keyDown(13); }, {}, 1},
        {"access key t", [](auto& s) { s.host->pressAccessKey('t'); }, {"TabPressed(1) selected=3"}, 3},
        {"access key w", [](auto& s) { s.host->pressAccessKey('w'); }, {"TabPressed(1) selected=2"}, 2},
        {"Alt+W, delivered in lower case",
         [](auto& s) { s.host->pressAccessKey('W'); },
         {"TabPressed(1) selected=2"},
         2},
        {"press on tab 2",
         [](auto& s) { s.host->mouseDown(host::kLeftButton, 120, 12); },
         {"TabPressed(1) selected=2"},
         2},
        {"right-button press on tab 3",
         [](auto& s) { s.host->mouseDown(host::kRightButton, 200, 12); },
         {"TabPressed(1) selected=3"},
         3},
        {"press on the selected tab",
         [](auto& s) { s.host->mouseDown(host::kLeftButton, 40, 12); },
         {"TabPressed(1) selected=1"},
         1},
        {"press, then arrow",
         [](auto& s) {
             // The arrow's previous tab is 2, the tab the press just selected.
             s.host->mouseDown(host::kLeftButton, 120, 12);
             s.host->keyDown(KeyRight);
         },
         {"TabPressed(1) selected=2", "TabPressed(2) selected=3"},
         3},
    };
    for (const auto& c : cases) {
        HostedStrip s;
        s.load(threeTabs());
        c.act(s);
        Log pressed;
        // Only TabPressed entries are compared, so reports and paints in between do not matter.
        for (const auto& entry : s.log)
            if (entry.rfind("TabPressed", 0) == 0)
                pressed.push_back(entry);
        EXPECT_EQ(pressed, c.expected) << c.name;
        EXPECT_EQ(s.strip->SelectedTab(), c.selectedAfter) << c.name;
    }
}

TEST(TabStripSelection, TheHandlerSeesTheNewValueOverTheOldPicture)
{
    HostedStrip s;
    s.load(threeTabs());
    std::int32_t seen = 0;
    std::int32_t painted = 0;
    // The handler runs inside setSelectedTab before the repaint: the property already reads 2
    // while the layout still shows 1.
    s.strip->events().TabPressed = [&](std::int16_t& previous) {
        seen = s.strip->SelectedTab();
        painted = s.strip->layout().selected;
        // previous is passed by reference, but changing it has no effect on the next event.
        previous = 99; // forgotten
    };
    s.strip->setSelectedTab(2);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(s.strip->layout().selected, 2);
    s.strip->events().TabPressed = [&](std::int16_t& previous) { seen = previous; };
    s.strip->setSelectedTab(3);
    // The next event still receives 2 as previous, not the 99 the first handler wrote.
    EXPECT_EQ(seen, 2);
}

TEST(TabStripSelection, ReadingStoredPropertiesRaisesTabPressedOnce)
{
    HostedStrip t;
    // Reading raises TabPressed once, with previous 0, when it applies the stored SelectedTab 2.
    t.strip->readProperties(testing::windowBag(2));
    int pressed = 0;
    for (const auto& entry : t.log)
        pressed += entry == "TabPressed(0) selected=2";
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(t.strip->SelectedTab(), 2);
}

TEST(TabStripAccessKeys, KeysOfCaptions)
{
    struct Case {
        const char* caption;
        std::int32_t key;
    } cases[] = {
        {"", 0},           {"Plain", 0},    {"End&", 0},    {"&Abc", 'a'},  {"I&mportação", 'm'}, {"&Embalagens", 'e'},
        {"a&&b", 0},       {"a&&b&c", 'c'}, {"a&&&b", 'b'}, {"a&&b&&c", 0}, {"a&&b&", 0},         {"&&&&x", 0},
        {"x&&y&Z&w", 'z'}, {"&É", 0xE9},    {"&ção", 0xE7}, {"&1", '1'},
    };
    // "&&" stands for a literal ampersand and is skipped. A trailing "&" gives 0. The key is
    // returned lower-cased, so "&É" gives 0xE9 (é).
    for (const auto& c : cases)
        EXPECT_EQ(ExtractAccessKey(c.caption), c.key) << c.caption;
}

TEST(TabStripAccessKeys, OneTwoThree)
{
    HostedStrip s;
    s.load(threeTabs());
    EXPECT_EQ(s.strip->AccessKeyList(), "wt");
    EXPECT_EQ(s.host->accessKeys(), "wt");
    EXPECT_EQ(s.strip->GetTabAccessKey('w'), 2);
    EXPECT_EQ(s.strip->GetTabAccessKey('t'), 3);
    // Keys are stored lower case, so an upper-case lookup finds no tab and returns 0.
    EXPECT_EQ(s.strip->GetTabAccessKey('W'), 0) << "keys are lower case";
    EXPECT_EQ(s.strip->GetTabAccessKey('o'), 0);

    std::int16_t unmatched = 'q';
    // accessKeyPress takes the key by reference as a 16-bit number.
    s.strip->accessKeyPress(unmatched);
    // An unmatched key still raises TabPressed, with selected 0. SelectedTab then reads 1, the tab
    // painted for 0.
    EXPECT_EQ(s.log.front(), "TabPressed(1) selected=0");
    EXPECT_EQ(s.strip->SelectedTab(), 1) << "painted as tab 1";

    s.strip->setTabCaption(1, "&Ônibus");
    EXPECT_EQ(s.host->accessKeys(), "ôwt");
    s.strip->setSelectedTab(2);
    // 0xF4 is ô, the lower-case key of "&Ônibus", so it selects tab 1.
    std::int16_t o = 0xF4;
    s.strip->accessKeyPress(o);
    EXPECT_EQ(s.strip->SelectedTab(), 1);
}

TEST(TabStripMouse, APressOffTheTabsRaisesMouseDownOnceAndEveryReleaseMouseUp)
{
    struct Case {
        const char* name;
        float x, y;
        Log expected;
    } cases[] = {
        {"tab 2", 120, 12, {"TabPressed(1) selected=2"}},
        {"gap between tabs 2 and 3", 165, 12, {"MouseDown(1,0,165,12)"}},
        {"strip right of the tabs", 300, 10, {"MouseDown(1,0,300,10)"}},
        {"body", 200, 100, {"MouseDown(1,0,200,100)"}},
        {"left of tab 2, rounded to it", 83.5f, 12, {"TabPressed(1) selected=2"}},
        {"right edge of tab 2, rounded past it", 163.5f, 12, {"MouseDown(1,0,163.5,12)"}},
        {"inside tab 2's right edge", 163.4f, 12, {"TabPressed(1) selected=2"}},
        {"raised tab 1 over the body's top", 40, 23, {"TabPressed(1) selected=1"}},
    };
    for (const auto& c : cases) {
        HostedStrip s;
        s.load(threeTabs());
        // Fractional positions are rounded to the nearest pixel before the hit test. 83.5 lands on
        // 84, inside tab 2. 163.5 lands on 164, tab 2's exclusive right edge. 163.4 lands on 163.
        s.host->mouseDown(host::kLeftButton, c.x, c.y);
        Log events;
        for (const auto& entry : s.log)
            if (entry.rfind("TabPressed", 0) == 0 || entry.rfind("Mouse", 0) == 0)
                events.push_back(entry);
        EXPECT_EQ(events, c.expected) << c.name;
    }

    HostedStrip s;
    s.load(threeTabs());
    // MouseUp is raised for any release, here as (button 2, shift mask 2, x, y).
    s.host->mouseUp(host::kRightButton, 120, 12, host::kCtrlMask);
    EXPECT_EQ(s.log, (Log{"MouseUp(2,2,120,12)"}));
}

TEST(TabStripMouse, ATabNotLaidOutYetIsNoHit)
{
    HostedStrip s;
    // The tabs are only read, with no resize, so they have no laid-out rectangles.
    s.strip->readProperties(threeTabs()); // no resize: the tabs were never painted with their widths
    s.clear();
    // Alignment 7 paints nothing, so the tabs never get rectangles and a press is only a
    // MouseDown.
    s.strip->setAlignment(7); // nor will they be
    s.host->mouseDown(host::kLeftButton, 120, 12);
    EXPECT_EQ(s.without("report:"), (Log{"MouseDown(1,0,120,12)"}));
}

TEST(TabStripHover, HotTabFollowsThePointerAndRepaintsOnlyOnChange)
{
    HostedStrip s;
    s.load(threeTabs());
    struct Step {
        const char* name;
        float x, y;
        std::int32_t hot;
        bool repaints;
    } steps[] = {
        {"onto tab 2", 120, 12, 2, true},
        {"within tab 2", 130, 14, 2, false},
        {"gap between tabs 2 and 3", 165, 12, 2, false},
        {"right of the last tab", 300, 10, 2, false},
        {"into the body", 200, 100, 0, true},
        {"within the body", 210, 120, 0, false},
        {"onto tab 1", 40, 12, 1, true},
        {"onto tab 3", 200, 12, 3, true},
        {"back into the body", 200, 100, 0, true},
    };
    // Every move inside the control raises MouseIn and keeps the mouse captured. Gaps and the
    // strip right of the tabs keep the last hot tab, while the body clears it to 0. The strip
    // repaints only when HotTab changes.
    for (const auto& step : steps) {
        s.clear();
        s.host->mouseMove(0, step.x, step.y);
        EXPECT_EQ(s.strip->HotTab(), step.hot) << step.name;
        EXPECT_EQ(s.count("paint"), step.repaints ? 1 : 0) << step.name;
        EXPECT_EQ(s.log.front().rfind("MouseIn(0,0,", 0), 0u) << step.name;
        EXPECT_TRUE(s.host->captured()) << step.name;
    }

    s.host->mouseMove(0, 120, 12);
    s.clear();
    // A move outside the control raises MouseOut, clears HotTab with a repaint and releases the
    // capture.
    s.host->mouseMove(0, -5, 50);
    EXPECT_EQ(s.log, (Log{"MouseOut(0,0,-5,50)", "paint"}));
    EXPECT_EQ(s.strip->HotTab(), 0);
    EXPECT_FALSE(s.host->captured());
    s.clear();
    // With the capture released, the host no longer delivers moves outside the control.
    EXPECT_FALSE(s.host->mouseMove(0, -10, 60)) << "without the capture, moves elsewhere do not arrive";
    EXPECT_TRUE(s.log.empty());
}

TEST(TabStripFocus, FocusChangesRepaint)
{
    HostedStrip s;
    s.load(threeTabs());
    // Gaining focus sets hasFocus and repaints once, which draws the focus band.
    EXPECT_TRUE(s.host->giveFocus());
    EXPECT_TRUE(s.strip->model().hasFocus);
    EXPECT_EQ(s.log, Log{"paint"});
    s.clear();
    s.strip->lostFocus();
    EXPECT_FALSE(s.strip->model().hasFocus);
    EXPECT_EQ(s.log, Log{"paint"});
}

} // namespace
} // namespace brimora::tabstrip
