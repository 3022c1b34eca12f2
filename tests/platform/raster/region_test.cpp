/*
 * These tests check Region, a set of pixels built from rectangles, polygons and ellipses and
 * combined with set operations, by probing contains, pixelCount, boundingBox and equality. Button
 * outlines start from a rectangle one pixel wider and taller than the button, with the corner
 * triangles subtracted. The ellipse test ties Region to painting by comparing Region::ellipse
 * pixel by pixel with what DeviceContext::ellipse paints on a test canvas. Combine modes are
 * checked against boolean lambdas over a window wider than both operands, so pixels outside either
 * shape are tested too.
 */
#include "RasterTestSupport.h"


#include <vector>

namespace brimora::raster {
namespace {

// The window outline of a rectangular button W x H: the rectangle
// (0, 0)-(W + 1, H + 1) less the four corner triangles.
Region rectangleOutline(int w, int h)
{
    // Right and bottom are exclusive, because the test below counts w * h pixels for rect(0, 0, w,
    // h). This rectangle therefore covers columns 0..w and rows 0..h, one column and one row past
    // the button.
    Region outline = Region::rect(0, 0, w + 1, h + 1);
    // The top corners have legs of 2 and the bottom corners legs of 3, yet the test below shows
    // that each one removes three pixels from the w x h window. For example, with h = 21 the
    // bottom-left triangle removes (0,19), (0,20) and (1,20).
    const std::vector<std::vector<Point>> triangles = {
        {{0, 0}, {2, 0}, {0, 2}},
        {{0, h}, {3, h}, {0, h - 3}},
        {{w, 0}, {w - 2, 0}, {w, 2}},
        {{w, h}, {w - 3, h}, {w, h - 3}},
    };
    for (const auto& t : triangles)
        outline.combineWith(Region::polygon(t, FillMode::Winding), CombineMode::Diff);
    return outline;
}

TEST(Region, RectangleButtonOutlineCutsThreePixelsAtEachCorner)
{
    const int w = 91, h = 21;
    const Region outline = rectangleOutline(w, h);
    const std::vector<Point> cut = {{0, 0},  {1, 0},  {0, 1},  {0, 19},  {0, 20},  {1, 20},
                                    {89, 0}, {90, 0}, {90, 1}, {90, 19}, {89, 20}, {90, 20}};
    for (const Point& p : cut)
        EXPECT_FALSE(outline.contains(p.x, p.y)) << p.x << "," << p.y;
    // The inner corner pixels that the border paints stay in the window.
    for (const Point& p : std::vector<Point>{{1, 1}, {1, 19}, {89, 1}, {89, 19}, {2, 0}, {0, 2}, {0, 18}, {88, 20}})
        EXPECT_TRUE(outline.contains(p.x, p.y)) << p.x << "," << p.y;
    // And with the button rectangle drops the extra column and row, leaving 91 * 21 - 12 = 1899
    // pixels, which is twelve fewer for four corners of three.
    const Region window = Region::combine(outline, Region::rect(0, 0, w, h), CombineMode::And);
    EXPECT_EQ(window.pixelCount(), w * h - 12);
    // The box still reaches 92 x 22 because column 91 and row 21 survive between the cut corners.
    EXPECT_EQ(outline.boundingBox(), (Rect{0, 0, 92, 22}));
}

TEST(Region, SlantLeftOutlineFollowsTheFortyFiveDegreeEdgeExactly)
{
    // 100 x 21, left edge slanted: (0,0), (22,22), (101,22), (101,0), right
    // corners cut.
    const int w = 100, h = 21;
    // The left edge runs at 45 degrees, so in row y the leftmost covered pixel is x = y, as the
    // loop below checks for every row.
    const std::vector<Point> pts = {{0, 0}, {22, 22}, {101, 22}, {101, 0}};
    Region outline = Region::polygon(pts, FillMode::Winding);
    outline.combineWith(Region::polygon(std::vector<Point>{{w, 0}, {w - 2, 0}, {w, 2}}), CombineMode::Diff);
    outline.combineWith(Region::polygon(std::vector<Point>{{w, h}, {w - 3, h}, {w, h - 3}}), CombineMode::Diff);
    for (int y = 0; y < h; ++y) {
        EXPECT_TRUE(outline.contains(y, y)) << "row " << y; // the border's outer diagonal
        EXPECT_FALSE(outline.contains(y - 1, y)) << "row " << y;
    }
    for (const Point& p : std::vector<Point>{{98, 0}, {99, 0}, {99, 1}, {99, 19}, {98, 20}, {99, 20}})
        EXPECT_FALSE(outline.contains(p.x, p.y)) << p.x << "," << p.y;
    // These are the neighbours just inside each cut corner, and they must stay covered.
    EXPECT_TRUE(outline.contains(97, 0));
    EXPECT_TRUE(outline.contains(98, 1));
    EXPECT_TRUE(outline.contains(98, 19));
    EXPECT_TRUE(outline.contains(97, 20));
}

TEST(Region, SlantRightOutlineExcludesItsRightEdge)
{
    // The widened 40 x 30 slant-right button: (0,0), (0,31), (41,31), (10,0).
    const std::vector<Point> pts = {{0, 0}, {0, 31}, {41, 31}, {10, 0}};
    // The right edge runs from (10,0) to (41,31), so in row y it lies at x = 10 + y. The pixel at
    // 9 + y is filled and the one at 10 + y is not: pixels on a right edge are excluded.
    const Region outline = Region::polygon(pts, FillMode::Winding);
    for (int y = 0; y < 30; ++y) {
        EXPECT_TRUE(outline.contains(9 + y, y)) << "row " << y;
        EXPECT_FALSE(outline.contains(10 + y, y)) << "row " << y;
        EXPECT_TRUE(outline.contains(0, y));
    }
    // Row 31 is the polygon's bottom edge and is not filled, just as a rectangle's bottom is not.
    EXPECT_FALSE(outline.contains(0, 31));
    EXPECT_TRUE(outline.contains(39, 30));
    EXPECT_FALSE(outline.contains(40, 30));
}

TEST(Region, PolygonsAlongTheGridCoverWhatTheRectangleCovers)
{
    const Region poly = Region::polygon(std::vector<Point>{{2, 1}, {7, 1}, {7, 4}, {2, 4}});
    EXPECT_EQ(poly, Region::rect(2, 1, 7, 4));
    // The opposite winding gives the same pixels.
    EXPECT_EQ(Region::polygon(std::vector<Point>{{2, 1}, {2, 4}, {7, 4}, {7, 1}}), Region::rect(2, 1, 7, 4));
    // Two points enclose no area, so the polygon is empty.
    EXPECT_TRUE(Region::polygon(std::vector<Point>{{0, 0}, {5, 0}}).isEmpty());
}

TEST(Region, WindingAndAlternateDifferWhereTheOutlineOverlapsItself)
{
    // One outline going twice around the square (1,1)-(4,4): overlapping
    // turns in the same direction.
    const std::vector<Point> twice = {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}, {1, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 1}};
    // Inside (1,1)-(4,4) both loops count in the same direction, which gives a winding number of
    // 2. Winding fills any nonzero count, while Alternate fills only odd counts, so the inner
    // square drops out of the Alternate region.
    const Region winding = Region::polygon(twice, FillMode::Winding);
    const Region alternate = Region::polygon(twice, FillMode::Alternate);
    EXPECT_TRUE(winding.contains(2, 2));
    EXPECT_FALSE(alternate.contains(2, 2));
    EXPECT_TRUE(alternate.contains(0, 0));
    EXPECT_EQ(winding, Region::rect(0, 0, 5, 5));
}

TEST(Region, EllipseRegionIsWhatEllipsePaintsForTheBoxOnePixelSmaller)
{
    struct Box {
        int w, h;
        Rect bounds;
    };
    // A thin one stops a row short of its box's top and bottom, as on the
    // reference.
    for (const Box b : {Box{75, 25, {0, 0, 75, 25}}, Box{91, 21, {0, 0, 91, 21}}, Box{20, 20, {0, 0, 20, 20}},
                        Box{7, 4, {0, 0, 7, 4}}, Box{3, 9, {0, 1, 3, 8}}}) {
        // The box is one pixel larger than the one given to dc.ellipse below; that is the size at
        // which the two pixel sets match.
        const Region region = Region::ellipse(0, 0, b.w + 1, b.h + 1);
        // With a one-pixel pen and with none, the same pixels.
        for (const Pen& pen : {Pen::solid(RgbColor{0x0000FF}), Pen::null()}) {
            // The canvas is two pixels larger than the box, so paint that spills past the box
            // shows up as a mismatch. Any pixel that is not white counts as painted.
            test::Canvas c(b.w + 2, b.h + 2);
            c.dc.selectPen(pen);
            c.dc.selectBrush(Brush::solid(RgbColor{0x00FF00}));
            c.dc.ellipse(0, 0, b.w, b.h);
            for (int y = 0; y < b.h + 2; ++y)
                for (int x = 0; x < b.w + 2; ++x)
                    ASSERT_EQ(region.contains(x, y), c.at(x, y) != RgbColor{0xFFFFFF})
                        << b.w << "x" << b.h << (pen.isNull() ? " without pen" : "") << " at " << x << "," << y;
        }
        EXPECT_EQ(region.boundingBox(), b.bounds) << b.w << "x" << b.h;
    }
    // The oval button's face clip lies inside its window.
    const Region window = Region::ellipse(0, 0, 76, 26);
    // The face is inset by two on each side; subtracting the window leaves nothing only if every
    // face pixel lies inside the window.
    const Region face = Region::ellipse(2, 2, 74, 24);
    EXPECT_TRUE(Region::combine(face, window, CombineMode::Diff).isEmpty());
    EXPECT_EQ(face.boundingBox(), (Rect{2, 2, 73, 23}));
}

TEST(Region, CombineModesMatchTheSetOperationsPixelByPixel)
{
    // a is an ellipse joined to a rectangle that sticks out of it. b has a vertex at y = -3, so
    // the scan starts at -5 to take in both shapes whole.
    Region a = Region::ellipse(0, 0, 30, 20);
    a.combineWith(Region::rect(25, 5, 40, 12), CombineMode::Or);
    const Region b = Region::polygon(std::vector<Point>{{10, -3}, {38, 9}, {12, 24}, {2, 10}});
    struct Case {
        CombineMode mode;
        bool (*op)(bool, bool);
    };
    const Case cases[] = {
        {CombineMode::And, [](bool x, bool y) { return x && y; }},
        {CombineMode::Or, [](bool x, bool y) { return x || y; }},
        {CombineMode::Xor, [](bool x, bool y) { return x != y; }},
        {CombineMode::Diff, [](bool x, bool y) { return x && !y; }},
        {CombineMode::Copy, [](bool x, bool) { return x; }},
    };
    for (const Case& c : cases) {
        // Copy ignores b and yields a, as its lambda does.
        const Region r = Region::combine(a, b, c.mode);
        for (int y = -5; y < 30; ++y)
            for (int x = -5; x < 45; ++x)
                ASSERT_EQ(r.contains(x, y), c.op(a.contains(x, y), b.contains(x, y)))
                    << "mode " << static_cast<int>(c.mode) << " at " << x << "," << y;
    }
    // Equal sets compare equal however they were built.
    Region joined = Region::rect(0, 0, 5, 5);
    joined.combineWith(Region::rect(5, 0, 9, 5), CombineMode::Or);
    joined.combineWith(Region::rect(0, 5, 9, 7), CombineMode::Or);
    EXPECT_EQ(joined, Region::rect(0, 0, 9, 7));
    EXPECT_TRUE(Region::combine(joined, joined, CombineMode::Xor).isEmpty());
}

TEST(Region, OffsetMovesEveryPixel)
{
    const Region outline = rectangleOutline(30, 12);
    // Every pixel moves by (+3, -2), so r contains (x, y) exactly when the outline contains (x -
    // 3, y + 2).
    const Region r = outline.translated(3, -2);
    for (int y = -4; y < 14; ++y)
        for (int x = 0; x < 36; ++x)
            ASSERT_EQ(r.contains(x, y), outline.contains(x - 3, y + 2)) << x << "," << y;
    // (3,-2) is the cut corner (0,0) after the move, and (5,-2) is the kept pixel (2,0) after the
    // move.
    EXPECT_FALSE(r.contains(3, -2));
    EXPECT_TRUE(r.contains(5, -2));
}

} // namespace
} // namespace brimora::raster
