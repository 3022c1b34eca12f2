/*
 * Draws wrapped and prefixed text, filled and outlined ellipses, a slanted polygon with its
 * diagonal traced, a rectangle with cut corners, and a fill plus text clipped to an ellipse, all
 * on one 240 x 120 canvas. The canvas is then saved as PNG at its own size and four times larger
 * under the binary directory. Drawing calls act on the context's currently selected pen, brush,
 * colours and clip, so the order of the select calls decides what each shape looks like. A few
 * pixels are checked afterwards.
 */
#include "RasterTestSupport.h"

#include "platform/raster/Picture.h"

#include <string>
#include <vector>

namespace brimora::raster {
namespace {

// A small sheet of what the layer draws, kept beside the build for a person
// to look at; the checks make sure it holds what it shows.
TEST(Sheet, RendersTextShapesAndRegionsToAPng)
{
    test::Canvas c(240, 120, rgb(212, 208, 200));
    DeviceContext& dc = c.dc;
    dc.setBkMode(BackgroundMode::Transparent);

    dc.selectFont(Font(logicalFontFrom(FontDesc{}, 15)));
    Rect line{4, 4, 236, 20};
    // A single & marks the next letter as a prefix, and && draws one ampersand.
    dc.drawText("&Importar && Gravar", line, dt::Left);
    Rect wrapped{4, 20, 80, 80};
    dc.setTextColor(rgb(0, 60, 115));
    dc.drawText("Zerar informações já existentes", wrapped, dt::WordBreak | dt::Center);

    // This pen is two pixels wide; the checks at the end show that its rim covers x = 89 and 90
    // around the box's left edge at 90.
    dc.selectPen(Pen::solid(RgbColor{}, 2));
    dc.selectBrush(Brush::solid(rgb(255, 255, 250)));
    dc.ellipse(90, 20, 165, 45);
    dc.selectPen(Pen::solid(rgb(231, 150, 0)));
    // With the null brush the second ellipse draws only its outline, inside the first one.
    dc.selectBrush(Brush::null());
    dc.ellipse(93, 23, 162, 42);

    const std::vector<Point> slant = {{170, 20}, {192, 42}, {236, 42}, {236, 20}};
    dc.fillRegion(Region::polygon(slant), Brush::solid(rgb(140, 174, 231)));
    dc.selectPen(Pen::solid(rgb(0, 60, 115)));
    // This line runs along the polygon's slanted left edge.
    dc.moveTo(191, 41);
    dc.lineTo(170, 20);

    Region outline = Region::rect(90, 60, 182, 82);
    // These are the same corner cuts as the button outline tests, moved to (90,60). The
    // rectangle's exclusive bottom is 82, so the bottom triangle sits on row 81.
    outline.combineWith(Region::polygon(std::vector<Point>{{90, 60}, {92, 60}, {90, 62}}), CombineMode::Diff);
    outline.combineWith(Region::polygon(std::vector<Point>{{90, 81}, {93, 81}, {90, 78}}), CombineMode::Diff);
    dc.fillRegion(outline, Brush::solid(rgb(0, 60, 115)));

    // The clip applies to the fillRect and drawText that follow; it is removed afterwards so that
    // nothing drawn later is clipped.
    dc.selectClipRegion(Region::ellipse(190, 60, 236, 110));
    dc.fillRect(Rect{180, 50, 240, 120}, rgb(255, 178, 49));
    Rect clipped{186, 75, 240, 95};
    dc.setTextColor(RgbColor{});
    dc.drawText("Clipped text", clipped, dt::Left);
    dc.removeClipRegion();

    const std::string path = std::string(BRIMORA_BINARY_DIR) + "/raster_sheet.png";
    ASSERT_TRUE(c.bitmap->savePng(path));
    // Four times larger, for eyes.
    DeviceContext big(Bitmap::create(c.bitmap->width() * 4, c.bitmap->height() * 4));
    // The whole canvas is stretched four times in each direction with SrcCopy.
    big.stretchBlt(0, 0, c.bitmap->width() * 4, c.bitmap->height() * 4, dc, 0, 0, c.bitmap->width(), c.bitmap->height(),
                   rop::SrcCopy);
    ASSERT_TRUE(big.bitmap()->savePng(std::string(BRIMORA_BINARY_DIR) + "/raster_sheet_x4.png"));
    EXPECT_EQ(c.at(127, 32), rgb(255, 255, 250)); // inside the ellipse
    EXPECT_EQ(c.at(89, 32), RgbColor{});          // its 2-pixel rim, centred on the box's edge
    EXPECT_EQ(c.at(90, 32), RgbColor{});
    EXPECT_EQ(c.at(91, 32), rgb(255, 255, 250));
    // The cut corner keeps the canvas background, while the pixel diagonally inside it carries the
    // fill.
    EXPECT_EQ(c.at(90, 60), rgb(212, 208, 200)); // the cut corner
    EXPECT_EQ(c.at(91, 61), rgb(0, 60, 115));
}

} // namespace
} // namespace brimora::raster
