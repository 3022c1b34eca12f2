#pragma once

#include "common/OleColor.h"
#include "controls/button/ButtonModel.h"
#include "platform/raster/Screen.h"

#include <cstdint>
#include <vector>

namespace brimora::button {

class ButtonSurface;

// Shifts red and green by delta and blue either by delta or, with
// scaleBlue, by delta/192 of its own value; each channel clamps to 0..255.
RgbColor TintColor(RgbColor color, int delta, bool scaleBlue = true);

// Fills list[0..N] with a blend from first to last. The steps accumulate in
// single precision and truncate, so the last entry may fall one short of
// `last` in a channel. A list of one entry holds `first`.
void BuildColorRamp(std::vector<RgbColor>& list, RgbColor first, RgbColor last);

// The four face colours derived from the back and hover colours, system
// colours resolved in the table given.
struct DerivedColors {
    RgbColor FaceColor;
    RgbColor PressedFaceColor;
    RgbColor HoverFaceColor;
    RgbColor CheckedFaceColor;
};
DerivedColors deriveColors(OleColor backColor, OleColor hoverBackColor, const SystemColors& systemColors);

// How FillGradient cuts the surface: `count` bands of `band` pixels, along
// x for directions 1 and 2, along y for 3 and 4. Controls wider (taller)
// than a quarter of the screen painted for use 2-pixel bands.
struct GradientBands {
    int band = 1;
    int count = 0;
    bool horizontal = true;
};
GradientBands gradientBands(int gradientMode, int width, int height, int screenWidth, int screenHeight);

// The colour of band i, with the ramp reversed for the even directions.
RgbColor bandColor(const std::vector<RgbColor>& ramp, int gradientMode, int i);

// Paints the whole back buffer with the bands of a ramp from first to last
// in the given direction (1 to 4), banded for the given screen; any other
// direction paints nothing.
void FillGradient(ButtonSurface& surface, int gradientMode, RgbColor first, RgbColor last,
                  const raster::ScreenMetrics& screen);

} // namespace brimora::button
