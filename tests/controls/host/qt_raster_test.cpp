/*
 * Checks the conversions from the raster types to Qt images and regions. A Region must become a
 * QRegion with the same pixels, and a Bitmap must become a QImage that is opaque, or transparent
 * outside a given window shape. Pictures keep their per-pixel alpha.
 */
#include "controls/host/qt/QtRaster.h"

#include "platform/raster/Bitmap.h"
#include "platform/raster/Picture.h"
#include "platform/raster/Region.h"

#include <gtest/gtest.h>

#include <vector>

namespace brimora::host {
namespace {

using raster::Bitmap;
using raster::CombineMode;
using raster::Region;

TEST(QtRaster, RegionKeepsItsPixels)
{
    // A rectangle with a staircase cut from a corner, off the origin.
    Region r = Region::rect(0, 0, 31, 13);
    const std::vector<Point> corner = {{0, 0}, {3, 0}, {0, 3}};
    // Taking the triangle away gives the rectangle a non-rectangular corner, so the conversion
    // must handle more than one rectangle.
    r.combineWith(Region::polygon(corner), CombineMode::Diff);
    // After the offset the region lies within x 3..34 and y -2..11. The loops below scan a margin
    // past every side, so points both inside and outside are compared.
    r.offset(3, -2);
    const QRegion q = toQRegion(r);
    for (int y = -4; y < 14; ++y)
        for (int x = 0; x < 36; ++x)
            ASSERT_EQ(q.contains(QPoint(x, y)), r.contains(x, y)) << x << "," << y;
    // A default Region holds no pixels, and the conversion must yield an empty QRegion rather than
    // fail.
    EXPECT_TRUE(toQRegion(Region()).isEmpty());
}

TEST(QtRaster, ShapedImageIsTransparentOutsideTheWindowShape)
{
    const Bitmap bitmap(12, 6, raster::PixelFormat::Color32, rgb(10, 20, 30));
    const Region shape = Region::ellipse(0, 0, 13, 7);
    // The ellipse's bounds are one pixel wider and taller than the bitmap, so only the bitmap's
    // corners fall outside the shape.
    const QImage image = toQImage(bitmap, shape);
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            const QRgb p = image.pixel(x, y);
            if (shape.contains(x, y))
                EXPECT_EQ(p, qRgb(10, 20, 30)) << x << "," << y;
            else
                EXPECT_EQ(qAlpha(p), 0) << x << "," << y;
        }
    // Two fixed points pin the result apart from the loop: the corner (0, 0) is outside the
    // ellipse and (6, 3) lies near its centre.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(6, 3), qRgb(10, 20, 30));
}

TEST(QtRaster, BitmapAndPictureCarryChannelsAndAlpha)
{
    Bitmap bitmap(2, 1);
    bitmap.setPixel(0, 0, rgb(1, 2, 3));
    bitmap.setPixel(1, 0, rgb(250, 128, 0));
    const QImage opaque = toQImage(bitmap);
    EXPECT_EQ(opaque.format(), QImage::Format_RGB32);
    EXPECT_EQ(opaque.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(opaque.pixel(1, 0), qRgb(250, 128, 0));

    // The alpha list gives one value per pixel in order, so the first pixel becomes fully
    // transparent and the second fully opaque.
    const auto icon = raster::Picture::fromIcon(bitmap, {0, 255});
    const QImage withAlpha = toQImage(*icon);
    EXPECT_EQ(qAlpha(withAlpha.pixel(0, 0)), 0);
    EXPECT_EQ(withAlpha.pixel(1, 0), qRgba(250, 128, 0, 255));
    // A picture made from a plain bitmap has no alpha of its own and converts fully opaque.
    EXPECT_EQ(qAlpha(toQImage(*raster::Picture::fromBitmap(bitmap)).pixel(0, 0)), 255);
}

} // namespace
} // namespace brimora::host
