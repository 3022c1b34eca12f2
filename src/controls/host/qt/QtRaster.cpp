/*
 * Converts the raster layer's bitmaps, pictures and regions into QImage and QRegion for display.
 * Bitmap pixels are copied through each scan line and always made fully opaque. The shaped variant
 * leaves pixels outside the region transparent, and pictures keep their per-pixel alpha.
 */
#include "controls/host/qt/QtRaster.h"

#include "platform/raster/Bitmap.h"
#include "platform/raster/Picture.h"
#include "platform/raster/Region.h"

#include <algorithm>
#include <vector>

namespace brimora::host {

namespace {
// Rebuilt from its three channels, so alpha is always 255.
QRgb opaque(RgbColor c)
{
    return qRgb(redOf(c), greenOf(c), blueOf(c));
}
} // namespace

QImage toQImage(const raster::Bitmap& bitmap)
{
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y) {
        const RgbColor* src = bitmap.scanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            dst[x] = opaque(src[x]);
    }
    return image;
}

QImage toQImage(const raster::Bitmap& bitmap, const raster::Region& visible)
{
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_ARGB32);
    // Filled first, so that any pixel no interval covers stays transparent.
    image.fill(Qt::transparent);
    for (int y = 0; y < bitmap.height(); ++y) {
        const RgbColor* src = bitmap.scanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (const raster::Region::Interval& i : visible.row(y)) {
            // Intervals are clamped to the bitmap's columns, with right exclusive: [-3, 12) on a
            // 10-pixel row copies x 0 through 9.
            const int a = std::max(i.left, 0);
            const int b = std::min(i.right, bitmap.width());
            for (int x = a; x < b; ++x)
                dst[x] = opaque(src[x]);
        }
    }
    return image;
}

QImage toQImage(const raster::Picture& picture)
{
    QImage image(picture.width(), picture.height(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Read pixel by pixel, with the alpha taken from the picture rather than fixed at 255.
            const RgbColor c = picture.bitmap()->pixel(x, y);
            dst[x] = qRgba(redOf(c), greenOf(c), blueOf(c), picture.alphaAt(x, y));
        }
    }
    return image;
}

QRegion toQRegion(const raster::Region& region)
{
    QRegion out;
    std::vector<QRect> rects;
    for (const Rect& r : region.rects())
        rects.emplace_back(r.left, r.top, r.width(), r.height());
    // Builds the region from the whole rectangle list in one call.
    out.setRects(rects.data(), static_cast<int>(rects.size()));
    return out;
}

} // namespace brimora::host
