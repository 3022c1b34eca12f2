#include "controls/button/ButtonContent.h"

#include "controls/button/ButtonModel.h"

#include <algorithm>

namespace brimora::button {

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
    const int z = in.picturePixelSize == 0 ? 16 : in.picturePixelSize;
    const int align = in.pictureAlign;

    int leftRoom = 0, rightRoom = 0, topRoom = 0, bottomRoom = 0;
    if (in.picturePresent && z <= 32) {
        switch (align) {
        case PictureLeftEdge:
        case PictureLeftOfCaption:
            leftRoom = z;
            break;
        case PictureRightEdge:
        case PictureRightOfCaption:
            rightRoom = z;
            break;
        case PictureTopCenter:
            topRoom = z;
            break;
        case PictureBottomCenter:
            bottomRoom = z;
            break;
        default:
            break;
        }
    }

    Rect cap;
    int th = -3;
    const bool hasCaption = !in.caption.empty();
    if (hasCaption) {
        const int zx = (leftRoom > 0 || rightRoom > 0) ? z : 0;
        const int zy = (topRoom > 0 || bottomRoom > 0) ? z : 0;
        cap = measure(captionText(in.caption), a.ContentWidth - 12 - zx, H - 12 - zy);
        cap.left = 0;
        cap.top = 0;
        if (in.captionStyle != 0) {
            cap.right += 2;
            cap.bottom += 2;
        }
        const int tw = cap.right;
        th = cap.bottom;
        int dx = 0;
        switch (in.captionAlign) {
        case CaptionLeft:
            dx = leftRoom + a.ContentLeft + 6 + (leftRoom > 0 ? 6 : 0);
            break;
        case CaptionRight:
            dx = a.ContentRight - rightRoom - tw - 6 - (rightRoom > 0 ? 6 : 0);
            break;
        case CaptionCenter:
            if (leftRoom > 0 && align == PictureLeftOfCaption)
                dx = (a.ContentWidth - leftRoom - tw - 6) / 2 + a.ContentLeft + leftRoom + 6;
            else if (rightRoom > 0 && align == PictureRightOfCaption)
                dx = (a.ContentWidth - rightRoom - tw - 6) / 2 + a.ContentLeft;
            else
                dx = (a.ContentWidth - leftRoom - rightRoom - tw) / 2 + a.ContentLeft + leftRoom;
            break;
        default:
            break;
        }
        cap = cap.translated(dx, 0);
    }

    Rect pic;
    if (!in.picturePresent) {
        cap = cap.translated(0, (H - th) / 2);
    } else {
        int effective = align;
        if (!hasCaption && effective == PictureLeftOfCaption)
            effective = PictureLeftEdge;
        if (!hasCaption && effective == PictureRightOfCaption)
            effective = PictureRightEdge;
        switch (effective) {
        case PictureLeftOfCaption:
            pic.left = cap.left - leftRoom - 6;
            break;
        case PictureLeftEdge:
            pic.left = a.ContentLeft + 6;
            break;
        case PictureRightOfCaption:
            pic.left = cap.right + 6;
            break;
        case PictureRightEdge:
            pic.left = a.ContentRight - rightRoom - 6;
            break;
        case PictureTopCenter: {
            const int t = H - (topRoom + th);
            pic.top = t / 2;
            cap = cap.translated(0, t / 2 + topRoom + 2);
            break;
        }
        case PictureBottomCenter: {
            const int t = H - (bottomRoom + th);
            pic.top = t / 2 + th + 3;
            cap = cap.translated(0, t / 2 + 1);
            break;
        }
        default:
            break;
        }
        if (effective == PictureTopCenter || effective == PictureBottomCenter) {
            pic.left = (a.ContentWidth - z) / 2 + a.ContentLeft;
        } else {
            cap = cap.translated(0, (H - th) / 2);
            pic.top = (H - z) / 2;
        }
        pic.right = pic.left + z;
        pic.bottom = pic.top + z;
    }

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

} // namespace brimora::button
