#include "converter/window/Backdrop.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>

namespace brimora::window {

void Pintar_Fundo(BackdropSurface& surface)
{
    const auto h = static_cast<std::int16_t>(surface.scaleHeight());
    const auto w = static_cast<std::int16_t>(surface.scaleWidth());
    if (h <= 0)
        return;
    // Single precision on purpose: the running colour accumulates its small
    // steps the way the blend was designed, and lands on the target after
    // H / 15 bands.
    float red = 255.0f, green = 255.0f, blue = 255.0f;
    const float redStep = -1290.0f / h;
    const float greenStep = -690.0f / h;
    const float blueStep = -495.0f / h;
    for (std::int16_t y = 0; y <= h; y = static_cast<std::int16_t>(y + 15)) {
        // nearbyint rounds ties to the even neighbour in the default mode.
        const RgbColor color = rgb(static_cast<int>(std::nearbyint(red)), static_cast<int>(std::nearbyint(green)),
                                   static_cast<int>(std::nearbyint(blue)));
        surface.fillBox(-1, y - 1, w, y + 15, color);
        red += redStep;
        green += greenStep;
        blue += blueStep;
        if (y > INT16_MAX - 15)
            break;
    }
}

PictureSurface::PictureSurface(int widthTwips, int heightTwips, int twipsPerPixel, qreal devicePixelRatio)
    : m_widthTwips(widthTwips)
    , m_heightTwips(heightTwips)
    , m_devicePerTwip(devicePixelRatio / twipsPerPixel)
{
    const int w = static_cast<int>(std::ceil(widthTwips * m_devicePerTwip));
    const int h = static_cast<int>(std::ceil(heightTwips * m_devicePerTwip));
    m_image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    m_image.fill(Qt::white);
    m_image.setDevicePixelRatio(devicePixelRatio);
}

void PictureSurface::fillBox(int x1, int y1, int x2, int y2, RgbColor color)
{
    // A device pixel belongs to the box when its centre lies inside it;
    // the outline is included, so the box reaches one unit past x2 and y2.
    auto first = [&](int t) { return static_cast<int>(std::ceil(t * m_devicePerTwip - 0.5)); };
    auto pastLast = [&](int t) { return static_cast<int>(std::ceil((t + 1) * m_devicePerTwip - 0.5)); };
    const int left = std::max(first(x1), 0);
    const int top = std::max(first(y1), 0);
    const int right = std::min(pastLast(x2), m_image.width());
    const int bottom = std::min(pastLast(y2), m_image.height());
    const QRgb value = qRgb(redOf(color), greenOf(color), blueOf(color));
    if (left >= right)
        return;
    // Whole rows at a time through the C library's wide fill, which writes
    // many pixels per step: 238 bands of two rows each are a good part of
    // the window's start-up when written one pixel at a time.
    static_assert(sizeof(wchar_t) == sizeof(QRgb));
    const auto wide = static_cast<wchar_t>(value);
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<wchar_t*>(m_image.scanLine(y));
        std::wmemset(line + left, wide, static_cast<std::size_t>(right - left));
    }
}

} // namespace brimora::window
