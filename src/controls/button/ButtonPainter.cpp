/*
 * Wraps the back buffer (ButtonSurface), the caption and picture layout (ButtonContent) and the
 * derived face colours behind one object that reads the ButtonModel but never writes it.
 * prepareResources caches the font, the picture's kind and size, and the face colours.
 * buildOutline, prepareSurface and layoutContent must run on a resize, in that order, before
 * paintButton can draw anything. paintButton freezes the model into a snapshot and hands it to a
 * ButtonRenderer. The copyToSurface overloads then move the finished image to the host. The
 * accessors only forward to the three owned parts.
 */
#include "controls/button/ButtonPainter.h"

#include "controls/button/ButtonColors.h"
#include "controls/button/ButtonContent.h"
#include "controls/button/ButtonRenderer.h"
#include "controls/button/ButtonSurface.h"
#include "platform/raster/Picture.h"

#include <algorithm>

namespace brimora::button {

namespace {

// Converts the stored description to a logical font at the screen's vertical twips-per-pixel
// scale, so the caption keeps its point size on any screen.
raster::Font drawingFont(const raster::FontDesc& desc, const raster::ScreenMetrics& screen)
{
    return raster::Font(raster::logicalFontFrom(desc, screen.twipsPerPixelY));
}

// Releases the re-entrancy guard however the paint ends.
struct PaintGuard {
    bool& flag;
    ~PaintGuard() { flag = false; }
};

} // namespace

ButtonPainter::ButtonPainter()
    : m_surface(std::make_unique<ButtonSurface>())
    , m_content(std::make_unique<ButtonContent>())
    , m_colors(std::make_unique<DerivedColors>())
{
}

ButtonPainter::~ButtonPainter()
{
    // Releasing here frees the back buffer even when the owning button never called release
    // itself.
    release();
}

void ButtonPainter::prepareResources(Resource what, const ButtonModel& m, const host::PaintEnvironment& env)
{
    switch (what) {
    case Resource::Font:
        m_font = m.font;
        // Without a surface the description is only cached; prepareSurface selects it later from
        // m_font.
        if (m_surface->exists())
            m_surface->selectFont(drawingFont(m_font, env.screen));
        break;
    case Resource::Picture:
        // With no picture the size drops to 0 by 0, which makes picturePresent false;
        // m_pictureKind keeps its last value.
        if (!m.picture) {
            m_pictureWidth = m_pictureHeight = 0;
            return;
        }
        switch (m.picture->type()) {
        case raster::PictureType::Bitmap:
            m_pictureKind = KindBitmap;
            m_pictureWidth = m.picture->width();
            m_pictureHeight = m.picture->height();
            break;
        case raster::PictureType::Icon:
            m_pictureKind = KindIcon;
            m_pictureWidth = m.picture->width();
            m_pictureHeight = m.picture->height();
            break;
        default:
            // Neither query recognises it: no size, and the kind stays.
            m_pictureWidth = m_pictureHeight = 0;
            break;
        }
        break;
    // Recomputes every face colour at once from the back and hover-back colours, resolved against
    // the environment's system colours.
    case Resource::BackColor: *m_colors = deriveColors(m.backColor, m.hoverBackColor, env.colors); break;
    }
}

OutlineResult ButtonPainter::buildOutline(const ButtonModel& m, int width, int height)
{
    const OutlineGeometry g = m_surface->BuildOutline(m.buttonShape, width, height);
    OutlineResult r;
    r.windowRegion = outlineRegion(g);
    r.width = g.width;
    // For example, a slanted shape asked for at width 3 may come back wider; the mismatch tells
    // the button to widen its window.
    r.widened = g.width != width;
    return r;
}

void ButtonPainter::prepareSurface(int width, int height, const host::PaintEnvironment& env)
{
    m_surface->prepareSurface(width, height, drawingFont(m_font, env.screen));
}

void ButtonPainter::discardBackBitmap()
{
    m_surface->discardBitmap();
}

void ButtonPainter::copyToSurface(raster::DeviceContext& target)
{
    m_surface->copyTo(target);
}

void ButtonPainter::copyToSurface(raster::Bitmap& target)
{
    const auto source = m_surface->bitmap();
    if (!source)
        return;
    // Only the overlap of the two bitmaps is copied, so a target of a different size neither
    // overruns nor fails.
    const int w = std::min(source->width(), target.width());
    const int h = std::min(source->height(), target.height());
    // A monochrome target goes pixel by pixel through setPixel, which leaves the conversion to the
    // bitmap. Other targets take w elements of each scan line at once.
    if (target.isMono()) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                target.setPixel(x, y, source->pixel(x, y));
        return;
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(source->scanLine(y), w, target.scanLine(y));
}

void ButtonPainter::layoutContent(const ButtonModel& m, bool full)
{
    // Before the first resize there is no surface to measure on; the
    // layout is made then.
    if (!m_surface->exists())
        return;
    const PictureInfo info{m_pictureWidth, m_pictureHeight, m_pictureKind};
    m_content->LayoutContent(m, *m_surface, info, full);
}

void ButtonPainter::paintButton(const ButtonModel& m, const host::PaintEnvironment& env)
{
    // m_painting stops a nested call made while the renderer is drawing. A style other than the
    // drawn one leaves the back buffer untouched.
    if (m_painting || m.buttonStyle != 2)
        return;
    m_painting = true;
    // Clears m_painting on every exit, including one by exception, so a failed paint does not
    // block all later paints.
    PaintGuard guard{m_painting};
    const PictureInfo info{m_pictureWidth, m_pictureHeight, m_pictureKind};
    const ButtonSnapshot snapshot = takeSnapshot(m, *m_colors, env);
    ButtonRenderer(snapshot, *m_surface, *m_content, info).PaintButton();
}

void ButtonPainter::release()
{
    m_surface->release();
}

RgbColor ButtonPainter::FaceColor() const
{
    return m_colors->FaceColor;
}
RgbColor ButtonPainter::PressedFaceColor() const
{
    return m_colors->PressedFaceColor;
}
RgbColor ButtonPainter::HoverFaceColor() const
{
    return m_colors->HoverFaceColor;
}
RgbColor ButtonPainter::CheckedFaceColor() const
{
    return m_colors->CheckedFaceColor;
}
Rect ButtonPainter::CaptionRect() const
{
    return m_content->CaptionRect();
}
Rect ButtonPainter::PictureRect() const
{
    return m_content->PictureRect();
}
int ButtonPainter::BottomLeftX() const
{
    return m_surface->BottomLeftX();
}
int ButtonPainter::TopRightX() const
{
    return m_surface->TopRightX();
}

const std::optional<raster::Region>& ButtonPainter::FaceClipRegion() const
{
    return m_surface->FaceClipRegion();
}

std::shared_ptr<const raster::Bitmap> ButtonPainter::backBuffer() const
{
    return m_surface->bitmap();
}

const raster::DeviceContext* ButtonPainter::bufferDC() const
{
    return m_surface->dc();
}

} // namespace brimora::button
