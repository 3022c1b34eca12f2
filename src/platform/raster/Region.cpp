#include "platform/raster/Region.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brimora::raster {

using Intervals = std::vector<Region::Interval>;

// Appends bands row by row or slab by slab, merging a slab into the band
// above it when they touch and hold the same intervals.
class RegionBuilder {
public:
    void add(std::int32_t top, std::int32_t bottom, Intervals&& intervals)
    {
        if (intervals.empty() || bottom <= top)
            return;
        auto& bands = m_region.m_bands;
        if (!bands.empty() && bands.back().bottom == top && bands.back().intervals == intervals) {
            bands.back().bottom = bottom;
            return;
        }
        bands.push_back({top, bottom, std::move(intervals)});
    }
    Region take() { return std::move(m_region); }

private:
    Region m_region;
};

namespace {

// Adds [left, right) to a row that is built left to right.
void appendInterval(Intervals& row, std::int32_t left, std::int32_t right)
{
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
    return false;
}

Intervals combineRows(std::span<const Region::Interval> a, std::span<const Region::Interval> b,
                      CombineMode mode)
{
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
    std::int64_t q = num / den;
    if (num % den != 0 && num > 0)
        ++q;
    return q;
}

// Pixel membership of the ellipse inscribed in [l, r] x [t, b], by pixel
// centre, computed exactly in integers: with X = 2x + 1 - (l + r),
// Y = 2y + 1 - (t + b), A = r - l, B = b - t the pixel is in when
// X^2 B^2 + Y^2 A^2 <= A^2 B^2.
Region ellipsePixels(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    RegionBuilder builder;
    const std::int64_t A = r - l;
    const std::int64_t B = b - t;
    if (A <= 0 || B <= 0)
        return {};
    const std::int64_t A2 = A * A, B2 = B * B, AB2 = A2 * B2;
    for (std::int32_t y = t; y < b; ++y) {
        const std::int64_t Y = 2 * static_cast<std::int64_t>(y) + 1 - (t + b);
        const std::int64_t rest = AB2 - Y * Y * A2;
        if (rest < 0)
            continue;
        // Largest X >= 0 of the parity of (A + 1) with X^2 B2 <= rest.
        auto fits = [&](std::int64_t X) { return X * X * B2 <= rest; };
        std::int64_t X = static_cast<std::int64_t>(std::sqrt(static_cast<double>(rest) / B2));
        while (X > 0 && !fits(X))
            --X;
        while (fits(X + 1))
            ++X;
        // X = 2x + 1 - (l + r) must have the parity of 1 - (l + r).
        const std::int64_t parity = ((1 - (static_cast<std::int64_t>(l) + r)) % 2 + 2) % 2;
        if ((X % 2 + 2) % 2 != parity)
            --X;
        if (X < 0)
            continue;
        const std::int64_t xRight = (X - 1 + l + r) / 2;  // from X = 2x + 1 - (l + r)
        const std::int64_t xLeft = (-X - 1 + l + r) / 2;
        if (xRight < xLeft)
            continue;
        builder.add(y, y + 1, Intervals{{static_cast<std::int32_t>(xLeft), static_cast<std::int32_t>(xRight + 1)}});
    }
    return builder.take();
}

} // namespace

Region Region::rect(const Rect& r)
{
    RegionBuilder builder;
    if (!r.isEmpty())
        builder.add(r.top, r.bottom, Intervals{{r.left, r.right}});
    return builder.take();
}

Region Region::polygon(std::span<const Point> points, FillMode mode)
{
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
    for (std::int32_t y = top; y < bottom; ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point p = points[i];
            const Point q = points[(i + 1) % points.size()];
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
            crossings.push_back({ceilDiv(num, den), down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        Intervals row;
        int winding = 0;
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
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
    return ellipsePixels(box.left, box.top, box.right - 1, box.bottom - 1);
}

Region Region::combine(const Region& a, const Region& b, CombineMode mode)
{
    if (mode == CombineMode::Copy)
        return a;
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
    auto it = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                               [](std::int32_t value, const Band& band) { return value < band.bottom; });
    if (it == m_bands.end() || it->top > y)
        return {};
    return it->intervals;
}

bool Region::contains(std::int32_t x, std::int32_t y) const
{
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
    Rect box{std::numeric_limits<std::int32_t>::max(), m_bands.front().top,
             std::numeric_limits<std::int32_t>::min(), m_bands.back().bottom};
    for (const Band& band : m_bands) {
        box.left = std::min(box.left, band.intervals.front().left);
        box.right = std::max(box.right, band.intervals.back().right);
    }
    return box;
}

void Region::offset(std::int32_t dx, std::int32_t dy)
{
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
    for (const Band& band : m_bands)
        for (const Interval& i : band.intervals)
            out.push_back({i.left, band.top, i.right, band.bottom});
    return out;
}

QRegion Region::toQRegion() const
{
    QRegion region;
    std::vector<QRect> rects;
    for (const Rect& r : this->rects())
        rects.emplace_back(r.left, r.top, r.width(), r.height());
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

} // namespace brimora::raster
