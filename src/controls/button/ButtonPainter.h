#pragma once

#include "common/OleColor.h"
#include "common/Rect.h"
#include "controls/button/ButtonContent.h"
#include "controls/button/ButtonModel.h"
#include "controls/host/PaintEnvironment.h"
#include "platform/raster/Bitmap.h"
#include "platform/raster/DeviceContext.h"
#include "platform/raster/Region.h"

#include <memory>
#include <optional>

namespace brimora::button {

class ButtonSurface;
class ButtonContent;
struct DerivedColors;

// What prepareResources derives again from the model.
enum class Resource {
    Font,      // the drawing font, selected into the back buffer
    Picture,   // the picture's kind and size
    BackColor, // the face colours
};

// What BuildOutline hands back to the button.
struct OutlineResult {
    // The window's shape; none for a shape value outside 0..6 (the whole
    // rectangle stays).
    std::optional<raster::Region> windowRegion;
    // The client width the outline was made for. A slanted shape narrower
    // than its slant plus 5 is widened in steps of 5; when this differs from
    // the width passed in, the button must widen its window under
    // DelayDrawing and pass this width to prepareSurface.
    int width = 0;
    bool widened = false;
};

// The painting half of BotaoXP2: the back buffer and its tools, the window
// outline, the derived colours, font and measured picture, the caption and
// picture layout, and the renderer. It reads the model and never writes it;
// the screen and the system colours come from the environment the host
// hands it (env below is host.paintEnvironment()).
//
// Typical use by the button:
//   new instance / load:  prepareResources(Resource::Font/Picture/BackColor, m, env)
//   resize:               r = buildOutline(m, W, H); host.setWindowRegion(r.windowRegion);
//                         (widen to r.width if r.widened);
//                         discardBackBitmap(); prepareSurface(r.width, H, env);
//                         layoutContent(m, true); then repaint
//   repaint (Redraw):     if (!m.drawingDelayed) { paintButton(m, env);
//                         copyToSurface(host.surface()); host.refresh(); }
class ButtonPainter {
public:
    ButtonPainter();
    ~ButtonPainter();
    ButtonPainter(const ButtonPainter&) = delete;
    ButtonPainter& operator=(const ButtonPainter&) = delete;

    void prepareResources(Resource what, const ButtonModel& m, const host::PaintEnvironment& env);

    // Computes the outline of m.buttonShape for a W x H client, updates
    // BottomLeftX, TopRightX and FaceClipRegion (removing any clip from the
    // back buffer first).
    OutlineResult buildOutline(const ButtonModel& m, int width, int height);

    // Makes the back buffer context (once) and a W x H bitmap (when none
    // exists). Copying the back buffer out is copyToSurface.
    void prepareSurface(int width, int height, const host::PaintEnvironment& env);
    // Drops the back-buffer bitmap so that the next prepareSurface makes one
    // of the new size (the resize handling).
    void discardBackBitmap();
    // Copies the whole back buffer to (0, 0) of the
    // target as a plain copy. Nothing before the back buffer exists.
    void copyToSurface(raster::DeviceContext& target);
    void copyToSurface(raster::Bitmap& target);

    // Recomputes the content area; with full also CaptionRect and PictureRect.
    void layoutContent(const ButtonModel& m, bool full);

    // Renders the whole button into the back buffer (ButtonStyle 2 only; any
    // other style leaves the back buffer as it is): takes a snapshot of what
    // the repaint needs (takeSnapshot), then draws only from it. A call made
    // while one is running returns at once.
    void paintButton(const ButtonModel& m, const host::PaintEnvironment& env);

    // Releases the back buffer, its tools, font and the face clip region.
    void release();

    // Derived state.
    RgbColor FaceColor() const;
    RgbColor PressedFaceColor() const;
    RgbColor HoverFaceColor() const;
    RgbColor CheckedFaceColor() const;
    int PictureWidth() const { return m_pictureWidth; }
    int PictureHeight() const { return m_pictureHeight; }
    PictureKindValue PictureKind() const { return m_pictureKind; }
    bool picturePresent() const { return m_pictureWidth + m_pictureHeight > 0; }
    Rect CaptionRect() const;
    Rect PictureRect() const;
    int BottomLeftX() const;
    int TopRightX() const;
    const std::optional<raster::Region>& FaceClipRegion() const;

    // The back buffer (null before the first prepareSurface) and its
    // context, for tests and for hosts that show the image themselves.
    std::shared_ptr<const raster::Bitmap> backBuffer() const;
    const raster::DeviceContext* bufferDC() const;

private:
    std::unique_ptr<ButtonSurface> m_surface;
    std::unique_ptr<ButtonContent> m_content;
    std::unique_ptr<DerivedColors> m_colors;
    raster::FontDesc m_font;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    PictureKindValue m_pictureKind = KindBitmap;
    bool m_painting = false;
};

} // namespace brimora::button
