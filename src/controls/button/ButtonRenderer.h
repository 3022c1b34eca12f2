#pragma once

#include "common/OleColor.h"
#include "common/Rect.h"
#include "controls/button/ButtonColors.h"
#include "controls/button/ButtonContent.h"
#include "controls/button/ButtonModel.h"
#include "controls/host/PaintEnvironment.h"

#include <array>
#include <cstdint>
#include <optional>

namespace brimora::button {

// The look of the border of the rectangular and slanted shapes.
enum VisualState : int { VisualNormal = 0, VisualDefault = 1, VisualPressed = 2, VisualHover = 3 };

// P0..P15 of the three border rings, from the outline values.
using BorderPointList = std::array<Point, 16>;
BorderPointList BorderPoints(int buttonShape, int width, int height, int BottomLeftX, int TopRightX);

// Entries 1..12 (index 0 unused), each a colour or none for a line left
// undrawn.
using BorderColorList = std::array<std::optional<RgbColor>, 13>;

// The colours one repaint works with, chosen from the model's state.
struct FaceChoice {
    RgbColor base;
    RgbColor face;
    RgbColor disabledText; // 0 while enabled
    RgbColor gradientEnd;
};
FaceChoice chooseFace(const ButtonModel& m, const DerivedColors& colors, const SystemColors& systemColors);

// The state PaintFace starts the border from: pressed, default or normal.
VisualState faceState(const ButtonModel& m);

// What the face is filled from: the hover face while hovering an unpressed
// command button or an unchecked check/option button, else the face.
RgbColor faceFill(const ButtonModel& m, RgbColor face, RgbColor hoverFace);

// The border look of an enabled button, from the state PaintFace returned.
VisualState borderLook(const ButtonModel& m, VisualState fromFace);

// The outer ring's colour: fixed while enabled, a shade of the base when not.
RgbColor outerRingColor(const ButtonModel& m, RgbColor base);

// Entries 1..12 for an enabled button in a look, or for a disabled one
// (look ignored): the inner rings undrawn and the outer ring shaded.
BorderColorList BorderColors(const ButtonModel& m, RgbColor base, VisualState look);

// Colour of an oval's ring, or none when no ring shows.
std::optional<RgbColor> ovalRingColor(const ButtonModel& m);

// Shade delta of face row i (1..H-1): round(-(25 / H) * i), halves to even.
int faceRowDelta(int height, int row);

class ButtonSurface;

// Everything one repaint draws, worked out from the model, the derived
// colours and the host's paint environment before any drawing starts, so
// that the drawing reads nothing else.
struct ButtonSnapshot {
    // The look.
    ButtonOutline shape = ShapeRectangle;
    bool oval = false;
    bool enabled = true;
    bool pressedLook = false;
    bool value = false;
    ButtonMode mode = ModeCommand;
    GradientDirection gradientMode = GradientNone;
    // While hovering an unpressed button whose gradient and hover colours
    // differ, the hover face covers the gradient.
    bool hoverFaceOverGradient = false;
    // The resolved colours.
    FaceChoice face;
    RgbColor fill; // the face rows' colour: the face or the hover face
    RgbColor hoverFace;
    RgbColor ambient;
    VisualState borderLook = VisualNormal;
    BorderColorList borderColors{};
    RgbColor outerRing;
    std::optional<RgbColor> ovalRing;
    // The caption and the picture.
    ContentLook content;
    // The screen painted for: gradients band by its size.
    raster::ScreenMetrics screen;
};
ButtonSnapshot takeSnapshot(const ButtonModel& m, const DerivedColors& colors, const host::PaintEnvironment& env);

// The repaint of ButtonStyle 2 into the back buffer, from a snapshot.
class ButtonRenderer {
public:
    ButtonRenderer(const ButtonSnapshot& look, ButtonSurface& surface, ButtonContent& content,
                   const PictureInfo& picture)
        : m_look(look)
        , m_surface(surface)
        , m_content(content)
        , m_picture(picture)
    {
    }

    void PaintButton();
    void PaintFace();
    void PaintBorder(const BorderPointList& points, const BorderColorList& colors);
    void PaintOvalRing(RgbColor color);

private:
    void outlineEllipse(int left, int top, int right, int bottom);

    const ButtonSnapshot& m_look;
    ButtonSurface& m_surface;
    ButtonContent& m_content;
    const PictureInfo& m_picture;
};

} // namespace brimora::button
