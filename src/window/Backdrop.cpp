#include "window/Backdrop.h"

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
    , m_devicePixelRatio(devicePixelRatio)
    , m_width(std::max(static_cast<int>(std::ceil(widthTwips * m_devicePerTwip)), 1))
    , m_height(std::max(static_cast<int>(std::ceil(heightTwips * m_devicePerTwip)), 1))
    , m_rows(static_cast<std::size_t>(m_height), qRgb(255, 255, 255))
{
}

namespace {

// Whole rows at a time through the C library's wide fill, which writes
// many pixels per step: 238 bands of two rows each are a good part of the
// window's start-up when written one pixel at a time.
void fillRow(QImage& image, int y, int left, int right, QRgb value)
{
    static_assert(sizeof(wchar_t) == sizeof(QRgb));
    auto* line = reinterpret_cast<wchar_t*>(image.scanLine(y));
    std::wmemset(line + left, static_cast<wchar_t>(value), static_cast<std::size_t>(right - left));
}

} // namespace

const QImage& PictureSurface::image() const
{
    return pixels();
}

QImage& PictureSurface::pixels() const
{
    if (m_image.isNull()) {
        m_image = QImage(m_width, m_height, QImage::Format_RGB32);
        for (int y = 0; y < m_height; ++y)
            fillRow(m_image, y, 0, m_width, m_rows[static_cast<std::size_t>(y)]);
        m_image.setDevicePixelRatio(m_devicePixelRatio);
    }
    return m_image;
}

void PictureSurface::fillBox(int x1, int y1, int x2, int y2, RgbColor color)
{
    // A device pixel belongs to the box when its centre lies inside it;
    // the outline is included, so the box reaches one unit past x2 and y2.
    auto first = [&](int t) { return static_cast<int>(std::ceil(t * m_devicePerTwip - 0.5)); };
    auto pastLast = [&](int t) { return static_cast<int>(std::ceil((t + 1) * m_devicePerTwip - 0.5)); };
    const int left = std::max(first(x1), 0);
    const int top = std::max(first(y1), 0);
    const int right = std::min(pastLast(x2), m_width);
    const int bottom = std::min(pastLast(y2), m_height);
    const QRgb value = qRgb(redOf(color), greenOf(color), blueOf(color));
    if (left >= right)
        return;
    if (m_image.isNull() && left == 0 && right == m_width) {
        for (int y = top; y < bottom; ++y)
            m_rows[static_cast<std::size_t>(y)] = value;
        return;
    }
    for (int y = top; y < bottom; ++y)
        fillRow(pixels(), y, left, right, value);
}

void PictureSurface::draw(QPainter& painter, const QRegion& exposed) const
{
    // A fractional ratio puts the box's pixels between device pixels: the
    // whole picture is drawn, as it always was there.
    const qreal whole = std::round(m_devicePixelRatio);
    if (whole < 1 || std::abs(m_devicePixelRatio - whole) > 1e-9) {
        painter.drawImage(0, 0, image());
        return;
    }
    const int ratio = static_cast<int>(whole);
    // One exposed rectangle at a time, each the painter's only clip: a
    // picture drawn through the clip of a whole uneven region goes span by
    // span through Qt's worker threads, where one rectangle is a plain
    // copy of rows.
    for (const QRect& r : exposed) {
        const QRect part = QRect(r.topLeft() * ratio, r.size() * ratio) & QRect(0, 0, m_width, m_height);
        if (part.isEmpty())
            continue;
        QImage shown;
        if (!m_image.isNull()) {
            shown = m_image.copy(part);
        } else {
            shown = QImage(part.size(), QImage::Format_RGB32);
            for (int y = 0; y < part.height(); ++y)
                fillRow(shown, y, 0, part.width(), m_rows[static_cast<std::size_t>(part.top() + y)]);
        }
        shown.setDevicePixelRatio(m_devicePixelRatio);
        painter.setClipRect(r);
        painter.drawImage(r.topLeft(), shown);
    }
}

} // namespace brimora::window
