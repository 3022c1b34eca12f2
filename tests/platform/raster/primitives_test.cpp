/*
 * Pins the pixel-exact output of DeviceContext's drawing primitives: filled and framed boxes,
 * rectangles and ellipses with thin, wide, inside-frame and dotted pens, lines and polylines, and
 * pixel access. It also covers clipping, tool selection defaults, monochrome dithering, monochrome
 * pen colours and reuse of released bitmap memory. Each test draws on a fresh Canvas and compares
 * an ASCII rendering from picture or penAndBrush, so a failure prints the whole image. Line,
 * wide-pen and ellipse expectations are fixed reference pictures, so any change to rounding or
 * stepping in the rasteriser shows as changed rows. Some tests also save a PNG through
 * keepImageOnFailure.
 */
#include "RasterTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace brimora::raster {
namespace {

using test::Canvas;
using test::picture;

constexpr RgbColor kWhite{0xFFFFFF};
constexpr RgbColor kBlack{0x000000};
// Colour values keep red in the low byte and blue in the high byte, as the dither counts in
// BrushesAreDitheredByIntensity show.
constexpr RgbColor kRed{0x0000FF};
constexpr RgbColor kBlue{0xFF0000};

TEST(FillRect, CoversLeftAndTopButNotRightAndBottom)
{
    Canvas c(8, 6);
    // Rect is left, top, right, bottom; column 5 and row 4 stay out, giving 3 × 3 pixels.
    c.dc.fillRect(Rect{2, 1, 5, 4}, kRed);
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 8, 6), "........\n"
                                                    "..###...\n"
                                                    "..###...\n"
                                                    "..###...\n"
                                                    "........\n"
                                                    "........\n");
    // Must come after the checks, because it saves only when the test has already failed.
    test::keepImageOnFailure(*c.bitmap, "fillrect");
}

TEST(FillRect, EmptyAndOutsideBoxesPaintNothingAndHugeOnesAreClipped)
{
    Canvas c(4, 4);
    // Left equals right, so the box is empty and paints nothing.
    c.dc.fillRect(Rect{2, 2, 2, 4}, kRed); // zero width
    c.dc.fillRect(Rect{10, 10, 20, 20}, kRed);
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 4, 4), "....\n....\n....\n....\n");
    // Coordinates far outside the surface are cut to it rather than rejected, so rows 0 and 1 fill
    // completely.
    c.dc.fillRect(Rect{-100, -100, 100, 2}, kRed);
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 4, 4), "####\n####\n....\n....\n");
}

TEST(FillRect, ReversedBoxCoversTheColumnsAfterRightUpToLeft)
{
    // As a block copy of negative size: (4, 3)-(1, 1) fills x 2..4, y 2..3.
    Canvas c(6, 5);
    c.dc.fillRect(Rect{4, 3, 1, 1}, kRed);
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 6, 5), "......\n......\n..###.\n..###.\n......\n");
}

TEST(FillRect, FrameRectDrawsTheOuterRingOnly)
{
    Canvas c(6, 5);
    // The ring is one pixel wide and lies inside the box: columns 1 to 4, rows 1 to 3.
    c.dc.frameRect(Rect{1, 1, 5, 4}, Brush::solid(kRed));
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 6, 5), "......\n.####.\n.#..#.\n.####.\n......\n");
}

TEST(Rectangle, OutlineWithPenOnOuterRingAndInteriorWithBrush)
{
    Canvas c(7, 6);
    c.dc.selectPen(Pen::solid(kRed));
    c.dc.selectBrush(Brush::solid(kBlue));
    // rectangle takes corners, not a size: the pen draws the ring of (1, 1)-(6, 5) and the brush
    // fills only columns 2 to 4 of rows 2 and 3.
    c.dc.rectangle(1, 1, 6, 5);
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 7, 6), ".......\n"
                                                    ".#####.\n"
                                                    ".#...#.\n"
                                                    ".#...#.\n"
                                                    ".#####.\n"
                                                    ".......\n");
    EXPECT_EQ(picture(*c.bitmap, kBlue, 0, 0, 7, 6), ".......\n"
                                                     ".......\n"
                                                     "..###..\n"
                                                     "..###..\n"
                                                     ".......\n"
                                                     ".......\n");
    test::keepImageOnFailure(*c.bitmap, "rectangle");
}

TEST(Rectangle, OnePixelHighBoxIsAHorizontalLineInTheFillColour)
{
    // What the button's FillBox relies on: the pen in the fill colour, a
    // box one row high.
    Canvas c(6, 3);
    c.dc.selectPen(Pen::solid(kRed));
    c.dc.selectBrush(Brush::solid(kRed));
    // A box covering only row 1 leaves no interior, so the top and bottom pen edges fall on the
    // same row.
    c.dc.rectangle(1, 1, 5, 2);
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 6, 3), "......\n.####.\n......\n");
}

TEST(Rectangle, NullPenFillsOnePixelLessOnRightAndBottom)
{
    Canvas c(5, 5);
    c.dc.selectPen(Pen::null());
    c.dc.selectBrush(Brush::solid(kBlue));
    // Without a pen the brush stops one short of right and bottom: (0, 0)-(4, 4) fills columns and
    // rows 0 to 2.
    c.dc.rectangle(0, 0, 4, 4);
    EXPECT_EQ(picture(*c.bitmap, kBlue, 0, 0, 5, 5), "###..\n###..\n###..\n.....\n.....\n");
}

TEST(Rectangle, WidePensRunCentredOnTheBoxEdgeAndInsideFramePensStayInside)
{
    struct Case {
        PenStyle style;
        int width;
        Rect box;
        // Expected pen pixels, one line per row of the 12 × 10 surface, followed by the brush
        // pixels.
        const char* pen; // 12 x 10 surface
        const char* brush;
    };
    const Case cases[] = {
        {PenStyle::Solid,
         2,
         {2, 2, 9, 8},
         "............\n.########...\n.########...\n.##....##...\n.##....##...\n.##....##...\n"
         ".########...\n.########...\n............\n............\n",
         "............\n............\n............\n...####.....\n...####.....\n...####.....\n"
         "............\n............\n............\n............\n"},
        // Width 3: round corners, one pixel outside the box all round.
        {PenStyle::Solid,
         3,
         {2, 2, 10, 9},
         "............\n..########..\n.##########.\n.##########.\n.###....###.\n.###....###.\n"
         ".###....###.\n.##########.\n.##########.\n..########..\n",
         "............\n............\n............\n............\n....####....\n....####....\n"
         "....####....\n............\n............\n............\n"},
        {PenStyle::InsideFrame,
         3,
         {1, 1, 10, 9},
         "............\n..#######...\n.#########..\n.#########..\n.###...###..\n.###...###..\n"
         ".#########..\n.#########..\n..#######...\n............\n",
         "............\n............\n............\n............\n....###.....\n....###.....\n"
         "............\n............\n............\n............\n"},
        {PenStyle::InsideFrame,
         2,
         {1, 1, 8, 8},
         "............\n.#######....\n.#######....\n.##...##....\n.##...##....\n.##...##....\n"
         ".#######....\n.#######....\n............\n............\n",
         "............\n............\n............\n...###......\n...###......\n...###......\n"
         "............\n............\n............\n............\n"},
    };
    for (const Case& k : cases) {
        Canvas c(12, 10);
        c.dc.selectPen(Pen{k.style, k.width, kRed});
        c.dc.selectBrush(Brush::solid(kBlue));
        // For the width-2 solid box (2, 2, 9, 8) the pen covers columns 1 to 8 and rows 1 to 7:
        // two pixels on each edge, starting one before the left and top edges.
        c.dc.rectangle(k.box.left, k.box.top, k.box.right, k.box.bottom);
        EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 12, 10), k.pen) << "pen width " << k.width;
        EXPECT_EQ(picture(*c.bitmap, kBlue, 0, 0, 12, 10), k.brush) << "pen width " << k.width;
    }
}

// Pixels painted by one lineTo from `from` to `to` on a 12 x 12 surface.
std::set<std::pair<int, int>> linePixels(Point from, Point to)
{
    // Width-1 lines here, so each case pins single-pixel stepping.
    Canvas c(12, 12);
    c.dc.selectPen(Pen::solid(kRed));
    c.dc.moveTo(from.x, from.y);
    c.dc.lineTo(to.x, to.y);
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (c.at(x, y) == kRed)
                out.insert({x, y});
    // lineTo must also move the current position to the end point, where the next segment starts.
    EXPECT_EQ(c.dc.currentPosition(), to);
    return out;
}

TEST(Lines, LeaveOutTheirEndPointInEveryDirection)
{
    struct Case {
        Point from, to;
        std::set<std::pair<int, int>> expected;
    };
    // A tie example: (0, 0)-(4, 2) passes y = 0.5 at x = 1 and y = 1.5 at x = 3, and both take the
    // smaller y, 0 and 1; the reversed line picks the same pixels but drops (0, 0) instead.
    const std::vector<Case> cases = {
        {{2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}}, // right
        {{6, 3}, {2, 3}, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}}, // left
        {{4, 1}, {4, 4}, {{4, 1}, {4, 2}, {4, 3}}},         // down
        {{4, 4}, {4, 1}, {{4, 4}, {4, 3}, {4, 2}}},         // up
        {{1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}}, // 45 degrees down right
        {{5, 5}, {1, 1}, {{5, 5}, {4, 4}, {3, 3}, {2, 2}}}, // up left
        {{1, 5}, {4, 2}, {{1, 5}, {2, 4}, {3, 3}}},         // up right
        {{8, 2}, {5, 5}, {{8, 2}, {7, 3}, {6, 4}}},         // down left
        {{3, 3}, {3, 3}, {}},                               // a point: nothing
        // A point halfway between two pixels takes the smaller coordinate,
        // whichever way the line runs.
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        {{0, 2}, {4, 0}, {{0, 2}, {1, 1}, {2, 1}, {3, 0}}},
        {{6, 0}, {0, 2}, {{6, 0}, {5, 0}, {4, 1}, {3, 1}, {2, 1}, {1, 2}}},
        {{3, 0}, {1, 4}, {{3, 0}, {2, 1}, {2, 2}, {1, 3}}},
        {{1, 4}, {3, 0}, {{1, 4}, {1, 3}, {2, 2}, {2, 1}}},
    };
    // Every case paints its start pixel and leaves out its end pixel, so a zero-length line paints
    // nothing.
    for (const Case& c : cases)
        EXPECT_EQ(linePixels(c.from, c.to), c.expected)
            << "line (" << c.from.x << "," << c.from.y << ")-(" << c.to.x << "," << c.to.y << ")";
}

TEST(Lines, PolylinePaintsEveryInnerVertexAndLeavesOutTheLastPoint)
{
    Canvas c(6, 6);
    c.dc.selectPen(Pen::solid(kRed));
    c.dc.moveTo(5, 5);
    const Point pts[] = {{1, 4}, {1, 1}, {4, 1}, {4, 4}};
    // polyline starts at pts[0] and ignores the current position (5, 5), which is neither painted
    // nor moved.
    c.dc.polyline(pts);
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 6, 6),
              "......\n"
              ".####.\n"
              ".#..#.\n"
              ".#..#.\n"
              ".#....\n" // the first point is painted, the last (4, 4) is not
              "......\n");
    EXPECT_EQ(c.dc.currentPosition(), (Point{5, 5})); // polyline keeps it
}

TEST(Lines, NullPenDrawsNothing)
{
    Canvas c(8, 8);
    c.dc.selectPen(Pen::null());
    c.dc.moveTo(0, 0);
    c.dc.lineTo(7, 0);
    // Only row 0 is compared, against black ink; with a null pen it stays white.
    EXPECT_EQ(picture(*c.bitmap, RgbColor{}, 0, 0, 8, 1), "........\n");
}

TEST(Lines, WidePensAreCentredWithRoundEndsAndIncludeTheEndPoint)
{
    struct Case {
        int width;
        Point from, to;
        const char* expected; // 10 x 7 surface
    };
    const Case cases[] = {
        // Width 2 sits on the point's top-left corner: one row and column
        // before the path, none after.
        {2, {2, 3}, {6, 3}, "..........\n..........\n.######...\n.######...\n..........\n..........\n..........\n"},
        {2, {6, 3}, {2, 3}, "..........\n..........\n.######...\n.######...\n..........\n..........\n..........\n"},
        {2, {4, 1}, {4, 5}, "...##.....\n...##.....\n...##.....\n...##.....\n...##.....\n...##.....\n..........\n"},
        {2, {4, 3}, {4, 3}, "..........\n..........\n...##.....\n...##.....\n..........\n..........\n..........\n"},
        // Width 3 is centred on the pixel; its ends are round.
        {3, {2, 3}, {6, 3}, "..........\n..........\n..#####...\n.#######..\n..#####...\n..........\n..........\n"},
        {3, {4, 3}, {4, 3}, "..........\n..........\n....#.....\n...###....\n....#.....\n..........\n..........\n"},
    };
    // Unlike one-pixel lines, wide lines include their end point. Width 2 from (2, 3) to (6, 3)
    // covers columns 1 to 6, and a zero-length wide line still paints the pen's dot.
    for (const Case& k : cases) {
        Canvas c(10, 7);
        c.dc.selectPen(Pen::solid(kRed, k.width));
        c.dc.moveTo(k.from.x, k.from.y);
        c.dc.lineTo(k.to.x, k.to.y);
        EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 10, 7), k.expected)
            << "width " << k.width << " (" << k.from.x << "," << k.from.y << ")-(" << k.to.x << "," << k.to.y << ")";
    }
}

TEST(Lines, SlopedWidePensFollowTheReference)
{
    // Pixels of a real GDI's wide lines. The band is not symmetric about the
    // path: on the side facing right it reaches a pixel further.
    struct Case {
        int width;
        Point from, to;
        const char* expected; // 13 x 11 surface
    };
    const Case cases[] = {
        {2,
         {2, 2},
         {10, 4},
         ".............\n.##..........\n.######......\n..#########..\n......#####..\n.............\n"
         ".............\n.............\n.............\n.............\n.............\n"},
        {3,
         {2, 2},
         {10, 4},
         ".............\n..#####......\n.##########..\n..#########..\n......######.\n..........#..\n"
         ".............\n.............\n.............\n.............\n.............\n"},
        // Drawn back to front: the same pixels as from (2, 4) to (10, 2).
        {3,
         {10, 2},
         {2, 4},
         ".............\n..........#..\n......######.\n..#########..\n.##########..\n..#####......\n"
         ".............\n.............\n.............\n.............\n.............\n"},
        {2,
         {3, 2},
         {6, 9},
         ".............\n..##.........\n..###........\n...##........\n...###.......\n....##.......\n"
         "....###......\n.....##......\n.....##......\n.....##......\n.............\n"},
        {3,
         {3, 8},
         {7, 2},
         ".............\n.......#.....\n......###....\n.....####....\n....#####....\n....####.....\n"
         "...####......\n..#####......\n..####.......\n...#.........\n.............\n"},
    };
    // Whole pictures are compared, so any change of rounding along the slope shows as differing
    // rows.
    for (const Case& k : cases) {
        Canvas c(13, 11);
        c.dc.selectPen(Pen::solid(kRed, k.width));
        c.dc.moveTo(k.from.x, k.from.y);
        c.dc.lineTo(k.to.x, k.to.y);
        EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 13, 11), k.expected)
            << "width " << k.width << " (" << k.from.x << "," << k.from.y << ")-(" << k.to.x << "," << k.to.y << ")";
    }
}

TEST(Lines, WidePolylineJoinsAreRound)
{
    Canvas c(9, 9);
    c.dc.selectPen(Pen::solid(kRed, 3));
    const Point pts[] = {{2, 6}, {2, 2}, {6, 2}};
    // The vertical leg from (2, 6) up to (2, 2) and the horizontal one to (6, 2) are three wide
    // and centred on each pixel; the round caps show as the single pixel (2, 7) below and column 7
    // at the right end.
    c.dc.polyline(pts);
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 9, 9),
              ".........\n"
              "..#####..\n" // the corner pixel (1, 1) stays out
              ".#######.\n"
              ".######..\n"
              ".###.....\n"
              ".###.....\n"
              ".###.....\n"
              "..#......\n"
              ".........\n");
}

TEST(Lines, StyledPensPaintTheirDashPatternFromEachSegmentStart)
{
    Canvas c(30, 2);
    c.dc.selectPen(Pen{PenStyle::Dot, 1, kRed});
    c.dc.moveTo(0, 0);
    c.dc.lineTo(14, 0);
    c.dc.selectPen(Pen{PenStyle::DashDot, 1, kRed});
    c.dc.moveTo(0, 1);
    c.dc.lineTo(30, 1);
    // Dot repeats 3 on and 3 off, and the 14-pixel line stops after 2 pixels of its third dash
    // because the end point is left out. DashDot repeats 9 on, 6 off, 3 on and 6 off, so the
    // 30-pixel row ends with 6 pixels of the next dash.
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 30, 2), "###...###...##................\n"
                                                     "#########......###......######\n");
}

TEST(Pixels, SetAndGetHonourSurfaceAndClip)
{
    Canvas c(4, 4);
    // setPixel returns the colour actually stored, or kInvalidColor for a point outside the
    // surface or clip, in which case nothing changes.
    EXPECT_EQ(c.dc.setPixel(1, 2, kRed), kRed);
    EXPECT_EQ(c.dc.getPixel(1, 2), kRed);
    EXPECT_EQ(c.dc.setPixel(4, 0, kRed), kInvalidColor);
    EXPECT_EQ(c.dc.getPixel(-1, 0), kInvalidColor);
    c.dc.selectClipRegion(Region::rect(0, 0, 2, 2));
    EXPECT_EQ(c.dc.setPixel(3, 3, kRed), kInvalidColor);
    EXPECT_EQ(c.at(3, 3), kWhite);
    // getPixel honours the clip too: (1, 2) holds red but lies outside the 2 × 2 clip.
    EXPECT_EQ(c.dc.getPixel(1, 2), kInvalidColor);
    EXPECT_EQ(c.dc.setPixel(1, 1, RgbColor{0xAB123456}), RgbColor{0x123456}); // the top byte is not a colour
    c.dc.removeClipRegion();
    // Removing the clip makes the stored red readable again.
    EXPECT_EQ(c.dc.getPixel(1, 2), kRed);
}

TEST(Bitmap, LargeBitmapsMadeAgainStartAsAskedOnTheMemoryTheLastOneGaveBack)
{
    // An odd size, so that no other test's surface is kept at it.
    constexpr int kWidth = 317, kHeight = 211;
    // Only the address is kept; the bitmap is released at the end of the block so its memory is
    // given back for reuse.
    const RgbColor* released = nullptr;
    {
        auto used = Bitmap::create(kWidth, kHeight, PixelFormat::Color32, kRed);
        used->setPixel(5, 5, kBlue);
        released = used->data();
    }
    const struct {
        PixelFormat format;
        RgbColor fill;
        RgbColor stored;
    } cases[] = {
        {PixelFormat::Color32, kWhite, kWhite},
        {PixelFormat::Mono1, kRed, kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format == PixelFormat::Mono1 ? "Mono1" : "Color32");
        auto again = Bitmap::create(kWidth, kHeight, c.format, c.fill);
        // A request of the same size gets the released block back.
        EXPECT_EQ(again->data(), released) << "the memory given back is taken again";
        const RgbColor* begin = again->data();
        // The reused block must be refilled with the requested fill over every pixel. A Mono1
        // bitmap asked for red stores black, and the blue pixel written earlier at (5, 5) must not
        // survive.
        EXPECT_EQ(std::count(begin, begin + std::size_t{kWidth} * kHeight, c.stored), std::ptrdiff_t{kWidth} * kHeight)
            << "no pixel of the last bitmap shows through";
        // Each round releases its bitmap again, so the next round must reuse the same block.
        released = again->data();
    }
    // Sizes that stop coming make room for new ones: after more released
    // sizes than are kept, the newest is still there.
    for (int extra = 1; extra <= 6; ++extra) {
        // Six more sizes are created and released in turn; the last one, kWidth + 6, must still be
        // kept afterwards.
        auto other = Bitmap::create(kWidth + extra, kHeight);
        released = other->data();
    }
    {
        // Memory the C library hands out meanwhile is not what the pool keeps.
        std::unique_ptr<void, decltype(&std::free)> meanwhile(
            std::malloc(std::size_t{kWidth + 6} * kHeight * sizeof(RgbColor)), &std::free);
        // The malloc block is held while create runs, and create must still return the pooled
        // block rather than new allocator memory.
        EXPECT_EQ(Bitmap::create(kWidth + 6, kHeight)->data(), released);
    }
    // A copy has memory of its own.
    const auto original = Bitmap::create(kWidth, kHeight, PixelFormat::Color32, kBlue);
    // Copying a bitmap allocates its own memory but keeps equal pixels.
    const Bitmap copy = *original;
    EXPECT_NE(copy.data(), original->data());
    EXPECT_EQ(copy, *original);
}

TEST(Clip, EveryPrimitiveStaysInsideTheClipRegion)
{
    Canvas c(10, 10);
    // An elliptic clip slightly larger than the surface, so its curved edge cuts off the corners.
    const Region clip = Region::ellipse(0, 0, 11, 11);
    c.dc.selectClipRegion(clip);
    c.dc.selectPen(Pen::solid(kRed));
    c.dc.selectBrush(Brush::solid(kRed));
    c.dc.fillRect(Rect{0, 0, 10, 10}, kRed);
    c.dc.rectangle(0, 0, 10, 10);
    c.dc.moveTo(0, 0);
    c.dc.lineTo(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(c.at(x, y) == kRed, clip.contains(x, y)) << x << "," << y;
    test::keepImageOnFailure(*c.bitmap, "clip");
}

// "#" for the pen, "o" for the brush, "." for anything else.
std::string penAndBrush(const Bitmap& b, int width, int height)
{
    std::string out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out += b.pixel(x, y) == kRed ? '#' : b.pixel(x, y) == kBlue ? 'o' : '.';
        out += '\n';
    }
    return out;
}

TEST(Ellipse, OnePixelOutlinesAreThoseOfTheReference)
{
    // Pictures taken from the reference drawing implementation, including
    // sizes where rounding the exact curve at pixel centres gives other
    // steps.
    struct Case {
        int width, height;
        const char* expected;
    };
    const Case cases[] = {
        {9, 9, "...###...\n.##ooo##.\n.#ooooo#.\n#ooooooo#\n#ooooooo#\n#ooooooo#\n.#ooooo#.\n.##ooo##.\n...###...\n"},
        {7, 5, "..###..\n##ooo##\n#ooooo#\n##ooo##\n..###..\n"},
        {16, 7,
         "....########....\n..##oooooooo##..\n##oooooooooooo##\n#oooooooooooooo#\n"
         "##oooooooooooo##\n..##oooooooo##..\n....########....\n"},
        {12, 5, "...######...\n.##oooooo##.\n#oooooooooo#\n.##oooooo##.\n...######...\n"},
        // Two pixels across or less: the whole box in the pen; one pixel: nothing.
        {2, 5, "##\n##\n##\n##\n##\n"},
        {4, 2, "####\n####\n"},
        {1, 1, ".\n"},
    };
    for (const Case& k : cases) {
        Canvas c(k.width, k.height);
        c.dc.selectPen(Pen::solid(kRed));
        c.dc.selectBrush(Brush::solid(kBlue));
        // The box runs from (0, 0) to the surface size, so the outline touches all four edges.
        c.dc.ellipse(0, 0, k.width, k.height);
        EXPECT_EQ(penAndBrush(*c.bitmap, k.width, k.height), k.expected) << k.width << "x" << k.height;
    }
}

TEST(Ellipse, WithoutAPenOnlyTheInsideIsFilled)
{
    struct Case {
        Rect box;
        std::int64_t pixels;
    };
    const Case cases[] = {
        {{0, 0, 75, 25}, 1475}, // counted on the reference
        {{0, 0, 2, 5}, 4},      // one column, one pixel shorter than the box
        {{0, 0, 1, 6}, 0},
        {{0, 0, 6, 1}, 0},
    };
    for (const Case& k : cases) {
        // An 80 × 30 surface leaves margin, so even the 75 × 25 box lies wholly inside and all of
        // its pixels are counted.
        Canvas c(80, 30);
        c.dc.selectPen(Pen::null());
        c.dc.selectBrush(Brush::solid(kBlue));
        c.dc.ellipse(k.box.left, k.box.top, k.box.right, k.box.bottom);
        std::int64_t painted = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
                painted += c.at(x, y) == kBlue;
        EXPECT_EQ(painted, k.pixels) << k.box.right << "x" << k.box.bottom;
    }
    // Filled without a pen, it covers what the outlined one covers.
    Canvas plain(80, 30), outlined(80, 30);
    plain.dc.selectPen(Pen::null());
    plain.dc.selectBrush(Brush::solid(kBlue));
    plain.dc.ellipse(2, 2, 77, 27);
    outlined.dc.selectPen(Pen::solid(kBlue));
    outlined.dc.selectBrush(Brush::solid(kBlue));
    outlined.dc.ellipse(2, 2, 77, 27);
    // A pen of the brush colour must add nothing beyond the pen-less fill, so both bitmaps match
    // pixel for pixel.
    EXPECT_EQ(*plain.bitmap, *outlined.bitmap);
}

TEST(Ellipse, WidePenRunsAlongTheOutlineAsTheReferenceDraws)
{
    // Pictures of the reference's Ellipse(2, 2, 18, 11) and (2, 2, 4, 8):
    // the pen is centred on the one-pixel outline, a width of 3 reaches a
    // pixel further on the right-hand side, and a box two pixels across is
    // outlined as a rectangle with round corners. An inside-frame pen wider
    // than its box still runs round the box moved in, turned inside out.
    struct Case {
        int penWidth;
        PenStyle style;
        Rect box;
        const char* expected; // 20 x 13 surface
    };
    const Case cases[] = {
        {2,
         PenStyle::Solid,
         {2, 2, 18, 11},
         "....................\n.....#########......\n...#############....\n..#####ooooo#####...\n"
         ".####ooooooooo####..\n.###ooooooooooo###..\n.##ooooooooooooo##..\n.###ooooooooooo###..\n"
         ".#####ooooooo#####..\n..###############...\n....###########.....\n....................\n"
         "....................\n"},
        {3,
         PenStyle::Solid,
         {2, 2, 18, 11},
         "....................\n......##########....\n....##############..\n..#################.\n"
         ".#######oooooo####..\n.#####ooooooooo####.\n.####ooooooooooo###.\n.#####ooooooooo####.\n"
         ".#######oooooo####..\n..#################.\n....##############..\n......##########....\n"
         "....................\n"},
        {3,
         PenStyle::Solid,
         {2, 2, 4, 8},
         "....................\n..##................\n.####...............\n.####...............\n"
         ".####...............\n.####...............\n.####...............\n.####...............\n"
         "..##................\n....................\n....................\n....................\n"
         "....................\n"},
        {3,
         PenStyle::InsideFrame,
         {2, 2, 4, 8},
         "....................\n....................\n..##................\n.####...............\n"
         ".####...............\n.####...............\n.####...............\n..##................\n"
         "....................\n....................\n....................\n....................\n"
         "....................\n"},
    };
    for (const Case& k : cases) {
        Canvas c(20, 13);
        // The pen is built from the case's style and width, so one loop covers both solid and
        // inside-frame pens.
        c.dc.selectPen(Pen{k.style, k.penWidth, kRed});
        c.dc.selectBrush(Brush::solid(kBlue));
        c.dc.ellipse(k.box.left, k.box.top, k.box.right, k.box.bottom);
        EXPECT_EQ(penAndBrush(*c.bitmap, 20, 13), k.expected) << "pen width " << k.penWidth << ", box " << k.box.right;
    }
}

TEST(Ellipse, OneWideOutlineIsAClosedCurve)
{
    // Every outline pixel has a neighbour (8-connectivity) on both sides:
    // no gaps where the curve turns.
    Canvas c(40, 22);
    c.dc.selectPen(Pen::solid(kRed));
    // A null brush leaves the interior alone, so only outline pixels turn red.
    c.dc.selectBrush(Brush::null());
    c.dc.ellipse(0, 0, 40, 22);
    int outline = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 40; ++x) {
            if (c.at(x, y) != kRed)
                continue;
            ++outline;
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && c.bitmap->contains(x + dx, y + dy) && c.at(x + dx, y + dy) == kRed)
                        ++neighbours;
            // Two red neighbours among the surrounding eight mean the curve continues on both
            // sides of this pixel; an isolated or end pixel would have fewer.
            EXPECT_GE(neighbours, 2) << x << "," << y;
        }
    // Guards against an outline so sparse or empty that the neighbour check would pass trivially.
    EXPECT_GT(outline, 80);
    // The inside stays as it was with the null brush.
    EXPECT_EQ(c.at(20, 11), kWhite);
    test::keepImageOnFailure(*c.bitmap, "ellipse_outline");
}

TEST(Tools, SelectingHandsBackWhatItReplaces)
{
    DeviceContext dc;
    EXPECT_EQ(dc.bitmap()->width(), 1); // the stock 1 x 1 monochrome bitmap
    EXPECT_TRUE(dc.bitmap()->isMono());
    EXPECT_EQ(dc.pen(), Pen::solid(RgbColor{}));
    EXPECT_EQ(dc.brush(), Brush::solid(kWhite));
    EXPECT_EQ(dc.bkMode(), BackgroundMode::Opaque);

    // Each select returns the tool it replaced, so passing that back restores the previous state.
    const Pen saved = dc.selectPen(Pen::solid(kRed, 2));
    EXPECT_EQ(saved, Pen::solid(RgbColor{}));
    EXPECT_EQ(dc.selectPen(saved), Pen::solid(kRed, 2));
    const Brush savedBrush = dc.selectBrush(Brush::solid(kBlue));
    EXPECT_EQ(dc.selectBrush(savedBrush), Brush::solid(kBlue));

    auto bmp = Bitmap::create(3, 3);
    // Selecting a bitmap returns the stock monochrome one, and selecting that back returns bmp.
    auto stock = dc.selectBitmap(bmp);
    EXPECT_TRUE(stock->isMono());
    EXPECT_EQ(dc.selectBitmap(stock), bmp);

    const Font font(LogicalFont{"DejaVu Sans", -13, 700});
    const Font savedFont = dc.selectFont(font);
    EXPECT_EQ(dc.font(), font);
    EXPECT_EQ(dc.selectFont(savedFont), font);
    // The setters return the previous values, which show the defaults: black text, white
    // background, opaque mode.
    EXPECT_EQ(dc.setTextColor(kRed), RgbColor{});
    EXPECT_EQ(dc.setBkColor(kBlue), kWhite);
    EXPECT_EQ(dc.setBkMode(BackgroundMode::Transparent), BackgroundMode::Opaque);
}

TEST(Monochrome, SetPixelTakesTheNearerOfBlackAndWhite)
{
    Canvas c(3, 1, RgbColor{}, PixelFormat::Mono1);
    c.dc.setPixel(0, 0, rgb(200, 200, 200));
    c.dc.setPixel(1, 0, rgb(100, 100, 100));
    // 128 grey lies exactly halfway and goes to white; 100 goes to black and 200 to white.
    c.dc.setPixel(2, 0, rgb(128, 128, 128));
    EXPECT_TRUE(c.bitmap->bit(0, 0));
    EXPECT_FALSE(c.bitmap->bit(1, 0));
    EXPECT_TRUE(c.bitmap->bit(2, 0));
}

// The first 8 x 8 tile of a brush filled over a whole monochrome surface.
std::string ditherTile(RgbColor color)
{
    // The surface starts all clear, so set bits in the tile come only from the fill.
    Canvas c(8, 8, RgbColor{}, PixelFormat::Mono1);
    c.dc.fillRect(Rect{0, 0, 8, 8}, color);
    // White ink shows set bits as #.
    return picture(*c.bitmap, kWhite, 0, 0, 8, 8);
}

TEST(Monochrome, BrushesAreDitheredByIntensity)
{
    EXPECT_EQ(ditherTile(RgbColor{0x000000}), "........\n........\n........\n........\n"
                                              "........\n........\n........\n........\n");
    EXPECT_EQ(ditherTile(RgbColor{0xFFFFFF}), "########\n########\n########\n########\n"
                                              "########\n########\n########\n########\n");
    // Mid grey sets 32 of the 64 bits in a checkerboard; 0xC0C0C0 sets 48, filling every odd row
    // and half of each even row.
    EXPECT_EQ(ditherTile(RgbColor{0x808080}), ".#.#.#.#\n#.#.#.#.\n.#.#.#.#\n#.#.#.#.\n"
                                              ".#.#.#.#\n#.#.#.#.\n.#.#.#.#\n#.#.#.#.\n");
    EXPECT_EQ(ditherTile(RgbColor{0xC0C0C0}), ".#.#.#.#\n########\n.#.#.#.#\n########\n"
                                              ".#.#.#.#\n########\n.#.#.#.#\n########\n");
    // Green weighs most, blue least: pure red, green and blue at full
    // strength light 19, 38 and 7 pixels of 64.
    const struct {
        RgbColor color;
        long white;
    } primaries[] = {{RgbColor{0x0000FF}, 19}, {RgbColor{0x00FF00}, 38}, {RgbColor{0xFF0000}, 7}};
    for (const auto& p : primaries) {
        const std::string tile = ditherTile(p.color);
        // Only the count of set bits is pinned for the primaries, not their positions.
        EXPECT_EQ(std::count(tile.begin(), tile.end(), '#'), p.white) << std::hex << p.color;
    }
}

TEST(Monochrome, DitherIsAnchoredToTheSurfaceAndAppliesToEveryBrushFill)
{
    // A box starting off the tile's corner shows the same pixels as a fill
    // of the whole surface there; regions, shape interiors and the block
    // copy pattern dither alike.
    Canvas whole(16, 8, RgbColor{}, PixelFormat::Mono1);
    whole.dc.fillRect(Rect{0, 0, 16, 8}, RgbColor{0xC0C0C0});
    // The window of columns 3 to 12 and rows 2 to 6 from a whole-surface fill is what every later
    // fill must match there. This shows the dither follows surface coordinates, not the fill's
    // origin.
    const std::string expected = picture(*whole.bitmap, kWhite, 3, 2, 13, 7);

    Canvas box(16, 8, RgbColor{}, PixelFormat::Mono1);
    box.dc.fillRect(Rect{3, 2, 13, 7}, RgbColor{0xC0C0C0});
    EXPECT_EQ(picture(*box.bitmap, kWhite, 3, 2, 13, 7), expected);

    Canvas region(16, 8, RgbColor{}, PixelFormat::Mono1);
    region.dc.fillRegion(Region::rect(3, 2, 13, 7), Brush::solid(RgbColor{0xC0C0C0}));
    EXPECT_EQ(picture(*region.bitmap, kWhite, 3, 2, 13, 7), expected);

    Canvas pattern(16, 8, RgbColor{}, PixelFormat::Mono1);
    pattern.dc.selectBrush(Brush::solid(RgbColor{0xC0C0C0}));
    // patBlt takes a size, so width 10 and height 5 from (3, 2) cover the same window.
    pattern.dc.patBlt(3, 2, 10, 5, rop::PatCopy);
    EXPECT_EQ(picture(*pattern.bitmap, kWhite, 3, 2, 13, 7), expected);

    Canvas shape(16, 8, RgbColor{}, PixelFormat::Mono1);
    shape.dc.selectPen(Pen::null());
    shape.dc.selectBrush(Brush::solid(RgbColor{0xC0C0C0}));
    // With a null pen the rectangle fills one less on the right and bottom, so (3, 2)-(14, 8)
    // fills exactly columns 3 to 12 and rows 2 to 6.
    shape.dc.rectangle(3, 2, 14, 8);
    EXPECT_EQ(picture(*shape.bitmap, kWhite, 3, 2, 13, 7), expected);
}

TEST(Monochrome, PensKeepOnlyBlackWhiteAndTheBackgroundColour)
{
    // Not the nearer of black and white: a light grey pen draws black with
    // the default colours, white when it is the background colour, and in
    // the text colour's bit otherwise.
    const struct {
        RgbColor pen, bk, text;
        bool white;
    } cases[] = {
        {RgbColor{0x808080}, kWhite, kBlack, false},
        {RgbColor{0xC0C0C0}, kWhite, kBlack, false},
        {RgbColor{0xFEFEFE}, kWhite, kBlack, false},
        {kWhite, kWhite, kBlack, true},
        {kBlack, kWhite, kBlack, false},
        {RgbColor{0xC0C0C0}, RgbColor{0xC0C0C0}, kBlack, true},
        {RgbColor{0x808080}, kBlack, kWhite, true},
        {RgbColor{0x010101}, kBlack, kWhite, true},
        {kBlack, kBlack, kWhite, false},
    };
    for (const auto& k : cases) {
        Canvas c(6, 3, kWhite, PixelFormat::Mono1);
        c.dc.setBkColor(k.bk);
        c.dc.setTextColor(k.text);
        // The surface is first filled with the opposite of the expected bit, so a line that left
        // the pixel untouched cannot pass.
        c.dc.fillRect(Rect{0, 0, 6, 3}, k.white ? kBlack : kWhite);
        c.dc.selectPen(Pen::solid(k.pen));
        c.dc.moveTo(0, 0);
        c.dc.lineTo(6, 0);
        c.dc.selectPen(Pen::solid(k.pen, 2));
        c.dc.moveTo(0, 2);
        // Both the one-pixel and the width-2 line cross column 2, so thin and wide pens must map
        // colours alike.
        c.dc.lineTo(5, 2);
        EXPECT_EQ(c.bitmap->bit(2, 0), k.white) << std::hex << k.pen << " on bk " << k.bk;
        EXPECT_EQ(c.bitmap->bit(2, 2), k.white) << std::hex << k.pen << " on bk " << k.bk;
    }
}

TEST(Rectangle, DottedPenRunsItsPatternOnRoundTheCorners)
{
    // One closed path from the top-right corner, leftwards first: the
    // pattern does not restart at each corner.
    Canvas c(9, 6);
    c.dc.selectPen(Pen{PenStyle::Dot, 1, kRed});
    c.dc.selectBrush(Brush::null());
    c.dc.rectangle(0, 0, 9, 6);
    EXPECT_EQ(picture(*c.bitmap, kRed, 0, 0, 9, 6), "###...###\n"
                                                    "........#\n"
                                                    "........#\n"
                                                    ".........\n"
                                                    "#........\n"
                                                    "##...###.\n");
}

} // namespace
} // namespace brimora::raster
