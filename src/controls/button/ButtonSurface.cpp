/*
 * Works out the window outline of each button shape and keeps one button's back buffer, a memory
 * context holding its own bitmap, brush, pen and font. outlineGeometry turns a shape and client
 * size into plain numbers, and outlineRegion turns those into a region. BuildOutline runs the same
 * geometry and keeps its outline values and face clip for painting. prepareSurface must come
 * first: SelectTool, FillBox and the clip calls do nothing until a context exists.
 */
#include "controls/button/ButtonSurface.h"

#include "controls/button/ButtonModel.h"

#include <algorithm>
#include <span>

namespace brimora::button {

namespace {

// Each triangle sits on its corner's vertex; the bottom one is larger (3 pixels against 2).
void cutLeftCorners(OutlineGeometry& g, int h)
{
    g.cuts.push_back({Point{0, 0}, Point{2, 0}, Point{0, 2}});
    g.cuts.push_back({Point{0, h}, Point{3, h}, Point{0, h - 3}});
}

void cutRightCorners(OutlineGeometry& g, int w, int h)
{
    g.cuts.push_back({Point{w, 0}, Point{w - 2, 0}, Point{w, 2}});
    g.cuts.push_back({Point{w, h}, Point{w - 3, h}, Point{w, h - 3}});
}

} // namespace

OutlineGeometry outlineGeometry(int buttonShape, int width, int height)
{
    OutlineGeometry g;
    const int h = height;
    int w = width;
    g.BottomLeftX = 0;
    g.TopRightX = w;
    switch (buttonShape) {
    case ShapeOval:
    case ShapeOvalPlain:
    case ShapeOvalOutlined:
        g.oval = true;
        g.ellipse = {0, 0, w + 1, h + 1};
        g.hasFaceClip = true;
        g.faceClip = buttonShape == ShapeOvalOutlined ? Rect{2, 2, w - 1, h - 1} : Rect{1, 1, w, h};
        break;
    case ShapeRectangle:
        g.polygon = {{0, 0}, {0, h + 1}, {w + 1, h + 1}, {w + 1, 0}};
        cutLeftCorners(g, h);
        cutRightCorners(g, w, h);
        break;
    case ShapeSlantLeft:
    case ShapeSlantRight:
    case ShapeParallelogram: {
        // c, the slant's horizontal run, is one more than the height; the width grows by 5 until
        // at least 5 pixels remain beside it, e.g. w=20, h=18: c=19, 20-19=1, so w becomes 25.
        const int c = h + 1;
        while (w - c < 5)
            w += 5;
        g.TopRightX = w;
        const int d = w - c;
        g.polygon = {{0, 0}, {0, h + 1}, {w + 1, h + 1}, {w + 1, 0}};
        // SlantLeft and the parallelogram move the bottom-left vertex right to c; SlantRight and
        // the parallelogram move the top-right vertex left to d+1.
        if (buttonShape != ShapeSlantRight) {
            g.polygon[1] = {c, h + 1};
            g.BottomLeftX = c;
        }
        if (buttonShape != ShapeSlantLeft) {
            g.polygon[3] = {d + 1, 0};
            g.TopRightX = d;
        }
        // Only the corners on the side without a slant are cut; the parallelogram keeps all four.
        if (buttonShape == ShapeSlantLeft)
            cutRightCorners(g, w, h);
        else if (buttonShape == ShapeSlantRight)
            cutLeftCorners(g, h);
        break;
    }
    default: g.known = false; break;
    }
    if (g.TopRightX == 0)
        g.TopRightX = w;
    g.width = w;
    return g;
}

std::optional<raster::Region> outlineRegion(const OutlineGeometry& g)
{
    if (!g.known)
        return std::nullopt;
    if (g.oval)
        return raster::Region::ellipse(g.ellipse);
    raster::Region outline = raster::Region::polygon(g.polygon, raster::FillMode::Winding);
    for (const auto& triangle : g.cuts)
        outline.combineWith(raster::Region::polygon(triangle, raster::FillMode::Winding), raster::CombineMode::Diff);
    return outline;
}

ButtonSurface::~ButtonSurface()
{
    release();
}

void ButtonSurface::prepareSurface(int width, int height, const raster::Font& font)
{
    if (!m_dc) {
        m_dc = std::make_unique<raster::DeviceContext>();
        // Caption effects draw the same text several times at small offsets.
        m_dc->setBkMode(raster::BackgroundMode::Transparent);
        m_savedBrush = m_dc->selectBrush(raster::Brush::solid(RgbColor{}));
        m_savedPen = m_dc->selectPen(raster::Pen::solid(RgbColor{}, 1));
        selectFont(font);
    }
    // An existing bitmap is kept whatever size is passed, so a new size needs discardBitmap first;
    // negative sizes clamp to 0.
    if (!m_savedBitmap) {
        m_width = std::max(width, 0);
        m_height = std::max(height, 0);
        m_savedBitmap = m_dc->selectBitmap(raster::Bitmap::create(m_width, m_height));
    }
}

void ButtonSurface::discardBitmap()
{
    if (m_dc && m_savedBitmap) {
        // Reselecting the bitmap the context started with detaches the back buffer, and the reset
        // marks none selected.
        m_dc->selectBitmap(*m_savedBitmap);
        m_savedBitmap.reset();
    }
}

void ButtonSurface::copyTo(raster::DeviceContext& target) const
{
    if (!m_dc || !m_savedBitmap)
        return;
    target.bitBlt(0, 0, m_width, m_height, *m_dc, 0, 0, raster::rop::SrcCopy);
}

std::shared_ptr<const raster::Bitmap> ButtonSurface::bitmap() const
{
    if (!m_dc || !m_savedBitmap)
        return nullptr;
    return m_dc->bitmap();
}

void ButtonSurface::restoreTools()
{
    if (!m_dc)
        return;
    m_dc->selectBrush(m_savedBrush);
    m_dc->selectPen(m_savedPen);
}

void ButtonSurface::SelectTool(ToolKind kind, RgbColor color, bool penToo, int width, raster::PenStyle style)
{
    if (!m_dc)
        return;
    switch (kind) {
    case ToolBrush:
        m_dc->selectBrush(raster::Brush::solid(color));
        if (penToo)
            SelectTool(ToolPen, color, false, width, style);
        break;
    case ToolPen: m_dc->selectPen(raster::Pen{style, width, color}); break;
    case ToolTextColor: m_dc->setTextColor(color); break;
    default: break;
    }
}

void ButtonSurface::FillBox(int left, int top, int right, int bottom, RgbColor fill, std::optional<RgbColor> border,
                            int width, raster::PenStyle style)
{
    if (!m_dc)
        return;
    // The pen is selected first, so the rectangle is outlined in the border colour; both tools
    // stay selected afterwards.
    if (border) {
        SelectTool(ToolPen, *border, false, width, style);
        SelectTool(ToolBrush, fill);
        m_dc->rectangle(left, top, right, bottom);
        return;
    }
    SelectTool(ToolBrush, fill, true, 1, raster::PenStyle::Solid);
    // A box whose outline is its own fill colour covers exactly the fill
    // rectangle; filling it directly spares the ring.
    m_dc->fillRect(Rect{left, top, right, bottom}, m_dc->brush());
}

void ButtonSurface::selectFont(const raster::Font& font)
{
    if (!m_dc)
        return;
    // Only the first replaced font is kept, so release can put back the context's original.
    if (m_savedFont)
        m_dc->selectFont(font);
    else
        m_savedFont = m_dc->selectFont(font);
}

OutlineGeometry ButtonSurface::BuildOutline(int buttonShape, int width, int height)
{
    // The old clip is dropped first, so an oval's face clip never outlives a change of shape.
    if (m_faceClip) {
        if (m_dc)
            m_dc->removeClipRegion();
        m_faceClip.reset();
    }
    OutlineGeometry g = outlineGeometry(buttonShape, width, height);
    if (g.hasFaceClip)
        m_faceClip = raster::Region::ellipse(g.faceClip);
    m_bottomLeftX = g.BottomLeftX;
    m_topRightX = g.TopRightX;
    return g;
}

void ButtonSurface::selectFaceClip()
{
    if (m_dc && m_faceClip)
        m_dc->selectClipRegion(*m_faceClip);
}

void ButtonSurface::removeClip()
{
    if (m_dc)
        m_dc->removeClipRegion();
}

void ButtonSurface::release()
{
    m_faceClip.reset();
    if (!m_dc)
        return;
    // Tools, font and bitmap go back before the context is destroyed.
    restoreTools();
    if (m_savedFont) {
        m_dc->selectFont(*m_savedFont);
        m_savedFont.reset();
    }
    discardBitmap();
    m_dc.reset();
}

} // namespace brimora::button
