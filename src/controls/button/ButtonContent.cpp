/*
 * Lays out and draws a button's caption and picture. layoutContentRects places both rectangles
 * from the shape, sizes, alignments and a caller-supplied text measurer.
 * ButtonContent::LayoutContent feeds it from the model and the surface and keeps the result, which
 * PaintContent and PaintPicture read later, so a full layout must come before painting.
 * contentLook takes from the model what one repaint draws. PaintContent shifts the kept rectangles
 * for a pushed look and draws the picture, then the caption with its offset copies; bitmaps go
 * through BlitTransparent with their top-left pixel's colour transparent.
 */
#include "controls/button/ButtonContent.h"

#include "common/Rounding.h"
#include "controls/button/ButtonColors.h"
#include "controls/button/ButtonModel.h"
#include "controls/button/ButtonSurface.h"
#include "platform/raster/Picture.h"
#include "platform/raster/RasterOp.h"

#include <algorithm>
#include <cmath>

namespace brimora::button {

// The slanted sides give up two thirds of their slant: with width 90 and TopRightX 60, a right
// slant ends the content at 60 + 30/3 = 70, and with BottomLeftX 30 a left slant starts it at 30 -
// 10 = 20. Other shapes start at 0 and end at the width but report TopRightX as their width.
ContentArea contentArea(int buttonShape, int width, int BottomLeftX, int TopRightX)
{
    const int W = width;
    const int L = BottomLeftX;
    const int S = TopRightX;
    ContentArea a;
    switch (buttonShape) {
    case ShapeSlantRight:
        a.ContentLeft = 0;
        a.ContentRight = a.ContentWidth = S + (W - S) / 3;
        break;
    case ShapeSlantLeft:
        a.ContentLeft = L - L / 3;
        a.ContentRight = W;
        a.ContentWidth = W - a.ContentLeft;
        break;
    case ShapeParallelogram:
        a.ContentLeft = L - L / 3;
        a.ContentRight = S + (W - S) / 3;
        a.ContentWidth = a.ContentRight - a.ContentLeft;
        break;
    default:
        a.ContentLeft = 0;
        a.ContentWidth = S;
        a.ContentRight = W;
        break;
    }
    return a;
}

std::string captionText(std::string_view caption)
{
    std::string out;
    out.reserve(caption.size());
    // A '|' not followed by another is kept, so "|||" becomes a line break and one '|'.
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '|' && i + 1 < caption.size() && caption[i + 1] == '|') {
            out += "\r\n";
            ++i;
        } else {
            out += caption[i];
        }
    }
    return out;
}

ContentLayout layoutContentRects(const LayoutInput& in, const MeasureText& measure)
{
    ContentLayout out;
    const ContentArea a = contentArea(in.buttonShape, in.width, in.BottomLeftX, in.TopRightX);
    out.area = a;
    const int H = in.height;
    // A size of 0 falls back to the default code. Sizes above kLargestSquarePicture reserve no
    // room beside the caption, and PaintPicture sizes those pictures from the surface instead.
    const int z = in.picturePixelSize == 0 ? kDefaultPictureCode : in.picturePixelSize;
    const int align = in.pictureAlign;

    int leftRoom = 0, rightRoom = 0, topRoom = 0, bottomRoom = 0;
    if (in.picturePresent && z <= kLargestSquarePicture) {
        switch (align) {
        case PictureLeftEdge:
        case PictureLeftOfCaption: leftRoom = z; break;
        case PictureRightEdge:
        case PictureRightOfCaption: rightRoom = z; break;
        case PictureTopCenter: topRoom = z; break;
        case PictureBottomCenter: bottomRoom = z; break;
        default: break;
        }
    }

    Rect cap;
    // Without a caption the text height stays -3, and the vertical formulas below use that value
    // as they stand.
    int th = -3;
    const bool hasCaption = !in.caption.empty();
    if (hasCaption) {
        const int zx = (leftRoom > 0 || rightRoom > 0) ? z : 0;
        const int zy = (topRoom > 0 || bottomRoom > 0) ? z : 0;
        // The text wraps in the content width less 6 pixels of margin on each side, and less the
        // picture's size when the picture sits beside the caption; the height is reduced the same
        // way when it sits above or below.
        cap = measure(captionText(in.caption), a.ContentWidth - 12 - zx, H - 12 - zy);
        cap.left = 0;
        cap.top = 0;
        // PaintContent draws a styled caption as offset copies, so its box grows by 2 pixels each
        // way.
        if (in.captionStyle != 0) {
            cap.right += 2;
            cap.bottom += 2;
        }
        const int tw = cap.right;
        th = cap.bottom;
        int dx = 0;
        switch (in.captionAlign) {
        case CaptionLeft: dx = leftRoom + a.ContentLeft + 6 + (leftRoom > 0 ? 6 : 0); break;
        case CaptionRight: dx = a.ContentRight - rightRoom - tw - 6 - (rightRoom > 0 ? 6 : 0); break;
        // Centring splits the room left beside the text: content width 100 with text 40 and no
        // picture gives dx = 30. A picture attached to the caption is centred together with it, 6
        // pixels apart.
        case CaptionCenter:
            if (leftRoom > 0 && align == PictureLeftOfCaption)
                dx = (a.ContentWidth - leftRoom - tw - 6) / 2 + a.ContentLeft + leftRoom + 6;
            else if (rightRoom > 0 && align == PictureRightOfCaption)
                dx = (a.ContentWidth - rightRoom - tw - 6) / 2 + a.ContentLeft;
            else
                dx = (a.ContentWidth - leftRoom - rightRoom - tw) / 2 + a.ContentLeft + leftRoom;
            break;
        default: break;
        }
        cap = cap.translated(dx, 0);
    }

    Rect pic;
    if (!in.picturePresent) {
        cap = cap.translated(0, (H - th) / 2);
    } else {
        int effective = align;
        // Without a caption, a picture meant to sit beside it goes to the matching edge, since
        // there is no caption position to measure from.
        if (!hasCaption && effective == PictureLeftOfCaption)
            effective = PictureLeftEdge;
        if (!hasCaption && effective == PictureRightOfCaption)
            effective = PictureRightEdge;
        switch (effective) {
        case PictureLeftOfCaption: pic.left = cap.left - leftRoom - 6; break;
        case PictureLeftEdge: pic.left = a.ContentLeft + 6; break;
        case PictureRightOfCaption: pic.left = cap.right + 6; break;
        case PictureRightEdge: pic.left = a.ContentRight - rightRoom - 6; break;
        case PictureTopCenter: {
            // t is the height left after picture and caption, and half of it goes above the
            // picture: with H 60, z 16 and text height 14, t is 30, so the picture top is 15 and
            // the caption top is 15 + 16 + 2 = 33.
            const int t = H - (topRoom + th);
            pic.top = t / 2;
            cap = cap.translated(0, t / 2 + topRoom + 2);
            break;
        }
        case PictureBottomCenter: {
            const int t = H - (bottomRoom + th);
            // The caption goes first, at t/2 + 1, and the picture starts 2 pixels below where the
            // caption ends.
            pic.top = t / 2 + th + 3;
            cap = cap.translated(0, t / 2 + 1);
            break;
        }
        default: break;
        }
        // Pictures above or below the caption centre horizontally; for the other alignments both
        // rectangles centre vertically, each on its own height.
        if (effective == PictureTopCenter || effective == PictureBottomCenter) {
            pic.left = (a.ContentWidth - z) / 2 + a.ContentLeft;
        } else {
            cap = cap.translated(0, (H - th) / 2);
            pic.top = (H - z) / 2;
        }
        pic.right = pic.left + z;
        pic.bottom = pic.top + z;
    }

    // Both rectangles are kept inside margins of 4 pixels at the top and bottom and 6 at the left,
    // and they end no later than the content's right; clamping shrinks a rectangle rather than
    // moving it.
    const auto clamp = [&](Rect r) {
        r.top = std::max(r.top, 4);
        r.left = std::max(r.left, 6);
        r.right = std::min(r.right, a.ContentRight);
        r.bottom = std::min(r.bottom, H - 4);
        return r;
    };
    out.CaptionRect = clamp(cap);
    out.PictureRect = clamp(pic);
    return out;
}

namespace {

std::uint32_t captionFormat(int captionAlign)
{
    // Every caption wraps at words; only the horizontal alignment varies, and an unknown value is
    // drawn left-aligned.
    switch (captionAlign) {
    case CaptionRight: return raster::dt::WordBreak | raster::dt::Right;
    case CaptionCenter: return raster::dt::WordBreak | raster::dt::Center;
    default: return raster::dt::WordBreak | raster::dt::Left;
    }
}

} // namespace

void BlitTransparent(raster::DeviceContext& target, const Rect& rect, const std::shared_ptr<raster::Bitmap>& bitmap,
                     int& w, int& h)
{
    if (!bitmap || bitmap->isNull())
        return;
    // The original size is kept for the mask and the copies, because w and h may be shrunk below
    // to the drawn size.
    const int sourceW = w;
    const int sourceH = h;
    // A right or bottom of 0 means no limit was given, so that direction uses the picture's own
    // size.
    const int dw = rect.right == 0 ? w : rect.right - rect.left;
    const int dh = rect.bottom == 0 ? h : rect.bottom - rect.top;
    if (dw <= 0 || dh <= 0 || w <= 0 || h <= 0)
        return;
    // Shrinking keeps the proportions with the smaller ratio: a 32 x 16 picture in a 16 x 16
    // rectangle scales by min(0.5, 1) = 0.5 to 16 x 8. This path never enlarges a picture.
    if (dw < w || dh < h) {
        const float k =
            std::min(static_cast<float>(dw) / static_cast<float>(w), static_cast<float>(dh) / static_cast<float>(h));
        w = roundToInt(static_cast<double>(static_cast<float>(w) * k));
        h = roundToInt(static_cast<double>(static_cast<float>(h) * k));
    }
    // The top-left pixel's colour is treated as transparent wherever it appears in the picture.
    const RgbColor transparent = bitmap->pixel(0, 0);

    // The drawing is composed in a scratch copy of what the target already shows under the
    // rectangle, then copied back in one blit at the end.
    raster::DeviceContext scratch(raster::Bitmap::create(dw, dh));
    scratch.bitBlt(0, 0, dw, dh, target, rect.left, rect.top, raster::rop::SrcCopy);

    raster::DeviceContext source(bitmap);
    source.setBkColor(transparent);
    // The one-bit mask is made from the source with the transparent colour as its background,
    // which separates transparent pixels from the rest.
    raster::DeviceContext mask(raster::Bitmap::create(sourceW, sourceH, raster::PixelFormat::Mono1));
    mask.bitBlt(0, 0, sourceW, sourceH, source, 0, 0, raster::rop::SrcCopy);

    raster::DeviceContext backed(raster::Bitmap::create(sourceW, sourceH));
    backed.bitBlt(0, 0, sourceW, sourceH, source, 0, 0, raster::rop::SrcCopy);
    // backed is the picture with the masked pixels cleared to zero, so OR-ing it adds nothing
    // where the picture is transparent.
    backed.bitBlt(0, 0, sourceW, sourceH, mask, 0, 0, raster::rop::DstAndNotSrc);

    // AND-ing the mask first clears the scratch where the picture is opaque and keeps the
    // background where it is transparent; the OR that follows then sets only the opaque pixels. OR
    // alone would mix the picture's bits with the background's.
    scratch.stretchBlt(0, 0, w, h, mask, 0, 0, sourceW, sourceH, raster::rop::SrcAnd);
    scratch.stretchBlt(0, 0, w, h, backed, 0, 0, sourceW, sourceH, raster::rop::SrcPaint);
    target.bitBlt(rect.left, rect.top, dw, dh, scratch, 0, 0, raster::rop::SrcCopy);
}

void ButtonContent::LayoutContent(const ButtonModel& m, ButtonSurface& surface, const PictureInfo& picture, bool full)
{
    const int W = surface.width();
    const int H = surface.height();
    m_area = contentArea(m.buttonShape, W, surface.BottomLeftX(), surface.TopRightX());
    // A partial layout only refreshes the content area; the caption and picture rectangles from
    // the last full layout stay.
    if (!full)
        return;
    LayoutInput in;
    in.buttonShape = m.buttonShape;
    in.width = W;
    in.height = H;
    in.BottomLeftX = surface.BottomLeftX();
    in.TopRightX = surface.TopRightX();
    in.caption = m.caption;
    in.captionAlign = m.captionAlign;
    in.captionStyle = m.captionStyle;
    in.pictureAlign = m.pictureAlign;
    in.picturePixelSize = m.pictureCode();
    in.picturePresent = picture.present();
    raster::DeviceContext* dc = surface.dc();
    // Measuring draws with CalcRect, which sizes the box instead of painting. Without a device
    // context the box comes back as given, so the caption gets the whole wrapping box.
    const MeasureText measure = [dc](const std::string& text, int boxW, int boxH) {
        Rect box{0, 0, boxW, boxH};
        if (dc)
            dc->drawText(text, box, raster::dt::CalcRect | raster::dt::WordBreak);
        return box;
    };
    const ContentLayout l = layoutContentRects(in, measure);
    m_area = l.area;
    m_captionRect = l.CaptionRect;
    m_pictureRect = l.PictureRect;
}

ContentLook contentLook(const ButtonModel& m, RgbColor face, RgbColor disabledText, bool pushed,
                        const SystemColors& systemColors)
{
    ContentLook look;
    look.shape = m.buttonShape;
    look.oval = m.isOval();
    look.enabled = m.enabled;
    // A button the model shows as pressed draws pushed even when no press is in progress.
    look.pushed = pushed || m.pressedLook();
    look.text = m.caption.empty() ? std::string() : captionText(m.caption);
    look.format = captionFormat(m.captionAlign);
    look.captionStyle = m.captionStyle;
    look.disabledFlat = m.gradientMode == GradientNone;
    // The hover colour applies only while the hover timer runs and the button does not look
    // pressed.
    look.textColor =
        resolveColor((m.hoverTimerActive && !m.pressedLook()) ? m.hoverForeColor : m.foreColor, systemColors);
    look.face = face;
    look.disabledText = disabledText;
    look.picture = m.picture;
    look.pictureCode = m.pictureCode();
    return look;
}

void ButtonContent::PaintContent(const ContentLook& look, ButtonSurface& surface, const PictureInfo& picture)
{
    raster::DeviceContext* dc = surface.dc();
    if (!dc)
        return;
    // The area is recomputed from the look's shape on each paint, while the caption and picture
    // rectangles come from the last full layout.
    m_area = contentArea(look.shape, surface.width(), surface.BottomLeftX(), surface.TopRightX());
    Rect caption = m_captionRect;
    Rect pict = m_pictureRect;
    if (look.pushed) {
        // Pushed content moves down a pixel, and also right a pixel except on oval buttons.
        const int dx = look.oval ? 0 : 1;
        caption = caption.translated(dx, 1);
        pict = pict.translated(dx, 1);
    }
    // The picture is painted first so the caption lies over it.
    PaintPicture(look, surface, picture, pict);
    if (look.text.empty())
        return;
    const std::string& text = look.text;
    const std::uint32_t format = look.format;
    const RgbColor face = look.face;

    if (look.enabled) {
        if (look.captionStyle != CaptionFlat) {
            // Engraved draws a lighter copy one pixel left, then a darker copy one right and two
            // down; the other styles swap the two tints. The caption itself ends one pixel below
            // its layout position, inside the 2 pixels the layout added.
            const int d = look.captionStyle == CaptionEngraved ? 40 : -40;
            surface.SelectTool(ToolTextColor, TintColor(face, d, false));
            caption = caption.translated(-1, 0);
            dc->drawText(text, caption, format);
            surface.SelectTool(ToolTextColor, TintColor(face, -d, false));
            caption = caption.translated(2, 2);
            dc->drawText(text, caption, format);
            caption = caption.translated(-1, -1);
        }
        surface.SelectTool(ToolTextColor, look.textColor);
        dc->drawText(text, caption, format);
        return;
    }
    // Disabled without a gradient: one flat line in the disabled text colour.
    if (look.disabledFlat) {
        surface.SelectTool(ToolTextColor, look.disabledText);
        dc->drawText(text, caption, format);
        return;
    }
    // Disabled over a gradient: a white copy one pixel down and right, then mid-grey in place.
    surface.SelectTool(ToolTextColor, rgb(255, 255, 255));
    Rect highlight = caption.translated(1, 1);
    dc->drawText(text, highlight, format);
    surface.SelectTool(ToolTextColor, rgb(128, 128, 128));
    dc->drawText(text, caption, format);
}

void ButtonContent::PaintPicture(const ContentLook& look, ButtonSurface& surface, const PictureInfo& picture, Rect rect)
{
    raster::DeviceContext* dc = surface.dc();
    if (!dc || !picture.present() || !look.picture)
        return;
    const int W = surface.width();
    const int H = surface.height();
    const int z = look.pictureCode;
    int w = z;
    int h = z;
    // The rectangle differs from the kept layout only when the look is pushed, so shift is 1
    // exactly then, and it also moves the stretched and fitted pictures.
    const int shift = rect.left != m_pictureRect.left ? 1 : 0;
    // A stretched picture covers the whole surface from the shift onward.
    if (z == kStretchedPictureCode) {
        rect = {shift, shift, W, H};
        w = W - shift;
        h = H - shift;
    } else if (z > kLargestSquarePicture) {
        // Larger codes fit the picture into the content less 12 pixels each way, keeping its
        // proportions, and centre it. Content width 112 and height 62 with a 200 x 100 picture
        // give k = min(100/200, 50/100) = 0.5, so a 100 x 50 picture 6 pixels in from the
        // content's left, at top 6.
        const float k = std::min(static_cast<float>(m_area.ContentWidth - 12) / static_cast<float>(picture.width),
                                 static_cast<float>(H - 12) / static_cast<float>(picture.height));
        const int dw = roundToInt(static_cast<double>(static_cast<float>(picture.width) * k));
        const int dh = roundToInt(static_cast<double>(static_cast<float>(picture.height) * k));
        rect.left = (m_area.ContentWidth - dw) / 2 + m_area.ContentLeft + shift;
        rect.top = (H - dh) / 2 + shift;
        rect.right = rect.left + dw;
        rect.bottom = rect.top + dh;
        w = dw;
        h = dh;
    }
    const std::shared_ptr<const raster::Picture> copy = look.picture->copyScaled(w, h);
    // A scaled copy that could not be made, or a size of zero or less, draws nothing.
    if (!copy || w <= 0 || h <= 0)
        return;

    const Rect unmoved = rect;
    std::unique_ptr<raster::DeviceContext> scratch;
    raster::DeviceContext* target = dc;
    // A disabled picture is first drawn at the origin of a white scratch bitmap; unmoved keeps
    // where it belongs on the surface for the silhouette below.
    if (!look.enabled) {
        scratch = std::make_unique<raster::DeviceContext>(raster::Bitmap::create(w + 1, h + 1));
        scratch->fillRect(Rect{0, 0, w, h}, rgb(255, 255, 255));
        rect = rect.translated(-rect.left, -rect.top);
        target = scratch.get();
    }
    if (picture.kind == KindIcon) {
        copy->drawIcon(*target, rect.left, rect.top);
    } else {
        // Copies are passed because BlitTransparent rewrites its size arguments with the drawn
        // size.
        int bw = w;
        int bh = h;
        BlitTransparent(*target, rect, copy->bitmap(), bw, bh);
    }
    if (!look.enabled) {
        // The engraved silhouette: where the picture is dark the brush shows,
        // first a light one up and to the left, then a dark one in place.
        const RgbColor oldBk = dc->setBkColor(rgb(255, 255, 255));
        // With scaleBlue off, all three channels move by 36, so the light brush is grey 228 and
        // the dark one grey 156.
        const RgbColor grey = rgb(192, 192, 192);
        const raster::Brush saved = dc->selectBrush(raster::Brush::solid(TintColor(grey, 36, false)));
        dc->bitBlt(unmoved.left - 1, unmoved.top - 1, w, h, *scratch, 0, 0, raster::rop::PatMaskSrc);
        dc->selectBrush(raster::Brush::solid(TintColor(grey, -36, false)));
        dc->bitBlt(unmoved.left, unmoved.top, w, h, *scratch, 0, 0, raster::rop::PatMaskSrc);
        // The background colour and the brush are restored so that later drawing on the surface
        // sees them unchanged.
        dc->setBkColor(oldBk);
        dc->selectBrush(saved);
    }
}

} // namespace brimora::button
