/*
 * Checks, with no window, the values the button painter computes: the border polylines for each
 * shape, the look chosen from a model's state and mode, the colour of each border line for each
 * look, the face colour chosen from derived colours, the darkening of each face row and the oval
 * ring colour. A look comes from passing a model and its faceState into borderLook, and
 * BorderColors then maps that look to a list of line colours. Expected values are exact numbers,
 * so any change to rounding, clamping or point order in the painter shows up here.
 */
#include "controls/button/ButtonRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace brimora::button {
namespace {

TEST(PainterBorderPoints, RectangleRingsSitOnTheClientEdgeAndInside)
{
    // Sixteen points: three rings of five with insets 2, 1 and 0, innermost first, each running
    // bottom-left, top-left, top-right, bottom-right and ending one pixel left of its start, then
    // the outer bottom-right corner again; for 91 x 21 the outer ring spans x 0..90 and y 0..20.
    const BorderPointList p = BorderPoints(ShapeRectangle, 91, 21, 0, 91);
    const BorderPointList expected = {{{2, 18},
                                       {2, 2},
                                       {88, 2},
                                       {88, 18},
                                       {1, 18},
                                       {1, 19},
                                       {1, 1},
                                       {89, 1},
                                       {89, 19},
                                       {0, 19},
                                       {0, 20},
                                       {0, 0},
                                       {90, 0},
                                       {90, 20},
                                       {-1, 20},
                                       {90, 20}}};
    EXPECT_EQ(p, expected);
}

TEST(PainterBorderPoints, SlantedEdgesRunParallelToTheOutline)
{
    // Slant left 100 x 21: BottomLeftX 22, TopRightX 100.
    const BorderPointList left = BorderPoints(ShapeSlantLeft, 100, 21, 22, 100);
    const BorderPointList expectedLeft = {{{20, 18},
                                           {4, 2},
                                           {97, 2},
                                           {97, 18},
                                           {19, 18},
                                           {20, 19},
                                           {2, 1},
                                           {98, 1},
                                           {98, 19},
                                           {18, 19},
                                           {21, 21},
                                           {0, 0},
                                           {99, 0},
                                           {99, 20},
                                           {19, 20},
                                           {99, 20}}};
    // Rings start at indices 0, 5 and 10, so points 0/1, 5/6 and 10/11 are each ring's left line;
    // in the first ring (20,18) to (4,2) moves 16 both ways.
    EXPECT_EQ(left, expectedLeft);
    // Each left line of a ring keeps the 45 degree slope: dx == dy.
    EXPECT_EQ(left[0].x - left[1].x, left[0].y - left[1].y);
    EXPECT_EQ(left[5].x - left[6].x, left[5].y - left[6].y);
    EXPECT_EQ(left[10].x - left[11].x, left[10].y - left[11].y);

    // Slant right 40 x 30 (widened): BottomLeftX 0, TopRightX 9.
    const BorderPointList right = BorderPoints(ShapeSlantRight, 40, 30, 0, 9);
    // For the right slant each ring's right line runs from index 2, 7 or 12 to the next point;
    // (9,2) to (34,27) moves 25 both ways.
    EXPECT_EQ(right[2], (Point{9, 2}));
    EXPECT_EQ(right[3], (Point{34, 27}));
    EXPECT_EQ(right[7], (Point{9, 1}));
    EXPECT_EQ(right[8], (Point{36, 28}));
    EXPECT_EQ(right[12], (Point{9, 0}));
    EXPECT_EQ(right[13], (Point{39, 30}));
    EXPECT_EQ(right[3].x - right[2].x, right[3].y - right[2].y);
    EXPECT_EQ(right[8].x - right[7].x, right[8].y - right[7].y);
    EXPECT_EQ(right[13].x - right[12].x, right[13].y - right[12].y);
}

// Builds a model with only the state flags, mode and value set; every other field keeps its
// default.
ButtonModel modelWith(std::uint16_t flags, ButtonMode mode = ModeCommand, bool value = false)
{
    ButtonModel m;
    m.stateFlags = flags;
    m.mode = mode;
    m.value = value;
    return m;
}

// The cases show the rules: Pressed counts only while Hovered, ShowAsDefault needs showFocusRect,
// hover outranks default, a checked check box or selected option looks pressed unless default or
// hover applies, and heldDown presses a check box but not a command button.
TEST(PainterBorderLook, StateAndModeChooseTheLook)
{
    struct Case {
        const char* name;
        ButtonModel m;
        VisualState look;
    };
    ButtonModel noFocusRect = modelWith(ShowAsDefault);
    noFocusRect.showFocusRect = false;
    ButtonModel checkHeld = modelWith(0, ModeCheckBox);
    checkHeld.heldDown = true;
    ButtonModel commandHeld = modelWith(0);
    commandHeld.heldDown = true;
    const std::vector<Case> cases = {
        {"plain", modelWith(0), VisualNormal},
        {"default", modelWith(ShowAsDefault), VisualDefault},
        {"default without focus rect", noFocusRect, VisualNormal},
        {"hovered", modelWith(Hovered), VisualHover},
        {"hovered default", modelWith(Hovered | ShowAsDefault), VisualHover},
        {"pressed and hovered", modelWith(Pressed | Hovered), VisualPressed},
        {"pressed, pointer gone", modelWith(Pressed), VisualNormal},
        {"checked", modelWith(0, ModeCheckBox, true), VisualPressed},
        {"checked default", modelWith(ShowAsDefault, ModeCheckBox, true), VisualDefault},
        {"checked and hovered", modelWith(Hovered, ModeCheckBox, true), VisualHover},
        {"check box held", checkHeld, VisualPressed},
        {"command held", commandHeld, VisualNormal},
        {"option selected", modelWith(0, ModeOption, true), VisualPressed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(borderLook(c.m, faceState(c.m)), c.look) << c.name;
}

// Each list has 13 entries: entry 0 is always empty, entries 1 to 8 depend on the look and entries
// 9 to 12 are the same outer colour for every enabled look.
TEST(PainterBorderColors, EachLookOverTheClassicFace)
{
    const RgbColor base = rgb(255, 255, 250); // FaceColor of the classic button face
    const ButtonModel enabled;
    const auto c = [](int r, int g, int b) { return std::optional<RgbColor>(rgb(r, g, b)); };
    const std::optional<RgbColor> outer = c(0, 60, 115);
    struct Case {
        VisualState look;
        BorderColorList colors;
    } cases[] = {
        {VisualNormal,
         {std::nullopt, c(245, 245, 237), c(255, 255, 255), c(231, 231, 219), c(223, 223, 209), c(250, 250, 244),
          c(255, 255, 255), c(219, 219, 204), c(207, 207, 188), outer, outer, outer, outer}},
        {VisualDefault,
         {std::nullopt, c(181, 209, 240), c(189, 215, 247), c(181, 209, 240), c(140, 174, 231), c(140, 174, 231),
          c(191, 223, 255), c(140, 174, 231), c(107, 130, 239), outer, outer, outer, outer}},
        {VisualPressed,
         {std::nullopt, c(233, 233, 222), c(231, 231, 219), c(255, 255, 250), c(255, 255, 255), c(223, 223, 209),
          c(223, 223, 209), c(255, 255, 255), c(255, 255, 255), outer, outer, outer, outer}},
        {VisualHover,
         {std::nullopt, c(255, 203, 107), c(255, 219, 140), c(255, 203, 107), c(255, 178, 49), c(255, 178, 49),
          c(255, 233, 166), c(255, 178, 49), c(231, 150, 0), outer, outer, outer, outer}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(BorderColors(enabled, base, k.look), k.colors) << "look " << k.look;
}

// The expected shade equals what TintColor(base, -84, true) gives: red and green 255 - 84 = 171,
// blue 250 plus 250 * -84 / 192 truncated to -109, which is 141.
TEST(PainterBorderColors, DisabledDrawsOnlyTheOuterRingInAShadeOfTheBase)
{
    ButtonModel disabled;
    disabled.enabled = false;
    const BorderColorList colors = BorderColors(disabled, rgb(255, 255, 250), VisualHover);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(colors[i], std::nullopt) << "line " << i;
    for (int i = 9; i <= 12; ++i)
        EXPECT_EQ(colors[i], rgb(171, 171, 141)) << "line " << i;
}

TEST(PainterFace, ColourChoiceByModeStateAndGradient)
{
    // The second argument of deriveColors is the hover colour, here pure blue; each case below
    // picks one face from these derived colours.
    const DerivedColors d = deriveColors(kSysButtonFace, OleColor(rgb(0, 0, 255)), classicSystemColors());
    ButtonModel pressed = modelWith(Pressed | Hovered);
    // A pressed and hovered command button shows the pressed face, 223, 223, 209, but with a
    // gradient set it keeps the plain face.
    EXPECT_EQ(chooseFace(pressed, d, classicSystemColors()).face, rgb(223, 223, 209));
    pressed.gradientMode = GradientLeftToRight;
    EXPECT_EQ(chooseFace(pressed, d, classicSystemColors()).face, rgb(255, 255, 250))
        << "a gradient shows no pressed face";

    ButtonModel disabled = modelWith(0);
    disabled.enabled = false;
    const FaceChoice dis = chooseFace(disabled, d, classicSystemColors());
    EXPECT_EQ(dis.face, rgb(231, 231, 219));         // TintColor(face, -24)
    EXPECT_EQ(dis.disabledText, rgb(127, 127, 101)); // TintColor(231,231,219, -104): 219 - 118
    EXPECT_EQ(chooseFace(modelWith(0), d, classicSystemColors()).disabledText, RgbColor{});

    // A checked check box takes the fixed checked face as both base and face, whatever colours
    // were derived.
    const FaceChoice checked = chooseFace(modelWith(0, ModeCheckBox, true), d, classicSystemColors());
    EXPECT_EQ(checked.base, rgb(223, 223, 213));
    EXPECT_EQ(checked.face, rgb(223, 223, 213));

    ButtonModel gradient = modelWith(0);
    gradient.gradientMode = GradientTopToBottom;
    gradient.gradientColor = OleColor(rgb(0, 0, 128));
    // The gradient end equals TintColor(0, 0, 128, 48, true): red and green 0 + 48 = 48, blue 128
    // + 128 * 48 / 192 = 160.
    EXPECT_EQ(chooseFace(gradient, d, classicSystemColors()).gradientEnd, rgb(48, 48, 160));

    ButtonModel hover = modelWith(Hovered);
    hover.hoverTimerActive = true;
    // faceFill returns its hover argument while hovered with the timer active, except for a
    // pressed command button and a checked check box, which keep their face argument.
    EXPECT_EQ(faceFill(hover, RgbColor{1}, RgbColor{2}), RgbColor{2});
    hover.stateFlags = Pressed | Hovered;
    EXPECT_EQ(faceFill(hover, RgbColor{1}, RgbColor{2}), RgbColor{1}) << "pressed command shows its face";
    ButtonModel checkHover = modelWith(Hovered, ModeCheckBox, true);
    checkHover.hoverTimerActive = true;
    EXPECT_EQ(faceFill(checkHover, RgbColor{1}, RgbColor{2}), RgbColor{1}) << "a checked box keeps its checked face";
    checkHover.value = false;
    EXPECT_EQ(faceFill(checkHover, RgbColor{1}, RgbColor{2}), RgbColor{2});
}

TEST(PainterFace, RowsOfA21PixelButtonDarkenTowardsTheBottom)
{
    // Each row's delta is rounded to a whole number, and the height-20 cases below show halves
    // rounding to the even neighbour.
    const int expected[] = {-1,  -2,  -4,  -5,  -6,  -7,  -8,  -10, -11, -12,
                            -13, -14, -15, -17, -18, -19, -20, -21, -23, -24};
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(faceRowDelta(21, i), expected[i - 1]) << "row " << i;
    EXPECT_EQ(faceRowDelta(20, 2), -2) << "-2.5 rounds to the even -2";
    EXPECT_EQ(faceRowDelta(20, 6), -8) << "-7.5 rounds to the even -8";
}

// The two ring colours match entry 8 of the default and hover border lists, so the ring follows
// the innermost border line of those looks.
TEST(PainterOvalRing, OnlyOnTheDefaultButtonBlueOrOrange)
{
    EXPECT_EQ(ovalRingColor(modelWith(0)), std::nullopt);
    ButtonModel hovered = modelWith(Hovered);
    hovered.hoverTimerActive = true;
    EXPECT_EQ(ovalRingColor(hovered), std::nullopt) << "not default: no ring, also while hovered";
    EXPECT_EQ(ovalRingColor(modelWith(ShowAsDefault)), rgb(107, 130, 239));
    ButtonModel defHover = modelWith(ShowAsDefault | Hovered);
    defHover.hoverTimerActive = true;
    EXPECT_EQ(ovalRingColor(defHover), rgb(231, 150, 0));
}

} // namespace
} // namespace brimora::button
