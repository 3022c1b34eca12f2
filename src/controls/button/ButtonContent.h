#pragma once

#include "common/OleColor.h"
#include "common/Rect.h"
#include "controls/button/ButtonModel.h"
#include "platform/raster/Bitmap.h"
#include "platform/raster/DeviceContext.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace brimora::button {

// The horizontal extent the caption and the picture may use.
struct ContentArea {
    int ContentLeft = 0;
    int ContentWidth = 0;
    int ContentRight = 0;
};
ContentArea contentArea(int buttonShape, int width, int BottomLeftX, int TopRightX);

// The caption as drawn: every "||" becomes a line break.
std::string captionText(std::string_view caption);

// Measures text word-wrapped in a box of the given width and height (the
// box's origin at 0, 0) and returns the box with its right set to the widest
// line and its bottom to the text's height.
using MeasureText = std::function<Rect(const std::string& text, int boxWidth, int boxHeight)>;

// Everything LayoutContent reads.
struct LayoutInput {
    int buttonShape = 0;
    int width = 0;
    int height = 0;
    int BottomLeftX = 0;
    int TopRightX = 0;
    std::string caption;
    int captionAlign = 2;
    int captionStyle = 0;
    int pictureAlign = 0;
    int picturePixelSize = kDefaultPictureCode; // 0 counts as the default
    bool picturePresent = false;
};

struct ContentLayout {
    ContentArea area;
    Rect CaptionRect;
    Rect PictureRect;
};
ContentLayout layoutContentRects(const LayoutInput& in, const MeasureText& measure);

class ButtonSurface;

// How a picture is copied and drawn.
enum PictureKindValue : int { KindBitmap = 0, KindIcon = 1 };

// The measured picture, as preparing the picture resource leaves it.
struct PictureInfo {
    int width = 0;
    int height = 0;
    PictureKindValue kind = KindBitmap;
    bool present() const { return width + height > 0; }
};

// What the caption and the picture of one repaint are drawn from, taken from
// the model before drawing starts.
struct ContentLook {
    ButtonOutline shape = ShapeRectangle;
    bool oval = false;
    bool enabled = true;
    bool pushed = false; // caption and picture move down (and right) by a pixel
    std::string text;    // the caption as drawn, "" for none
    std::uint32_t format = 0;
    CaptionEffect captionStyle = CaptionFlat;
    bool disabledFlat = false; // disabled without a gradient: one grey caption
    RgbColor textColor;        // resolved: the hover or the normal caption colour
    RgbColor face;
    RgbColor disabledText;
    std::shared_ptr<const raster::Picture> picture;
    std::int16_t pictureCode = kDefaultPictureCode;
};
ContentLook contentLook(const ButtonModel& m, RgbColor face, RgbColor disabledText, bool pushed,
                        const SystemColors& systemColors);

// Draws a bitmap at the rectangle's top-left, scaled to w x h, with the
// colour of its pixel (0, 0) transparent. A rectangle smaller than w x h
// (right or bottom 0 means none given) shrinks the picture with its
// proportions kept. w and h come back as drawn.
void BlitTransparent(raster::DeviceContext& target, const Rect& rect, const std::shared_ptr<raster::Bitmap>& bitmap,
                     int& w, int& h);

// The caption and the picture: their layout, kept between repaints, and
// their drawing.
class ButtonContent {
public:
    void LayoutContent(const ButtonModel& m, ButtonSurface& surface, const PictureInfo& picture, bool full);
    void PaintContent(const ContentLook& look, ButtonSurface& surface, const PictureInfo& picture);
    void PaintPicture(const ContentLook& look, ButtonSurface& surface, const PictureInfo& picture, Rect rect);

    const Rect& CaptionRect() const { return m_captionRect; }
    const Rect& PictureRect() const { return m_pictureRect; }
    const ContentArea& area() const { return m_area; }

private:
    Rect m_captionRect;
    Rect m_pictureRect;
    ContentArea m_area;
};

} // namespace brimora::button
