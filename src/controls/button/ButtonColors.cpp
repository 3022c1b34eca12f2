/*
 * Derives a button's face colours from its back colours and paints colour gradients onto its
 * surface. TintColor shifts a colour, and deriveColors builds the four face colours from it.
 * FillGradient asks gradientBands how to cut the surface into strips. It then builds one ramp
 * entry per strip with BuildColorRamp and fills each strip with the entry that bandColor picks for
 * the direction.
 */
#include "controls/button/ButtonColors.h"

#include "common/Rounding.h"
#include "controls/button/ButtonSurface.h"

#include <algorithm>
#include <cmath>

namespace brimora::button {

namespace {

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

float clampChannel(float v)
{
    return std::clamp(v, 0.0f, 255.0f);
}

} // namespace

RgbColor TintColor(RgbColor color, int delta, bool scaleBlue)
{
    int r = redOf(color) + delta;
    int g = greenOf(color) + delta;
    // With scaleBlue set, blue moves by delta scaled by its own value: b = 96 with delta 48 gains
    // 96*48/192 = 24, giving 120, and b = 100 with delta -32 loses 16, since -3200/192 truncates
    // from -16.67.
    int b = blueOf(color);
    // C++ division truncates toward zero, which is the rounding wanted here.
    b += scaleBlue ? (b * delta) / 192 : delta;
    return rgb(clampByte(r), clampByte(g), clampByte(b));
}

void BuildColorRamp(std::vector<RgbColor>& list, RgbColor first, RgbColor last)
{
    if (list.empty())
        return;
    list[0] = first;
    // n is the number of steps from first to last: a list of 5 entries from red 0 to red 100 adds
    // 25 per step, giving 0, 25, 50, 75, 100.
    const auto n = static_cast<float>(list.size() - 1);
    if (list.size() == 1)
        return; // a single band shows the first colour rather than dividing by zero
    float sr = static_cast<float>(redOf(first));
    float sg = static_cast<float>(greenOf(first));
    float sb = static_cast<float>(blueOf(first));
    const float dr = (static_cast<float>(redOf(last)) - sr) / n;
    const float dg = (static_cast<float>(greenOf(last)) - sg) / n;
    const float db = (static_cast<float>(blueOf(last)) - sb) / n;
    for (std::size_t i = 1; i < list.size(); ++i) {
        // The running value itself is clamped, so the next step starts from the clamped value;
        // floor then truncates it to a whole channel value.
        sr = clampChannel(sr + dr);
        sg = clampChannel(sg + dg);
        sb = clampChannel(sb + db);
        list[i] =
            rgb(static_cast<int>(std::floor(sr)), static_cast<int>(std::floor(sg)), static_cast<int>(std::floor(sb)));
    }
}

DerivedColors deriveColors(OleColor backColor, OleColor hoverBackColor, const SystemColors& systemColors)
{
    DerivedColors c;
    c.FaceColor = TintColor(resolveColor(backColor, systemColors), 48);
    c.HoverFaceColor = TintColor(resolveColor(hoverBackColor, systemColors), 48);
    // The pressed face darkens the already lightened face, not the raw back colour.
    c.PressedFaceColor = TintColor(c.FaceColor, -32);
    // White with delta -32 gives red and green 223 and blue 213, since -8160/192 truncates from
    // -42.5 to -42.
    c.CheckedFaceColor = TintColor(rgb(255, 255, 255), -32);
    return c;
}

GradientBands gradientBands(int gradientMode, int width, int height, int screenWidth, int screenHeight)
{
    GradientBands b;
    // Any mode outside the four directions gets a count of 0, which makes FillGradient return
    // without painting.
    if (gradientMode < GradientLeftToRight || gradientMode > GradientBottomToTop)
        return {1, 0, true};
    b.horizontal = gradientMode == GradientLeftToRight || gradientMode == GradientRightToLeft;
    const int size = b.horizontal ? width : height;
    const int screen = b.horizontal ? screenWidth : screenHeight;
    b.count = size;
    // Size 400 on a 1024-pixel screen gives 1024/400 = 2, so 200 bands of 2 pixels; size 200 gives
    // 5, so 200 bands of 1 pixel. A size of 0 skips the division and keeps count 0.
    if (size > 0 && screen / size < 4) {
        b.band = 2;
        b.count = size / 2;
    }
    return b;
}

RgbColor bandColor(const std::vector<RgbColor>& ramp, int gradientMode, int i)
{
    const int count = static_cast<int>(ramp.size());
    // Odd modes read the ramp from its start; even ones read it backwards, so band 0 gets the last
    // colour.
    const bool forward = (gradientMode % 2) == 1;
    return ramp[static_cast<std::size_t>(forward ? i : count - 1 - i)];
}

void FillGradient(ButtonSurface& surface, int gradientMode, RgbColor first, RgbColor last,
                  const raster::ScreenMetrics& screen)
{
    const int W = surface.width();
    const int H = surface.height();
    const GradientBands bands = gradientBands(gradientMode, W, H, screen.width, screen.height);
    if (bands.count <= 0)
        return;
    // The ramp holds exactly one colour per band, which bandColor relies on when it indexes it
    // with i.
    std::vector<RgbColor> ramp(static_cast<std::size_t>(bands.count));
    BuildColorRamp(ramp, first, last);
    // The first strip spans the whole other dimension at the origin; each pass moves it one band
    // along the gradient's axis.
    Rect box = bands.horizontal ? Rect{0, 0, bands.band, H} : Rect{0, 0, W, bands.band};
    for (int i = 0; i < bands.count; ++i) {
        surface.FillBox(box.left, box.top, box.right, box.bottom, bandColor(ramp, gradientMode, i));
        box = bands.horizontal ? box.translated(bands.band, 0) : box.translated(0, bands.band);
    }
}

} // namespace brimora::button
