/*
 * Checks how the strip's properties start, are written to and read from a host::PropertyBag, and
 * what happens on missing, unreadable or out-of-range values. Writing goes through
 * writeProperties, in a fixed key order. Reading goes through readProperties, which applies each
 * key through its setter, so the log shows one report, and often one paint, per key.
 * testing::windowBag(n) supplies n stored tabs, with captions "I&mportação" and "&Embalagens" and
 * widths of 80. s.log records reports, paints and events in order, and several tests compare it
 * whole.
 */
#include "tabstrip_test_support.h"

#include "controls/host/HostError.h"
#include "platform/raster/Picture.h"

#include <gtest/gtest.h>

namespace brimora::tabstrip {
namespace {

using testing::HostedStrip;
using testing::Log;

TEST(TabStripPersistence, ANewInstanceHasOneTabAndTheContainersColour)
{
    HostedStrip s;
    // A new instance takes its BackColor from the parent and its font from the ambient font.
    s.host->setParentBackColor(OleColor{0x00123456});
    s.host->changeAmbientFont({"Tahoma", 9});
    s.strip->initNew();
    // Of initNew's steps, only AddTab reports a property and repaints.
    EXPECT_EQ(s.log, (Log{"report:NumberOfTabs", "paint"})) << "only AddTab reports and paints";
    const xpTarvelTab& t = *s.strip;
    EXPECT_EQ(t.NumberOfTabs(), 1);
    EXPECT_EQ(t.TabCaption(1), "Tab1");
    EXPECT_EQ(t.TabWidth(1), 60);
    EXPECT_EQ(t.TabPicture(1), nullptr);
    EXPECT_EQ(t.TabHeight(), 22);
    EXPECT_EQ(t.BackColor(), OleColor{0x00123456});
    // 0x80000012 has the high bit set, so it is stored as a system colour; the host's surface uses
    // the same value as its foreground.
    EXPECT_EQ(t.ForeColor(), OleColor{0x80000012});
    EXPECT_EQ(s.host->foreColor(), OleColor{0x80000012});
    EXPECT_EQ(t.ForeColorActive(), OleColor{0x00985038});
    EXPECT_EQ(t.ForeColorHot(), OleColor{0x00FF0000});
    EXPECT_EQ(t.FrameColor(), OleColor{0x00A0A098});
    EXPECT_EQ(t.MaskColor(), OleColor{0x00FF00FF});
    EXPECT_EQ(t.Alignment(), 0);
    EXPECT_EQ(t.Font().name, "Tahoma");
    EXPECT_EQ(t.SelectedTab(), 1) << "AddTab's paint chose tab 1, without an event";
    // The default caption "Tab1" has no ampersand, so there are no access keys.
    EXPECT_EQ(s.host->accessKeys(), "");
}

TEST(TabStripPersistence, WritesEveryKeyInOrderAndPicturesOnlyWhereThereAreSome)
{
    HostedStrip s;
    // windowBag(2) is stored with SelectedTab 2 and a white BackColor.
    s.load(testing::windowBag(2));
    const auto picture = raster::Picture::fromBitmap(raster::Bitmap(3, 3));
    s.strip->setTabPicture(2, picture);
    host::PropertyBag bag;
    s.strip->writeProperties(bag);
    // TabPictureN is written only for tabs with a picture, so tab 1 has no picture key.
    EXPECT_EQ(bag.names(), (std::vector<std::string>{"Alignment", "TabHeight", "BackColor", "ForeColor",
                                                     "ForeColorActive", "ForeColorHot", "FrameColor", "MaskColor",
                                                     "SelectedTab", "Font", "NumberOfTabs", "TabWidth1", "TabText1",
                                                     "TabWidth2", "TabText2", "TabPicture2"}));
    struct Expect {
        const char* key;
        std::int32_t value;
    } numbers[] = {
        {"Alignment", 0},
        {"TabHeight", 22},
        {"BackColor", 0x00FFFFFF},
        {"ForeColor", static_cast<std::int32_t>(0x80000012u)},
        {"ForeColorActive", 0x00985038},
        {"ForeColorHot", 0x00FF0000},
        {"FrameColor", 0x00A0A098},
        {"MaskColor", 0x00FF00FF},
        {"SelectedTab", 2},
        {"NumberOfTabs", 2},
        {"TabWidth1", 80},
        {"TabWidth2", 80},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(bag.readInt32(n.key, -1), n.value) << n.key;
    EXPECT_EQ(bag.readText("TabText1", ""), "I&mportação");
    EXPECT_EQ(bag.readText("TabText2", ""), "&Embalagens");
    // The bag holds the same picture object that was set.
    EXPECT_EQ(bag.readPicture("TabPicture2", nullptr), picture);
}

TEST(TabStripPersistence, RoundTripThroughTheBagsTextForm)
{
    raster::Bitmap b(16, 16, raster::PixelFormat::Color32, rgb(255, 0, 255));
    b.setPixel(3, 4, rgb(10, 20, 30));
    HostedStrip a;
    a.load(testing::windowBag(2));
    // Each value set here differs from what windowBag supplies, so the round trip has to carry
    // every one of them.
    a.strip->setAlignment(1);
    a.strip->setFont({"Arial", 10, 700, true});
    a.strip->setForeColorHot(kSysButtonShadow);
    a.strip->setMaskColor(OleColor{0x00010203});
    a.strip->setTabPicture(1, raster::Picture::fromBitmap(b));
    host::PropertyBag written;
    a.strip->writeProperties(written);

    HostedStrip c;
    // The written bag goes through its text form, so all values must survive serialising to text
    // and back.
    c.load(host::PropertyBag::fromText(written.toText()));
    const xpTarvelTab& x = *a.strip;
    const xpTarvelTab& y = *c.strip;
    EXPECT_EQ(y.Alignment(), 1);
    EXPECT_EQ(y.TabHeight(), x.TabHeight());
    EXPECT_EQ(y.BackColor(), x.BackColor());
    EXPECT_EQ(y.ForeColor(), x.ForeColor());
    EXPECT_EQ(y.ForeColorActive(), x.ForeColorActive());
    EXPECT_EQ(y.ForeColorHot(), kSysButtonShadow);
    EXPECT_EQ(y.FrameColor(), x.FrameColor());
    EXPECT_EQ(y.MaskColor(), OleColor{0x00010203});
    EXPECT_EQ(y.SelectedTab(), 2);
    EXPECT_EQ(y.Font(), x.Font());
    ASSERT_EQ(y.NumberOfTabs(), 2);
    for (std::int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(y.TabCaption(i), x.TabCaption(i));
        EXPECT_EQ(y.TabWidth(i), x.TabWidth(i));
    }
    ASSERT_NE(y.TabPicture(1), nullptr);
    // The reloaded picture must match the original bitmap pixel for pixel.
    EXPECT_EQ(*y.TabPicture(1)->bitmap(), b);
    EXPECT_EQ(y.TabPicture(2), nullptr);
    // "me" comes from the stored captions: m from "I&mportação" and e from "&Embalagens".
    EXPECT_EQ(y.AccessKeyList(), "me");
    EXPECT_TRUE(testing::samePicture(c.pixels(), a.pixels(), "tabstrip_round_trip"))
        << "the loaded strip paints as the saved one";
}

TEST(TabStripPersistence, ReadingAppliesEachKeyThroughItsSetterWithTheReadDefaults)
{
    HostedStrip s;
    // An empty bag makes every key fall back to readProperties' own defaults, which differ from a
    // new instance's.
    s.strip->readProperties(host::PropertyBag{});
    // Three orders matter here. ForeColorHot reports without painting. The selection raises
    // TabPressed with previous 0 before reporting SelectedTab. With no stored tabs, nothing paints
    // after the selection.
    EXPECT_EQ(s.log, (Log{"report:Alignment", "paint", "report:TabHeight", "paint", "report:BackColor", "paint",
                          "report:ForeColor", "paint", "report:ForeColorActive", "paint", "report:ForeColorHot",
                          "report:FrameColor", "paint", "report:MaskColor", "paint", "TabPressed(0) selected=1",
                          "report:SelectedTab", "paint"}))
        << "no paint after the tabs are read";
    const xpTarvelTab& t = *s.strip;
    EXPECT_EQ(t.TabHeight(), 25) << "not the 22 of a new instance";
    EXPECT_EQ(t.BackColor(), OleColor{0x00E0F0F0}) << "not the container's colour";
    EXPECT_EQ(t.ForeColor(), OleColor{0x80000012});
    EXPECT_EQ(t.ForeColorActive(), OleColor{0x00985038});
    EXPECT_EQ(t.ForeColorHot(), OleColor{0x00FF0000});
    EXPECT_EQ(t.FrameColor(), OleColor{0x00A0A098});
    EXPECT_EQ(t.MaskColor(), OleColor{0x00FF00FF});
    EXPECT_EQ(t.SelectedTab(), 1);
    EXPECT_EQ(t.NumberOfTabs(), 0);
    EXPECT_EQ(t.Alignment(), 0);

    HostedStrip aligned;
    aligned.strip->setAlignment(1);
    // Reading over an aligned strip shows whether a missing Alignment resets it.
    aligned.strip->readProperties(host::PropertyBag{});
    EXPECT_EQ(aligned.strip->Alignment(), 1) << "a missing Alignment keeps the current one";
}

TEST(TabStripPersistence, AValueThatCannotBeReadKeepsWhatItHadAndTheRestLoads)
{
    HostedStrip s;
    // fresh() gives the new-instance values (TabHeight 22), so a kept value can be told from a
    // default.
    s.fresh();
    host::PropertyBag bag = testing::windowBag(1);
    bag.set("TabHeight", std::string("tall"));
    // The number is written as text; the reader still parses it as a colour.
    bag.set("FrameColor", std::string("0x00112233"));
    bag.set("TabWidth2", std::string("wide"));
    // The picture key holds a path string rather than a picture, so the reader gets no picture and
    // leaves it null.
    bag.set("TabPicture1", std::string("/nonexistent/picture.bmp"));
    bag.remove("TabText1");
    s.strip->readProperties(bag);
    const xpTarvelTab& t = *s.strip;
    EXPECT_EQ(t.TabHeight(), 22) << "kept from the new instance";
    EXPECT_EQ(t.FrameColor(), OleColor{0x00112233}) << "a number in a text still reads";
    EXPECT_EQ(t.BackColor(), OleColor{0x00FFFFFF});
    EXPECT_EQ(t.NumberOfTabs(), 2);
    EXPECT_EQ(t.TabWidth(1), 80);
    EXPECT_EQ(t.TabCaption(1), "") << "missing caption reads empty";
    EXPECT_EQ(t.TabPicture(1), nullptr);
    // The text "wide" leaves the width at 0, the value a newly made record starts with.
    EXPECT_EQ(t.TabWidth(2), 0) << "unreadable width stays as the new record had it";
    EXPECT_EQ(t.TabCaption(2), "&Embalagens");
    // Only tab 2's caption has an access key now that tab 1's caption is empty.
    EXPECT_EQ(t.AccessKeyList(), "e");
}

TEST(TabStripPersistence, AStoredSelectionSurvivesReadingOntoAStripWithFewerTabs)
{
    HostedStrip s;
    s.fresh(); // one tab
    host::PropertyBag bag = testing::windowBag(2);
    // The stored SelectedTab 2 is applied while the strip still has one tab and is kept rather
    // than clamped.
    s.strip->readProperties(bag);
    EXPECT_EQ(s.strip->SelectedTab(), 2);
    // Resizing paints the two read tabs, and the selection stays 2.
    s.strip->resize();
    EXPECT_EQ(s.strip->layout().selected, 2);

    // A stored 5 with two tabs is clamped to the last tab when painted.
    bag.set("SelectedTab", std::int32_t{5});
    HostedStrip t;
    t.load(bag);
    EXPECT_EQ(t.strip->SelectedTab(), 2) << "a stored selection past the tabs settles on the last";
}

TEST(TabStripPersistence, ReadingMakesTheRecordsAnew)
{
    HostedStrip s;
    s.load(testing::windowBag(1));
    std::int32_t w = 10;
    std::string text = "More";
    PicturePtr none;
    // AddTab gives the strip a second record, which reading must discard.
    s.strip->AddTab(w, text, none);
    host::PropertyBag one;
    one.set("NumberOfTabs", std::int32_t{1});
    one.set("TabText1", std::string("Solo"));
    s.strip->readProperties(one);
    EXPECT_EQ(s.strip->NumberOfTabs(), 1);
    EXPECT_EQ(s.strip->TabCaption(1), "Solo");
    // TabWidth1 is absent from the bag, so the fresh record keeps width 0.
    EXPECT_EQ(s.strip->TabWidth(1), 0);
    // Record 2 no longer exists, so asking for it raises the host's error.
    EXPECT_THROW((void)s.strip->TabCaption(2), host::HostError);
}

TEST(TabStripPersistence, ARecordsTabIconIsItsTabPicture)
{
    cTabs record;
    EXPECT_EQ(record.TabIcon(), nullptr);
    // TabIcon and TabPicture are the same slot on a cTabs record: setting either shows through the
    // other.
    const PicturePtr icon = raster::Picture::fromIcon(raster::Bitmap(8, 8));
    record.setTabIcon(icon);
    EXPECT_EQ(record.TabPicture, icon);
    record.TabPicture = nullptr;
    EXPECT_EQ(record.TabIcon(), nullptr);

    HostedStrip s;
    s.fresh();
    s.strip->setTabPicture(1, icon);
    EXPECT_EQ(s.strip->TabPicture(1), icon) << "the strip's getter reads the record's TabIcon";
}

TEST(TabStripPersistence, AnAbsurdStoredTabCountIsAFailedStepAndTheStripStaysUsable)
{
    struct Case {
        const char* name;
        std::int32_t count;
    };
    // 32768 is one past the largest 16-bit signed number, 32767.
    const Case cases[] = {
        {"two thousand million", 2000000000},
        {"one past the 16-bit tab numbers", 32768},
        {"negative", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostedStrip s;
        s.fresh(); // one tab
        host::PropertyBag bag = testing::windowBag(1);
        bag.set("NumberOfTabs", c.count);
        // An out-of-range count fails only its own step. readProperties does not throw, and the
        // tab count stays 1.
        ASSERT_NO_THROW(s.strip->readProperties(bag));
        EXPECT_EQ(s.strip->NumberOfTabs(), 1) << "the count it had";
        EXPECT_EQ(s.strip->TabHeight(), 22) << "the steps before it were applied";
        // Usable afterwards: a tab can be added and the strip paints it.
        std::int32_t width = 50;
        std::string text;
        PicturePtr none;
        // AddTab returns the new number of tabs.
        EXPECT_EQ(s.strip->AddTab(width, text, none), 2);
        s.strip->resize();
        EXPECT_EQ(s.strip->layout().tabRects.size(), 2u);
    }
}

TEST(TabStripPersistence, BackColorIsTheSurfacesBackgroundWhereNothingIsPainted)
{
    // Alignment 2 paints nothing: what shows is the surface's background,
    // which must be the strip's BackColor, never the black of a bare surface.
    host::PropertyBag bag = testing::windowBag(1);
    // Alignment 2 paints nothing, so every pixel on the surface is its background.
    bag.set("Alignment", std::int32_t{2});
    bag.set("BackColor", std::int32_t{0x00E0F0F0});
    HostedStrip s;
    s.load(bag);
    const raster::Bitmap& surface = s.host->surfaceBitmap();
    // 0x00E0F0F0 read with red in the low byte is 240, 240, 224.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{100, 10}, std::pair{366, 229}})
        EXPECT_EQ(surface.pixel(x, y), rgb(240, 240, 224)) << x << "," << y;
    // A later BackColor clears the surface to it, a resize keeps it.
    s.strip->setBackColor(OleColor{0x000000FF});
    // 0x000000FF has red in the low byte, so the surface clears to pure red.
    EXPECT_EQ(surface.pixel(100, 10), rgb(255, 0, 0));
    // A resize makes a new surface size, and its background must still be the current BackColor.
    s.host->resizeControl(200, 100);
    EXPECT_EQ(s.host->surfaceBitmap().pixel(199, 99), rgb(255, 0, 0));
}

} // namespace
} // namespace brimora::tabstrip
