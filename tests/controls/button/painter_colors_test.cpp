/*
 * Checks the colour arithmetic under the painter: tinting a colour, deriving the face colours from
 * face and hover colours, building a ramp between two colours, and choosing gradient band size and
 * direction. Tinting shifts red and green by a delta and either shifts or scales blue, and the
 * derived faces are such tints; a ramp fills a vector between two colours, gradientBands picks
 * band width and count from the button and screen sizes, and bandColor reads the ramp forwards or
 * backwards.
 */
#include "controls/button/ButtonColors.h"

#include <gtest/gtest.h>

#include <vector>

namespace brimora::button {
namespace {

// With scaleBlue set, blue changes by blue * delta / 192 truncated toward zero; otherwise blue
// shifts by delta like red and green, and each channel clamps to 0..255.
struct TintCase {
    RgbColor color;
    int delta;
    bool scaleBlue;
    RgbColor expected;
};

TEST(PainterTintColor, ShiftsRedGreenAndScalesOrShiftsBlue)
{
    const TintCase cases[] = {
        {rgb(0, 0, 0), 48, true, rgb(48, 48, 0)},            // blue 0 stays 0 when scaled
        {rgb(212, 208, 200), 48, true, rgb(255, 255, 250)},  // 200 * 48 / 192 = 50, r and g clamp
        {rgb(255, 255, 250), -32, true, rgb(223, 223, 209)}, // 250 * -32 / 192 truncates to -41
        {rgb(255, 255, 255), -32, true, rgb(223, 223, 213)}, // -42, not -43
        {rgb(255, 255, 255), 0, true, rgb(255, 255, 255)},
        {rgb(255, 255, 255), 0, false, rgb(255, 255, 255)},
        {rgb(192, 192, 192), 36, false, rgb(228, 228, 228)},
        {rgb(192, 192, 192), -36, false, rgb(156, 156, 156)},
        {rgb(10, 20, 30), -40, false, rgb(0, 0, 0)}, // additive clamps at 0
        {rgb(250, 5, 100), 40, false, rgb(255, 45, 140)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TintColor(c.color, c.delta, c.scaleBlue), c.expected)
            << std::hex << c.color << " delta " << std::dec << c.delta << " scale " << c.scaleBlue;
    }
}

TEST(PainterDerivedColors, ClassicButtonFaceGivesTheKnownFaces)
{
    // In the blue case FaceColor is TintColor(0, 128, 255, 48, true), blue clamping at 255, and
    // HoverFaceColor is the black hover colour tinted by 48, giving 48, 48, 0.
    const DerivedColors c = deriveColors(kSysButtonFace, kSysButtonFace, classicSystemColors());
    EXPECT_EQ(c.FaceColor, rgb(255, 255, 250));
    EXPECT_EQ(c.PressedFaceColor, rgb(223, 223, 209));
    EXPECT_EQ(c.HoverFaceColor, rgb(255, 255, 250));
    EXPECT_EQ(c.CheckedFaceColor, rgb(223, 223, 213));

    const DerivedColors blue = deriveColors(OleColor(rgb(0, 128, 255)), OleColor(rgb(0, 0, 0)), classicSystemColors());
    EXPECT_EQ(blue.FaceColor, rgb(48, 176, 255));
    EXPECT_EQ(blue.HoverFaceColor, rgb(48, 48, 0));
    EXPECT_EQ(blue.CheckedFaceColor, rgb(223, 223, 213)) << "whatever the properties";
}

TEST(PainterColorRamp, TruncatesAndAccumulatesInSinglePrecision)
{
    std::vector<RgbColor> three(3);
    // The middle entry of a three-entry ramp from 0 to 255 is 127.5, truncated to 127.
    BuildColorRamp(three, rgb(0, 0, 0), rgb(255, 255, 255));
    EXPECT_EQ(three, (std::vector<RgbColor>{rgb(0, 0, 0), rgb(127, 127, 127), rgb(255, 255, 255)}));

    std::vector<RgbColor> down(4);
    BuildColorRamp(down, rgb(200, 100, 0), rgb(100, 100, 30));
    // Steps of -33.33 on red and +10 on blue; red truncates 166.67 -> 166, 133.33 -> 133.
    EXPECT_EQ(down[0], rgb(200, 100, 0));
    EXPECT_EQ(down[1], rgb(166, 100, 10));
    EXPECT_EQ(down[2], rgb(133, 100, 20));
    EXPECT_LE(redOf(down[3]), 100);
    EXPECT_GE(redOf(down[3]), 99) << "the last entry may fall one short, never further";
}

TEST(PainterColorRamp, SingleEntryHoldsTheFirstColour)
{
    // With one entry there is no step, so the entry is set to the first colour, overwriting what
    // it held.
    std::vector<RgbColor> one(1, rgb(1, 2, 3));
    BuildColorRamp(one, rgb(40, 50, 60), rgb(200, 200, 200));
    EXPECT_EQ(one[0], rgb(40, 50, 60));
}

struct BandCase {
    int mode;
    int width, height, screenW, screenH;
    int band, count;
    bool horizontal;
};

// A band is 2 pixels when the screen size divided by the button size is below 4, otherwise 1, and
// count is the size divided by the band; horizontal gradients use widths, vertical ones heights,
// so 91 x 200 on a 768-high screen gives 768 / 200 = 3, band 2, count 100.
TEST(PainterGradientBands, QuarterOfTheScreenRuleChoosesTheBandWidth)
{
    const BandCase cases[] = {
        {GradientRightToLeft, 75, 23, 1024, 768, 1, 75, true},  // 1024 / 75 = 13
        {GradientLeftToRight, 600, 23, 800, 600, 2, 300, true}, // 800 / 600 = 1
        {GradientLeftToRight, 201, 23, 800, 600, 2, 100, true}, // 800 / 201 = 3: odd size, last column left
        {GradientLeftToRight, 200, 23, 800, 600, 1, 200, true}, // 800 / 200 = 4
        {GradientTopToBottom, 600, 21, 800, 600, 1, 21, false}, // vertical looks at the height
        {GradientBottomToTop, 91, 200, 1024, 768, 2, 100, false},
    };
    for (const auto& c : cases) {
        const GradientBands b = gradientBands(c.mode, c.width, c.height, c.screenW, c.screenH);
        EXPECT_EQ(b.band, c.band) << c.mode << " " << c.width << "x" << c.height;
        EXPECT_EQ(b.count, c.count) << c.mode << " " << c.width << "x" << c.height;
        EXPECT_EQ(b.horizontal, c.horizontal);
    }
}

// Left-to-right and top-to-bottom read the ramp from its start, while right-to-left and
// bottom-to-top read it from its end, so index 0 of right-to-left gets the last entry.
TEST(PainterGradientBands, EvenDirectionsRunTheRampBackwards)
{
    std::vector<RgbColor> ramp(75);
    BuildColorRamp(ramp, rgb(255, 0, 0), rgb(0, 0, 255));
    EXPECT_EQ(bandColor(ramp, GradientLeftToRight, 0), ramp.front());
    EXPECT_EQ(bandColor(ramp, GradientRightToLeft, 0), ramp.back());
    EXPECT_EQ(bandColor(ramp, GradientTopToBottom, 74), ramp.back());
    EXPECT_EQ(bandColor(ramp, GradientBottomToTop, 74), ramp.front());
}

} // namespace
} // namespace brimora::button
