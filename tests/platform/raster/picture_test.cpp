/*
 * Tests Picture: creation from a bitmap or an icon with alpha, sizes in pixels and HIMETRIC, round
 * trips through memory and files with reported failures, nearest-pixel scaled copies, and
 * alpha-blended icon drawing with clipping and scaling. checker gives a reproducible pattern, and
 * imageOf turns a Bitmap into a QImage so that Qt's writer produces the file that loadFile must
 * read.
 */
#include "RasterTestSupport.h"

#include "platform/raster/Picture.h"
#include "platform/raster/Screen.h"

#include <QImage>

#include <string>
#include <vector>

namespace brimora::raster {
namespace {

constexpr RgbColor kMagenta = rgb(255, 0, 255);

Bitmap checker(int w, int h)
{
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, (x + y) % 2 ? rgb(10 * x, 20 * y, 200) : kMagenta);
    return b;
}

// The same pixels as a Qt image, to be written by Qt's own writers.
QImage imageOf(const Bitmap& b)
{
    QImage image(b.width(), b.height(), QImage::Format_RGB32);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            image.setPixel(x, y, qRgb(redOf(b.pixel(x, y)), greenOf(b.pixel(x, y)), blueOf(b.pixel(x, y))));
    return image;
}

TEST(Screen, HimetricAndPixelsFollowTheTwipsPerPixel)
{
    const ScreenMetrics defaults;
    // Expected values are pixels times twips per pixel, times 2540 / 1440 HIMETRIC per twip,
    // rounded to nearest: 32 × 15 = 480 twips gives 846.67, hence 847.
    EXPECT_EQ(pixelsToHimetricX(16, defaults), 423);
    EXPECT_EQ(himetricToPixelsX(423, defaults), 16);
    EXPECT_EQ(pixelsToHimetricY(32, defaults), 847);
    ScreenMetrics large;
    large.width = 800;
    large.height = 600;
    large.twipsPerPixelX = 12;
    large.twipsPerPixelY = 12;
    // 16 × 12 = 192 twips gives 338.67, rounded to 339.
    EXPECT_EQ(pixelsToHimetricX(16, large), 339);
    EXPECT_EQ(defaults.width, 1024);
    EXPECT_EQ(defaults.twipsPerPixelY, 15);
}

TEST(Picture, BitmapPictureKnowsItsTypeAndSizes)
{
    const auto pic = Picture::fromBitmap(checker(16, 24));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->type(), PictureType::Bitmap);
    EXPECT_EQ(pic->width(), 16);
    EXPECT_EQ(pic->height(), 24);
    EXPECT_EQ(pic->widthHimetric(ScreenMetrics{}), 423);
    // 24 × 15 = 360 twips is exactly 635 HIMETRIC.
    EXPECT_EQ(pic->heightHimetric(ScreenMetrics{}), 635);
    EXPECT_EQ(pic->bitmap()->pixel(0, 0), kMagenta);
}

TEST(Picture, SavedBytesLoadBackAsTheSamePicture)
{
    const auto bitmap = Picture::fromBitmap(checker(5, 3));
    const auto bytes = bitmap->saveMemory();
    ASSERT_FALSE(bytes.empty());
    const auto again = Picture::loadMemory(bytes).value();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->type(), PictureType::Bitmap);
    EXPECT_EQ(*again->bitmap(), *bitmap->bitmap());

    // Alpha runs row by row over 16 columns, so index 0 is (0, 0) and index 17 is (1, 1).
    std::vector<std::uint8_t> alpha(16 * 16, 255);
    alpha[0] = 0;
    alpha[17] = 0;
    const auto icon = Picture::fromIcon(checker(16, 16), alpha);
    const auto iconBytes = icon->saveMemory();
    ASSERT_FALSE(iconBytes.empty());
    const auto iconAgain = Picture::loadMemory(iconBytes).value();
    ASSERT_TRUE(iconAgain);
    EXPECT_EQ(iconAgain->type(), PictureType::Icon);
    EXPECT_EQ(iconAgain->alphaAt(0, 0), 0);
    EXPECT_EQ(iconAgain->alphaAt(1, 1), 0);
    EXPECT_EQ(iconAgain->alphaAt(2, 1), 255);
    EXPECT_EQ(iconAgain->bitmap()->pixel(3, 2), icon->bitmap()->pixel(3, 2));
}

TEST(Picture, LoadsFilesAndSaysWhyItCannot)
{
    const std::string path = ::testing::TempDir() + "raster_picture.bmp";
    // The file is written by Qt rather than by Picture, so the loader is checked against another
    // writer's BMP.
    ASSERT_TRUE(imageOf(checker(7, 4)).save(QString::fromStdString(path), "BMP"));
    const auto loaded = Picture::loadFile(path);
    ASSERT_TRUE(loaded) << loaded.failure().why();
    const auto& pic = *loaded;
    EXPECT_EQ(pic->type(), PictureType::Bitmap);
    EXPECT_EQ(*pic->bitmap(), checker(7, 4));

    const std::string missing = ::testing::TempDir() + "no-such-picture.png";
    const auto absent = Picture::loadFile(missing);
    ASSERT_FALSE(absent);
    EXPECT_FALSE(absent.failure().why().empty());
    // The failure names the path it was asked to load, besides giving a reason.
    EXPECT_EQ(absent.failure().subject(), missing);
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4};
    const auto unreadable = Picture::loadMemory(junk);
    ASSERT_FALSE(unreadable);
    EXPECT_FALSE(unreadable.failure().why().empty());
}

TEST(Picture, ScaledCopiesUseNearestPixelsSoNoNewColoursAppear)
{
    const auto pic = Picture::fromBitmap(checker(2, 2));
    const auto big = pic->copyScaled(4, 4);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->type(), PictureType::Bitmap);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big->bitmap()->pixel(x, y), pic->bitmap()->pixel(x / 2, y / 2));
    const auto small = Picture::fromBitmap(checker(32, 32))->copyScaled(15, 15);
    EXPECT_EQ(small->width(), 15);
    EXPECT_EQ(small->bitmap()->pixel(0, 0), kMagenta); // the transparent colour survives
    // A zero width here gives a picture that keeps the original width of 2, while a negative width
    // gives no picture.
    EXPECT_EQ(pic->copyScaled(0, 3)->width(), 2);
    EXPECT_FALSE(pic->copyScaled(-1, 3));
}

TEST(Picture, IconsDrawBlendedByTheirAlphaWithinTheClip)
{
    Bitmap color(3, 1);
    color.setPixel(0, 0, rgb(255, 0, 0));
    color.setPixel(1, 0, rgb(255, 0, 0));
    color.setPixel(2, 0, rgb(255, 0, 0));
    // Alpha 0, 128 and 255 for three red pixels drawn over blue.
    const auto icon = Picture::fromIcon(color, {0, 128, 255});
    test::Canvas c(5, 2, rgb(0, 0, 255));
    icon->drawIcon(c.dc, 1, 0);
    EXPECT_EQ(c.at(1, 0), rgb(0, 0, 255));
    // Alpha 128 of 255 with rounding: red becomes (255 × 128 + 127) / 255 = 128 and blue keeps
    // (255 × 127 + 127) / 255 = 127 of the background.
    EXPECT_EQ(c.at(2, 0), rgb((255 * 128 + 127) / 255, 0, (255 * 127 + 127) / 255));
    EXPECT_EQ(c.at(3, 0), rgb(255, 0, 0));
    EXPECT_EQ(c.at(4, 0), rgb(0, 0, 255));

    test::Canvas clipped(5, 2, rgb(0, 0, 255));
    clipped.dc.selectClipRegion(Region::rect(0, 0, 3, 2));
    icon->drawIcon(clipped.dc, 1, 0);
    // The clip ends before x = 3, so the opaque third pixel is not drawn there.
    EXPECT_EQ(clipped.at(3, 0), rgb(0, 0, 255));

    test::Canvas scaled(6, 2, rgb(0, 0, 255));
    icon->drawIcon(scaled.dc, 0, 0, 6, 2); // every source pixel twice across, twice down
    // Source column 2 (alpha 255) lands in columns 4 and 5, and source column 0 (alpha 0) in
    // columns 0 and 1.
    EXPECT_EQ(scaled.at(5, 1), rgb(255, 0, 0));
    EXPECT_EQ(scaled.at(0, 1), rgb(0, 0, 255));
}

} // namespace
} // namespace brimora::raster
