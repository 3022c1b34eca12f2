/*
 * Checks outlineGeometry, which turns a shape value and a size into the window outline.
 * Straight-edged shapes get polygon vertices and corner-cut triangles; ovals get an ellipse and an
 * inner face clip; an unknown value clears the known flag. The expected data show that BottomLeftX
 * and TopRightX mark where the slanted edges meet the bottom and the top, and that a slanted shape
 * may be widened.
 */
#include "controls/button/ButtonModel.h"
#include "controls/button/ButtonSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace brimora::button {
namespace {

using Tri = std::array<Point, 3>;

struct PolygonCase {
    const char* name;
    int shape, width, height;
    int expectedWidth, bottomLeftX, topRightX;
    // Vertices run one pixel past the given size, so a 91 x 21 rectangle's polygon reaches 92 x
    // 22.
    std::vector<Point> polygon;
    // Triangles are cut only at corners on vertical edges. Top cuts have 2-pixel legs, bottom cuts
    // 3, and slanted corners get none.
    std::vector<Tri> cuts;
};

TEST(PainterOutline, PolygonShapesVerticesWideningAndCorners)
{
    // In the slanted cases the slant spans 22 columns for a height of 21. A 27-wide parallelogram
    // keeps 27 - 22 = 5 columns of top edge, while at 26 it is widened to 31 with TopRightX 9.
    const std::vector<PolygonCase> cases = {
        {"rectangle 91x21",
         ShapeRectangle,
         91,
         21,
         91,
         0,
         91,
         {{0, 0}, {0, 22}, {92, 22}, {92, 0}},
         {Tri{{{0, 0}, {2, 0}, {0, 2}}}, Tri{{{0, 21}, {3, 21}, {0, 18}}}, Tri{{{91, 0}, {89, 0}, {91, 2}}},
          Tri{{{91, 21}, {88, 21}, {91, 18}}}}},
        {"slant right 20x30 widens to 40",
         ShapeSlantRight,
         20,
         30,
         40,
         0,
         9,
         {{0, 0}, {0, 31}, {41, 31}, {10, 0}},
         {Tri{{{0, 0}, {2, 0}, {0, 2}}}, Tri{{{0, 30}, {3, 30}, {0, 27}}}}},
        {"slant left 100x21",
         ShapeSlantLeft,
         100,
         21,
         100,
         22,
         100,
         {{0, 0}, {22, 22}, {101, 22}, {101, 0}},
         {Tri{{{100, 0}, {98, 0}, {100, 2}}}, Tri{{{100, 21}, {97, 21}, {100, 18}}}}},
        {"parallelogram wide enough keeps width, no cuts",
         ShapeParallelogram,
         27,
         21,
         27,
         22,
         5,
         {{0, 0}, {22, 22}, {28, 22}, {6, 0}},
         {}},
        {"parallelogram one short widens by 5",
         ShapeParallelogram,
         26,
         21,
         31,
         22,
         9,
         {{0, 0}, {22, 22}, {32, 22}, {10, 0}},
         {}},
    };
    for (const auto& c : cases) {
        // Tags every failure in the loop with the case name, since the checks below carry no
        // message of their own.
        SCOPED_TRACE(c.name);
        const OutlineGeometry g = outlineGeometry(c.shape, c.width, c.height);
        EXPECT_TRUE(g.known);
        EXPECT_FALSE(g.oval);
        EXPECT_FALSE(g.hasFaceClip);
        EXPECT_EQ(g.width, c.expectedWidth);
        EXPECT_EQ(g.BottomLeftX, c.bottomLeftX);
        EXPECT_EQ(g.TopRightX, c.topRightX);
        EXPECT_EQ(g.polygon, c.polygon);
        EXPECT_EQ(g.cuts, c.cuts);
    }
}

// The ellipse runs one pixel past both sizes. The face clip is inset by 1 for the plain ovals and
// by 2 for the outlined one.
TEST(PainterOutline, OvalsTakeTheWindowEllipseAndAnInnerFaceClip)
{
    struct Case {
        int shape;
        Rect faceClip;
    } cases[] = {
        {ShapeOval, {1, 1, 75, 25}},
        {ShapeOvalPlain, {1, 1, 75, 25}},
        {ShapeOvalOutlined, {2, 2, 74, 24}},
    };
    for (const auto& c : cases) {
        const OutlineGeometry g = outlineGeometry(c.shape, 75, 25);
        EXPECT_TRUE(g.oval) << c.shape;
        EXPECT_EQ(g.ellipse, (Rect{0, 0, 76, 26})) << c.shape;
        EXPECT_TRUE(g.hasFaceClip);
        EXPECT_EQ(g.faceClip, c.faceClip) << c.shape;
        EXPECT_EQ(g.BottomLeftX, 0);
        EXPECT_EQ(g.TopRightX, 75);
        EXPECT_EQ(g.width, 75);
        EXPECT_TRUE(g.cuts.empty());
    }
}

TEST(PainterOutline, UnknownShapeValueKeepsNoOutline)
{
    // With the unknown shape value 9, the width and TopRightX keep the input width of 91.
    const OutlineGeometry g = outlineGeometry(9, 91, 21);
    EXPECT_FALSE(g.known);
    EXPECT_EQ(g.width, 91);
    EXPECT_EQ(g.TopRightX, 91);
}

} // namespace
} // namespace brimora::button
