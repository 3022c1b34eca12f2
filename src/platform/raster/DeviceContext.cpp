#include "platform/raster/DeviceContext.h"

#include "platform/raster/FontEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace brimora::raster {

namespace {

std::shared_ptr<Bitmap> stockBitmap()
{
    return Bitmap::create(1, 1, PixelFormat::Mono1);
}

// Calls f(a, b) for each run [a, b) of row y that lies within [x0, x1),
// the surface and the clip region.
template <class F>
void forEachSpan(const Bitmap& surface, const std::optional<Region>& clip, int y, int x0, int x1, F&& f)
{
    if (y < 0 || y >= surface.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, surface.width());
    if (x0 >= x1)
        return;
    if (!clip) {
        f(x0, x1);
        return;
    }
    for (const Region::Interval& i : clip->row(y)) {
        if (i.left >= x1)
            break;
        const int a = std::max(x0, i.left);
        const int b = std::min(x1, i.right);
        if (a < b)
            f(a, b);
    }
}

constexpr RgbColor kBlack{0x000000u};
constexpr RgbColor kWhite{0xFFFFFFu};

// The colour without its top byte.
constexpr RgbColor opaque(RgbColor color)
{
    return RgbColor(color.value() & 0xFFFFFFu);
}

bool visible(const Bitmap& surface, const std::optional<Region>& clip, int x, int y)
{
    return surface.contains(x, y) && (!clip || clip->contains(x, y));
}

void fillSpans(Bitmap& surface, const std::optional<Region>& clip, int y, int x0, int x1, RgbColor value)
{
    forEachSpan(surface, clip, y, x0, x1, [&](int a, int b) {
        RgbColor* row = surface.scanLine(y);
        std::fill(row + a, row + b, value);
    });
}

// What a pen or brush lays down on one surface: a single stored value, or
// on a monochrome surface for a brush, an ordered dither of the colour's
// intensity so that greys keep their lightness.
struct Ink {
    RgbColor value;
    RgbColor color;
    bool dithered = false;

    RgbColor at(int x, int y) const;
};

// A brush pixel on a monochrome surface is white where the colour's
// intensity (30 % red, 59 % green, 11 % blue, rounded down) reaches this
// threshold; the 8 x 8 tile is anchored at the surface's corner. Black and
// white come out solid, 0x808080 as an even checker, 0xC0C0C0 as every
// other row white and the rows between a checker.
constexpr std::uint8_t kDitherThreshold[8][8] = {
    {254, 126, 222, 94, 246, 118, 214, 86}, {62, 190, 30, 158, 54, 182, 22, 150},
    {206, 78, 238, 110, 198, 70, 230, 102}, {14, 142, 46, 174, 6, 134, 38, 166},
    {242, 114, 210, 82, 250, 122, 218, 90}, {50, 178, 18, 146, 58, 186, 26, 154},
    {194, 66, 226, 98, 202, 74, 234, 106},  {2, 130, 34, 162, 10, 138, 42, 170},
};

RgbColor Ink::at(int x, int y) const
{
    if (!dithered)
        return value;
    const int intensity = (30 * redOf(color) + 59 * greenOf(color) + 11 * blueOf(color)) / 100;
    return RgbColor(intensity >= kDitherThreshold[y & 7][x & 7] ? 0xFFFFFFu : 0u);
}

Ink brushInk(const Bitmap& surface, RgbColor color)
{
    color = opaque(color);
    return Ink{surface.storedValue(color), color, surface.isMono()};
}

// A pen on a monochrome surface is not matched to the nearer of black and
// white: only black and white themselves keep their bit, a colour equal to
// the background colour draws white, and any other colour draws in the bit
// of the text colour (black by default, so a grey pen outlines in black).
Ink penInk(const Bitmap& surface, RgbColor color, RgbColor bkColor, RgbColor textColor)
{
    color = opaque(color);
    if (!surface.isMono() || color == kBlack || color == kWhite)
        return Ink{surface.storedValue(color), color, false};
    const bool on = color == opaque(bkColor) || monoBitFor(textColor);
    return Ink{on ? kWhite : kBlack, color, false};
}

void fillSpans(Bitmap& surface, const std::optional<Region>& clip, int y, int x0, int x1, const Ink& ink)
{
    if (!ink.dithered) {
        fillSpans(surface, clip, y, x0, x1, ink.value);
        return;
    }
    forEachSpan(surface, clip, y, x0, x1, [&](int a, int b) {
        RgbColor* row = surface.scanLine(y);
        for (int x = a; x < b; ++x)
            row[x] = ink.at(x, y);
    });
}

void fillBox(Bitmap& surface, const std::optional<Region>& clip, const Rect& rect, const Ink& ink)
{
    // A box given right to left or bottom to top is filled as a block copy
    // of negative size is: from the edge after `right` up to `left`.
    Rect box = rect;
    if (box.right < box.left)
        box = Rect{box.right + 1, box.top, box.left + 1, box.bottom};
    if (box.bottom < box.top)
        box = Rect{box.left, box.bottom + 1, box.right, box.top + 1};
    const int top = std::max(box.top, 0);
    const int bottom = std::min(box.bottom, surface.height());
    for (int y = top; y < bottom; ++y)
        fillSpans(surface, clip, y, box.left, box.right, ink);
}

void fillRegionWith(Bitmap& surface, const std::optional<Region>& clip, const Region& region, const Ink& ink)
{
    for (const Region::Band& band : region.bands()) {
        const int top = std::max(band.top, 0);
        const int bottom = std::min(band.bottom, surface.height());
        for (int y = top; y < bottom; ++y)
            for (const Region::Interval& i : band.intervals)
                fillSpans(surface, clip, y, i.left, i.right, ink);
    }
}

// Dash patterns of styled one-pixel pens, in pixels on, off, on, ...
std::span<const int> dashPattern(PenStyle style)
{
    static constexpr int dash[] = {18, 6};
    static constexpr int dot[] = {3, 3};
    static constexpr int dashDot[] = {9, 6, 3, 6};
    static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PenStyle::Dash: return dash;
    case PenStyle::Dot: return dot;
    case PenStyle::DashDot: return dashDot;
    case PenStyle::DashDotDot: return dashDotDot;
    default: return {};
    }
}

// Whether step i of a styled line is painted; the pattern starts afresh
// with every segment.
bool dashOn(std::span<const int> pattern, int i)
{
    if (pattern.empty())
        return true;
    int period = 0;
    for (int n : pattern)
        period += n;
    int pos = i % period;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pos < pattern[k])
            return k % 2 == 0;
        pos -= pattern[k];
    }
    return true;
}

// Pixel of a line from the start point, i steps along the major axis: the
// minor offset is i * minor / major rounded to nearest. A point exactly
// halfway between two pixels takes the one with the smaller coordinate,
// whichever way the line runs, so a line and its reverse cover the same
// pixels apart from their ends.
int minorOffset(int i, int major, int minor, bool minorDecreases)
{
    if (major == 0)
        return 0;
    if (minorDecreases)
        return static_cast<int>((2LL * i * minor + major) / (2LL * major));
    return static_cast<int>((2LL * i * minor + major - 1) / (2LL * major));
}

// The raster operations work on the pixels' bits.
struct OpSrcCopy {
    std::uint32_t operator()(std::uint32_t, std::uint32_t s, std::uint32_t) const { return s; }
};
struct OpSrcAnd {
    std::uint32_t operator()(std::uint32_t, std::uint32_t s, std::uint32_t d) const { return s & d; }
};
struct OpSrcPaint {
    std::uint32_t operator()(std::uint32_t, std::uint32_t s, std::uint32_t d) const { return s | d; }
};
struct OpDstAndNotSrc {
    std::uint32_t operator()(std::uint32_t, std::uint32_t s, std::uint32_t d) const { return d & ~s; }
};
struct OpPatMaskSrc {
    std::uint32_t operator()(std::uint32_t p, std::uint32_t s, std::uint32_t d) const { return (d & s) | (p & ~s); }
};
struct OpPatCopy {
    std::uint32_t operator()(std::uint32_t p, std::uint32_t, std::uint32_t) const { return p; }
};
struct OpGeneric {
    std::uint8_t index;
    std::uint32_t operator()(std::uint32_t p, std::uint32_t s, std::uint32_t d) const
    {
        return applyRop3(index, p, s, d);
    }
};

} // namespace

DeviceContext::DeviceContext() : m_bitmap(stockBitmap()) {}

DeviceContext::DeviceContext(std::shared_ptr<Bitmap> bitmap) : DeviceContext()
{
    selectBitmap(std::move(bitmap));
}

DeviceContext::DeviceContext(DeviceContext&&) noexcept = default;
DeviceContext& DeviceContext::operator=(DeviceContext&&) noexcept = default;
DeviceContext::~DeviceContext() = default;

std::shared_ptr<Bitmap> DeviceContext::selectBitmap(std::shared_ptr<Bitmap> bitmap)
{
    if (!bitmap)
        bitmap = stockBitmap();
    std::swap(m_bitmap, bitmap);
    return bitmap;
}

Pen DeviceContext::selectPen(const Pen& pen)
{
    return std::exchange(m_pen, pen);
}
Brush DeviceContext::selectBrush(const Brush& brush)
{
    return std::exchange(m_brush, brush);
}
Font DeviceContext::selectFont(const Font& font)
{
    return std::exchange(m_font, font);
}
RgbColor DeviceContext::setTextColor(RgbColor color)
{
    return std::exchange(m_textColor, opaque(color));
}
RgbColor DeviceContext::setBkColor(RgbColor color)
{
    return std::exchange(m_bkColor, opaque(color));
}
BackgroundMode DeviceContext::setBkMode(BackgroundMode mode)
{
    return std::exchange(m_bkMode, mode);
}

void DeviceContext::selectClipRegion(const Region& region)
{
    m_clip = region;
}
void DeviceContext::removeClipRegion()
{
    m_clip.reset();
}

Point DeviceContext::moveTo(int x, int y)
{
    return std::exchange(m_position, Point{x, y});
}

// One row of the round tip of a wide pen, relative to the point it is
// centred on: columns [left, right) of row dy.
struct TipRow {
    int dy, left, right;
};

// The pixels a pen of width w > 1 covers around one point of its path. An
// odd width is centred on the pixel, an even one on the pixel's top-left
// corner; either way the tip is the round dot of that diameter (2: a 2 x 2
// square, 3: a plus sign).
std::vector<TipRow> penTip(int w)
{
    std::vector<TipRow> rows;
    const int lo = -(w / 2), hi = lo + w;
    for (int dy = lo; dy < hi; ++dy) {
        int left = hi, right = lo;
        for (int dx = lo; dx < hi; ++dx) {
            const bool inside = w % 2 == 0 ? (2 * dx + 1) * (2 * dx + 1) + (2 * dy + 1) * (2 * dy + 1) < w * w
                                           : 4 * (dx * dx + dy * dy) < w * w - 1;
            if (inside) {
                left = std::min(left, dx);
                right = std::max(right, dx + 1);
            }
        }
        if (left < right)
            rows.push_back({dy, left, right});
    }
    return rows;
}

// How a corner of a wide line's body is rounded to the pixel grid.
enum class Rounding { Nearest, Down, Up };

// p + sign * w * c / (2 * sqrt(lengthSq)) rounded as asked, in integers so
// that a corner lying exactly on a pixel or half way between two rounds the
// same on every machine (c >= 0; halves round up under Nearest).
int bodyCorner(int p, int sign, int w, int c, std::int64_t lengthSq, Rounding rounding)
{
    // twice the offset is w * c / length: its floor q, and whether it is exact
    const std::int64_t squared = static_cast<std::int64_t>(w) * w * c * c;
    auto q = static_cast<std::int64_t>(std::sqrt(static_cast<double>(squared) / static_cast<double>(lengthSq)));
    while (q > 0 && q * q * lengthSq > squared)
        --q;
    while ((q + 1) * (q + 1) * lengthSq <= squared)
        ++q;
    const bool exact = q * q * lengthSq == squared;
    std::int64_t twice = 2LL * p; // floor of twice the corner's coordinate
    if (sign > 0)
        twice += q;
    else if (sign < 0)
        twice -= q + (exact ? 0 : 1);
    auto floorHalf = [](std::int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    const std::int64_t down = floorHalf(twice);
    switch (rounding) {
    case Rounding::Down: return static_cast<int>(down);
    case Rounding::Up: return static_cast<int>(exact && twice % 2 == 0 ? down : down + 1);
    case Rounding::Nearest: break;
    }
    return static_cast<int>(floorHalf(twice + 1));
}

// The body of a solid wide line: the segment moved w/2 to either side, as a
// four-cornered polygon filled by the polygon rule. Measured against the
// reference: the side facing right (facing down on a horizontal line) has
// its corners rounded outwards, away from the line; the other side's round
// to the nearest pixel. Drawn either way the segment gives the same body.
Region wideLineBody(Point from, Point to, int w)
{
    if (to.x < from.x || (to.x == from.x && to.y < from.y))
        std::swap(from, to);
    const int dx = to.x - from.x, dy = to.y - from.y; // dx >= 0
    const std::int64_t lengthSq = static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
    // Side a lies at (dy, -dx) from the path, side b at (-dy, dx).
    const int ax = dy > 0 ? 1 : (dy < 0 ? -1 : 0), ay = dx > 0 ? -1 : 0;
    const bool aFacesRight = dy > 0;
    auto corner = [&](Point p, int sx, int sy, bool facesRight) {
        const Rounding rx = facesRight && sx > 0 ? Rounding::Up : Rounding::Nearest;
        const Rounding ry = !facesRight ? Rounding::Nearest : (sy > 0 ? Rounding::Up : Rounding::Down);
        return Point{bodyCorner(p.x, sx, w, std::abs(dy), lengthSq, rx),
                     bodyCorner(p.y, sy, w, std::abs(dx), lengthSq, ry)};
    };
    const Point corners[] = {corner(from, ax, ay, aFacesRight), corner(to, ax, ay, aFacesRight),
                             corner(to, -ax, -ay, !aFacesRight), corner(from, -ax, -ay, !aFacesRight)};
    return Region::polygon(corners, FillMode::Winding);
}

void paintTip(Bitmap& surface, const std::optional<Region>& clip, const std::vector<TipRow>& tip, Point at,
              RgbColor value)
{
    for (const TipRow& row : tip)
        fillSpans(surface, clip, at.y + row.dy, at.x + row.left, at.x + row.right, value);
}

// A one-pixel pen paints the segment from..to without its end point. A
// wider solid pen paints the body of the line and its round tip on both
// ends, so ends and joins come out round and a lone point shows a dot; a
// wider styled pen stamps its tip on every pixel of the path, both ends
// included. A styled pen's pattern runs on from `phase` (the steps already
// drawn); returns the phase after this segment.
static int drawSegment(Bitmap& surface, const std::optional<Region>& clip, const Pen& pen, RgbColor value, Point from,
                       Point to, int phase = 0)
{
    const int width = std::max(pen.width, 1);
    if (pen.isNull() || (from == to && width == 1))
        return phase;
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;

    const std::span<const int> pattern = dashPattern(pen.style);
    if (width == 1 && dy == 0 && pattern.empty()) {
        const int x0 = dx > 0 ? from.x : to.x + 1;
        fillSpans(surface, clip, from.y, x0, x0 + adx, value);
        return phase + adx;
    }
    std::vector<TipRow> tip;
    if (width > 1)
        tip = penTip(width);
    const int steps = std::max(adx, ady) + (width > 1 ? 1 : 0);
    if (width > 1 && pattern.empty()) {
        if (from != to)
            fillRegionWith(surface, clip, wideLineBody(from, to, width), Ink{value, value, false});
        paintTip(surface, clip, tip, from, value);
        paintTip(surface, clip, tip, to, value);
        return phase + steps;
    }
    auto plot = [&](int x, int y) {
        if (width == 1) {
            if (visible(surface, clip, x, y))
                surface.scanLine(y)[x] = value;
            return;
        }
        paintTip(surface, clip, tip, Point{x, y}, value);
    };
    if (adx >= ady) {
        for (int i = 0; i < steps; ++i)
            if (dashOn(pattern, phase + i))
                plot(from.x + sx * i, from.y + sy * minorOffset(i, adx, ady, sy < 0));
    } else {
        for (int i = 0; i < steps; ++i)
            if (dashOn(pattern, phase + i))
                plot(from.x + sx * minorOffset(i, ady, adx, sx < 0), from.y + sy * i);
    }
    return phase + steps;
}

void DeviceContext::lineTo(int x, int y)
{
    drawSegment(*m_bitmap, m_clip, m_pen, penInk(*m_bitmap, m_pen.color, m_bkColor, m_textColor).value, m_position,
                Point{x, y});
    m_position = Point{x, y};
}

void DeviceContext::polyline(std::span<const Point> points)
{
    const RgbColor value = penInk(*m_bitmap, m_pen.color, m_bkColor, m_textColor).value;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        drawSegment(*m_bitmap, m_clip, m_pen, value, points[i], points[i + 1]);
}

void DeviceContext::fillRect(const Rect& rect, const Brush& brush)
{
    if (brush.hollow)
        return;
    fillBox(*m_bitmap, m_clip, rect, brushInk(*m_bitmap, brush.color));
}

void DeviceContext::frameRect(const Rect& rect, const Brush& brush)
{
    if (rect.isEmpty())
        return;
    fillRect(Rect{rect.left, rect.top, rect.right, rect.top + 1}, brush);
    fillRect(Rect{rect.left, rect.bottom - 1, rect.right, rect.bottom}, brush);
    fillRect(Rect{rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, brush);
    fillRect(Rect{rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, brush);
}

void DeviceContext::fillRegion(const Region& region, const Brush& brush)
{
    if (brush.hollow)
        return;
    fillRegionWith(*m_bitmap, m_clip, region, brushInk(*m_bitmap, brush.color));
}

void DeviceContext::rectangle(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (m_pen.isNull()) {
        fillRect(Rect{left, top, right - 1, bottom - 1}, m_brush);
        return;
    }
    const int w = std::max(m_pen.width, 1);
    const Ink pen = penInk(*m_bitmap, m_pen.color, m_bkColor, m_textColor);
    if (w == 1 && dashPattern(m_pen.style).empty()) {
        if (right - left <= 2 || bottom - top <= 2) {
            fillBox(*m_bitmap, m_clip, Rect{left, top, right, bottom}, pen);
            return;
        }
        fillBox(*m_bitmap, m_clip, Rect{left, top, right, top + 1}, pen);
        fillBox(*m_bitmap, m_clip, Rect{left, bottom - 1, right, bottom}, pen);
        fillBox(*m_bitmap, m_clip, Rect{left, top + 1, left + 1, bottom - 1}, pen);
        fillBox(*m_bitmap, m_clip, Rect{right - 1, top + 1, right, bottom - 1}, pen);
        fillRect(Rect{left + 1, top + 1, right - 1, bottom - 1}, m_brush);
        return;
    }
    // A wide pen runs centred on the path through the box's corner pixels,
    // so it spills outside the box; an inside-frame pen runs on a path moved
    // in far enough to keep it inside.
    int pl = left, pt = top, pr = right - 1, pb = bottom - 1;
    if (m_pen.style == PenStyle::InsideFrame) {
        pl += w / 2;
        pt += w / 2;
        pr -= (w - 1) / 2;
        pb -= (w - 1) / 2;
    }
    fillRect(Rect{pl + 1, pt + 1, pr, pb}, m_brush);
    // A styled pen's pattern runs on round the corners, as one closed path
    // from the top-right corner, leftwards first.
    const Point path[] = {{pr, pt}, {pl, pt}, {pl, pb}, {pr, pb}, {pr, pt}};
    int phase = 0;
    for (int i = 0; i < 4; ++i)
        phase = drawSegment(*m_bitmap, m_clip, m_pen, pen.value, path[i], path[i + 1], phase);
}

void DeviceContext::ellipse(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0)
        return;
    if (m_pen.isNull()) {
        // Without a pen only the inside is filled: nothing in a box one pixel
        // across, one pixel less than the box in one two pixels across.
        if (width <= 1 || height <= 1)
            return;
        if (width == 2 || height == 2)
            fillRect(Rect{left, top, right - 1, bottom - 1}, m_brush);
        else
            fillRegion(rasterizeEllipse(left, top, right - 1, bottom - 1).filled, m_brush);
        return;
    }
    const int w = std::max(m_pen.width, 1);
    if (w == 1) {
        // Two pixels or less across, the outline is the whole box, except
        // for a single pixel, which draws nothing.
        if (width <= 2 || height <= 2) {
            if (width > 1 || height > 1)
                fillBox(*m_bitmap, m_clip, Rect{left, top, right, bottom},
                        penInk(*m_bitmap, m_pen.color, m_bkColor, m_textColor));
            return;
        }
        const EllipseRaster e = rasterizeEllipse(left, top, right - 1, bottom - 1);
        fillRegion(Region::combine(e.filled, e.outline, CombineMode::Diff), m_brush);
        fillRegionWith(*m_bitmap, m_clip, e.outline, penInk(*m_bitmap, m_pen.color, m_bkColor, m_textColor));
        return;
    }
    // A wide pen runs as a polyline through the pixels of the one-pixel
    // outline, in order round the curve, or round the box when it is two
    // pixels across or less; an inside-frame pen follows the outline of a box
    // moved in far enough to keep it inside. Where that box turns inside out
    // (a box narrower than the pen) the path still runs round its corners,
    // as the reference's does.
    int pl = left, pt = top, pr = right - 1, pb = bottom - 1;
    if (m_pen.style == PenStyle::InsideFrame) {
        pl += w / 2;
        pt += w / 2;
        pr -= (w - 1) / 2;
        pb -= (w - 1) / 2;
    }
    const EllipseRaster e = rasterizeEllipse(pl, pt, pr, pb);
    fillRegion(Region::combine(e.filled, e.outline, CombineMode::Diff), m_brush);
    std::vector<Point> path;
    if (pr - pl < 2 || pb - pt < 2)
        path = {{pl, pt}, {pr, pt}, {pr, pb}, {pl, pb}};
    else
        path = ellipsePath(pl, pt, pr, pb);
    path.push_back(path.front());
    polyline(path);
}

void DeviceContext::polygon(std::span<const Point> points, FillMode mode)
{
    if (points.size() < 2)
        return;
    fillRegion(Region::polygon(points, mode), m_brush);
    std::vector<Point> closed(points.begin(), points.end());
    closed.push_back(points.front());
    polyline(closed);
}

RgbColor DeviceContext::setPixel(int x, int y, RgbColor color)
{
    if (!visible(*m_bitmap, m_clip, x, y))
        return kInvalidColor;
    m_bitmap->setPixel(x, y, color);
    return m_bitmap->pixel(x, y);
}

RgbColor DeviceContext::getPixel(int x, int y) const
{
    if (!visible(*m_bitmap, m_clip, x, y))
        return kInvalidColor;
    return m_bitmap->pixel(x, y);
}

bool DeviceContext::patBlt(int x, int y, int width, int height, std::uint32_t rop)
{
    return bitBlt(x, y, width, height, nullptr, 0, 0, rop);
}

bool DeviceContext::bitBlt(int x, int y, int width, int height, const DeviceContext* source, int sourceX, int sourceY,
                           std::uint32_t rop)
{
    if (!source)
        return blit(x, y, width, height, nullptr, 0, 0, width, height, rop);
    return blit(x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

bool DeviceContext::stretchBlt(int x, int y, int width, int height, const DeviceContext& source, int sourceX,
                               int sourceY, int sourceWidth, int sourceHeight, std::uint32_t rop)
{
    return blit(x, y, width, height, &source, sourceX, sourceY, sourceWidth, sourceHeight, rop);
}

bool DeviceContext::blit(int x, int y, int width, int height, const DeviceContext* source, int sourceX, int sourceY,
                         int sourceWidth, int sourceHeight, std::uint32_t rop)
{
    const bool needsSource = rop::usesSource(rop);
    if (needsSource && !source)
        return false;
    if (width == 0 || height == 0 || (needsSource && (sourceWidth == 0 || sourceHeight == 0)))
        return true;

    // A negative size on one side only mirrors; on both it cancels out.
    bool mirrorX = (width < 0) != (sourceWidth < 0);
    bool mirrorY = (height < 0) != (sourceHeight < 0);
    if (width < 0) {
        x += width + 1;
        width = -width;
    }
    if (height < 0) {
        y += height + 1;
        height = -height;
    }
    if (sourceWidth < 0) {
        sourceX += sourceWidth + 1;
        sourceWidth = -sourceWidth;
    }
    if (sourceHeight < 0) {
        sourceY += sourceHeight + 1;
        sourceHeight = -sourceHeight;
    }

    Bitmap& dest = *m_bitmap;
    // Reading and writing one surface: read from a snapshot.
    std::shared_ptr<const Bitmap> srcBitmap;
    if (needsSource) {
        srcBitmap = source->m_bitmap;
        if (srcBitmap.get() == &dest)
            srcBitmap = std::make_shared<Bitmap>(dest);
    }

    // Colour-on-colour stretching keeps one source pixel per destination
    // pixel. Enlarging takes the pixel under the destination pixel's centre,
    // the lower one when the centre falls on a source edge. Shrinking keeps
    // the last column and the first row of each group of source pixels,
    // groups ending at the rounded multiples of the ratio.
    auto sourceIndex = [](int i, int destSize, int srcSize, bool mirror, bool column) {
        const int j = mirror ? destSize - 1 - i : i;
        if (destSize == srcSize)
            return j;
        const std::int64_t d = destSize, s = srcSize;
        if (destSize > srcSize)
            return static_cast<int>(((2 * j + 1) * s - 1) / (2 * d));
        if (column)
            return static_cast<int>((2 * (j + 1) * s + d) / (2 * d) - 1);
        return static_cast<int>((2 * j * s + d) / (2 * d));
    };
    std::vector<int> columns;
    if (needsSource) {
        columns.resize(static_cast<std::size_t>(width));
        for (int i = 0; i < width; ++i) {
            const int sxi = sourceX + sourceIndex(i, width, sourceWidth, mirrorX, true);
            columns[static_cast<std::size_t>(i)] = (sxi >= 0 && sxi < srcBitmap->width()) ? sxi : -1;
        }
    }

    // Colour conversions between formats.
    enum class Convert { None, ColorToMono, MonoToColor } convert = Convert::None;
    RgbColor sourceBk, onBit, offBit;
    if (needsSource) {
        if (!srcBitmap->isMono() && dest.isMono()) {
            convert = Convert::ColorToMono;
            sourceBk = opaque(source->m_bkColor);
        } else if (srcBitmap->isMono() && !dest.isMono()) {
            convert = Convert::MonoToColor;
            onBit = opaque(m_bkColor);
            offBit = opaque(m_textColor);
        }
    }
    const Ink pattern = m_brush.hollow ? Ink{} : brushInk(dest, m_brush.color);

    auto run = [&](auto op) {
        for (int row = 0; row < height; ++row) {
            const int dy = y + row;
            if (dy < 0 || dy >= dest.height())
                continue;
            const RgbColor* srcRow = nullptr;
            if (needsSource) {
                const int syi = sourceY + sourceIndex(row, height, sourceHeight, mirrorY, false);
                if (syi < 0 || syi >= srcBitmap->height())
                    continue;
                srcRow = srcBitmap->scanLine(syi);
            }
            RgbColor* dstRow = dest.scanLine(dy);
            forEachSpan(dest, m_clip, dy, x, x + width, [&](int a, int b) {
                if (!needsSource) {
                    for (int dx = a; dx < b; ++dx)
                        dstRow[dx] = RgbColor(op(pattern.at(dx, dy).value(), 0u, dstRow[dx].value()) & 0xFFFFFFu);
                    return;
                }
                for (int dx = a; dx < b; ++dx) {
                    const int c = columns[static_cast<std::size_t>(dx - x)];
                    if (c < 0)
                        continue;
                    RgbColor s = srcRow[c];
                    if (convert == Convert::ColorToMono)
                        s = s == sourceBk ? kWhite : kBlack;
                    else if (convert == Convert::MonoToColor)
                        s = s.value() != 0 ? onBit : offBit;
                    dstRow[dx] = RgbColor(op(pattern.at(dx, dy).value(), s.value(), dstRow[dx].value()) & 0xFFFFFFu);
                }
            });
        }
    };

    switch (rop::indexOf(rop)) {
    case rop::indexOf(rop::SrcCopy): run(OpSrcCopy{}); break;
    case rop::indexOf(rop::SrcAnd): run(OpSrcAnd{}); break;
    case rop::indexOf(rop::SrcPaint): run(OpSrcPaint{}); break;
    case rop::indexOf(rop::DstAndNotSrc): run(OpDstAndNotSrc{}); break;
    case rop::indexOf(rop::PatMaskSrc): run(OpPatMaskSrc{}); break;
    case rop::indexOf(rop::PatCopy): run(OpPatCopy{}); break;
    default: run(OpGeneric{rop::indexOf(rop)}); break;
    }
    return true;
}

int DeviceContext::drawText(std::string_view text, Rect& rect, std::uint32_t format)
{
    const FontEngine& engine = m_font.engine();
    const bool calc = (format & dt::CalcRect) != 0;
    const auto layout = engine.layout(text, rect.width(), format, !calc);
    if (calc) {
        rect.right = rect.left + layout->width;
        rect.bottom = rect.top + layout->height;
        return layout->height;
    }
    int offsetY = 0;
    if (format & dt::SingleLine) {
        if (format & dt::VCenter)
            offsetY = (rect.height() - layout->height) / 2;
        else if (format & dt::Bottom)
            offsetY = rect.height() - layout->height;
    }
    Rect bounds{0, 0, m_bitmap->width(), m_bitmap->height()};
    if (!(format & dt::NoClip))
        bounds = bounds.intersected(rect);
    const int originX = rect.left;
    const int originY = rect.top + offsetY;

    if (m_bkMode == BackgroundMode::Opaque) {
        const RgbColor bk = m_bitmap->storedValue(m_bkColor);
        const int lineHeight = engine.metrics().height;
        for (const auto& line : layout->lines) {
            const Rect box =
                Rect{originX + line.x, originY + line.y, originX + line.x + line.width, originY + line.y + lineHeight}
                    .intersected(bounds);
            for (int yy = box.top; yy < box.bottom; ++yy)
                fillSpans(*m_bitmap, m_clip, yy, box.left, box.right, bk);
        }
    }
    const RgbColor ink = m_bitmap->storedValue(m_textColor);
    for (const auto& run : layout->runs) {
        const int yy = originY + run.y;
        if (yy < bounds.top || yy >= bounds.bottom)
            continue;
        fillSpans(*m_bitmap, m_clip, yy, std::max(originX + run.left, bounds.left),
                  std::min(originX + run.right, bounds.right), ink);
    }
    return offsetY + layout->height;
}

Size DeviceContext::textExtent(std::string_view text) const
{
    const FontEngine& engine = m_font.engine();
    return Size{engine.textWidth(text), engine.metrics().height};
}

} // namespace brimora::raster
