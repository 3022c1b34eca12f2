#pragma once

#include "common/OleColor.h"
#include "common/Rect.h"
#include "platform/raster/Bitmap.h"
#include "platform/raster/Font.h"
#include "platform/raster/RasterOp.h"
#include "platform/raster/Region.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace brimora::raster {

// What getPixel/setPixel answer for a pixel outside the surface or the clip.
inline constexpr RgbColor kInvalidColor{0xFFFFFFFFu};

enum class PenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5, InsideFrame = 6 };

// Tools are values: selecting one copies it in and hands back the one it
// replaces, so "keep the saved tool, select it back later" works as on the
// platform and there is never anything to delete.
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1; // 0 draws like 1
    RgbColor color;

    static Pen solid(RgbColor color, int width = 1) { return {PenStyle::Solid, width, color}; }
    static Pen null() { return {PenStyle::Null, 1, RgbColor{}}; }
    bool isNull() const { return style == PenStyle::Null; }
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    RgbColor color{0xFFFFFF};
    bool hollow = false; // the null brush: fills nothing

    static Brush solid(RgbColor color) { return {color, false}; }
    static Brush null() { return {RgbColor{}, true}; }
    friend bool operator==(const Brush&, const Brush&) = default;
};

enum class BackgroundMode { Transparent = 1, Opaque = 2 };

// DrawText format bits (the platform's values).
namespace dt {
inline constexpr std::uint32_t Top = 0x0;
inline constexpr std::uint32_t Left = 0x0;
inline constexpr std::uint32_t Center = 0x1;
inline constexpr std::uint32_t Right = 0x2;
inline constexpr std::uint32_t VCenter = 0x4; // with SingleLine only
inline constexpr std::uint32_t Bottom = 0x8;  // with SingleLine only
inline constexpr std::uint32_t WordBreak = 0x10;
inline constexpr std::uint32_t SingleLine = 0x20;
inline constexpr std::uint32_t NoClip = 0x100;
inline constexpr std::uint32_t CalcRect = 0x400;
inline constexpr std::uint32_t NoPrefix = 0x800;
inline constexpr std::uint32_t HidePrefix = 0x100000; // "&" hides, no underline
} // namespace dt

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A memory device context: a surface (the selected bitmap) with the state
// the drawing calls use. New contexts hold a 1 x 1 monochrome bitmap, a
// black solid 1-pixel pen, a white solid brush, the default Font, black text
// on a white background, opaque background mode, no clip region and the
// current position (0, 0).
//
// Pixel rules:
//  - fillRect / fillRegion / patBlt: a box covers x in [left, right), y in
//    [top, bottom); fillRect takes a reversed box as a block copy of
//    negative size (x in [right + 1, left + 1)).
//  - rectangle(l, t, r, b): a one-pixel pen outlines the ring of the box
//    [l, r) x [t, b) and the brush fills the inside. A wider pen of width w
//    runs centred on the path through the corner pixels (l, t) and
//    (r - 1, b - 1), so it reaches w / 2 pixels outside the box, with round
//    corners; an inside-frame pen runs on the path moved in by w / 2 at the
//    left and top and (w - 1) / 2 at the right and bottom, so it stays
//    inside. The brush fills inside the path. With the null pen the fill
//    covers [l, r - 1) x [t, b - 1), as on the platform.
//  - lines (lineTo, polyline): one pixel wide, Bresenham pixels from the
//    start point towards the end point, the end point itself left out;
//    at each step along the major axis the minor coordinate is the exact
//    value rounded to nearest, a half going to the smaller coordinate
//    whichever way the line runs (horizontal, vertical and 45-degree lines
//    are exact). A solid pen of width w > 1 paints the segment moved w / 2
//    to either side, a four-cornered polygon filled by the polygon rule,
//    whose corners on the side facing right (down on a horizontal line)
//    round outwards and the others to the nearest pixel; and its round tip
//    (2: a 2 x 2 square from -1 to 0, 3: a plus sign centred on the pixel)
//    on both ends, so ends and joins are round and a line of no length is a
//    dot. A wider styled pen paints that tip on every line pixel.
//    Dash, Dot, DashDot and DashDotDot pens paint lines in the pattern
//    18-6, 3-3, 9-6-3-6, 9-3-3-3-3-3 (pixels on, off, ...), restarting at
//    each segment; on a rectangle the pattern runs on round the corners,
//    from the top-right corner leftwards; ellipse outlines are always solid.
//  - ellipse(l, t, r, b): a one-pixel pen draws the outline of
//    rasterizeEllipse(l, t, r - 1, b - 1) (Region.h), which touches the box
//    [l, r) x [t, b) in the middle of each side, and the brush fills what
//    lies between its sides; a box two pixels across or less is all pen, a
//    single pixel draws nothing. Without a pen the brush fills outline and
//    inside alike, which is Region::ellipse(l, t, r + 1, b + 1); nothing in
//    a box one pixel across, the block (l, t, r - 1, b - 1) in one two
//    pixels across. A wider pen runs as a polyline through the pixels of
//    the one-pixel outline in order (ellipsePath, Region.h), round the box
//    when it is two pixels across or less (the box moved in as for
//    rectangles when it is an inside-frame pen), so it reaches w / 2 pixels
//    outside the box.
//  - every primitive is clipped to the surface and to the clip region.
//  - the pen and brush colours are used exactly on a colour surface. On a
//    monochrome one a brush (fills, shape interiors, the block copies'
//    pattern) is an 8 x 8 ordered dither of the colour's intensity,
//    anchored at the surface's corner; a pen keeps black and white, draws
//    white in the background colour and any other colour in the text
//    colour's bit (so black with the default colours). setPixel takes the
//    nearer of black and white (monoBitFor).
class DeviceContext {
public:
    DeviceContext();
    explicit DeviceContext(std::shared_ptr<Bitmap> bitmap); // same as selecting it
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    DeviceContext(DeviceContext&&) noexcept;
    DeviceContext& operator=(DeviceContext&&) noexcept;
    ~DeviceContext();

    // Selection: each returns what it replaces. A null bitmap selects the
    // 1 x 1 monochrome stock bitmap.
    std::shared_ptr<Bitmap> selectBitmap(std::shared_ptr<Bitmap> bitmap);
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    Font selectFont(const Font& font);
    const std::shared_ptr<Bitmap>& bitmap() const { return m_bitmap; }
    const Pen& pen() const { return m_pen; }
    const Brush& brush() const { return m_brush; }
    const Font& font() const { return m_font; }

    RgbColor setTextColor(RgbColor color); // returns the previous one
    RgbColor textColor() const { return m_textColor; }
    RgbColor setBkColor(RgbColor color); // returns the previous one
    RgbColor bkColor() const { return m_bkColor; }
    BackgroundMode setBkMode(BackgroundMode mode); // returns the previous one
    BackgroundMode bkMode() const { return m_bkMode; }

    // The context keeps its own copy of the region (SelectClipRgn).
    void selectClipRegion(const Region& region);
    void removeClipRegion();
    const std::optional<Region>& clipRegion() const { return m_clip; }

    Point moveTo(int x, int y); // returns the previous current position
    Point currentPosition() const { return m_position; }
    void lineTo(int x, int y); // draws, then the current position is (x, y)
    // Segment by segment as lineTo; the last point is left out, every inner
    // vertex is painted once. Ignores and keeps the current position.
    void polyline(std::span<const Point> points);

    void fillRect(const Rect& rect, const Brush& brush);
    void fillRect(const Rect& rect, RgbColor color) { fillRect(rect, Brush::solid(color)); }
    // FrameRect: a one-pixel border just inside the box, in the brush.
    void frameRect(const Rect& rect, const Brush& brush);
    void fillRegion(const Region& region, const Brush& brush);
    void rectangle(int left, int top, int right, int bottom);
    void rectangle(const Rect& r) { rectangle(r.left, r.top, r.right, r.bottom); }
    void ellipse(int left, int top, int right, int bottom);
    void ellipse(const Rect& r) { ellipse(r.left, r.top, r.right, r.bottom); }
    // Filled with the brush (the region rule of Region::polygon), outlined
    // with the pen as a closed polyline.
    void polygon(std::span<const Point> points, FillMode mode = FillMode::Alternate);

    // Returns the colour actually stored, or kInvalidColor outside the
    // surface or the clip.
    RgbColor setPixel(int x, int y, RgbColor color);
    RgbColor getPixel(int x, int y) const;

    // Block copies with any ternary raster operation; the pattern is the
    // selected brush's colour (the null brush counts as black). Conversions:
    //  - colour source onto a monochrome surface: 1 where the source pixel
    //    equals the source context's background colour, else 0;
    //  - monochrome source onto a colour surface: 1 becomes this context's
    //    background colour, 0 its text colour.
    // Destination pixels whose source pixel lies outside the source surface
    // are left alone. Copying within one surface reads the source as it was
    // before the copy. Return false only for a missing source when the
    // operation needs one.
    bool patBlt(int x, int y, int width, int height, std::uint32_t rop);
    bool bitBlt(int x, int y, int width, int height, const DeviceContext* source, int sourceX, int sourceY,
                std::uint32_t rop);
    bool bitBlt(int x, int y, int width, int height, const DeviceContext& source, int sourceX, int sourceY,
                std::uint32_t rop)
    {
        return bitBlt(x, y, width, height, &source, sourceX, sourceY, rop);
    }
    // Stretch that keeps one source pixel per destination pixel (the
    // platform's colour-on-colour mode); negative sizes mirror. Along an
    // axis that grows, destination pixel i takes source pixel
    // ceil((2i + 1) * s / (2d)) - 1; along one that shrinks, columns take
    // round((i + 1) * s / d) - 1 and rows round(i * s / d), halves up.
    // (s, d: source and destination size.)
    bool stretchBlt(int x, int y, int width, int height, const DeviceContext& source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, std::uint32_t rop);

    // DrawText on UTF-8 text. Lines break at CR LF (also a lone CR or LF)
    // unless dt::SingleLine; with dt::WordBreak they also break between
    // words (at spaces) that would pass the rectangle's right edge; a word
    // wider than the rectangle stays whole on its own line. "&" underlines the
    // next character and "&&" shows one "&" unless dt::NoPrefix. Each line is
    // placed left, centred or right in the rectangle; dt::VCenter and
    // dt::Bottom place a single line vertically. Text pixels get exactly the
    // text colour (no antialiasing); in opaque mode each line's box is first
    // filled with the background colour. Clipped to the rectangle unless
    // dt::NoClip, and always to the clip region.
    // With dt::CalcRect nothing is drawn: rect.right becomes left + widest
    // line and rect.bottom top + the text's height (line count x line
    // height; an empty text has no line, and a line break at the very end
    // starts no further line). Returns the text's height (with
    // VCenter/Bottom: the offset from rect.top to the bottom of the text).
    int drawText(std::string_view text, Rect& rect, std::uint32_t format);
    // Width and height of one line as drawn, no prefix processing.
    Size textExtent(std::string_view text) const;
    TextMetrics textMetrics() const { return m_font.metrics(); }

private:
    bool blit(int x, int y, int width, int height, const DeviceContext* source, int sourceX, int sourceY,
              int sourceWidth, int sourceHeight, std::uint32_t rop);

    std::shared_ptr<Bitmap> m_bitmap;
    Pen m_pen;
    Brush m_brush;
    Font m_font;
    RgbColor m_textColor;
    RgbColor m_bkColor{0xFFFFFF};
    BackgroundMode m_bkMode = BackgroundMode::Opaque;
    std::optional<Region> m_clip;
    Point m_position;
};

} // namespace brimora::raster
