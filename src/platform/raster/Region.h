#pragma once

#include "common/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace brimora::raster {

enum class CombineMode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };
enum class FillMode { Alternate = 1, Winding = 2 };

// A set of pixels, kept as horizontal bands of sorted, disjoint x-intervals
// (the shape of a window or a clip). A value type: copy it freely.
//
// Which pixels a shape covers:
//  - rect(l, t, r, b): x in [l, r), y in [t, b).
//  - polygon: pixel (x, y) belongs when its top-left corner, the point
//    (x, y), lies inside the polygon; a point exactly on an edge belongs when
//    the edge is a left or top edge of the filled area and not when it is a
//    right or bottom edge. So a polygon along pixel-grid lines covers exactly
//    what the same rectangle covers, and 45-degree edges through whole
//    coordinates give exact staircases: the triangle (0,0),(2,0),(0,2) is the
//    three pixels (0,0), (1,0), (0,1).
//  - ellipse(l, t, r, b): as the platform's elliptic regions, one pixel
//    smaller than its box on the right and bottom: the filled ellipse of
//    rasterizeEllipse(l, t, r - 2, b - 2), which is exactly what
//    DeviceContext::ellipse paints (outline and fill) with a one-pixel pen
//    for the box (l, t, r - 1, b - 1). A box 2 pixels wide or high gives
//    the block (l, t, r - 1, b - 1); a narrower one nothing.
class Region {
public:
    struct Interval {
        std::int32_t left;  // inclusive
        std::int32_t right; // exclusive
        friend bool operator==(const Interval&, const Interval&) = default;
    };
    struct Band {
        std::int32_t top;    // inclusive
        std::int32_t bottom; // exclusive
        std::vector<Interval> intervals;
        friend bool operator==(const Band&, const Band&) = default;
    };

    Region() = default; // empty
    static Region rect(const Rect& r);
    static Region rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        return rect(Rect{left, top, right, bottom});
    }
    static Region polygon(std::span<const Point> points, FillMode mode = FillMode::Winding);
    static Region ellipse(const Rect& box);
    static Region ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        return ellipse(Rect{left, top, right, bottom});
    }

    // The result of CombineRgn: a op b (Copy gives a).
    static Region combine(const Region& a, const Region& b, CombineMode mode);
    // In place: *this = *this op other.
    Region& combineWith(const Region& other, CombineMode mode);

    bool isEmpty() const { return m_bands.empty(); }
    bool contains(std::int32_t x, std::int32_t y) const;
    Rect boundingBox() const; // (0,0,0,0) when empty
    void offset(std::int32_t dx, std::int32_t dy);
    Region translated(std::int32_t dx, std::int32_t dy) const;
    std::int64_t pixelCount() const;

    // The region as disjoint rectangles, band by band, top to bottom.
    std::vector<Rect> rects() const;
    const std::vector<Band>& bands() const { return m_bands; }
    // The intervals of row y (empty span when the row holds no pixel).
    std::span<const Interval> row(std::int32_t y) const;

    friend bool operator==(const Region&, const Region&) = default;

private:
    // Bands sorted by top, non-overlapping, none empty; touching bands with
    // equal intervals are merged so that equal sets compare equal.
    std::vector<Band> m_bands;
    friend class RegionBuilder;
};

// The ellipse inscribed in the pixels [left, right] x [top, bottom] (both
// inclusive): `outline` is what a one-pixel pen draws, a closed curve that
// touches the box in the middle of each side; `filled` is the outline with
// everything between its left and right sides, row by row.
struct EllipseRaster {
    Region outline;
    Region filled;
};
EllipseRaster rasterizeEllipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

// The same outline as a closed path through its pixels in order, clockwise
// from the left end of the horizontal axis; each point is next to the one
// before (the last joins the first). A wide pen is drawn along it.
std::vector<Point> ellipsePath(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

} // namespace brimora::raster
