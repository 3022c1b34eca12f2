/*
 * Checks the pure layout step of the button content. layoutContentRects takes a LayoutInput (size,
 * shape, caption, picture and their alignments) and a text-measuring callable, and returns the
 * caption and picture rectangles. contentArea gives the usable horizontal span of each shape, and
 * captionText turns a doubled pipe into a line break. FixedMeasure answers a fixed text size, so
 * every expected rectangle can be worked out by hand, and it can record the box each call was
 * offered.
 */
#include "controls/button/ButtonContent.h"
#include "controls/button/ButtonModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimora::button {
namespace {

// A measure that answers a fixed text size and records the box it was given.
struct FixedMeasure {
    // Returned as the right edge of a rectangle at the origin, so a zero width means the caption
    // takes no room.
    int textWidth;
    int textHeight;
    // Null turns recording off. Otherwise each call appends the width and height it was offered,
    // so a test can count measure calls and read the margins the layout subtracted.
    std::vector<std::pair<int, int>>* boxes;
    Rect operator()(const std::string&, int boxW, int boxH) const
    {
        if (boxes)
            boxes->push_back({boxW, boxH});
        return {0, 0, textWidth, textHeight};
    }
};

// Sets TopRightX to the full width. The long-text case below expects ContentRight to come out
// equal to that width, 60.
LayoutInput rectangle(int w, int h)
{
    LayoutInput in;
    in.buttonShape = ShapeRectangle;
    in.width = w;
    in.height = h;
    in.TopRightX = w;
    return in;
}

TEST(PainterLayout, SixteenPixelPictureAloneIsClampedTo15x15)
{
    LayoutInput in = rectangle(75, 23);
    in.picturePresent = true;
    in.pictureAlign = PictureLeftEdge;
    const ContentLayout l = layoutContentRects(in, FixedMeasure{0, 0, nullptr});
    EXPECT_EQ(l.PictureRect, (Rect{6, 4, 22, 19}));
    EXPECT_EQ(l.PictureRect.height(), 15);
}

TEST(PainterLayout, CentredCaptionWithPictureLeftOfItMoveAsAGroup)
{
    LayoutInput in = rectangle(100, 23);
    in.caption = "Importar";
    in.picturePresent = true;
    in.pictureAlign = PictureLeftOfCaption;
    in.captionAlign = CaptionCenter;
    std::vector<std::pair<int, int>> boxes;
    const ContentLayout l = layoutContentRects(in, FixedMeasure{40, 13, &boxes});
    ASSERT_EQ(boxes.size(), 1u);
    // One measurement, in a box 6 pixels in from each side and 16 narrower still for the picture:
    // 100 - 12 - 16 = 72 by 23 - 12 = 11.
    EXPECT_EQ(boxes[0], (std::pair<int, int>{100 - 12 - 16, 23 - 12}));
    EXPECT_EQ(l.CaptionRect.left, 41);
    EXPECT_EQ(l.CaptionRect.right, 81);
    EXPECT_EQ(l.CaptionRect.top, 5); // (23 - 13) \ 2
    EXPECT_EQ(l.CaptionRect.bottom, 18);
    EXPECT_EQ(l.PictureRect, (Rect{19, 4, 35, 19})); // top (23 - 16) \ 2 = 3, clamped to 4
}

TEST(PainterLayout, CaptionAlignmentsWithoutPicture)
{
    struct Case {
        int align;
        int style;
        Rect expected;
    } cases[] = {
        {CaptionLeft, 0, {6, 5, 46, 18}},    // (23 - 13) \ 2
        {CaptionRight, 0, {54, 5, 94, 18}},  // 100 - 40 - 6
        {CaptionCenter, 0, {30, 5, 70, 18}}, // (100 - 40) \ 2
        {CaptionCenter, 1, {29, 4, 71, 19}}, // relief widens the box by 2 each way
    };
    for (const auto& c : cases) {
        LayoutInput in = rectangle(100, 23);
        in.caption = "Gravar";
        in.captionAlign = c.align;
        in.captionStyle = c.style;
        EXPECT_EQ(layoutContentRects(in, FixedMeasure{40, 13, nullptr}).CaptionRect, c.expected)
            << "align " << c.align << " style " << c.style;
    }
}

TEST(PainterLayout, PictureAboveOrBelowTheCaption)
{
    LayoutInput in = rectangle(91, 60);
    in.caption = "Abc";
    in.picturePresent = true;
    in.picturePixelSize = 24;
    in.pictureAlign = PictureTopCenter;
    std::vector<std::pair<int, int>> boxes;
    ContentLayout l = layoutContentRects(in, FixedMeasure{20, 13, &boxes});
    // With the picture above the text, its 24 pixels come off the box height instead of the width.
    EXPECT_EQ(boxes.back(), (std::pair<int, int>{91 - 12, 60 - 12 - 24}));
    // t = 60 - (24 + 13) = 23; picture top 11; caption down by 11 + 24 + 2 = 37.
    EXPECT_EQ(l.PictureRect, (Rect{33, 11, 57, 35})); // left (91 - 24) \ 2
    EXPECT_EQ(l.CaptionRect, (Rect{35, 37, 55, 50}));

    in.pictureAlign = PictureBottomCenter;
    l = layoutContentRects(in, FixedMeasure{20, 13, nullptr});
    // picture top 11 + 13 + 3 = 27; caption down by 11 + 1.
    EXPECT_EQ(l.PictureRect, (Rect{33, 27, 57, 51}));
    EXPECT_EQ(l.CaptionRect, (Rect{35, 12, 55, 25}));
}

TEST(PainterLayout, SlantedShapesReachAThirdIntoTheSlant)
{
    struct Case {
        int shape, width, bottomLeftX, topRightX;
        int left, contentWidth, right;
    } cases[] = {
        {ShapeSlantRight, 100, 0, 78, 0, 85, 85},    // 78 + 22 \ 3
        {ShapeSlantLeft, 100, 22, 100, 15, 85, 100}, // 22 - 22 \ 3
        {ShapeParallelogram, 100, 22, 78, 15, 70, 85},
        {ShapeOval, 100, 0, 100, 0, 100, 100},
    };
    // ContentWidth is ContentRight minus ContentLeft in each case. The parallelogram reaches a
    // third into the 22-pixel slant on both sides, so its width is 85 - 15 = 70.
    for (const auto& c : cases) {
        const ContentArea a = contentArea(c.shape, c.width, c.bottomLeftX, c.topRightX);
        EXPECT_EQ(a.ContentLeft, c.left) << c.shape;
        EXPECT_EQ(a.ContentWidth, c.contentWidth) << c.shape;
        EXPECT_EQ(a.ContentRight, c.right) << c.shape;
    }
}

TEST(PainterLayout, PictureAtTheEdgesAndBesideTheCaption)
{
    LayoutInput in = rectangle(120, 30);
    in.caption = "Ok";
    in.picturePresent = true;
    in.captionAlign = CaptionLeft;
    struct Case {
        int pictureAlign;
        int pictureLeft;
        int captionLeft;
    } cases[] = {
        {PictureLeftEdge, 6, 28},       // caption after 16 + 6 + 6
        {PictureLeftOfCaption, 6, 28},  // 28 - 16 - 6
        {PictureRightEdge, 98, 6},      // 120 - 16 - 6
        {PictureRightOfCaption, 32, 6}, // caption right 26 + 6
    };
    for (const auto& c : cases) {
        in.pictureAlign = c.pictureAlign;
        const ContentLayout l = layoutContentRects(in, FixedMeasure{20, 13, nullptr});
        EXPECT_EQ(l.PictureRect.left, c.pictureLeft) << c.pictureAlign;
        EXPECT_EQ(l.CaptionRect.left, c.captionLeft) << c.pictureAlign;
        EXPECT_EQ(l.PictureRect.top, 7) << c.pictureAlign; // (30 - 16) \ 2
    }
}

TEST(PainterLayout, LargePictureSizesTakeNoRoomAndLongTextIsCutBack)
{
    LayoutInput in = rectangle(91, 21);
    in.caption = "Abc";
    in.picturePresent = true;
    in.picturePixelSize = 48;
    std::vector<std::pair<int, int>> boxes;
    layoutContentRects(in, FixedMeasure{20, 13, &boxes});
    // A size of 48 subtracts nothing: the box is the bare margins, 79 x 9, as if no picture were
    // present.
    EXPECT_EQ(boxes.back(), (std::pair<int, int>{91 - 12, 21 - 12}));

    LayoutInput wide = rectangle(60, 21);
    wide.caption = "a long caption";
    wide.captionAlign = CaptionLeft;
    // The measured 70 x 26 is larger than the whole 60 x 21 button, so the rectangle is clamped on
    // the right and bottom. Its top stays at the 4-pixel margin rather than a negative centred
    // value.
    const ContentLayout l = layoutContentRects(wide, FixedMeasure{70, 26, nullptr});
    EXPECT_EQ(l.CaptionRect.right, 60);  // cut back to ContentRight
    EXPECT_EQ(l.CaptionRect.bottom, 17); // H - 4
    EXPECT_EQ(l.CaptionRect.top, 4);
}

TEST(PainterLayout, DoublePipeBecomesALineBreak)
{
    EXPECT_EQ(captionText("Abrir||Arquivo"), "Abrir\r\nArquivo");
    // Pipes pair from the left. Of three in a row, the first two become the break and the third
    // stays; a lone pipe is kept.
    EXPECT_EQ(captionText("a|b|||c"), "a|b\r\n|c");
    EXPECT_EQ(captionText("||"), "\r\n");
}

} // namespace
} // namespace brimora::button
