/*
 * Pixel-level checks on the tab strip's painting. Each test loads a property bag into a
 * HostedStrip, lets it paint, and then reads single pixels through s.at or bounding boxes of one
 * ink colour through inkBox. Most tests start from twoTabs: two 80-pixel tabs on a 367 x 230
 * surface. Colours in the bags are 0x00BBGGRR numbers, and the expected pixels are their rgb form.
 * Some expected positions are derived the way the painter derives them, such as the caption offset
 * d from captionLineHeight, rather than hard-coded.
 */
#include "tabstrip_test_support.h"

#include "controls/tabstrip/TabStripPainter.h"
#include "platform/raster/DeviceContext.h"
#include "platform/raster/Picture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brimora::tabstrip {
namespace {

using testing::HostedStrip;
using testing::keepImageOnFailure;

// FrameColor 0x00A0A098 read with red in the low byte: 0x98 = 152 red, then 0xA0 = 160 green and
// blue.
constexpr RgbColor kFrame = rgb(152, 160, 160);
constexpr RgbColor kWhite = rgb(255, 255, 255);
// The focus and hot bands are three rows, top to bottom: kBandTop, kBandMiddle, kBandBottom.
constexpr RgbColor kBandTop = rgb(232, 144, 40);
constexpr RgbColor kBandMiddle = rgb(255, 208, 56);
constexpr RgbColor kBandBottom = rgb(255, 200, 56);

// Two tabs of 80 on 367 x 230, 22 high, tab 1 selected, the given back
// colour (none: the read default 240, 240, 224).
host::PropertyBag twoTabs(std::optional<std::int32_t> back = std::nullopt, std::int32_t selected = 1)
{
    host::PropertyBag bag;
    bag.set("TabHeight", std::int32_t{22});
    // Without BackColor the strip keeps its read default; the shading test relies on that to get
    // 240, 240, 224.
    if (back)
        bag.set("BackColor", *back);
    // The same colour as kFrame, so outline probes can compare against kFrame.
    bag.set("FrameColor", std::int32_t{0x00A0A098});
    bag.set("SelectedTab", selected);
    bag.set("NumberOfTabs", std::int32_t{2});
    bag.set("TabWidth1", std::int32_t{80});
    bag.set("TabText1", std::string("One"));
    bag.set("TabWidth2", std::int32_t{80});
    bag.set("TabText2", std::string("Two"));
    return bag;
}

// The line height of the control's caption font as the drawing layer makes
// it, which decides the captions' vertical place.
int captionLineHeight()
{
    // The painter's caption placement uses this line height h, so tests derive d = round((22 - h)
    // / 2) from it instead of hard-coding pixel rows.
    return raster::Font(raster::logicalFontFrom(raster::FontDesc{}, 15)).metrics().height;
}

// Bounding box of the pixels of one colour within an area.
Rect inkBox(const raster::Bitmap& b, RgbColor ink, const Rect& area)
{
    // The box starts inverted (left at area.right, right at area.left), so it stays inverted when
    // no pixel matches. Any match pulls each edge in, and right and bottom are exclusive.
    Rect box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (b.contains(x, y) && b.pixel(x, y) == ink) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

class TabStripPainting : public ::testing::Test {};

TEST_F(TabStripPainting, TwoTabsOutlinesTheRaisedTabAndTheBodyFrame)
{
    HostedStrip s;
    s.load(twoTabs(0x00FFFFFF));
    const TabStripLayout& layout = s.strip->layout();
    ASSERT_EQ(layout.tabRects.size(), 2u);
    // The selected tab grows 2 pixels on every side. Unselected, tab 1 would be {2, 2, 82, 22},
    // the 80-pixel tab with a 2-pixel gap before tab 2 at 84.
    EXPECT_EQ(layout.tabRects[0], (Rect{0, 0, 84, 24})) << "tab 1 enlarged";
    EXPECT_EQ(layout.tabRects[1], (Rect{84, 2, 164, 22}));
    EXPECT_EQ(layout.body, (Rect{0, 22, 367, 230}));
    // The layout also writes each tab's placement back into its model record, here tab 2's left,
    // top and height.
    EXPECT_EQ(s.strip->model().records[1].TabLeft, 84);
    EXPECT_EQ(s.strip->model().records[1].TabTop, 2);
    EXPECT_EQ(s.strip->model().records[1].TabHeight, 22);

    struct Probe {
        int x, y;
        RgbColor colour;
        const char* what;
    } probes[] = {
        // Tab 2, unselected: sides from t + 2, top from l + 2 to r - 2.
        {84, 4, kFrame, "tab 2 left side, first pixel"},
        {84, 21, kFrame, "tab 2 left side, last pixel"},
        {164, 4, kFrame, "tab 2 right side"},
        {164, 21, kFrame, "tab 2 right side, last pixel"},
        {164, 3, kWhite, "tab 2 right side starts at t + 2"},
        {86, 2, kFrame, "tab 2 top, first pixel"},
        {162, 2, kFrame, "tab 2 top, last pixel"},
        {85, 2, kWhite, "tab 2 top starts past the cut corner"},
        {163, 2, kWhite, "tab 2 top stops before the cut corner"},
        {85, 3, kFrame, "tab 2 left corner pixel"},
        {163, 3, kFrame, "tab 2 right corner pixel"},
        // Tab 1, selected, enlarged to (0, 0, 84, 24).
        {0, 2, kFrame, "tab 1 left side on the body frame's column"},
        {0, 22, kFrame, "tab 1 left side, last pixel"},
        {0, 23, kFrame, "mended frame pixel (0, TabHeight + 1)"},
        {0, 1, kWhite, "tab 1 left side starts at T + 2"},
        {84, 2, kFrame, "tab 1 right side on tab 2's left column"},
        {2, 0, kFrame, "tab 1 top, first pixel"},
        {82, 0, kFrame, "tab 1 top, last pixel"},
        {83, 0, kWhite, "tab 1 top stops at R - 1"},
        {1, 1, kFrame, "tab 1 left corner pixel"},
        {83, 1, kFrame, "tab 1 right corner pixel"},
        {40, 1, kWhite, "no focus band without the focus"},
        // The tab opens into the body.
        {1, 22, kWhite, "body frame's top under tab 1 covered"},
        {83, 22, kWhite, "body frame's top under tab 1 covered, right end"},
        {84, 23, kWhite, "tab 1 right side stops at B - 1"},
        {85, 22, kFrame, "body frame's top past tab 1"},
        {366, 22, kFrame, "body frame's top right end"},
        {0, 100, kFrame, "body frame left"},
        {366, 100, kFrame, "body frame right"},
        {200, 229, kFrame, "body frame bottom"},
        {200, 100, kWhite, "body inside"},
        {200, 10, kWhite, "strip right of the tabs"},
        {166, 21, kWhite, "gap right of tab 2"},
    };
    // Each probe prints its coordinates and description, so one failing pixel is easy to find in
    // the saved image.
    for (const auto& p : probes)
        EXPECT_EQ(s.at(p.x, p.y), p.colour) << p.what << " (" << p.x << ", " << p.y << ")";
    keepImageOnFailure(s.pixels(), "tabstrip_two_tabs");
}

TEST_F(TabStripPainting, UnselectedTabsAreShadedInEighteenBandsFromTheBottomUp)
{
    HostedStrip s;
    s.load(twoTabs()); // BackColor 240, 240, 224: from 225, 225, 209 up towards 245, 245, 229
    // Band k sits at y = 21 - k, going up from the tab's bottom row. With BackColor 240 the bottom
    // band is 240 - 15 = 225, and the top band (k = 17, y = 4) is 244, rising by about one level
    // per row.
    const RgbColor bands[18] = {rgb(225, 225, 209), rgb(225, 225, 209), rgb(226, 226, 210), rgb(227, 227, 211),
                                rgb(229, 229, 213), rgb(230, 230, 214), rgb(231, 231, 215), rgb(232, 232, 216),
                                rgb(233, 233, 217), rgb(234, 234, 218), rgb(236, 236, 220), rgb(237, 237, 221),
                                rgb(238, 238, 222), rgb(239, 239, 223), rgb(240, 240, 224), rgb(241, 241, 225),
                                rgb(243, 243, 227), rgb(244, 244, 228)};
    for (int k = 0; k < 18; ++k) {
        const int y = 21 - k;
        EXPECT_EQ(s.at(86, y), bands[k]) << "band " << k << " at y = " << y;
        // x = 163 is the tab's right edge minus 1, so the bands fill the inside right up to the
        // outline.
        EXPECT_EQ(s.at(163, y), bands[k]) << "band " << k << " reaches r - 1";
    }
    EXPECT_EQ(s.at(84, 10), kFrame) << "shading starts right of the outline";
    // y = 3 lies just above the top band (21 - 17 = 4), where the tab keeps the plain BackColor.
    EXPECT_EQ(s.at(100, 3), rgb(240, 240, 224)) << "the row above the bands keeps BackColor";
    EXPECT_EQ(s.at(40, 10), rgb(240, 240, 224)) << "the selected tab is not shaded";
    keepImageOnFailure(s.pixels(), "tabstrip_bands");
}

TEST_F(TabStripPainting, FocusBandOnTheSelectedTabAndHotBandOnAnother)
{
    HostedStrip s;
    s.load(twoTabs(0x00FFFFFF));
    // The focus band goes on the selected tab's top rows 0..2, which lie 2 higher than an
    // unselected tab's rows 2..4 because the selected tab is enlarged.
    s.strip->gotFocus();
    struct Probe {
        int x, y;
        RgbColor colour;
    } focused[] = {
        {2, 0, kBandTop},     {82, 0, kBandTop}, {83, 0, kWhite}, {2, 1, kBandMiddle},
        {82, 1, kBandMiddle}, {1, 1, kFrame},    {83, 1, kFrame}, {1, 2, kBandBottom},
        {83, 2, kBandBottom}, {0, 2, kFrame},    {84, 2, kFrame}, {40, 3, kWhite},
    };
    for (const auto& p : focused)
        EXPECT_EQ(s.at(p.x, p.y), p.colour) << "focus band (" << p.x << ", " << p.y << ")";

    // x = 120 is inside tab 2 (84..164), so tab 2 becomes hot and gets the same three-row band,
    // starting at its top t = 2.
    s.host->mouseMove(0, 120, 12); // over tab 2
    ASSERT_EQ(s.strip->HotTab(), 2);
    struct Probe hot[] = {
        {86, 2, kBandTop}, {162, 2, kBandTop},   {163, 2, kWhite},      {86, 3, kBandMiddle}, {162, 3, kBandMiddle},
        {85, 3, kFrame},   {85, 4, kBandBottom}, {163, 4, kBandBottom}, {164, 4, kFrame},
    };
    for (const auto& p : hot)
        EXPECT_EQ(s.at(p.x, p.y), p.colour) << "hot band (" << p.x << ", " << p.y << ")";

    // Focus and hot are separate states: dropping the focus removes only the selected tab's band.
    s.strip->lostFocus();
    EXPECT_EQ(s.at(40, 0), kFrame) << "focus band gone";
    EXPECT_EQ(s.at(100, 2), kBandTop) << "hot band stays";

    // Moving onto the selected tab makes it hot. The selected tab never shows a hot band, and tab
    // 2, no longer hot, loses its band.
    s.host->mouseMove(0, 40, 12); // the selected tab is hot: no band on it
    ASSERT_EQ(s.strip->HotTab(), 1);
    EXPECT_EQ(s.at(40, 0), kFrame);
    EXPECT_EQ(s.at(40, 1), kWhite);
    EXPECT_EQ(s.at(100, 2), kFrame) << "tab 2 lost its band";
    keepImageOnFailure(s.pixels(), "tabstrip_bands_focus_hot");
}

TEST_F(TabStripPainting, CaptionColoursFollowTheTabsState)
{
    host::PropertyBag bag = twoTabs(0x00FFFFFF);
    bag.set("NumberOfTabs", std::int32_t{3});
    bag.set("TabWidth3", std::int32_t{80});
    bag.set("TabText3", std::string("Three"));
    bag.set("ForeColor", std::int32_t{0x00000080});       // dark red
    bag.set("ForeColorActive", std::int32_t{0x00008000}); // green
    bag.set("ForeColorHot", std::int32_t{0x00800000});    // dark blue
    HostedStrip s;
    s.load(bag);
    // x = 200 lies in tab 3 (166..246, after tab 2's right edge 164 and the 2-pixel gap).
    s.host->mouseMove(0, 200, 12); // tab 3 hot
    const Rect area{0, 0, 367, 22};
    // One ink box per caption colour over the whole strip height.
    const Rect active = inkBox(s.pixels(), rgb(0, 128, 0), area);
    const Rect hot = inkBox(s.pixels(), rgb(0, 0, 128), area);
    const Rect plain = inkBox(s.pixels(), rgb(128, 0, 0), area);
    // The bounds are each tab's span: a caption starts at least at tab left + 8 (tab 2: 84 + 8 =
    // 92, tab 3: 166 + 8 = 174) and ends within the tab's right edge.
    EXPECT_TRUE(active.left >= 6 && active.right <= 84) << "tab 1 caption in ForeColorActive";
    EXPECT_TRUE(plain.left >= 92 && plain.right <= 164) << "tab 2 caption in ForeColor";
    EXPECT_TRUE(hot.left >= 174 && hot.right <= 246) << "tab 3 caption in ForeColorHot";
    keepImageOnFailure(s.pixels(), "tabstrip_caption_colours");
}

// The selected tab's caption sits 2 pixels left and 2 up of where the same
// tab shows it unselected; a 16-pixel picture moves it 16 further right.
TEST_F(TabStripPainting, CaptionPlacementFollowsTabPictureAndSelection)
{
    const RgbColor ink = rgb(0, 0, 0);
    // Builds a fresh strip per call. Black captions in both colours keep the caption's ink
    // separate from the frame and the bands.
    const auto captionBox = [&](std::int32_t selected, bool picture) {
        host::PropertyBag bag = twoTabs(0x00FFFFFF, selected);
        bag.set("ForeColor", std::int32_t{0});
        bag.set("ForeColorActive", std::int32_t{0});
        if (picture) {
            raster::Bitmap b(16, 16, raster::PixelFormat::Color32, rgb(255, 0, 255));
            bag.set("TabPicture2", raster::Picture::fromBitmap(b));
        }
        HostedStrip s;
        s.load(bag);
        // Only the region around tab 2 is searched, so tab 1's caption is not counted.
        return inkBox(s.pixels(), ink, {84, 0, 200, 30});
    };
    const Rect plain = captionBox(1, false);
    const Rect withPicture = captionBox(1, true);
    const Rect selected = captionBox(2, false);
    ASSERT_FALSE(plain.isEmpty());
    // The 16-pixel picture pushes the caption right by exactly its width and leaves the vertical
    // place unchanged.
    EXPECT_EQ(withPicture, plain.translated(16, 0));
    // Selecting tab 2 enlarges it by 2 on each side ({82, 0, 166, 24}), and the caption moves with
    // its top-left corner.
    EXPECT_EQ(selected, plain.translated(-2, -2));

    // Unselected, the caption's line starts at the tab's left + 8 and is
    // centred in the band from y = 2 to y = TabHeight + 2.
    const int h = captionLineHeight();
    // For example, with h = 16 this gives d = 3, so the line spans y = 5..21 inside the 2..24
    // band.
    const int d = static_cast<int>(std::nearbyint((22 - h) / 2.0));
    // The expected caption is drawn on its own white bitmap with the same font defaults and a
    // transparent background, then compared by ink box, not pixel by pixel.
    raster::DeviceContext expected(raster::Bitmap::create(367, 40, raster::PixelFormat::Color32, kWhite));
    expected.setBkMode(raster::BackgroundMode::Transparent);
    // x = 92 is tab 2's left 84 plus 8. The right edge 300 is just wide enough that "Two" stays on
    // one line.
    Rect line{92, 2 + d, 300, 2 + d + h};
    expected.drawText("Two", line, raster::dt::Left);
    EXPECT_EQ(plain, inkBox(*expected.bitmap(), ink, {84, 0, 200, 30}));
}

TEST_F(TabStripPainting, PictureShowsTheShadingThroughItsMaskColour)
{
    // A magenta picture, the default MaskColor 0x00FF00FF, with an opaque red 4 x 4 square at
    // 6..9.
    raster::Bitmap b(16, 16, raster::PixelFormat::Color32, rgb(255, 0, 255));
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x)
            b.setPixel(x, y, rgb(200, 0, 0));
    host::PropertyBag bag = twoTabs();
    bag.set("TabPicture2", raster::Picture::fromBitmap(b));
    HostedStrip s;
    s.load(bag);
    // The picture's top is at d, the same offset as the caption line. This bag has no BackColor,
    // so the bands come from 240, 240, 224.
    const int d = static_cast<int>(std::nearbyint((22 - captionLineHeight()) / 2.0));
    // The picture's top-left is (84 + 4, d); band colours as in the shading.
    EXPECT_EQ(s.at(88 + 6, d + 6), rgb(200, 0, 0));
    EXPECT_EQ(s.at(88 + 9, d + 9), rgb(200, 0, 0));
    // y = 21 is band 0 (225); y = 13 is band 21 - 13 = 8, bands[8] = 233, 233, 217 in the shading
    // test.
    EXPECT_EQ(s.at(88, 21), rgb(225, 225, 209)) << "magenta shows the bottom band";
    EXPECT_EQ(s.at(88 + 10, 13), rgb(233, 233, 217)) << "magenta shows band y = 13";
    // Every magenta pixel must be replaced, including outside the picture, so no magenta may
    // appear anywhere in x 80..119, y 0..29.
    for (int y = 0; y < 30; ++y)
        for (int x = 80; x < 120; ++x)
            ASSERT_NE(s.at(x, y), rgb(255, 0, 255)) << "no magenta at (" << x << ", " << y << ")";
    keepImageOnFailure(s.pixels(), "tabstrip_picture");
}

TEST_F(TabStripPainting, IconPictureDrawsWithItsOwnTransparencyWhereABitmapWould)
{
    raster::Bitmap colour(16, 16, raster::PixelFormat::Color32, rgb(0, 0, 200));
    std::vector<std::uint8_t> alpha(256, 255);
    // The alpha table is row-major: index y * 16 + x. Index 0 is (0, 0) and 15 * 16 + 15 is (15,
    // 15).
    alpha[0] = 0;            // (0, 0) transparent
    alpha[15 * 16 + 15] = 0; // (15, 15) transparent
    host::PropertyBag bag = twoTabs(0x00FFFFFF);
    bag.set("TabPicture2", raster::Picture::fromIcon(colour, alpha));
    HostedStrip s;
    s.load(bag);
    const int d = static_cast<int>(std::nearbyint((22 - captionLineHeight()) / 2.0));
    // The area's negative top is harmless because inkBox skips pixels outside the bitmap.
    const Rect box = inkBox(s.pixels(), rgb(0, 0, 200), {80, -5, 130, 30});
    // The box is still the full 16 x 16 because the other pixels of row d and column 103 are
    // opaque blue. Only the two corner pixels themselves differ.
    EXPECT_EQ(box, (Rect{88, d, 104, d + 16}));
    EXPECT_NE(s.at(88, d), rgb(0, 0, 200)) << "transparent corner";
    EXPECT_NE(s.at(103, d + 15), rgb(0, 0, 200)) << "transparent corner";
}

TEST_F(TabStripPainting, ACaptionWiderThanItsTabWrapsAndIsNotClipped)
{
    // With tab 2 selected, tab 1 is unselected at x 2..52, so its caption line starts at 2 + 8 =
    // 10.
    host::PropertyBag bag = twoTabs(0x00FFFFFF, 2);
    bag.set("TabWidth1", std::int32_t{50});
    bag.set("TabText1", std::string("Wide wide wide"));
    bag.set("ForeColor", std::int32_t{0});
    HostedStrip s;
    s.load(bag);
    const int h = captionLineHeight();
    const Rect box = inkBox(s.pixels(), rgb(0, 0, 0), {0, 0, 60, 60});
    ASSERT_FALSE(box.isEmpty());
    // The ink must be taller than one caption line, so the caption was broken across lines.
    EXPECT_GT(box.height(), h) << "more than one line";
    EXPECT_LE(box.right, 2 + 8 + 50) << "lines broken to the tab's width from its caption start";
    // Three lines overrun the 22-pixel strip: d is negative and the caption
    // reaches into the body.
    EXPECT_LT(box.top, 4);
    EXPECT_GT(box.bottom, 22);
    keepImageOnFailure(s.pixels(), "tabstrip_wrapped");
}

TEST_F(TabStripPainting, SystemColoursResolveAtPaintTimeAndStayStored)
{
    // BackColor holds the system-colour value itself, not an rgb, so the painter has to resolve
    // it.
    host::PropertyBag bag = twoTabs(static_cast<std::int32_t>(kSysButtonFace.value()));
    HostedStrip s;
    // System colour 15 is set before load so the first paint already resolves it.
    s.desk.setSystemColor(15, rgb(10, 120, 200));
    s.load(bag);
    EXPECT_EQ(s.at(200, 100), rgb(10, 120, 200));
    // The bottom band is the resolved colour minus 15 per channel, clamped at 0: red 10 - 15
    // becomes 0, green 120 - 15 = 105, blue 200 - 15 = 185.
    EXPECT_EQ(s.at(100, 21), rgb(0, 105, 185)) << "shading from the resolved colour";
    s.desk.setSystemColor(15, rgb(50, 60, 70));
    // A repaint resolves the system colour again, so the new value shows without setting
    // BackColor.
    s.strip->DrawTab();
    EXPECT_EQ(s.at(200, 100), rgb(50, 60, 70));
    EXPECT_EQ(s.strip->BackColor(), kSysButtonFace);
    host::PropertyBag saved;
    s.strip->writeProperties(saved);
    // Only the painted pixels change: the property and what writeProperties saves keep the
    // system-colour value.
    EXPECT_EQ(saved.readInt32("BackColor", 0), static_cast<std::int32_t>(kSysButtonFace.value()));
}

TEST_F(TabStripPainting, ASnapshotDrawsForTheScreenAndColoursItCarries)
{
    host::PropertyBag bag = twoTabs(static_cast<std::int32_t>(kSysButtonFace.value()));
    bag.set("ForeColorActive", std::int32_t{0x00008000}); // green
    HostedStrip s;
    s.load(bag);
    const auto draw = [&](const host::PaintEnvironment& env) {
        raster::DeviceContext dc(raster::Bitmap::create(367, 230));
        // DrawTabTop paints from a snapshot of the model plus a PaintEnvironment into its own
        // DeviceContext, so colours and scale come from env and not from the host.
        DrawTabTop(dc, TabStripSnapshot::of(s.strip->model(), raster::FontDesc{}, 367, 230, env));
        return *dc.bitmap();
    };
    const host::PaintEnvironment classic;
    host::PaintEnvironment fine;
    // 1440 twips per inch / 10 twips per pixel = 144 pixels per inch.
    fine.screen.twipsPerPixelX = fine.screen.twipsPerPixelY = 10; // 144 pixels to the inch
    fine.colors[15] = rgb(10, 120, 200);
    const raster::Bitmap onClassic = draw(classic);
    const raster::Bitmap onFine = draw(fine);
    // A default PaintEnvironment resolves button face to 212, 208, 200.
    EXPECT_EQ(onClassic.pixel(200, 100), rgb(212, 208, 200)) << "the classic button face";
    EXPECT_EQ(onFine.pixel(200, 100), rgb(10, 120, 200)) << "the button face the snapshot carries";
    const Rect caption = inkBox(onClassic, rgb(0, 128, 0), {0, 0, 90, 40});
    const Rect larger = inkBox(onFine, rgb(0, 128, 0), {0, 0, 90, 40});
    ASSERT_FALSE(caption.isEmpty());
    // The caption's font size stays in points, so the finer screen draws it taller.
    EXPECT_GT(larger.height(), caption.height()) << "the same points are more pixels at 10 twips per pixel";
    keepImageOnFailure(onFine, "tabstrip_snapshot_fine_screen");
}

TEST_F(TabStripPainting, AlignmentOnePaintsAsZeroAndOthersPaintNothing)
{
    HostedStrip zero;
    zero.load(twoTabs());
    HostedStrip one;
    host::PropertyBag bag = twoTabs();
    bag.set("Alignment", std::int32_t{1});
    one.load(bag);
    // Alignment 1 must give a picture identical to Alignment 0.
    EXPECT_TRUE(testing::samePicture(one.pixels(), zero.pixels(), "tabstrip_alignment_1"));

    const raster::Bitmap before = one.pixels();
    const TabStripLayout layoutBefore = one.strip->layout();
    // Alignment 2 paints nothing, so the surface keeps the picture from Alignment 1.
    one.strip->setAlignment(2);
    EXPECT_TRUE(testing::samePicture(one.pixels(), before, "tabstrip_alignment_2"))
        << "the surface keeps its previous picture";
    // BackColor is the surface's background: set, it clears the surface,
    // and a strip that paints nothing shows it.
    one.strip->setBackColor(OleColor(rgb(10, 20, 30)));
    EXPECT_TRUE(testing::samePicture(one.pixels(), raster::Bitmap(367, 230, raster::PixelFormat::Color32, rgb(10, 20, 30)),
                                     "tabstrip_alignment_2_backcolor"));
    // The last layout stays in place because no painting happens to replace it.
    EXPECT_EQ(one.strip->layout().tabRects, layoutBefore.tabRects);
}

TEST_F(TabStripPainting, LowStripsPaintNoShadingButEverythingElse)
{
    for (std::int32_t th : {5, 4, 0}) {
        host::PropertyBag bag = twoTabs(0x00FFFFFF);
        bag.set("TabHeight", th);
        HostedStrip s;
        s.load(bag);
        for (int x = 85; x < 164; ++x) {
            // The scan covers rows 3..th - 1: rows 3 and 4 for th = 5, row 3 for th = 4, and none
            // for th = 0, where only the outline checks below apply.
            for (int y = 3; y < std::max(th, 3); ++y) {
                // With white BackColor the bottom band would be 255 - 15 = 240, 240, 240, so no
                // pixel may carry it.
                ASSERT_NE(s.at(x, y), rgb(240, 240, 240)) << "TabHeight " << th << ": shaded at " << x;
            }
        }
        EXPECT_EQ(s.at(86, 2), kFrame) << "TabHeight " << th << ": tab 2 top still drawn";
        // The body's frame top lies at y = TabHeight, even when that is 0.
        EXPECT_EQ(s.at(200, th), kFrame) << "TabHeight " << th << ": body frame still drawn";
        EXPECT_EQ(s.at(366, 100), kFrame) << "TabHeight " << th;
    }
}

TEST_F(TabStripPainting, AFreshControlPaintsTabOneSelectedWithoutAnEvent)
{
    HostedStrip s;
    // The parent's colour becomes the new strip's BackColor, so white here makes the frame probes
    // below clear.
    s.host->setParentBackColor(OleColor{0x00FFFFFF});
    s.strip->initNew();
    EXPECT_EQ(s.strip->SelectedTab(), 1);
    s.strip->resize();
    // Selecting tab 1 during the first paint must not raise TabPressed.
    for (const auto& entry : s.log)
        EXPECT_EQ(entry.rfind("TabPressed", 0), std::string::npos) << entry;
    // The default width 60 gives tab 1 at {2, 2, 62, 22}, grown by 2 on every side to {0, 0, 64,
    // 24}.
    EXPECT_EQ(s.strip->layout().tabRects[0], (Rect{0, 0, 64, 24}));
    EXPECT_EQ(s.at(2, 0), kFrame);
    EXPECT_EQ(s.at(0, 23), kFrame);
}

// Selections that no tab answers to are shown as the nearest tab.
TEST_F(TabStripPainting, ASelectionOutsideTheTabsPaintsTheNearestTab)
{
    struct Case {
        std::int32_t selected;
        std::int32_t shown;
    } cases[] = {{3, 2}, {100, 2}, {-4, 1}, {0, 1}};
    for (const auto& c : cases) {
        HostedStrip s;
        s.load(twoTabs(0x00FFFFFF));
        s.strip->setSelectedTab(c.selected);
        EXPECT_EQ(s.strip->SelectedTab(), c.shown) << c.selected;
        // The shown tab is laid out raised: tab 2 at {82, 0, 166, 24}, tab 1 at {0, 0, 84, 24}.
        const Rect expected = c.shown == 1 ? Rect{0, 0, 84, 24} : Rect{82, 0, 166, 24};
        EXPECT_EQ(s.strip->layout().tabRects[static_cast<std::size_t>(c.shown - 1)], expected) << c.selected;
    }
}

} // namespace
} // namespace brimora::tabstrip
