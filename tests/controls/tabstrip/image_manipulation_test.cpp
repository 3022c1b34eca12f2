/*
 * Tests that cImageManipulation paints pictures onto a device context with one colour treated as
 * transparent. Small bitmaps are written as character art, one letter per pixel, painted into a
 * grey 8 x 6 destination and read back as art. The cases cover opaque, fully keyed and mixed
 * sources, and source offsets. They also cover a mask colour given as a system colour, monochrome
 * sources, icon alpha with stretching, and inputs that draw nothing.
 */
#include "controls/tabstrip/ImageManipulation.h"

#include "platform/raster/DeviceContext.h"
#include "platform/raster/Picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimora::tabstrip {
namespace {

constexpr RgbColor kMagenta = rgb(255, 0, 255);
constexpr RgbColor kRed = rgb(255, 0, 0);
constexpr RgbColor kBlue = rgb(0, 0, 255);
constexpr RgbColor kGreen = rgb(0, 128, 0);
constexpr RgbColor kGrey = rgb(100, 100, 100);

// A colour bitmap drawn as text, one character per pixel.
raster::Bitmap fromArt(const std::vector<std::string>& rows)
{
    // The width is taken from the first row, so every row must be at least that long. Any unlisted
    // character becomes grey.
    raster::Bitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            switch (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
            case 'm': b.setPixel(x, y, kMagenta); break;
            case 'r': b.setPixel(x, y, kRed); break;
            case 'b': b.setPixel(x, y, kBlue); break;
            case 'g': b.setPixel(x, y, kGreen); break;
            default: b.setPixel(x, y, kGrey); break;
            }
        }
    return b;
}

std::vector<std::string> toArt(const raster::Bitmap& b, int left, int top, int width, int height)
{
    std::vector<std::string> rows;
    for (int y = top; y < top + height; ++y) {
        std::string row;
        for (int x = left; x < left + width; ++x) {
            const RgbColor c = b.pixel(x, y);
            // Grey reads back as a dot, and any other colour as '?', so a stray colour shows up in
            // a failed comparison.
            row += c == kMagenta ? 'm'
                   : c == kRed   ? 'r'
                   : c == kBlue  ? 'b'
                   : c == kGreen ? 'g'
                   : c == kGrey  ? '.'
                                 : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

struct Destination {
    // The grey destination reads as all dots, so any pixel that was not painted is visible in the
    // art.
    std::shared_ptr<raster::Bitmap> bitmap = raster::Bitmap::create(8, 6, raster::PixelFormat::Color32, kGrey);
    raster::DeviceContext dc{bitmap};
};

TEST(TransparentPictures, MaskCases)
{
    struct Case {
        const char* name;
        std::vector<std::string> source;
        std::vector<std::string> expected; // the destination's 4 x 3 area at (2, 1)
    } cases[] = {
        {"no pixel of the mask colour: opaque", {"rbgr", "bbgg", "rrrr"}, {"rbgr", "bbgg", "rrrr"}},
        {"only the mask colour: destination unchanged", {"mmmm", "mmmm", "mmmm"}, {"....", "....", "...."}},
        {"mixed", {"mrrm", "rmmr", "mbbm"}, {".rr.", "r..r", ".bb."}},
    };
    for (const auto& c : cases) {
        Destination d;
        const raster::DeviceContext source(std::make_shared<raster::Bitmap>(fromArt(c.source)));
        // The mask colour's pixels leave the destination's grey showing through, and every other
        // pixel is copied.
        cImageManipulation().PaintTransparentDC(d.dc, 2, 1, 4, 3, source, 0, 0, OleColor(kMagenta),
                                                classicSystemColors());
        EXPECT_EQ(toArt(*d.bitmap, 2, 1, 4, 3), c.expected) << c.name;
        // Row 0 lies outside the painted area and must stay untouched.
        EXPECT_EQ(toArt(*d.bitmap, 0, 0, 8, 1), std::vector<std::string>{"........"}) << c.name << ": outside";
    }
}

TEST(TransparentPictures, SourceOffsetAndSystemMaskColour)
{
    SystemColors colors = classicSystemColors();
    // The mask colour below is a system colour, and it resolves through this table. The red pixels
    // come out transparent, which shows it resolved to this changed entry.
    colors[15] = kRed;
    Destination d;
    const raster::DeviceContext source(std::make_shared<raster::Bitmap>(fromArt({"bbbb", "brgb", "bgrb"})));
    // The source offset (1, 1) picks the area "rg" over "gr" from the middle of the art. Its red
    // pixels are dropped and its green pixels copied.
    cImageManipulation().PaintTransparentDC(d.dc, 0, 0, 2, 2, source, 1, 1, kSysButtonFace, colors);
    EXPECT_EQ(toArt(*d.bitmap, 0, 0, 3, 3), (std::vector<std::string>{".g.", "g..", "..."}));
}

TEST(TransparentPictures, AMonochromeSourceShowsInItsContextsColours)
{
    auto bits = raster::Bitmap::create(3, 1, raster::PixelFormat::Mono1);
    bits->setBit(0, 0, true);
    bits->setBit(1, 0, false);
    bits->setBit(2, 0, true);
    raster::DeviceContext source(bits);
    source.setBkColor(kBlue);    // 1 bits
    source.setTextColor(kGreen); // 0 bits

    Destination opaque;
    cImageManipulation().PaintTransparentDC(opaque.dc, 0, 0, 3, 1, source, 0, 0, OleColor(kMagenta),
                                            classicSystemColors());
    // A magenta key matches neither context colour, so the 1, 0, 1 bits paint as blue, green,
    // blue.
    EXPECT_EQ(toArt(*opaque.bitmap, 0, 0, 3, 1), std::vector<std::string>{"bgb"});

    Destination keyed;
    // Keying on the background colour makes the 1 bits transparent, leaving only the green 0 bit.
    cImageManipulation().PaintTransparentDC(keyed.dc, 0, 0, 3, 1, source, 0, 0, OleColor(kBlue), classicSystemColors());
    EXPECT_EQ(toArt(*keyed.bitmap, 0, 0, 3, 1), std::vector<std::string>{".g."});

    // The painter must leave the source context's colours as they were after using them.
    EXPECT_EQ(source.bkColor(), kBlue) << "the caller's context keeps its colours";
    EXPECT_EQ(source.textColor(), kGreen);
}

TEST(TransparentPictures, PicturesBitmapIconAndNone)
{
    // A bitmap picture goes through the mask.
    Destination bitmap;
    cImageManipulation().PaintTransparentPicture(bitmap.dc, raster::Picture::fromBitmap(fromArt({"mr", "bm"})), 1, 1, 2,
                                                 2, 0, 0, OleColor(kMagenta), classicSystemColors());
    // The 2 x 2 bitmap at (1, 1) keeps only its red and blue pixels. The magenta ones let the grey
    // show.
    EXPECT_EQ(toArt(*bitmap.bitmap, 0, 0, 4, 4), (std::vector<std::string>{"....", "..r.", ".b..", "...."}));

    // An icon keeps its own transparency, ignores the mask colour and takes
    // the size asked for.
    std::vector<std::uint8_t> alpha = {0, 255, 255, 255};
    Destination icon;
    // The alpha values run row by row, so only the top-left red pixel is transparent. Stretched to
    // 4 x 4 at (2, 1), each source pixel covers a 2 x 2 block. The magenta pixel stays visible
    // because an icon ignores the mask colour.
    cImageManipulation().PaintTransparentPicture(icon.dc, raster::Picture::fromIcon(fromArt({"rm", "bb"}), alpha), 2, 1,
                                                 4, 4, 0, 0, OleColor(kMagenta), classicSystemColors());
    EXPECT_EQ(toArt(*icon.bitmap, 0, 0, 8, 6),
              (std::vector<std::string>{"........", "....mm..", "....mm..", "..bbbb..", "..bbbb..", "........"}));

    Destination none;
    const raster::Bitmap before = *none.bitmap;
    cImageManipulation().PaintTransparentPicture(none.dc, nullptr, 0, 0, 4, 4, 0, 0, OleColor(kMagenta),
                                                 classicSystemColors());
    // Neither a null picture nor a zero width draws anything, so the destination must still equal
    // its copy taken before.
    cImageManipulation().PaintTransparentPicture(none.dc, raster::Picture::fromBitmap(fromArt({"rr"})), 0, 0, 0, 4, 0,
                                                 0, OleColor(kMagenta), classicSystemColors());
    EXPECT_TRUE(*none.bitmap == before);
}

} // namespace
} // namespace brimora::tabstrip
