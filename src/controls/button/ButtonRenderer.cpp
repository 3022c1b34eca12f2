/*
 * Decides how the button looks and draws it into the back buffer. Small pure functions take the
 * model and the derived colours and choose the face colour, the border state and colours, the
 * border points and the oval ring. takeSnapshot gathers all of their results, so ButtonRenderer
 * draws only from the snapshot and never reads the model. PaintButton fills the face first, then
 * draws either the oval ring or the twelve border lines with their corner pixels, and finally the
 * caption and picture.
 */
#include "controls/button/ButtonRenderer.h"

#include "common/Rounding.h"
#include "controls/button/ButtonContent.h"
#include "controls/button/ButtonSurface.h"

#include <algorithm>

namespace brimora::button {

namespace {

constexpr RgbColor kOuterRing = rgb(0, 60, 115);
constexpr RgbColor kOvalDefaultRing = rgb(107, 130, 239);
constexpr RgbColor kOvalHoverRing = rgb(231, 150, 0);

} // namespace

BorderPointList BorderPoints(int buttonShape, int width, int height, int BottomLeftX, int TopRightX)
{
    const int W = width;
    const int H = height;
    // b is 1 for shapes slanted on the left (slant left and parallelogram), and a is 1 for those
    // slanted on the right. They shift the points by the slant.
    const int b = (buttonShape == ShapeSlantLeft || buttonShape == ShapeParallelogram) ? 1 : 0;
    const int a = (buttonShape == ShapeSlantRight || buttonShape == ShapeParallelogram) ? 1 : 0;
    const int L = BottomLeftX;
    const int S = TopRightX;
    BorderPointList p;
    // The points form three nested outlines, indices 0-4, 5-9 and 10-14, plus the bottom edge
    // 14-15. For a rectangle 80 by 24 with L=0 and S=80, the first outline runs (2,21), (2,2),
    // (77,2), (77,21), (1,21).
    p[0] = {L - 4 * b + 2, H - 3};
    p[1] = {2 * b + 2, 2};
    p[2] = {S + 3 * a - 3, 2};
    p[3] = {W - 3 - 3 * a, H - 3};
    p[4] = {L - 4 * b + 1, H - 3};
    p[5] = {p[0].x + b - 1, H - 2};
    p[6] = {p[1].x - b - 1, 1};
    p[7] = {p[2].x - a + 1, 1};
    p[8] = {p[3].x + a + 1, H - 2};
    p[9] = {p[4].x - 1, H - 2};
    p[10] = {L - b, H - 1 + b};
    p[11] = {0, 0};
    p[12] = {S + a - 1, 0};
    p[13] = {W - 1, H - 1 + a};
    p[14] = {L - 2 * b - 1, H - 1};
    p[15] = {W - 1, H - 1};
    return p;
}

FaceChoice chooseFace(const ButtonModel& m, const DerivedColors& colors, const SystemColors& systemColors)
{
    FaceChoice c;
    // Check-box and option modes show the checked face while value is set. Only command mode shows
    // the pressed face, and then only without a gradient.
    if (m.mode > ModeCommand) {
        c.base = m.value ? colors.CheckedFaceColor : colors.FaceColor;
        c.face = c.base;
    } else {
        c.base = colors.FaceColor;
        if (m.pressedLook() && m.gradientMode == GradientNone)
            c.face = colors.PressedFaceColor;
        else if (!m.enabled)
            c.face = TintColor(c.base, -24);
        else
            c.face = c.base;
    }
    if (!m.enabled)
        c.disabledText = TintColor(c.face, -104);
    // With a gradient, the far end is the gradient colour lightened by 48. Without one, the end
    // equals the face, so any later gradient is flat.
    c.gradientEnd =
        m.gradientMode != GradientNone ? TintColor(resolveColor(m.gradientColor, systemColors), 48) : c.face;
    return c;
}

VisualState faceState(const ButtonModel& m)
{
    if (m.pressedLook())
        return VisualPressed;
    if (m.has(ShowAsDefault))
        return VisualDefault;
    return VisualNormal;
}

RgbColor faceFill(const ButtonModel& m, RgbColor face, RgbColor hoverFace)
{
    // The hover face shows only while the hover timer runs. It is not used on a pressed command
    // button or on a checked toggle.
    if (!m.hoverTimerActive)
        return face;
    const bool hoverShows = (m.mode == ModeCommand && !m.pressedLook()) || (m.mode > ModeCommand && !m.value);
    return hoverShows ? hoverFace : face;
}

VisualState borderLook(const ButtonModel& m, VisualState fromFace)
{
    VisualState look = fromFace;
    // A checked toggle, or one held down, gets the pressed border, or the default border if the
    // button is shown as default.
    if ((m.heldDown && m.mode > ModeCommand) || m.value)
        look = m.has(ShowAsDefault) ? VisualDefault : VisualPressed;
    // Hovering without a press wins over everything else. A default border with no focus rectangle
    // falls back to the normal one.
    if (m.has(Hovered) && !m.has(Pressed))
        look = VisualHover;
    else if (look == VisualDefault && !m.showFocusRect)
        look = VisualNormal;
    return look;
}

RgbColor outerRingColor(const ButtonModel& m, RgbColor base)
{
    return m.enabled ? kOuterRing : TintColor(base, -84);
}

BorderColorList BorderColors(const ButtonModel& m, RgbColor base, VisualState look)
{
    BorderColorList c{};
    const auto T = [base](int d) { return std::optional<RgbColor>(TintColor(base, d)); };
    const auto fixed = [](int r, int g, int b) { return std::optional<RgbColor>(rgb(r, g, b)); };
    if (m.enabled) {
        switch (look) {
        case VisualNormal: c = {std::nullopt, T(-10), T(10), T(-24), T(-32), T(-5), T(16), T(-36), T(-48)}; break;
        case VisualDefault:
            c = {std::nullopt,         fixed(181, 209, 240), fixed(189, 215, 247),
                 fixed(181, 209, 240), fixed(140, 174, 231), fixed(140, 174, 231),
                 fixed(191, 223, 255), fixed(140, 174, 231), fixed(107, 130, 239)};
            break;
        case VisualPressed: c = {std::nullopt, T(-22), T(-24), base, T(10), T(-32), T(-32), T(5), T(16)}; break;
        case VisualHover:
            c = {std::nullopt,         fixed(255, 203, 107), fixed(255, 219, 140),
                 fixed(255, 203, 107), fixed(255, 178, 49),  fixed(255, 178, 49),
                 fixed(255, 233, 166), fixed(255, 178, 49),  fixed(231, 150, 0)};
            break;
        }
    }
    const RgbColor outer = outerRingColor(m, base);
    // Entries 9 to 12 are the outermost lines. They always get the dark ring colour, or the base
    // darkened by 84 when disabled.
    for (int i = 9; i <= 12; ++i)
        c[i] = outer;
    return c;
}

std::optional<RgbColor> ovalRingColor(const ButtonModel& m)
{
    // The ring shows only on a button shown as default; hovering turns it orange.
    if (!m.has(ShowAsDefault))
        return std::nullopt;
    if (m.hoverTimerActive)
        return kOvalHoverRing;
    return kOvalDefaultRing;
}

int faceRowDelta(int height, int row)
{
    // Darkens each face row in proportion to its depth, by up to about 25 at the bottom. With
    // height 50, row 20 gives -(25/50)*20 = -10.
    return roundToInt(-(25.0 / height) * row);
}

ButtonSnapshot takeSnapshot(const ButtonModel& m, const DerivedColors& colors, const host::PaintEnvironment& env)
{
    ButtonSnapshot s;
    s.shape = m.buttonShape;
    s.oval = m.isOval();
    s.enabled = m.enabled;
    s.pressedLook = m.pressedLook();
    s.value = m.value;
    s.mode = m.mode;
    s.gradientMode = m.gradientMode;
    // Set when the hover face should replace a gradient. PaintFace uses it only when a gradient is
    // on and the button is not checked.
    s.hoverFaceOverGradient = m.hoverTimerActive && !m.pressedLook() && m.gradientColor != m.hoverBackColor;
    s.face = chooseFace(m, colors, env.colors);
    s.hoverFace = colors.HoverFaceColor;
    s.fill = faceFill(m, s.face.face, s.hoverFace);
    s.ambient = m.ambientBackColor;
    // A disabled button always gets the normal border state; BorderColors then leaves only its
    // outer ring drawn.
    s.borderLook = m.enabled ? borderLook(m, faceState(m)) : VisualNormal;
    s.borderColors = BorderColors(m, s.face.base, s.borderLook);
    s.outerRing = outerRingColor(m, s.face.base);
    s.ovalRing = ovalRingColor(m);
    s.content = contentLook(m, s.face.face, s.face.disabledText, m.value, env.colors);
    s.screen = env.screen;
    return s;
}

void ButtonRenderer::PaintButton()
{
    const ButtonSnapshot& s = m_look;
    raster::DeviceContext* dc = m_surface.dc();
    // Nothing is drawn until prepareSurface has made both the context and the bitmap.
    if (!dc || !m_surface.hasBitmap())
        return;
    const int W = m_surface.width();
    const int H = m_surface.height();
    PaintFace();

    if (s.oval) {
        if (s.ovalRing)
            PaintOvalRing(*s.ovalRing);
    } else {
        PaintBorder(BorderPoints(s.shape, W, H, m_surface.BottomLeftX(), m_surface.TopRightX()), s.borderColors);
        // Inner corner pixels complete the rounded corners beside a straight edge.
        if (m_surface.BottomLeftX() == 0) {
            dc->setPixel(1, H - 2, s.outerRing);
            dc->setPixel(1, 1, s.outerRing);
        }
        if (m_surface.TopRightX() == W) {
            dc->setPixel(W - 2, H - 2, s.outerRing);
            dc->setPixel(W - 2, 1, s.outerRing);
        }
    }
    m_content.PaintContent(s.content, m_surface, m_picture);
}

void ButtonRenderer::PaintFace()
{
    const ButtonSnapshot& s = m_look;
    const int W = m_surface.width();
    const int H = m_surface.height();

    if (s.oval) {
        // The oval's rim lies outside the face clip, so the clip is lifted to draw it and set
        // again for the face fill.
        m_surface.removeClip();
        if (s.shape == ShapeOvalOutlined) {
            m_surface.SelectTool(ToolPen, rgb(0, 0, 0), false, 2);
            outlineEllipse(0, 0, W, H);
        }
        // The plain oval keeps the rim of the last repaint while pressed.
        if (s.shape == ShapeOval || (s.shape == ShapeOvalPlain && !s.pressedLook)) {
            // The rim gradient comes from the ambient colour, made much lighter at one end and
            // slightly darker at the other. A pressed look reverses its direction.
            const RgbColor light = TintColor(s.ambient, 172, false);
            const RgbColor dark = TintColor(s.ambient, -32, false);
            FillGradient(m_surface, s.pressedLook ? GradientBottomToTop : GradientTopToBottom, light, dark, s.screen);
        }
        m_surface.selectFaceClip();
    }

    // A checked button or one without a gradient gets one-pixel rows from 1 to H-1, inset by one
    // column each side and darkened row by row. A disabled command button gets one flat fill
    // instead.
    if (s.value || s.gradientMode == GradientNone) {
        if (s.mode == ModeCommand && !s.enabled) {
            m_surface.FillBox(0, 0, W, H, s.fill);
        } else {
            for (int i = 1; i <= H - 1; ++i)
                m_surface.FillBox(1, i, W - 1, i + 1, TintColor(s.fill, faceRowDelta(H, i)));
        }
    } else if (s.hoverFaceOverGradient) {
        m_surface.FillBox(0, 0, W, H, s.hoverFace);
    } else {
        FillGradient(m_surface, s.gradientMode, s.face.face, s.face.gradientEnd, s.screen);
    }
}

void ButtonRenderer::PaintBorder(const BorderPointList& p, const BorderColorList& colors)
{
    raster::DeviceContext* dc = m_surface.dc();
    static constexpr int kLines[12][2] = {{0, 1}, {1, 2}, {2, 3},   {3, 4},   {5, 6},   {6, 7},
                                          {7, 8}, {8, 9}, {10, 11}, {11, 12}, {12, 13}, {13, 14}};
    std::optional<RgbColor> last;
    // colors[n] colours line n, the segment kLines[n-1]. An empty entry skips the line, and the
    // pen is changed only when the colour differs from the last one drawn.
    for (int n = 1; n <= 12; ++n) {
        const std::optional<RgbColor> colour = colors[n];
        if (!colour)
            continue;
        if (colour != last)
            m_surface.SelectTool(ToolPen, *colour);
        const Point line[2] = {p[kLines[n - 1][0]], p[kLines[n - 1][1]]};
        dc->polyline(line);
        last = colour;
    }
    const Point bottom[2] = {p[14], p[15]};
    dc->polyline(bottom);
}

void ButtonRenderer::PaintOvalRing(RgbColor color)
{
    m_surface.removeClip();
    m_surface.SelectTool(ToolPen, color);
    // For the outlined oval, k=1 pulls the ring box out by one pixel, from (3,3,W-3,H-3) to
    // (2,2,W-2,H-2).
    const int k = m_look.shape == ShapeOvalOutlined ? 1 : 0;
    const int W = m_surface.width();
    const int H = m_surface.height();
    outlineEllipse(3 - k, 3 - k, W - 3 + k, H - 3 + k);
    m_surface.selectFaceClip();
}

void ButtonRenderer::outlineEllipse(int left, int top, int right, int bottom)
{
    // The ring holds every pixel of the filled ellipse that lies outside the
    // ellipse of the box shrunk by the pen width (as the platform draws it)
    // or within pen-width pixels of the edge: the first rule alone leaves
    // gaps where a thin oval runs nearly flat.
    raster::DeviceContext* dc = m_surface.dc();
    const raster::Pen& pen = dc->pen();
    const int w = std::max(pen.width, 1);
    // The region's right and bottom edges are exclusive, so adding 1 keeps the box's own right and
    // bottom pixels inside the ellipse.
    const raster::Region filled = raster::Region::ellipse(left, top, right + 1, bottom + 1);
    raster::Region inner = filled;
    // Each pass keeps only the pixels whose four neighbours are all inside. After w passes, every
    // pixel within w of the edge has been removed.
    for (int i = 0; i < w; ++i) {
        raster::Region eroded = inner;
        eroded.combineWith(inner.translated(1, 0), raster::CombineMode::And);
        eroded.combineWith(inner.translated(-1, 0), raster::CombineMode::And);
        eroded.combineWith(inner.translated(0, 1), raster::CombineMode::And);
        eroded.combineWith(inner.translated(0, -1), raster::CombineMode::And);
        inner = std::move(eroded);
    }
    inner.combineWith(raster::Region::ellipse(left + w, top + w, right - w + 1, bottom - w + 1),
                      raster::CombineMode::And);
    dc->fillRegion(raster::Region::combine(filled, inner, raster::CombineMode::Diff), raster::Brush::solid(pen.color));
}

} // namespace brimora::button
