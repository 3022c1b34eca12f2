/*
 * Builds and combines regions stored as bands: slabs [top, bottom) in increasing y, each holding
 * sorted, disjoint [left, right) intervals. rect, polygon, combine and the ellipse rasterizer
 * produce their rows or slabs top to bottom and feed them to a RegionBuilder. The builder drops
 * empty rows and merges a slab into the band above when they touch with equal intervals. combine
 * splits both inputs at every band edge and runs combineRows on each slab, which splits rows the
 * same way at x edges. The ellipse shapes come from one quadrant walk shared by rasterizeEllipse
 * and ellipsePath.
 */
#include "platform/raster/Region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brimora::raster {

using Intervals = std::vector<Region::Interval>;

// Appends bands row by row or slab by slab, merging a slab into the band
// above it when they touch and hold the same intervals.
class RegionBuilder {
public:
    // Callers must add slabs in increasing y without overlap, since bands are only appended or
    // extended, never sorted. Empty interval lists and empty slabs are ignored, so no band is ever
    // without intervals, which boundingBox relies on.
    void add(std::int32_t top, std::int32_t bottom, Intervals&& intervals)
    {
        if (intervals.empty() || bottom <= top)
            return;
        auto& bands = m_region.m_bands;
        // Rows 0 to 3 each holding [0, 4) therefore end up as one band [0, 4) by [0, 4).
        if (!bands.empty() && bands.back().bottom == top && bands.back().intervals == intervals) {
            bands.back().bottom = bottom;
            return;
        }
        bands.push_back({top, bottom, std::move(intervals)});
    }
    // Moves the region out; the builder is not used afterwards.
    Region take() { return std::move(m_region); }

private:
    Region m_region;
};

namespace {

// Adds [left, right) to a row that is built left to right.
void appendInterval(Intervals& row, std::int32_t left, std::int32_t right)
{
    // Left edges must arrive in non-decreasing order. An interval that overlaps or touches the
    // last one (right >= left) extends it, so [0, 3) then [3, 5) becomes [0, 5), and empty
    // intervals are dropped.
    if (right <= left)
        return;
    if (!row.empty() && row.back().right >= left) {
        row.back().right = std::max(row.back().right, right);
        return;
    }
    row.push_back({left, right});
}

bool applyMode(bool a, bool b, CombineMode mode)
{
    switch (mode) {
    case CombineMode::And: return a && b;
    case CombineMode::Or: return a || b;
    case CombineMode::Xor: return a != b;
    case CombineMode::Diff: return a && !b;
    case CombineMode::Copy: return a;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

Intervals combineRows(std::span<const Region::Interval> a, std::span<const Region::Interval> b, CombineMode mode)
{
    // The edges of both rows, sorted and deduplicated, split the row into elementary spans in
    // which membership in a and in b cannot change.
    std::vector<std::int32_t> xs;
    xs.reserve((a.size() + b.size()) * 2);
    for (const auto& i : a) {
        xs.push_back(i.left);
        xs.push_back(i.right);
    }
    for (const auto& i : b) {
        xs.push_back(i.left);
        xs.push_back(i.right);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    Intervals out;
    std::size_t ia = 0, ib = 0;
    // Each span is tested at its left end. The cursors only move forward, past intervals ending at
    // or before x, which needs both rows sorted and disjoint. With a = [0, 4), b = [2, 6) and
    // Diff, the spans [0, 2), [2, 4), [4, 6) are in a only, both, and b only, giving [0, 2).
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
        const std::int32_t x = xs[k];
        while (ia < a.size() && a[ia].right <= x)
            ++ia;
        while (ib < b.size() && b[ib].right <= x)
            ++ib;
        const bool inA = ia < a.size() && a[ia].left <= x;
        const bool inB = ib < b.size() && b[ib].left <= x;
        if (applyMode(inA, inB, mode))
            appendInterval(out, x, xs[k + 1]);
    }
    return out;
}

// Smallest integer >= num / den, den > 0.
std::int64_t ceilDiv(std::int64_t num, std::int64_t den)
{
    // Division truncates toward zero, which is already the ceiling for a negative quotient, so
    // only positive inexact ones are raised: 7 / 2 gives 4, -7 / 2 gives -3.
    std::int64_t q = num / den;
    if (num % den != 0 && num > 0)
        ++q;
    return q;
}

} // namespace

namespace {

// One step of the ellipse walk: column x of the left half, with the rows
// of its lower and upper quarter.
struct EllipseStep {
    std::int64_t x, lower, upper;
};

// An error-term walk from the left end of the horizontal axis towards the
// top and bottom, one quadrant that mirrors into the other three; it
// handles odd and even sizes alike, so the outline is symmetric in its box.
// Each step moves up a row, over a column, or both.
std::vector<EllipseStep> walkEllipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    // The corners are inclusive, so a and b are the width and height minus one; 64-bit terms keep
    // the squared products from overflowing.
    const std::int64_t a = static_cast<std::int64_t>(right) - left;
    const std::int64_t b = static_cast<std::int64_t>(bottom) - top;
    const std::int64_t oddB = b & 1;
    std::int64_t dx = 4 * (1 - a) * b * b;
    std::int64_t dy = 4 * (oddB + 1) * a * a;
    std::int64_t err = dx + dy + oddB * a * a;
    const std::int64_t stepY = 8 * a * a;
    const std::int64_t stepX = 8 * b * b;
    std::int64_t x0 = left, x1 = right;
    // Starts on the middle row; when b is odd the box has an even number of rows, and lower and
    // upper start one row apart. Their sum stays top + bottom throughout.
    std::int64_t y0 = top + (b + 1) / 2;
    std::int64_t y1 = y0 - oddB;
    std::vector<EllipseStep> steps;
    do {
        steps.push_back({x0, y0, y1});
        const std::int64_t e2 = 2 * err;
        // The error term picks a vertical step, a horizontal step, or both; lower and upper move
        // apart together, as do the two columns.
        if (e2 <= dy) {
            ++y0;
            --y1;
            dy += stepY;
            err += dy;
        }
        if (e2 >= dx) {
            ++x0;
            --x1;
            dx += stepX;
            err += dx;
        }
    } while (x0 <= x1 && y1 >= top);
    return steps;
}

} // namespace

EllipseRaster rasterizeEllipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    EllipseRaster out;
    if (right < left || bottom < top)
        return out;
    // Per row of the box, the columns the left half of the outline takes.
    const std::size_t rows = static_cast<std::size_t>(static_cast<std::int64_t>(bottom) - top + 1);
    // Starting at opposite extremes leaves first > last in any row the walk never marks, and such
    // rows are skipped below.
    std::vector<std::int64_t> first(rows, std::numeric_limits<std::int64_t>::max());
    std::vector<std::int64_t> last(rows, std::numeric_limits<std::int64_t>::min());
    auto mark = [&](std::int64_t x, std::int64_t y) {
        const std::size_t i = static_cast<std::size_t>(y - top);
        first[i] = std::min(first[i], x);
        last[i] = std::max(last[i], x);
    };
    for (const EllipseStep& step : walkEllipse(left, top, right, bottom)) {
        mark(step.x, step.lower);
        mark(step.x, step.upper);
    }

    // For example, with left 0 and right 10, a row whose left half covers columns 2..3 has its
    // right half at 7..8.
    const std::int64_t mirror = static_cast<std::int64_t>(left) + right; // x <-> mirror - x
    RegionBuilder outline, filled;
    for (std::size_t i = 0; i < rows; ++i) {
        if (first[i] > last[i])
            continue;
        const std::int32_t y = top + static_cast<std::int32_t>(i);
        const auto l0 = static_cast<std::int32_t>(first[i]);
        const auto l1 = static_cast<std::int32_t>(last[i]);
        const auto r0 = static_cast<std::int32_t>(mirror - last[i]);
        const auto r1 = static_cast<std::int32_t>(mirror - first[i]);
        // The filled row runs from the leftmost to the rightmost outline pixel inclusive, so the
        // example above gives [2, 9).
        filled.add(y, y + 1, Intervals{{l0, r1 + 1}});
        Intervals ring;
        appendInterval(ring, l0, l1 + 1);
        // The right piece starts no earlier than just past the left piece, so where the halves
        // meet near the top and bottom they never overlap, and appendInterval joins them when they
        // touch.
        appendInterval(ring, std::max(r0, l1 + 1), r1 + 1);
        outline.add(y, y + 1, std::move(ring));
    }
    out.outline = outline.take();
    out.filled = filled.take();
    return out;
}

std::vector<Point> ellipsePath(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    std::vector<Point> path;
    if (right < left || bottom < top)
        return path;
    const std::vector<EllipseStep> steps = walkEllipse(left, top, right, bottom);
    const std::int64_t mirror = static_cast<std::int64_t>(left) + right;
    auto add = [&](std::int64_t x, std::int64_t y) {
        const Point p{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
        // Consecutive duplicates, which the quarter joins produce, are dropped, and a closing
        // point equal to the start is removed below, so each vertex appears once.
        if (path.empty() || path.back() != p)
            path.push_back(p);
    };
    // Clockwise from the left end: up the top-left quarter, down the
    // top-right, on through the bottom-right and back along the bottom-left.
    for (const EllipseStep& s : steps)
        add(s.x, s.upper);
    for (auto s = steps.rbegin(); s != steps.rend(); ++s)
        add(mirror - s->x, s->upper);
    for (const EllipseStep& s : steps)
        add(mirror - s.x, s.lower);
    for (auto s = steps.rbegin(); s != steps.rend(); ++s)
        add(s->x, s->lower);
    if (path.size() > 1 && path.front() == path.back())
        path.pop_back();
    return path;
}

Region Region::rect(const Rect& r)
{
    RegionBuilder builder;
    // An empty rectangle gives the empty region rather than a zero-size band.
    if (!r.isEmpty())
        builder.add(r.top, r.bottom, Intervals{{r.left, r.right}});
    return builder.take();
}

Region Region::polygon(std::span<const Point> points, FillMode mode)
{
    // Fewer than three points enclose nothing.
    if (points.size() < 3)
        return {};
    std::int32_t top = std::numeric_limits<std::int32_t>::max();
    std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    for (const Point& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    struct Crossing {
        std::int64_t x; // first pixel column at or right of the crossing
        int direction;
    };
    std::vector<Crossing> crossings;
    RegionBuilder builder;
    // Each row from the topmost vertex to one above the bottom-most is sampled at y itself; a row
    // with no crossings adds nothing.
    for (std::int32_t y = top; y < bottom; ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point p = points[i];
            const Point q = points[(i + 1) % points.size()];
            // Horizontal edges are skipped, and each edge covers [upper y, lower y), so a vertex
            // shared by two edges is crossed only once.
            if (p.y == q.y)
                continue;
            const bool down = q.y > p.y;
            const Point a = down ? p : q;
            const Point b = down ? q : p;
            if (y < a.y || y >= b.y)
                continue;
            // x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)
            const std::int64_t den = static_cast<std::int64_t>(b.y) - a.y;
            const std::int64_t num = static_cast<std::int64_t>(a.x) * den
                                     + (static_cast<std::int64_t>(y) - a.y) * (static_cast<std::int64_t>(b.x) - a.x);
            // Rounding up turns the gap between two crossings x1 and x2 into the pixel columns
            // [ceil(x1), ceil(x2)). direction is +1 for an edge going down the screen and -1 for
            // one going up.
            crossings.push_back({ceilDiv(num, den), down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        Intervals row;
        int winding = 0;
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
            // The count after each crossing decides whether the gap to the next crossing is
            // inside: Winding fills where the signed sum is non-zero, the other mode where the
            // count is odd. For the square (0,0),(4,0),(4,4),(0,4), rows 0 to 3 each cross at 0
            // (-1) and 4 (+1), giving [0, 4).
            winding += mode == FillMode::Winding ? crossings[k].direction : 1;
            const bool inside = mode == FillMode::Winding ? winding != 0 : (winding % 2) != 0;
            if (inside)
                appendInterval(row, static_cast<std::int32_t>(crossings[k].x),
                               static_cast<std::int32_t>(crossings[k + 1].x));
        }
        builder.add(y, y + 1, std::move(row));
    }
    return builder.take();
}

Region Region::ellipse(const Rect& box)
{
    // One pixel smaller than the box on the right and bottom, as the
    // platform's; a box two pixels wide or high is a plain block.
    if (box.right - box.left < 2 || box.bottom - box.top < 2)
        return {};
    if (box.right - box.left == 2 || box.bottom - box.top == 2)
        return rect(box.left, box.top, box.right - 1, box.bottom - 1);
    // Inclusive corners one pixel in from the right and bottom: a box 0..10 gives rows reaching at
    // most column 8, exclusive end 9.
    return rasterizeEllipse(box.left, box.top, box.right - 2, box.bottom - 2).filled;
}

Region Region::combine(const Region& a, const Region& b, CombineMode mode)
{
    // Copy returns a unchanged and ignores b.
    if (mode == CombineMode::Copy)
        return a;
    // The band edges of both inputs split the plane into slabs in which each input has one fixed
    // row.
    std::vector<std::int32_t> ys;
    for (const Band& band : a.m_bands) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    for (const Band& band : b.m_bands) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    RegionBuilder builder;
    std::size_t ia = 0, ib = 0;
    // Slabs where neither input has a band yield an empty row that the builder drops, and equal
    // neighbouring results merge back into one band.
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const std::int32_t y = ys[k];
        while (ia < a.m_bands.size() && a.m_bands[ia].bottom <= y)
            ++ia;
        while (ib < b.m_bands.size() && b.m_bands[ib].bottom <= y)
            ++ib;
        std::span<const Interval> rowA, rowB;
        if (ia < a.m_bands.size() && a.m_bands[ia].top <= y)
            rowA = a.m_bands[ia].intervals;
        if (ib < b.m_bands.size() && b.m_bands[ib].top <= y)
            rowB = b.m_bands[ib].intervals;
        builder.add(y, ys[k + 1], combineRows(rowA, rowB, mode));
    }
    return builder.take();
}

Region& Region::combineWith(const Region& other, CombineMode mode)
{
    *this = combine(*this, other, mode);
    return *this;
}

std::span<const Region::Interval> Region::row(std::int32_t y) const
{
    // Bands are sorted and disjoint, so the first band with bottom > y is the only candidate, and
    // if it starts after y, then y falls in a gap. The span points into the band's storage and
    // lasts until the region changes.
    auto it = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                               [](std::int32_t value, const Band& band) { return value < band.bottom; });
    if (it == m_bands.end() || it->top > y)
        return {};
    return it->intervals;
}

bool Region::contains(std::int32_t x, std::int32_t y) const
{
    // Intervals are sorted, so the scan stops at the first interval starting right of x.
    for (const Interval& i : row(y)) {
        if (x < i.left)
            return false;
        if (x < i.right)
            return true;
    }
    return false;
}

Rect Region::boundingBox() const
{
    if (m_bands.empty())
        return {};
    // Top and bottom come from the first and last bands, while the horizontal extent needs every
    // band's outermost intervals. An empty region gives a default Rect.
    Rect box{std::numeric_limits<std::int32_t>::max(), m_bands.front().top, std::numeric_limits<std::int32_t>::min(),
             m_bands.back().bottom};
    for (const Band& band : m_bands) {
        box.left = std::min(box.left, band.intervals.front().left);
        box.right = std::max(box.right, band.intervals.back().right);
    }
    return box;
}

void Region::offset(std::int32_t dx, std::int32_t dy)
{
    // A shift keeps band order and interval order, so nothing has to be rebuilt.
    for (Band& band : m_bands) {
        band.top += dy;
        band.bottom += dy;
        for (Interval& i : band.intervals) {
            i.left += dx;
            i.right += dx;
        }
    }
}

Region Region::translated(std::int32_t dx, std::int32_t dy) const
{
    Region copy = *this;
    copy.offset(dx, dy);
    return copy;
}

std::int64_t Region::pixelCount() const
{
    std::int64_t count = 0;
    for (const Band& band : m_bands)
        for (const Interval& i : band.intervals)
            count += static_cast<std::int64_t>(i.right - i.left) * (band.bottom - band.top);
    return count;
}

std::vector<Rect> Region::rects() const
{
    std::vector<Rect> out;
    // One rectangle per interval per band; intervals are not joined across bands beyond the
    // builder's merging of equal neighbours.
    for (const Band& band : m_bands)
        for (const Interval& i : band.intervals)
            out.push_back({i.left, band.top, i.right, band.bottom});
    return out;
}

} // namespace brimora::raster
