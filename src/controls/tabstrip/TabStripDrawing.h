#pragma once

#include "common/OleColor.h"
#include "common/Rect.h"
#include "platform/raster/DeviceContext.h"

#include <string_view>

namespace brimora::tabstrip {

// The strip's drawing routines. Every tool is made for the one call and
// dropped after it, so no call leaves the context with another pen or brush
// than it found.

// The colour with `offset` added to each channel, each clamped to 0..255.
RgbColor ShiftColor(RgbColor colour, int offset);

// Fills the rectangle, or frames it with a one-pixel border inside its
// edges.
enum class RectStyle { Framed, Filled };
void PaintRect(raster::DeviceContext& dc, const Rect& rect, RgbColor colour, RectStyle style);

// A solid line from (x1, y1) up to, not including, (x2, y2).
void DrawLine(raster::DeviceContext& dc, int x1, int y1, int x2, int y2, RgbColor colour, int width = 1);

// A vertical blend in bands from the rectangle's bottom up: the bottom two
// bands in `start`, each band above one step nearer `end`, which the top
// band stops one step short of. Bands are steps / 255 pixels high (at least
// one); steps + 1 bands are filled. No steps, no bands: a strip too low to
// shade stays as it is.
void PaintGradient(raster::DeviceContext& dc, RgbColor end, RgbColor start, Rect rect, int steps);

// The rectangle the caption needs when broken at word boundaries to fit the
// rectangle's width: left and top stay, right and bottom become the text's
// extent.
void MeasureCaption(raster::DeviceContext& dc, std::string_view caption, Rect& rect);

} // namespace brimora::tabstrip
