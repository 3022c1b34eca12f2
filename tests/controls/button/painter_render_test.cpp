/*
 * Renders whole buttons through ButtonPainter into its back buffer, then probes pixels. The checks
 * cover face shading, border rings, the default, hover, pressed, checked and disabled looks,
 * outline and clip regions, gradients, caption effects and picture drawing. The fixture keeps one
 * model, painter and paint environment across a test; render runs the full resize-and-repaint
 * sequence and keeps the resulting buffer for the probes. Tests change the model between render
 * calls, and a few drive single steps directly to see what one step changes on its own.
 */
#include "controls/button/ButtonColors.h"
#include "controls/button/ButtonPainter.h"
#include "controls/button/ButtonRenderer.h"
#include "controls/button/ButtonSurface.h"
#include "platform/raster/Picture.h"
#include "platform/raster/Screen.h"

#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace brimora::button {
namespace {

using Pixel = std::pair<int, int>;

class PainterRender : public ::testing::Test {
protected:
    // The model's caption is cleared so the probes that expect only the face and rings are not
    // crossed by text; tests that need a caption set one.
    void SetUp() override { m.caption.clear(); }
    void TearDown() override
    {
        // A failed probe leaves the last rendered button beside the build.
        if (buffer)
            brimora::testing::keepImageOnFailure(
                *buffer, std::string("button_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The resize handling and one repaint, as the button runs them.
    const raster::Bitmap& render(int w, int h)
    {
        // Font, picture and back colour are prepared one at a time. The font test below shows that
        // only the Font step changes the buffer's font.
        painter.prepareResources(Resource::Font, m, env);
        painter.prepareResources(Resource::Picture, m, env);
        painter.prepareResources(Resource::BackColor, m, env);
        // The outline can widen a slanted button (20 becomes 40), so the surface is sized from
        // r.width, not w.
        const OutlineResult r = painter.buildOutline(m, w, h);
        outline = r;
        // The back bitmap is discarded before prepareSurface, as on a resize. The outlined-oval
        // test skips both steps on purpose to paint over the previous frame.
        painter.discardBackBitmap();
        painter.prepareSurface(r.width, h, env);
        painter.layoutContent(m, true);
        painter.paintButton(m, env);
        buffer = painter.backBuffer();
        return *buffer;
    }
    RgbColor at(int x, int y) const { return buffer->pixel(x, y); }
    // Collects every pixel of exactly colour c. Tests compare these sets to find where text or
    // pictures landed and how effects shifted them.
    std::set<Pixel> pixelsOf(RgbColor c) const
    {
        std::set<Pixel> out;
        for (int y = 0; y < buffer->height(); ++y)
            for (int x = 0; x < buffer->width(); ++x)
                if (buffer->pixel(x, y) == c)
                    out.insert({x, y});
        return out;
    }

    ButtonModel m;
    ButtonPainter painter;
    // The default screen (1024 x 768, 15 twips per pixel) and the classic colours.
    host::PaintEnvironment env;
    // Kept from the last render so the region tests can inspect the window region and the
    // widening.
    OutlineResult outline;
    // Null until render runs, so TearDown keeps no image for a test that drew nothing.
    std::shared_ptr<const raster::Bitmap> buffer;
};

constexpr RgbColor kFace = rgb(255, 255, 250); // FaceColor of the classic button face
// The outer ring's colour in the plain, default and hover looks; the corner pixels take it too.
constexpr RgbColor kOuter = rgb(0, 60, 115);

TEST_F(PainterRender, CommandButtonFaceRowsAndRaisedBorder)
{
    // Rows 0 to 2 and 18 to 20 carry the three rings, so the face ramp is probed only on rows 3 to
    // 17.
    render(91, 21);
    // Rows 3..17 darken by round(-25 / 21 * row); blue by that share of 192.
    const RgbColor rows[] = {
        rgb(251, 251, 245), rgb(250, 250, 244), rgb(249, 249, 243), rgb(248, 248, 241), rgb(247, 247, 240),
        rgb(245, 245, 237), rgb(244, 244, 236), rgb(243, 243, 235), rgb(242, 242, 234), rgb(241, 241, 232),
        rgb(240, 240, 231), rgb(238, 238, 228), rgb(237, 237, 227), rgb(236, 236, 226), rgb(235, 235, 224),
    };
    for (int y = 3; y <= 17; ++y) {
        EXPECT_EQ(at(45, y), rows[y - 3]) << "row " << y;
        EXPECT_EQ(at(10, y), at(80, y)) << "a row is one colour";
    }
    EXPECT_EQ(at(45, 10), rgb(243, 243, 235)); // delta -12: 250 * -12 / 192 = -15
    // Each ring is one pixel wide: outer at the edge, middle one pixel in, inner two pixels in.
    // Where the middle ring's lines meet at a corner, the pixel takes the outer colour.
    struct Probe {
        int x, y;
        RgbColor colour;
        const char* what;
    } probes[] = {
        {45, 0, kOuter, "outer top"},
        {0, 10, kOuter, "outer left"},
        {90, 10, kOuter, "outer right"},
        {45, 20, kOuter, "outer bottom"},
        {45, 1, rgb(255, 255, 255), "middle top"},     // face +16
        {1, 10, rgb(250, 250, 244), "middle left"},    // face -5
        {89, 10, rgb(219, 219, 204), "middle right"},  // face -36
        {45, 19, rgb(207, 207, 188), "middle bottom"}, // face -48
        {45, 2, rgb(255, 255, 255), "inner top"},      // face +10
        {2, 10, rgb(245, 245, 237), "inner left"},     // face -10
        {88, 10, rgb(231, 231, 219), "inner right"},   // face -24
        {45, 18, rgb(223, 223, 209), "inner bottom"},  // face -32
        {1, 1, kOuter, "corner pixel top left"},
        {1, 19, kOuter, "corner pixel bottom left"},
        {89, 1, kOuter, "corner pixel top right"},
        {89, 19, kOuter, "corner pixel bottom right"},
    };
    for (const auto& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.colour) << p.what << " (" << p.x << ", " << p.y << ")";
}

TEST_F(PainterRender, LooksChangeTheInnerRingsAndTheFace)
{
    m.hoverBackColor = OleColor(rgb(0, 128, 255)); // hover face 48, 176, 255
    struct Case {
        const char* name;
        std::uint16_t flags;
        bool timer;
        RgbColor innerTop;
        RgbColor middleBottom;
        RgbColor faceRow10;
    } cases[] = {
        // The face's row 10 is its colour darkened by 12.
        {"default", ShowAsDefault, false, rgb(189, 215, 247), rgb(107, 130, 239), rgb(243, 243, 235)},
        {"hover", Hovered, true, rgb(255, 219, 140), rgb(231, 150, 0), rgb(36, 164, 240)},
        // Pressed: the face is the pressed face 223, 223, 209; the inner top
        // ring is the face -24, the middle bottom the face +16.
        {"pressed", Pressed | Hovered, true, rgb(231, 231, 219), rgb(255, 255, 255), rgb(211, 211, 196)},
    };
    // The same painter renders all three looks in turn. The hover cases set both the Hovered flag
    // and hoverTimerActive.
    for (const auto& c : cases) {
        m.stateFlags = c.flags;
        m.hoverTimerActive = c.timer;
        render(91, 21);
        EXPECT_EQ(at(45, 2), c.innerTop) << c.name;
        EXPECT_EQ(at(45, 19), c.middleBottom) << c.name;
        // Row 10 darkens red and green by 12 and blue by blue * 12 / 192. For the hover face 48,
        // 176, 255 that gives 36, 164, 240; for the pressed face, 209 - 13 = 196.
        EXPECT_EQ(at(45, 10), c.faceRow10) << c.name;
        EXPECT_EQ(at(45, 0), kOuter) << c.name;
    }
}

TEST_F(PainterRender, CheckedBoxShowsSunkenRingsOnTheCheckedFace)
{
    m.mode = ModeCheckBox;
    m.value = true;
    render(91, 21);
    // The checked face is 223, 223, 213: its inner top ring 24 darker, its
    // row 10 darkened by 12.
    EXPECT_EQ(at(45, 2), rgb(199, 199, 187));
    // The ring offsets scale blue the same way as the rows: 213 * 24 / 192 = 26, so the inner
    // ring's blue is 187.
    EXPECT_EQ(at(45, 10), rgb(211, 211, 200));
}

TEST_F(PainterRender, DisabledCommandIsFlatWithOnlyTheOuterRing)
{
    m.enabled = false;
    render(91, 21);
    const RgbColor face = rgb(231, 231, 219);
    const RgbColor outer = rgb(171, 171, 141);
    // Every face row, including the ring positions at rows 1, 2, 18 and 19, is the one flat
    // disabled colour.
    for (int y = 1; y <= 19; ++y)
        EXPECT_EQ(at(45, y), face) << "row " << y;
    EXPECT_EQ(at(2, 10), face) << "no inner ring";
    EXPECT_EQ(at(1, 10), face) << "no middle ring";
    EXPECT_EQ(at(45, 0), outer);
    EXPECT_EQ(at(0, 10), outer);
    EXPECT_EQ(at(1, 1), outer);
    EXPECT_EQ(at(89, 19), outer);
}

TEST_F(PainterRender, DisabledCheckBoxKeepsItsShading)
{
    m.enabled = false;
    m.mode = ModeCheckBox;
    render(91, 21);
    // Unlike the command mode, a disabled check box keeps the enabled face's row shading.
    EXPECT_EQ(at(45, 5), rgb(249, 249, 243)) << "the enabled face's row 5";
    EXPECT_EQ(at(45, 15), rgb(237, 237, 227)) << "the enabled face's row 15";
}

TEST_F(PainterRender, InnerCornerPixelsOnlyBesideStraightEdges)
{
    struct Case {
        ButtonOutline shape;
        bool left, right;
    } cases[] = {
        {ShapeRectangle, true, true},
        {ShapeSlantLeft, false, true},
        {ShapeSlantRight, true, false},
        {ShapeParallelogram, false, false},
    };
    for (const auto& c : cases) {
        m.buttonShape = c.shape;
        render(100, 21);
        // Read from the buffer rather than assumed to be 100, since the outline decides the
        // surface width.
        const int W = buffer->width();
        // (1, 1) lies on a slanted left edge's outer line, so only the
        // bottom pixel tells the corner pixels apart there.
        if (c.left) {
            EXPECT_EQ(at(1, 1), kOuter) << "shape " << c.shape;
        }
        EXPECT_EQ(at(1, 19) == kOuter, c.left) << "shape " << c.shape;
        EXPECT_EQ(at(W - 2, 1) == kOuter, c.right) << "shape " << c.shape;
        EXPECT_EQ(at(W - 2, 19) == kOuter, c.right) << "shape " << c.shape;
    }
}

TEST_F(PainterRender, SlantedBorderFollowsTheSlope)
{
    m.buttonShape = ShapeSlantLeft;
    render(100, 21);
    // The outer ring's left line runs from (21, 21) towards (0, 0).
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(at(i, i), kOuter) << i;
    // The inner ring's left line from (20, 18) towards (4, 2).
    EXPECT_EQ(at(10, 8), rgb(245, 245, 237)) << "face -10";
}

TEST_F(PainterRender, OutlineRegionsCutCornersAndFollowShapes)
{
    render(91, 21);
    ASSERT_TRUE(outline.windowRegion.has_value());
    const raster::Region& rect = *outline.windowRegion;
    // The top-left cut with 2-pixel legs removes (0, 0), (1, 0) and (0, 1), yet keeps (2, 0) and
    // (1, 1) inside the window.
    EXPECT_FALSE(rect.contains(0, 0));
    EXPECT_FALSE(rect.contains(1, 0));
    EXPECT_FALSE(rect.contains(0, 1));
    EXPECT_TRUE(rect.contains(2, 0));
    EXPECT_TRUE(rect.contains(1, 1));
    EXPECT_TRUE(rect.contains(45, 10));
    EXPECT_FALSE(rect.contains(90, 0)) << "top right corner cut";
    EXPECT_FALSE(rect.contains(90, 1));
    EXPECT_TRUE(rect.contains(89, 1));

    m.buttonShape = ShapeSlantLeft;
    render(100, 21);
    // The slant-left edge runs from (22, 22) to (0, 0), so on row 10 column 9 falls outside and
    // column 11 inside.
    EXPECT_FALSE(outline.windowRegion->contains(9, 10));
    EXPECT_TRUE(outline.windowRegion->contains(11, 10));

    m.buttonShape = ShapeSlantRight;
    render(20, 30);
    // The same 20 x 30 widening that outlineGeometry reports reaches the painter: the buffer is 40
    // wide and TopRightX is 9.
    EXPECT_TRUE(outline.widened);
    EXPECT_EQ(outline.width, 40);
    EXPECT_EQ(buffer->width(), 40);
    EXPECT_EQ(painter.TopRightX(), 9);
    EXPECT_EQ(painter.BottomLeftX(), 0);
}

TEST_F(PainterRender, OvalRimRingAndFaceClip)
{
    m.buttonShape = ShapeOval;
    render(75, 25);
    ASSERT_TRUE(painter.FaceClipRegion().has_value());
    EXPECT_EQ(*painter.FaceClipRegion(), raster::Region::ellipse(1, 1, 75, 25));
    EXPECT_EQ(*outline.windowRegion, raster::Region::ellipse(0, 0, 76, 26));
    EXPECT_FALSE(outline.windowRegion->contains(0, 0));
    // The rim outside the face clip shows the ambient ramp, white at the top.
    // From 255, 255, 255 down to 223, 223, 223 over 25 rows: row 12 is 239.
    EXPECT_EQ(at(0, 12), rgb(239, 239, 239));
    EXPECT_EQ(at(37, 12), rgb(243, 243, 235)) << "row 12 of a 25-pixel face, darkened by 12";
    EXPECT_NE(at(37, 3), rgb(107, 130, 239)) << "no ring unless default";

    m.stateFlags = ShowAsDefault;
    render(75, 25);
    // On an oval, the default ring uses the colour of the rectangle's middle bottom ring in the
    // default look.
    EXPECT_EQ(at(37, 3), rgb(107, 130, 239));
    // The ring stays closed where the ellipse runs flat: every column of its
    // top half holds a ring pixel.
    for (int x = 4; x <= 70; ++x) {
        bool found = false;
        for (int y = 3; y <= 12 && !found; ++y)
            found = at(x, y) == rgb(107, 130, 239);
        EXPECT_TRUE(found) << "column " << x;
    }
    m.stateFlags = ShowAsDefault | Hovered;
    m.hoverTimerActive = true;
    render(75, 25);
    // With the hover look active, the hover colour replaces the default colour on the ring.
    EXPECT_EQ(at(37, 3), rgb(231, 150, 0));

    m.stateFlags = 0;
    m.hoverTimerActive = false;
    m.buttonShape = ShapeOvalOutlined;
    render(75, 25);
    EXPECT_EQ(at(0, 12), rgb(0, 0, 0)) << "two-pixel black outline";
    EXPECT_EQ(at(1, 12), rgb(0, 0, 0));
    EXPECT_EQ(*painter.FaceClipRegion(), raster::Region::ellipse(2, 2, 74, 24));

    m.buttonShape = ShapeRectangle;
    render(75, 25);
    // Switching back to a rectangle must drop the face clip from both the painter and the buffer's
    // DC; otherwise the rectangle would still be drawn inside the old ellipse.
    EXPECT_FALSE(painter.FaceClipRegion().has_value());
    EXPECT_FALSE(painter.bufferDC()->clipRegion().has_value());
}

TEST_F(PainterRender, GradientFacesAndHoverOverAGradient)
{
    m.gradientMode = GradientLeftToRight;
    m.backColor = OleColor(rgb(0, 0, 255));
    m.gradientColor = OleColor(rgb(0, 0, 0));
    m.hoverBackColor = OleColor(rgb(0, 0, 0)); // the lock would make it follow GradientColor
    render(91, 21);
    // A ramp of 91 bands from 48, 48, 255 to 48, 48, 0 (the faces of blue
    // and black): band 10 is 226 blue, band 45 127, band 80 28.
    EXPECT_EQ(at(45, 10), rgb(48, 48, 127));
    EXPECT_EQ(at(10, 5), rgb(48, 48, 226));

    m.gradientMode = GradientRightToLeft;
    render(91, 21);
    // Right to left mirrors the ramp: column 10 now shows what band 80 showed before.
    EXPECT_EQ(at(10, 5), rgb(48, 48, 28));

    m.gradientMode = GradientLeftToRight;
    // With the hover colour equal to the gradient colour, the hovered face stays a gradient.
    m.stateFlags = Hovered;
    m.hoverTimerActive = true;
    render(91, 21);
    EXPECT_EQ(at(10, 5), rgb(48, 48, 226)) << "hover colour equal to the gradient colour keeps the gradient";
    m.hoverBackColor = OleColor(rgb(255, 0, 0));
    render(91, 21);
    EXPECT_EQ(at(10, 5), rgb(255, 48, 0)) << "plain hover face";
    EXPECT_EQ(at(80, 15), rgb(255, 48, 0));
}

TEST_F(PainterRender, FillGradientBandsFollowTheScreenRule)
{
    const raster::ScreenMetrics screen{800, 600, 15, 15};
    ButtonSurface surface;
    surface.prepareSurface(601, 4, raster::Font());
    // A known fill first, so the column the gradient leaves untouched can be told apart.
    surface.FillBox(0, 0, 601, 4, rgb(1, 2, 3));
    FillGradient(surface, GradientLeftToRight, rgb(0, 0, 0), rgb(255, 255, 255), screen);
    // 300 bands of 2 pixels from black to white; band 1 is still black
    // (255 / 299 truncates to 0).
    const raster::Bitmap& b = *surface.bitmap();
    EXPECT_EQ(b.pixel(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(b.pixel(1, 3), rgb(0, 0, 0));
    EXPECT_EQ(b.pixel(2, 0), rgb(0, 0, 0));
    EXPECT_EQ(b.pixel(599, 2), rgb(255, 255, 255));
    EXPECT_EQ(b.pixel(600, 2), rgb(1, 2, 3)) << "an odd last column is left as it was";

    const raster::ScreenMetrics large{1024, 768, 15, 15};
    ButtonSurface small;
    small.prepareSurface(75, 3, raster::Font());
    FillGradient(small, GradientRightToLeft, rgb(255, 0, 0), rgb(0, 0, 255), large);
    EXPECT_EQ(small.bitmap()->pixel(0, 1), rgb(0, 0, 255)) << "leftmost band in the last colour";
    EXPECT_EQ(small.bitmap()->pixel(74, 1), rgb(255, 0, 0));

    ButtonSurface thin;
    thin.prepareSurface(1, 3, raster::Font());
    FillGradient(thin, GradientLeftToRight, rgb(10, 20, 30), rgb(200, 200, 200), large);
    EXPECT_EQ(thin.bitmap()->pixel(0, 1), rgb(10, 20, 30)) << "a single band shows the first colour";
}

// Pixels of the caption as drawn flat, for comparing the effects with.
std::set<Pixel> shifted(const std::set<Pixel>& s, int dx, int dy)
{
    // Each pixel is offset by (dx, dy) with no clipping, so a pixel pushed past the buffer edge
    // simply never matches.
    std::set<Pixel> out;
    for (auto [x, y] : s)
        out.insert({x + dx, y + dy});
    return out;
}

TEST_F(PainterRender, CaptionReliefShadesAroundTheText)
{
    m.backColor = OleColor(rgb(100, 100, 100)); // face 148, 148, 125
    m.hoverBackColor = m.backColor;
    m.caption = "Importar";
    m.captionAlign = CaptionLeft;
    render(91, 25);
    const std::set<Pixel> flat = pixelsOf(rgb(0, 0, 0));
    // More than 20 black pixels makes sure the caption really drew; an empty set would make the
    // comparisons below pass with nothing to compare.
    ASSERT_GT(flat.size(), 20u);

    for (CaptionEffect style : {CaptionEmbossed, CaptionEngraved}) {
        m.captionStyle = style;
        render(91, 25);
        // The face 148, 148, 125 lightened and darkened by 40.
        const RgbColor lighter = rgb(188, 188, 165);
        const RgbColor darker = rgb(108, 108, 85);
        const RgbColor upLeft = style == CaptionEngraved ? lighter : darker;
        const RgbColor downRight = style == CaptionEngraved ? darker : lighter;
        // The box grows by 2 and the text is drawn one pixel down, so the text
        // lands where the flat caption was.
        EXPECT_EQ(pixelsOf(rgb(0, 0, 0)), flat) << "style " << style;
        const std::set<Pixel> first = pixelsOf(upLeft);
        const std::set<Pixel> second = pixelsOf(downRight);
        EXPECT_FALSE(first.empty());
        EXPECT_FALSE(second.empty());
        // Every shade pixel must lie one pixel up-left or down-right of the flat text, which rules
        // out shading anywhere else on the face.
        for (const Pixel& p : first)
            EXPECT_TRUE(shifted(flat, -1, -1).count(p)) << "style " << style;
        for (const Pixel& p : second)
            EXPECT_TRUE(shifted(flat, 1, 1).count(p)) << "style " << style;
    }
}

TEST_F(PainterRender, DisabledCaptionWithAndWithoutGradient)
{
    m.caption = "Gravar";
    m.captionAlign = CaptionLeft;
    render(91, 25);
    const std::set<Pixel> flat = pixelsOf(rgb(0, 0, 0));
    ASSERT_FALSE(flat.empty());

    m.enabled = false;
    render(91, 25);
    EXPECT_TRUE(pixelsOf(rgb(0, 0, 0)).empty());
    const RgbColor disabledText = rgb(127, 127, 101); // the disabled face 104 darker
    // Blue follows the same share rule: 219 - 219 * 104 / 192 = 219 - 118 = 101.
    EXPECT_EQ(pixelsOf(disabledText), flat);

    m.gradientMode = GradientTopToBottom;
    m.gradientColor = OleColor(rgb(0, 0, 128));
    render(91, 25);
    const std::set<Pixel> grey = pixelsOf(rgb(128, 128, 128));
    EXPECT_EQ(grey, flat);
    // Wherever the text moved one right and one down does not overlap the text itself, the white
    // shadow shows.
    for (const Pixel& p : shifted(flat, 1, 1))
        if (!flat.count(p)) {
            EXPECT_EQ(at(p.first, p.second), rgb(255, 255, 255));
        }
}

TEST_F(PainterRender, HoverCaptionColourAndPushedOffset)
{
    m.caption = "Ok";
    m.hoverForeColor = OleColor(rgb(200, 0, 0));
    render(91, 25);
    const std::set<Pixel> flat = pixelsOf(rgb(0, 0, 0));
    m.stateFlags = Hovered;
    m.hoverTimerActive = true;
    render(91, 25);
    // The hover text colour replaces black on exactly the same pixels, so only the colour changes,
    // not the layout.
    EXPECT_EQ(pixelsOf(rgb(200, 0, 0)), flat);
    m.stateFlags = Pressed | Hovered;
    render(91, 25);
    EXPECT_EQ(pixelsOf(rgb(0, 0, 0)), shifted(flat, 1, 1)) << "pushed in: one right, one down";

    m.stateFlags = 0;
    m.hoverTimerActive = false;
    m.buttonShape = ShapeOval;
    render(91, 25);
    const std::set<Pixel> oval = pixelsOf(rgb(0, 0, 0));
    m.stateFlags = Pressed | Hovered;
    render(91, 25);
    EXPECT_EQ(pixelsOf(rgb(0, 0, 0)), shifted(oval, 0, 1)) << "an oval moves only down";
}

std::shared_ptr<const raster::Picture> squareOnMagenta()
{
    // The black square covers columns and rows 4 to 11 of a 16 x 16 magenta bitmap, which the
    // tests expect to show the face.
    raster::Bitmap b(16, 16, raster::PixelFormat::Color32, rgb(255, 0, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            b.setPixel(x, y, rgb(0, 0, 0));
    return raster::Picture::fromBitmap(std::move(b));
}

TEST_F(PainterRender, BitmapWithMagentaBackgroundIsTransparentAndClampedTo15)
{
    m.picture = squareOnMagenta();
    render(75, 23);
    EXPECT_EQ(painter.PictureRect(), (Rect{6, 4, 22, 19}));
    EXPECT_EQ(painter.PictureWidth(), 16);
    EXPECT_EQ(painter.PictureKind(), KindBitmap);
    EXPECT_TRUE(pixelsOf(rgb(255, 0, 255)).empty()) << "magenta shows the face";
    // On a 23-pixel face, row 10 darkens by round(25 / 23 * 10) = 11, so red and green are 255 -
    // 11 = 244 and blue is 250 - 250 * 11 / 192 = 236.
    EXPECT_EQ(at(6, 10), rgb(244, 244, 236)) << "row 10 of a 23-pixel face";
    // 15 x 15 at (6, 4): the black square lands around the middle.
    EXPECT_EQ(at(13, 11), rgb(0, 0, 0));
    const std::set<Pixel> black = pixelsOf(rgb(0, 0, 0));
    // The square's 4 to 12 span scaled by 15 / 16 covers 3.75 to 11.25, so black may appear only
    // at offsets 3 to 11 from the picture's corner.
    for (const Pixel& p : black) {
        EXPECT_GE(p.first, 6 + 3);
        EXPECT_LT(p.first, 6 + 12);
        EXPECT_GE(p.second, 4 + 3);
        EXPECT_LT(p.second, 4 + 12);
    }
}

TEST_F(PainterRender, DisabledPictureIsAnEngravedGreySilhouette)
{
    m.picture = squareOnMagenta();
    m.enabled = false;
    render(75, 25);
    const Rect r = painter.PictureRect();
    EXPECT_TRUE(pixelsOf(rgb(0, 0, 0)).empty());
    EXPECT_TRUE(pixelsOf(rgb(255, 0, 255)).empty());
    EXPECT_EQ(at(r.left + 8, r.top + 8), rgb(156, 156, 156)) << "dark where the picture is black";
    EXPECT_EQ(at(r.left + 3, r.top + 3), rgb(228, 228, 228)) << "light edge up and left";
    // Transparent parts of the silhouette keep the flat disabled face 231, 231, 219.
    EXPECT_EQ(at(r.left + 1, r.top + 1), rgb(231, 231, 219)) << "transparent area keeps the face";
}

TEST_F(PainterRender, IconBlendsByAlphaAndPicturelessLaysOutWithoutOne)
{
    raster::Bitmap colour(16, 16, raster::PixelFormat::Color32, rgb(0, 0, 255));
    std::vector<std::uint8_t> alpha(256, 0);
    // Only the top eight rows are opaque, so the blue shows at offset row 2 and the face shows
    // through at row 12.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            alpha[static_cast<std::size_t>(y * 16 + x)] = 255;
    m.picture = raster::Picture::fromIcon(std::move(colour), std::move(alpha));
    render(75, 30);
    EXPECT_EQ(painter.PictureKind(), KindIcon);
    const Rect r = painter.PictureRect();
    EXPECT_EQ(at(r.left + 5, r.top + 2), rgb(0, 0, 255));
    EXPECT_NE(at(r.left + 5, r.top + 12), rgb(0, 0, 255));

    m.picture.reset();
    render(75, 30);
    EXPECT_EQ(painter.PictureWidth() + painter.PictureHeight(), 0);
    // Without a picture the rectangle starts at the 6 and 4 margins with zero right and bottom,
    // and both sizes are zero.
    EXPECT_EQ(painter.PictureRect(), (Rect{6, 4, 0, 0}));
}

TEST_F(PainterRender, StretchedPictureCoversTheButton)
{
    raster::Bitmap b(4, 4, raster::PixelFormat::Color32, rgb(0, 128, 0));
    b.setPixel(0, 0, rgb(1, 1, 1)); // the transparent colour: only this corner
    m.picture = raster::Picture::fromBitmap(std::move(b));
    m.picturePixelSize = 40;
    render(60, 20);
    EXPECT_EQ(at(30, 10), rgb(0, 128, 0));
    EXPECT_EQ(at(59, 19), rgb(0, 128, 0));
    m.stateFlags = Pressed | Hovered;
    render(60, 20);
    // When pushed in, the stretched picture moves one pixel right and down, which uncovers the
    // outer ring at column 0.
    EXPECT_EQ(at(0, 10), kOuter) << "pushed in, the picture starts at (1, 1)";
    EXPECT_EQ(at(1, 10), rgb(0, 128, 0));
}

TEST_F(PainterRender, ReleaseLeavesNothingAndRepaintIsSafeAfterIt)
{
    render(91, 21);
    painter.release();
    EXPECT_EQ(painter.backBuffer(), nullptr);
    EXPECT_EQ(painter.bufferDC(), nullptr);
    painter.paintButton(m, env); // nothing to paint into
    // The target is filled with 9, 9, 9 so that any copy from the released painter would show.
    raster::DeviceContext target(raster::Bitmap::create(91, 21, raster::PixelFormat::Color32, rgb(9, 9, 9)));
    painter.copyToSurface(target);
    EXPECT_EQ(target.getPixel(45, 10), rgb(9, 9, 9));
}

TEST_F(PainterRender, CopyToSurfaceIsAPlainCopyOfTheBackBuffer)
{
    render(91, 21);
    raster::DeviceContext target(raster::Bitmap::create(91, 21));
    painter.copyToSurface(target);
    // The whole target equals the back buffer, pixel for pixel.
    EXPECT_EQ(*target.bitmap(), *buffer);
}

TEST_F(PainterRender, UnknownStyleLeavesTheBackBufferAsItWas)
{
    render(91, 21);
    // Copied by value, since buffer shares the painter's bitmap and would show any change
    // paintButton made.
    const raster::Bitmap before = *buffer;
    m.buttonStyle = 5;
    m.stateFlags = Hovered;
    m.hoverTimerActive = true;
    painter.paintButton(m, env);
    EXPECT_EQ(*painter.backBuffer(), before);
}

} // namespace
} // namespace brimora::button

namespace brimora::button {
namespace {

TEST_F(PainterRender, FittedPictureKeepsItsProportionsAndIsCentred)
{
    raster::Bitmap b(16, 8, raster::PixelFormat::Color32, rgb(0, 128, 0));
    b.setPixel(0, 0, rgb(255, 0, 255));
    m.picture = raster::Picture::fromBitmap(std::move(b));
    m.picturePixelSize = 48;
    render(100, 44);
    // k = min((100 - 12) / 16, (44 - 12) / 8) = 4: 64 x 32 at ((100 - 64) \ 2, (44 - 32) \ 2).
    const RgbColor green = rgb(0, 128, 0);
    // Source pixel (0, 0) becomes a 4 x 4 block at columns 18 to 21, so 22 is the first green
    // column on row 6.
    EXPECT_NE(at(18, 6), green) << "the transparent corner";
    EXPECT_EQ(at(22, 6), green);
    EXPECT_EQ(at(81, 37), green);
    EXPECT_NE(at(17, 20), green);
    EXPECT_NE(at(82, 20), green);
    EXPECT_NE(at(50, 5), green);
    EXPECT_NE(at(50, 38), green);
}

TEST_F(PainterRender, FontPreparationFollowsThePointSizeAndOnlyItChangesTheFont)
{
    render(91, 21);
    EXPECT_EQ(painter.bufferDC()->font().logical().height, -11) << "Verdana 8.25 pt at 15 twips";
    m.font.pointSize = 12;
    m.font.bold = true;
    painter.prepareResources(Resource::Font, m, env);
    // At 15 twips per pixel there are 96 pixels per inch, so 12 pt gives 12 * 96 / 72 = 16 pixels,
    // just as 8.25 pt gives 11.
    EXPECT_EQ(painter.bufferDC()->font().logical().height, -16);
    EXPECT_GE(painter.bufferDC()->font().logical().weight, 700);
    m.font.pointSize = 20;
    m.backColor = OleColor(rgb(0, 0, 0));
    // The point size changes here but only the colours are prepared, so the font must stay at the
    // 12-pt height.
    painter.prepareResources(Resource::BackColor, m, env);
    EXPECT_EQ(painter.bufferDC()->font().logical().height, -16) << "the colours leave the font alone";
    // The face of black is 48, 48, 0, as in the gradient test.
    EXPECT_EQ(painter.FaceColor(), rgb(48, 48, 0));
}

TEST_F(PainterRender, OutlinedOvalLeavesNoRimPixelUnpainted)
{
    for (auto [w, h] : {std::pair{60, 30}, {75, 25}, {91, 21}}) {
        // A plain oval first fills the rim with its light ramp; the outlined
        // shape on the same back buffer must cover all of it.
        m.buttonShape = ShapeOval;
        render(w, h);
        m.buttonShape = ShapeOvalOutlined;
        // No discard or prepareSurface here, so the outlined oval paints over the plain oval's
        // frame in the same bitmap.
        const OutlineResult r = painter.buildOutline(m, w, h);
        painter.layoutContent(m, true);
        painter.paintButton(m, env);
        buffer = painter.backBuffer();
        // The rim is the window ellipse minus the face clip, the ring of pixels the outline alone
        // must cover.
        const raster::Region rim =
            raster::Region::combine(*r.windowRegion, *painter.FaceClipRegion(), raster::CombineMode::Diff);
        int unpainted = 0;
        for (const Rect& box : rim.rects())
            for (int y = box.top; y < std::min(box.bottom, h); ++y)
                for (int x = box.left; x < std::min(box.right, w); ++x)
                    unpainted += at(x, y) != rgb(0, 0, 0);
        EXPECT_EQ(unpainted, 0) << w << "x" << h;
    }
}

TEST_F(PainterRender, DoublePipeDrawsTwoLinesAndNeverShows)
{
    m.caption = "Um||Dois";
    render(91, 50);
    const int line = painter.bufferDC()->textMetrics().height;
    const Rect r = painter.CaptionRect();
    EXPECT_EQ(r.height(), 2 * line);
    int top = 0, bottom = 0;
    for (const Pixel& p : pixelsOf(rgb(0, 0, 0)))
        (p.second < r.top + line ? top : bottom) += 1;
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom, 0);

    // The same words on one line are wider than either line alone.
    m.caption = "Um Dois";
    // Width 200 keeps the single line from being cut back to the content area; a cut-back width
    // would make the width comparison meaningless.
    render(200, 50);
    EXPECT_EQ(painter.CaptionRect().height(), line);
    EXPECT_GT(painter.CaptionRect().width(), r.width());
}

} // namespace
} // namespace brimora::button
