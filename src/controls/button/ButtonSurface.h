#pragma once

#include "common/OleColor.h"
#include "common/Rect.h"
#include "platform/raster/DeviceContext.h"
#include "platform/raster/Font.h"
#include "platform/raster/Region.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace brimora::button {

// Where the window outline of a shape lies, worked out before any region is
// made from it.
struct OutlineGeometry {
    bool known = true; // false for a shape outside 0..6: the window keeps no outline
    bool oval = false;
    Rect ellipse;                           // the window ellipse of the oval shapes
    std::vector<Point> polygon;             // the four vertices of the other shapes (winding fill)
    std::vector<std::array<Point, 3>> cuts; // corner triangles taken out, in this order
    bool hasFaceClip = false;
    Rect faceClip; // the inner ellipse that clips an oval's face
    int width = 0; // the client width, widened when a slanted shape is too narrow
    int BottomLeftX = 0;
    int TopRightX = 0;
};
OutlineGeometry outlineGeometry(int buttonShape, int width, int height);

// The window region an outline stands for (none for an unknown shape).
std::optional<raster::Region> outlineRegion(const OutlineGeometry& g);

// What SelectTool puts into the back buffer.
enum ToolKind : int { ToolBrush = 0, ToolPen = 1, ToolTextColor = 2 };

// The back buffer of one button: a memory context that keeps the button's
// own brush, pen and font selected, its bitmap, and the outline values.
// The painting code draws only through it.
class ButtonSurface {
public:
    ButtonSurface() = default;
    ~ButtonSurface();
    ButtonSurface(const ButtonSurface&) = delete;
    ButtonSurface& operator=(const ButtonSurface&) = delete;

    // Makes the context once, then a W x H bitmap if none is selected.
    void prepareSurface(int width, int height, const raster::Font& font);
    void discardBitmap();
    void copyTo(raster::DeviceContext& target) const;

    // A brush (with penToo a pen of the same colour as well), a pen, or the
    // text colour.
    void SelectTool(ToolKind kind, RgbColor color, bool penToo = false, int width = 1,
                    raster::PenStyle style = raster::PenStyle::Solid);
    // Puts back the brush and pen the context had before the button's own.
    void restoreTools();
    // A box in the fill colour; with a border, outlined in that colour.
    void FillBox(int left, int top, int right, int bottom, RgbColor fill, std::optional<RgbColor> border = std::nullopt,
                 int width = 1, raster::PenStyle style = raster::PenStyle::Solid);
    // Selects the drawing font, keeping the first font it replaces.
    void selectFont(const raster::Font& font);

    // Recomputes the outline values and the face clip (which leaves the
    // context unclipped) and returns the geometry.
    OutlineGeometry BuildOutline(int buttonShape, int width, int height);

    void selectFaceClip();
    void removeClip();

    void release();

    bool exists() const { return m_dc != nullptr; }
    bool hasBitmap() const { return m_savedBitmap.has_value(); }
    raster::DeviceContext* dc() { return m_dc.get(); }
    const raster::DeviceContext* dc() const { return m_dc.get(); }
    std::shared_ptr<const raster::Bitmap> bitmap() const;
    int width() const { return m_width; }
    int height() const { return m_height; }
    int BottomLeftX() const { return m_bottomLeftX; }
    int TopRightX() const { return m_topRightX; }
    const std::optional<raster::Region>& FaceClipRegion() const { return m_faceClip; }

private:
    std::unique_ptr<raster::DeviceContext> m_dc;
    // Set exactly while a back-buffer bitmap is selected: what it replaced.
    std::optional<std::shared_ptr<raster::Bitmap>> m_savedBitmap;
    raster::Brush m_savedBrush;
    raster::Pen m_savedPen;
    std::optional<raster::Font> m_savedFont;
    std::optional<raster::Region> m_faceClip;
    int m_width = 0;
    int m_height = 0;
    int m_bottomLeftX = 0;
    int m_topRightX = 0;
};

} // namespace brimora::button
