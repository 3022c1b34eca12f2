/*
 * Helpers for drawing the tab strip: a colour shift with each channel clamped, a rectangle fill or
 * frame, a single line, a banded gradient painted from the bottom up, and caption measurement.
 * Each helper makes its brush or pen for the one call, and DrawLine puts the previous pen back
 * after drawing.
 */
#include "controls/tabstrip/TabStripDrawing.h"

#include "common/Rounding.h"

#include <algorithm>

namespace brimora::tabstrip {

RgbColor ShiftColor(RgbColor colour, int offset)
{
    // Each channel is clamped on its own, so (250, 10, 100) shifted by 10 gives (255, 20, 110).
    const auto shift = [offset](int channel) { return std::clamp(channel + offset, 0, 255); };
    return rgb(shift(redOf(colour)), shift(greenOf(colour)), shift(blueOf(colour)));
}

void PaintRect(raster::DeviceContext& dc, const Rect& rect, RgbColor colour, RectStyle style)
{
    const raster::Brush brush = raster::Brush::solid(colour);
    if (style == RectStyle::Filled)
        dc.fillRect(rect, brush);
    else
        dc.frameRect(rect, brush);
}

void DrawLine(raster::DeviceContext& dc, int x1, int y1, int x2, int y2, RgbColor colour, int width)
{
    const raster::Pen previous = dc.selectPen(raster::Pen::solid(colour, width));
    dc.moveTo(x1, y1);
    dc.lineTo(x2, y2);
    dc.selectPen(previous);
}

void PaintGradient(raster::DeviceContext& dc, RgbColor end, RgbColor start, Rect rect, int steps)
{
    if (steps <= 0)
        return;
    // The band height grows only past 255 steps: 17 steps give bands 1 pixel high, and 600 steps
    // give bands 2 pixels high.
    const int band = std::max(steps / 255, 1);
    const int r0 = redOf(start), g0 = greenOf(start), b0 = blueOf(start);
    const int dr = redOf(end) - r0, dg = greenOf(end) - g0, db = blueOf(end) - b0;
    RgbColor current = start;
    for (int v = steps; v >= 0; v -= band) {
        const int top = rect.bottom - band;
        dc.fillRect({rect.left, top, rect.right, rect.bottom}, current);
        // rect is a copy, so moving its bottom upward leaves the caller's rectangle unchanged.
        rect.bottom = top;
        const auto blend = [&](int c0, int delta) {
            return roundToInt(c0 + static_cast<double>(delta) * (steps - v) / steps);
        };
        current = rgb(blend(r0, dr), blend(g0, dg), blend(b0, db));
    }
}

void MeasureCaption(raster::DeviceContext& dc, std::string_view caption, Rect& rect)
{
    dc.drawText(caption, rect, raster::dt::CalcRect | raster::dt::WordBreak);
}

} // namespace brimora::tabstrip
