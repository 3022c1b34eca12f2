/*
 * Turns images read by Qt into pictures and back, and scales and draws them. Loading goes from the
 * reader to a QImage to pictureFrom, which splits ARGB32 pixels into a colour Bitmap and an alpha
 * plane and passes them to fromBitmap or fromIcon. Saving reverses this through imageOf.
 * copyScaled and drawIcon share nearest() for pixel-centre sampling and alphaAt for transparency,
 * which reads 255 wherever a picture has no alpha plane. Every Picture is built through the
 * private constructor and handed out as a shared pointer to const.
 */
#include "platform/raster/Picture.h"

#include "platform/raster/DeviceContext.h"
#include "platform/raster/Screen.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace brimora::raster {

namespace {

// Maps destination index i to the source index whose span holds i's pixel centre, (2i + 1) * src /
// (2 * dest), in 64 bits so large sizes cannot overflow int. Doubling 2 to 4 gives 0, 0, 1, 1, and
// for i in [0, dest) the result stays in [0, src).
int nearest(int i, int destSize, int srcSize)
{
    return static_cast<int>((2LL * i + 1) * srcSize / (2LL * destSize));
}

// Bitmap type drops alpha; Icon type keeps it.
std::shared_ptr<const Picture> pictureFrom(const QImage& image, PictureType type)
{
    if (image.isNull())
        return nullptr;
    // ARGB32 gives one QRgb per pixel whatever the source format, so the loop can read each scan
    // line as a QRgb array.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Bitmap color(argb.width(), argb.height());
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(argb.width()) * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            color.scanLine(y)[x] = rgb(qRed(src[x]), qGreen(src[x]), qBlue(src[x]));
            // Row-major, y * width + x: the layout fromIcon checks and alphaAt reads.
            alpha[static_cast<std::size_t>(y) * argb.width() + x] = static_cast<std::uint8_t>(qAlpha(src[x]));
        }
    }
    // The alpha plane is built either way, but only an Icon keeps it, and fromIcon drops it again
    // when every value is 255.
    if (type != PictureType::Icon)
        return Picture::fromBitmap(std::move(color));
    return Picture::fromIcon(std::move(color), std::move(alpha));
}

// ARGB32 (alpha 255 for a bitmap).
QImage imageOf(const Picture& picture)
{
    // Reverses pictureFrom; alphaAt yields 255 where there is no plane, so bitmaps come out fully
    // opaque.
    QImage image(picture.width(), picture.height(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const RgbColor c = picture.bitmap()->pixel(x, y);
            dst[x] = qRgba(redOf(c), greenOf(c), blueOf(c), picture.alphaAt(x, y));
        }
    }
    return image;
}

Result<std::shared_ptr<const Picture>> fromReader(QImageReader& reader, const std::string& subject)
{
    // Lower-cased so the ico/cur test below does not depend on case.
    const QByteArray format = reader.format().toLower();
    QImage image;
    // A failed read and a null image both become a Failure with Qt's error string and the subject,
    // which is the path or empty for memory.
    if (!reader.read(&image) || image.isNull())
        return Failure(reader.errorString().toStdString(), subject);
    const bool icon = format == "ico" || format == "cur";
    return pictureFrom(image, icon ? PictureType::Icon : PictureType::Bitmap);
}

} // namespace

std::shared_ptr<const Picture> Picture::fromBitmap(Bitmap bitmap)
{
    // A mono source is copied row by row into a new Bitmap of the same size, so the stored bitmap
    // is never the mono one.
    if (bitmap.isMono()) {
        Bitmap color(bitmap.width(), bitmap.height());
        for (int y = 0; y < bitmap.height(); ++y)
            std::copy(bitmap.scanLine(y), bitmap.scanLine(y) + bitmap.width(), color.scanLine(y));
        bitmap = std::move(color);
    }
    // Built with new rather than make_shared because the constructor is private and make_shared
    // cannot reach it.
    std::shared_ptr<Picture> picture(new Picture);
    picture->m_type = PictureType::Bitmap;
    picture->m_bitmap = std::make_shared<Bitmap>(std::move(bitmap));
    return picture;
}

std::shared_ptr<const Picture> Picture::fromIcon(Bitmap color, std::vector<std::uint8_t> alpha)
{
    std::shared_ptr<Picture> picture(new Picture);
    picture->m_type = PictureType::Icon;
    // A plane of the wrong length, or one that is fully opaque, is dropped; an empty plane reads
    // as 255 everywhere, so drawIcon copies pixels without blending.
    if (alpha.size() != static_cast<std::size_t>(color.width()) * color.height()
        || std::all_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a == 255; }))
        alpha.clear();
    picture->m_bitmap = std::make_shared<Bitmap>(std::move(color));
    picture->m_alpha = std::move(alpha);
    return picture;
}

Result<std::shared_ptr<const Picture>> Picture::loadFile(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    return fromReader(reader, path);
}

Result<std::shared_ptr<const Picture>> Picture::loadMemory(std::span<const std::uint8_t> bytes)
{
    // The buffer reads from this QByteArray copy of the bytes, which must outlive the reader; both
    // are locals here.
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return fromReader(reader, {});
}

std::vector<std::uint8_t> Picture::saveMemory() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const bool icon = m_type == PictureType::Icon;
    // ICO keeps the alpha plane; PNG is used for bitmaps. If encoding fails, an empty vector is
    // returned.
    if (!imageOf(*this).save(&buffer, icon ? "ICO" : "PNG"))
        return {};
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

int Picture::widthHimetric(const ScreenMetrics& screen) const
{
    return pixelsToHimetricX(width(), screen);
}
int Picture::heightHimetric(const ScreenMetrics& screen) const
{
    return pixelsToHimetricY(height(), screen);
}

std::shared_ptr<const Picture> Picture::copyScaled(int newWidth, int newHeight) const
{
    // A negative size or a null bitmap gives null; zero keeps that dimension, so copyScaled(0, 0)
    // is a same-size copy.
    if (newWidth < 0 || newHeight < 0 || m_bitmap->isNull())
        return nullptr;
    if (newWidth == 0)
        newWidth = width();
    if (newHeight == 0)
        newHeight = height();
    Bitmap scaled(newWidth, newHeight);
    std::vector<std::uint8_t> alpha;
    // Alpha is scaled alongside the colours only when the source has a plane, so an opaque picture
    // stays without one.
    if (!m_alpha.empty())
        alpha.resize(static_cast<std::size_t>(newWidth) * newHeight);
    for (int y = 0; y < newHeight; ++y) {
        const int sy = nearest(y, newHeight, height());
        for (int x = 0; x < newWidth; ++x) {
            const int sx = nearest(x, newWidth, width());
            scaled.scanLine(y)[x] = m_bitmap->pixel(sx, sy);
            if (!alpha.empty())
                alpha[static_cast<std::size_t>(y) * newWidth + x] = alphaAt(sx, sy);
        }
    }
    std::shared_ptr<Picture> copy(new Picture);
    copy->m_type = m_type;
    copy->m_bitmap = std::make_shared<Bitmap>(std::move(scaled));
    copy->m_alpha = std::move(alpha);
    return copy;
}

void Picture::drawIcon(DeviceContext& dc, int x, int y, int drawWidth, int drawHeight) const
{
    if (m_bitmap->isNull())
        return;
    if (drawWidth <= 0)
        drawWidth = width();
    if (drawHeight <= 0)
        drawHeight = height();
    // Each destination pixel is checked against the surface bounds and, when the context has one,
    // its clip region before anything is read or written.
    Bitmap& surface = *dc.bitmap();
    for (int row = 0; row < drawHeight; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= surface.height())
            continue;
        // At the natural size a row maps one to one and nearest is skipped.
        const int sy = drawHeight == height() ? row : nearest(row, drawHeight, height());
        for (int col = 0; col < drawWidth; ++col) {
            const int dx = x + col;
            if (dx < 0 || dx >= surface.width())
                continue;
            if (dc.clipRegion() && !dc.clipRegion()->contains(dx, dy))
                continue;
            const int sx = drawWidth == width() ? col : nearest(col, drawWidth, width());
            const int a = alphaAt(sx, sy);
            // Fully transparent pixels leave the surface alone; fully opaque ones overwrite it.
            if (a == 0)
                continue;
            const RgbColor s = m_bitmap->pixel(sx, sy);
            if (a == 255) {
                surface.setPixel(dx, dy, s);
                continue;
            }
            const RgbColor d = surface.pixel(dx, dy);
            // Rounded per-channel blend of source over destination: with a = 128, source 255 over
            // 0 gives (32640 + 127) / 255 = 128.
            auto mix = [a](int sc, int dc2) { return (sc * a + dc2 * (255 - a) + 127) / 255; };
            surface.setPixel(dx, dy,
                             rgb(mix(redOf(s), redOf(d)), mix(greenOf(s), greenOf(d)), mix(blueOf(s), blueOf(d))));
        }
    }
}

} // namespace brimora::raster
