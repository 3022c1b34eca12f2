/*
 * Checks DeviceContext block copies in four ways: every raster operation against a bit-by-bit
 * truth table, the colour and monochrome conversions a copy performs, a transparent-painting
 * sequence built from those copies, and stretching and clipping. Each test builds small one-row or
 * one-column surfaces, writes known colours with setPixel, runs one bitBlt, patBlt or stretchBlt,
 * and reads pixels back through Canvas::at. kSourceColors and kDestColors are paired by column, so
 * pixel x of a blit is always checked against the same-index entries of both tables.
 */
#include "RasterTestSupport.h"

#include <cstdint>
#include <vector>

namespace brimora::raster {
namespace {

using test::Canvas;

constexpr RgbColor kWhite{0xFFFFFF};
constexpr RgbColor kMagenta = rgb(255, 0, 255);

// The operation's result computed bit by bit from its index byte.
RgbColor truth(std::uint8_t index, RgbColor pattern, RgbColor source, RgbColor dest)
{
    // Only the low 24 bits are walked, so a top byte in any input never reaches the result.
    const std::uint32_t p = pattern.value(), s = source.value(), d = dest.value();
    std::uint32_t out = 0;
    for (int bit = 0; bit < 24; ++bit) {
        // k selects the truth-table row: the pattern bit weighs 4, the source bit 2 and the
        // destination bit 1. For index 0xCC, a source bit of 1 gives k of 2, 3, 6 or 7, all set
        // bits of 0xCC, and a source bit of 0 gives 0, 1, 4 or 5, all clear, so 0xCC yields the
        // source unchanged.
        const std::uint32_t k = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        // Each output bit is one bit of the index byte, so the eight index bits fully define the
        // operation.
        out |= static_cast<std::uint32_t>((index >> k) & 1) << bit;
    }
    return RgbColor(out);
}

// Source colours mixing all-zero, all-one and mixed bytes, paired by position with kDestColors.
const std::vector<RgbColor> kSourceColors = {RgbColor{0x000000}, RgbColor{0xFFFFFF}, RgbColor{0x123456},
                                             RgbColor{0xA5C3F0}, RgbColor{0x0F0F0F}, RgbColor{0xFF00FF}};
const std::vector<RgbColor> kDestColors = {RgbColor{0xFFFFFF}, RgbColor{0x000000}, RgbColor{0x3C5A78},
                                           RgbColor{0x5AA55A}, RgbColor{0xF0F0F0}, RgbColor{0x00FF00}};

TEST(RasterOps, EveryOneOfTheTwoHundredFiftySixOperationsFollowsItsIndexByte)
{
    // A brush colour with mixed bits in every channel, so both pattern bit values meet the source
    // and destination bits.
    const RgbColor pattern = RgbColor{0x6699CC};
    auto source = Bitmap::create(6, 1);
    for (int x = 0; x < 6; ++x)
        source->setPixel(x, 0, kSourceColors[x]);
    // One source context serves all 256 runs, because only the destination is changed by a blit.
    DeviceContext src(source);
    for (int index = 0; index < 256; ++index) {
        // The destination is rebuilt for every index, because each blit overwrites the pixels the
        // next index needs as its input.
        Canvas dst(6, 1);
        for (int x = 0; x < 6; ++x)
            dst.bitmap->setPixel(x, 0, kDestColors[x]);
        dst.dc.selectBrush(Brush::solid(pattern));
        // The index byte sits in bits 16 to 23 of the operation code and the low 16 bits stay
        // zero, so the blit must take its behaviour from the index byte alone.
        const std::uint32_t code = static_cast<std::uint32_t>(index) << 16;
        // ASSERT stops at the first failing index, so one wrong bit does not flood the log with
        // failures for all 256 operations.
        ASSERT_TRUE(dst.dc.bitBlt(0, 0, 6, 1, src, 0, 0, code));
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(dst.at(x, 0), truth(static_cast<std::uint8_t>(index), pattern, kSourceColors[x], kDestColors[x]))
                << "index 0x" << std::hex << index << " pixel " << std::dec << x;
    }
}

TEST(RasterOps, NamedOperationsDoWhatTheirNamesSay)
{
    struct Case {
        std::uint32_t code;
        // Expectations work on whole 24-bit values; those using ~ mask with 0xFFFFFF so the
        // complement's set top byte does not differ from the blitted colour.
        std::uint32_t (*expected)(std::uint32_t p, std::uint32_t s, std::uint32_t d);
    };
    using W = std::uint32_t;
    const Case cases[] = {
        {rop::SrcCopy, [](W, W s, W) { return s; }},
        {rop::SrcAnd, [](W, W s, W d) { return s & d; }},
        {rop::SrcPaint, [](W, W s, W d) { return s | d; }},
        {rop::DstAndNotSrc, [](W, W s, W d) { return d & ~s & 0xFFFFFFu; }},
        {rop::PatMaskSrc, [](W p, W s, W d) { return ((d & s) | (p & ~s)) & 0xFFFFFFu; }},
        {rop::SrcInvert, [](W, W s, W d) { return s ^ d; }},
        {rop::PatInvert, [](W p, W, W d) { return p ^ d; }},
        {rop::NotSrcCopy, [](W, W s, W) { return ~s & 0xFFFFFFu; }},
        {rop::DstInvert, [](W, W, W d) { return ~d & 0xFFFFFFu; }},
        {rop::PatCopy, [](W p, W, W) { return p; }},
        {rop::Blackness, [](W, W, W) { return W{0}; }},
        {rop::Whiteness, [](W, W, W) { return W{0xFFFFFF}; }},
    };
    // A mid-grey brush, so the operations that read the pattern see both set and clear bits.
    const RgbColor pattern = RgbColor{0x808080};
    auto source = Bitmap::create(6, 1);
    for (int x = 0; x < 6; ++x)
        source->setPixel(x, 0, kSourceColors[x]);
    DeviceContext src(source);
    for (const Case& c : cases) {
        Canvas dst(6, 1);
        for (int x = 0; x < 6; ++x)
            dst.bitmap->setPixel(x, 0, kDestColors[x]);
        dst.dc.selectBrush(Brush::solid(pattern));
        dst.dc.bitBlt(0, 0, 6, 1, src, 0, 0, c.code);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst.at(x, 0),
                      RgbColor(c.expected(pattern.value(), kSourceColors[x].value(), kDestColors[x].value())))
                << std::hex << "rop 0x" << c.code << " pixel " << x;
    }
    // These queries report which inputs an operation code reads: the brush pattern, the source, or
    // both.
    EXPECT_FALSE(rop::usesSource(rop::PatCopy));
    EXPECT_TRUE(rop::usesSource(rop::SrcAnd));
    EXPECT_TRUE(rop::usesPattern(rop::PatMaskSrc));
    EXPECT_FALSE(rop::usesPattern(rop::SrcPaint));
}

TEST(RasterOps, OperationsWithoutSourceNeedNoneAndOthersRefuseToRunWithout)
{
    // A Canvas fills white by default, so untouched pixels read as kWhite.
    Canvas c(3, 3);
    c.dc.selectBrush(Brush::solid(RgbColor{0x112233}));
    // patBlt takes a position and a size, so (1, 1) with size 2 covers pixels 1 and 2 in each
    // direction, including (2, 2).
    EXPECT_TRUE(c.dc.patBlt(1, 1, 2, 2, rop::PatCopy));
    EXPECT_EQ(c.at(1, 1), RgbColor{0x112233});
    EXPECT_EQ(c.at(0, 0), kWhite);
    EXPECT_TRUE(c.dc.patBlt(0, 0, 1, 1, rop::DstInvert));
    // Inverting white sets every bit to zero, which equals RgbColor{}.
    EXPECT_EQ(c.at(0, 0), RgbColor{});
    // An operation that reads a source fails when there is none, and it must leave the surface
    // alone: (2, 2) keeps the brush colour from the first patBlt.
    EXPECT_FALSE(c.dc.patBlt(0, 0, 3, 3, rop::SrcCopy));
    EXPECT_EQ(c.at(2, 2), RgbColor{0x112233});
}

TEST(Conversions, ColourToMonochromeMarksTheSourceBackgroundColour)
{
    Canvas src(4, 1);
    const RgbColor colours[] = {kMagenta, RgbColor{0x000000}, kMagenta, kWhite};
    for (int x = 0; x < 4; ++x)
        src.bitmap->setPixel(x, 0, colours[x]);
    // In a colour-to-monochrome copy the source context's background colour decides each bit:
    // pixels equal to it become set bits and every other colour becomes a clear bit.
    src.dc.setBkColor(kMagenta);
    // The Mono1 surface starts with clear bits, so only the copy can set any.
    Canvas mask(4, 1, RgbColor{}, PixelFormat::Mono1);
    mask.dc.bitBlt(0, 0, 4, 1, src.dc, 0, 0, rop::SrcCopy);
    EXPECT_TRUE(mask.bitmap->bit(0, 0));
    EXPECT_FALSE(mask.bitmap->bit(1, 0));
    EXPECT_TRUE(mask.bitmap->bit(2, 0));
    EXPECT_FALSE(mask.bitmap->bit(3, 0)); // white is not the background colour here
}

TEST(Conversions, MonochromeToColourUsesTheDestinationsBackgroundAndTextColours)
{
    // Both bits start clear; only bit 0 is set, so the two pixels take the two different colours.
    Canvas mono(2, 1, RgbColor{}, PixelFormat::Mono1);
    mono.bitmap->setBit(0, 0, true);
    Canvas dst(2, 1);
    dst.dc.setBkColor(RgbColor{0x00AA00});
    dst.dc.setTextColor(RgbColor{0x0000BB});
    mono.dc.setBkColor(RgbColor{0x123456}); // the source context's colours play no part
    mono.dc.setTextColor(RgbColor{0x654321});
    // Set bits take the destination's background colour and clear bits take its text colour.
    dst.dc.bitBlt(0, 0, 2, 1, mono.dc, 0, 0, rop::SrcCopy);
    EXPECT_EQ(dst.at(0, 0), RgbColor{0x00AA00});
    EXPECT_EQ(dst.at(1, 0), RgbColor{0x0000BB});
    // Monochrome to monochrome copies bits as they are.
    Canvas mono2(2, 1, kWhite, PixelFormat::Mono1);
    // No colour pair is involved, so set bit 0 and clear bit 1 arrive as they are, overwriting
    // mono2's all-white start.
    mono2.dc.bitBlt(0, 0, 2, 1, mono.dc, 0, 0, rop::SrcCopy);
    EXPECT_TRUE(mono2.bitmap->bit(0, 0));
    EXPECT_FALSE(mono2.bitmap->bit(1, 0));
}

// The transparent picture painting of the tab strip, step by step: mask
// from the mask colour, black holes in the source copy, AND the mask onto
// the background, OR the source in, copy back.
void paintTransparent(DeviceContext& dest, int x, int y, int w, int h, const DeviceContext& source, RgbColor maskColor)
{
    // A private copy of the destination area: every intermediate step happens here, and only the
    // final SrcCopy touches dest.
    DeviceContext background(Bitmap::create(w, h));
    background.bitBlt(0, 0, w, h, dest, x, y, rop::SrcCopy);
    DeviceContext sourceCopy(Bitmap::create(w, h));
    sourceCopy.setBkColor(source.bkColor());
    sourceCopy.setTextColor(source.textColor());
    sourceCopy.bitBlt(0, 0, w, h, source, 0, 0, rop::SrcCopy);
    DeviceContext mask(Bitmap::create(w, h, PixelFormat::Mono1));
    // The mask step: source pixels equal to maskColor become set bits in the monochrome mask, as
    // ColourToMonochromeMarksTheSourceBackgroundColour shows.
    sourceCopy.setBkColor(maskColor);
    sourceCopy.setTextColor(kWhite);
    mask.bitBlt(0, 0, w, h, sourceCopy, 0, 0, rop::SrcCopy);
    // From here the mask is read as colour: set bits become white (background colour) and clear
    // bits become black (text colour).
    sourceCopy.setTextColor(RgbColor{});
    sourceCopy.setBkColor(kWhite);
    // d & ~s: under set mask bits the white mask pixel clears the source copy to black, and
    // elsewhere the black mask pixel keeps it. The result has black holes wherever the mask colour
    // was.
    sourceCopy.bitBlt(0, 0, w, h, mask, 0, 0, rop::DstAndNotSrc);
    // The mask converts through background's own colours, the defaults of white background and
    // black text that SelectingHandsBackWhatItReplaces shows. AND keeps the destination under set
    // bits and blacks out everything else.
    background.bitBlt(0, 0, w, h, mask, 0, 0, rop::SrcAnd);
    // OR merges the two copies: every pixel is black on one side, so it takes the destination
    // where the mask was set and the source elsewhere.
    background.bitBlt(0, 0, w, h, sourceCopy, 0, 0, rop::SrcPaint);
    dest.bitBlt(x, y, w, h, background, 0, 0, rop::SrcCopy);
}

TEST(Conversions, TransparentPaintingLetsTheMaskColourShowTheDestination)
{
    Canvas image(3, 2);
    const RgbColor pixels[2][3] = {{kMagenta, RgbColor{0x0000FF}, kMagenta},
                                   {RgbColor{0x00FF00}, kMagenta, RgbColor{0x000000}}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.bitmap->setPixel(x, y, pixels[y][x]);
    // The destination is larger than the picture, so border pixel (0, 0) can show that nothing
    // outside the 3 x 2 area changed.
    Canvas dest(5, 4, RgbColor{0x808040});
    paintTransparent(dest.dc, 1, 1, 3, 2, image.dc, kMagenta);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dest.at(x + 1, y + 1), pixels[y][x] == kMagenta ? RgbColor{0x808040} : pixels[y][x])
                << x << "," << y;
    EXPECT_EQ(dest.at(0, 0), RgbColor{0x808040});

    // Nothing in the mask colour: copied opaque; only the mask colour:
    // the destination stays.
    Canvas opaque(2, 1, RgbColor{0x102030});
    Canvas dest2(2, 1, kWhite);
    // With no mask-coloured pixel the mask is all clear, so every pixel becomes the source's
    // 0x102030.
    paintTransparent(dest2.dc, 0, 0, 2, 1, opaque.dc, kMagenta);
    EXPECT_EQ(dest2.at(1, 0), RgbColor{0x102030});
    Canvas allMask(2, 1, kMagenta);
    Canvas dest3(2, 1, RgbColor{0x445566});
    // With every pixel mask-coloured the mask is all set, so the AND keeps the whole destination
    // and the OR adds only black.
    paintTransparent(dest3.dc, 0, 0, 2, 1, allMask.dc, kMagenta);
    EXPECT_EQ(dest3.at(0, 0), RgbColor{0x445566});
    EXPECT_EQ(dest3.at(1, 0), RgbColor{0x445566});
}

TEST(Conversions, EngravedSilhouetteTakesTheBrushWhereTheSourceIsBlack)
{
    // 0xB8074A on colour surfaces: white source keeps the destination,
    // black source takes the brush, other colours mix bit by bit.
    Canvas scratch(3, 1);
    scratch.bitmap->setPixel(0, 0, kWhite);
    scratch.bitmap->setPixel(1, 0, RgbColor{});
    scratch.bitmap->setPixel(2, 0, RgbColor{0x0F0F0F});
    Canvas face(3, 1, rgb(255, 255, 250));
    face.dc.selectBrush(Brush::solid(rgb(156, 156, 156)));
    face.dc.bitBlt(0, 0, 3, 1, scratch.dc, 0, 0, rop::PatMaskSrc);
    EXPECT_EQ(face.at(0, 0), rgb(255, 255, 250));
    EXPECT_EQ(face.at(1, 0), rgb(156, 156, 156));
    // The 0x0F0F0F source splits per bit: the face colour's bits under the source's set bits, and
    // the brush's bits under its clear ones.
    EXPECT_EQ(face.at(2, 0).value(),
              (rgb(255, 255, 250).value() & 0x0F0F0Fu) | (rgb(156, 156, 156).value() & ~0x0F0F0Fu & 0xFFFFFFu));
}

// Source columns and rows that colour-on-colour stretching keeps, as the
// reference drawing implementation picks them.
TEST(Stretch, KeepsTheSourcePixelsTheReferencePicks)
{
    struct Case {
        int sourceSize, destSize;
        bool columns;
        std::vector<int> picked; // source index per destination index
    };
    const std::vector<Case> cases = {
        // Enlarging: the pixel under the centre, the lower one on an edge.
        {16, 37, true, {0, 0, 1, 1, 1,  2,  2,  3,  3,  4,  4,  4,  5,  5,  6,  6,  7,  7, 7,
                        8, 8, 9, 9, 10, 10, 11, 11, 11, 12, 12, 13, 13, 14, 14, 14, 15, 15}},
        {16, 23, false, {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 10, 10, 11, 12, 12, 13, 14, 14, 15}},
        {16, 17, true, {0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        // Shrinking: the last column and the first row of each group.
        {64, 21, true, {2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 33, 36, 39, 42, 45, 48, 51, 54, 57, 60, 63}},
        {64, 32, true, {1,  3,  5,  7,  9,  11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31,
                        33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59, 61, 63}},
        {48, 17, false, {0, 3, 6, 8, 11, 14, 17, 20, 23, 25, 28, 31, 34, 37, 40, 42, 45}},
        {41, 10, false, {0, 4, 8, 12, 16, 21, 25, 29, 33, 37}},
        {31, 30, true, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15,
                        16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
    };
    for (const Case& c : cases) {
        // Each source pixel holds its own index along the axis under test.
        const int sw = c.columns ? c.sourceSize : 1, sh = c.columns ? 1 : c.sourceSize;
        const int dw = c.columns ? c.destSize : 1, dh = c.columns ? 1 : c.destSize;
        Canvas src(sw, sh);
        for (int i = 0; i < c.sourceSize; ++i)
            src.bitmap->setPixel(c.columns ? i : 0, c.columns ? 0 : i, RgbColor(static_cast<std::uint32_t>(i)));
        Canvas dst(dw, dh);
        ASSERT_TRUE(dst.dc.stretchBlt(0, 0, dw, dh, src.dc, 0, 0, sw, sh, rop::SrcCopy));
        std::vector<int> picked;
        for (int i = 0; i < c.destSize; ++i)
            picked.push_back(static_cast<int>(dst.at(c.columns ? i : 0, c.columns ? 0 : i).value()));
        EXPECT_EQ(picked, c.picked) << (c.columns ? "columns " : "rows ") << c.sourceSize << " to " << c.destSize;
    }
}

TEST(Stretch, NegativeSizesMirror)
{
    Canvas src(4, 1);
    for (int x = 0; x < 4; ++x)
        src.bitmap->setPixel(x, 0, static_cast<RgbColor>(x + 1));
    Canvas mirrored(4, 1);
    // A width of -4 from x = 3 runs leftwards over columns 3 down to 0, so column 0 receives
    // source column 3, whose value is 4.
    mirrored.dc.stretchBlt(3, 0, -4, 1, src.dc, 0, 0, 4, 1, rop::SrcCopy);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(mirrored.at(x, 0), static_cast<RgbColor>(4 - x));
}

TEST(BlockCopy, ClipsToSurfaceSourceAndClipRegionAndCopiesWithinOneSurface)
{
    Canvas src(3, 3, RgbColor{0x0000FF});
    Canvas dst(5, 5);
    dst.dc.selectClipRegion(Region::rect(0, 0, 5, 2));
    // Three limits meet here: the destination request reaches x = 4, the source has only columns 0
    // to 2, and the clip admits only rows 0 and 1. The result is columns 1 to 3 of rows 0 and 1.
    dst.dc.bitBlt(1, 0, 4, 4, src.dc, 0, 0, rop::SrcCopy); // the source is only 3 x 3
    EXPECT_EQ(test::picture(*dst.bitmap, RgbColor{0x0000FF}, 0, 0, 5, 5), ".###.\n.###.\n.....\n.....\n.....\n");

    Canvas row(5, 1);
    for (int x = 0; x < 5; ++x)
        row.bitmap->setPixel(x, 0, static_cast<RgbColor>(x));
    // Source and destination overlap, shifted right by one. Each pixel must come out as its left
    // neighbour's original value, so the copy must never read a pixel it has already overwritten;
    // a plain left-to-right pass would spread pixel 0 across the whole row.
    row.dc.bitBlt(1, 0, 4, 1, row.dc, 0, 0, rop::SrcCopy);
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(row.at(x, 0), static_cast<RgbColor>(x - 1));
}

} // namespace
} // namespace brimora::raster
