#pragma once

#include "common/OleColor.h"
#include "platform/raster/Font.h"

#include <cstdint>
#include <memory>
#include <string>

namespace brimora::raster {
class Picture;
}

namespace brimora::button {

enum ButtonMode : std::int32_t { ModeCommand = 0, ModeCheckBox = 1, ModeOption = 2 };
enum CaptionAlignment : std::int32_t { CaptionLeft = 0, CaptionRight = 1, CaptionCenter = 2 };
enum CaptionEffect : std::int32_t { CaptionFlat = 0, CaptionEmbossed = 1, CaptionEngraved = 2 };
enum ButtonOutline : std::int32_t {
    ShapeRectangle = 0,
    ShapeSlantLeft = 1,
    ShapeSlantRight = 2,
    ShapeParallelogram = 3,
    ShapeOval = 4,
    ShapeOvalPlain = 5,
    ShapeOvalOutlined = 6,
};
enum PictureAlignment : std::int32_t {
    PictureLeftEdge = 0,
    PictureLeftOfCaption = 1,
    PictureRightEdge = 2,
    PictureRightOfCaption = 3,
    PictureTopCenter = 4,
    PictureBottomCenter = 5,
};
enum PictureSizing : std::int32_t {
    Picture16 = 0,
    Picture24 = 1,
    Picture32 = 2,
    PictureStretch = 3,
    PictureFit = 4,
};
enum GradientDirection : std::int32_t {
    GradientNone = 0,
    GradientLeftToRight = 1,
    GradientRightToLeft = 2,
    GradientTopToBottom = 3,
    GradientBottomToTop = 4,
};
enum HoverLock : std::int32_t { LockBoth = 0, LockForeColor = 1, LockBackColor = 2, LockNone = 3 };

// The only ButtonStyle the button draws; every other value is refused.
inline constexpr std::int32_t kDrawnButtonStyle = 2;

// The mouse button that presses, clicks and drags the button.
inline constexpr std::int16_t kLeftButton = 1;

// PicturePixelSize, the stored size code of the picture: the square sizes
// up to kLargestSquarePicture are drawn beside the caption; the stretched
// and fitted codes cover the face instead.
inline constexpr std::int16_t kDefaultPictureCode = 16;
inline constexpr std::int16_t kLargestSquarePicture = 32;
inline constexpr std::int16_t kStretchedPictureCode = 40;
inline constexpr std::int16_t kFittedPictureCode = 48;
constexpr std::int16_t pictureCodeOf(std::int32_t sizing)
{
    return static_cast<std::int16_t>(8 * sizing + 16);
}
constexpr std::int32_t sizingOf(std::int16_t code)
{
    return code / 8 - 2;
}

// Bits of StateFlags.
enum StateFlag : std::uint16_t { ShowAsDefault = 1, Pressed = 2, Hovered = 4 };

// Everything the button's behaviour and its painters share. The input,
// hover and persistence code write it; the painters only read it. The
// values the host keeps (enabled, caption colour, font) are mirrored here
// by the button before each repaint so that painting needs no host.
struct ButtonModel {
    // Public properties kept by the button.
    std::int32_t buttonStyle = kDrawnButtonStyle;
    ButtonMode mode = ModeCommand;
    bool value = false;
    std::string caption;
    // The enumerations hold whatever a stored file gave them: loading checks
    // no range, and a value outside the names draws as the code says.
    CaptionAlignment captionAlign = CaptionCenter;
    CaptionEffect captionStyle = CaptionFlat;
    ButtonOutline buttonShape = ShapeRectangle;
    std::shared_ptr<const raster::Picture> picture;
    PictureAlignment pictureAlign = PictureLeftEdge;
    bool showFocusRect = true;
    OleColor backColor = kSysButtonFace; // stored as the setters leave it, see BackColor
    OleColor gradientColor;
    GradientDirection gradientMode = GradientNone;
    HoverLock hoverColorLocks = LockBoth;
    OleColor hoverForeColor = kSysButtonText;
    OleColor hoverBackColor = kSysButtonFace;

    // Host-held values, mirrored.
    bool enabled = true;
    OleColor foreColor = kSysButtonText;
    raster::FontDesc font;

    // Private state.
    std::uint16_t stateFlags = 0;
    bool hoverTimerActive = false;
    bool heldDown = false;
    std::int16_t lastMouseButton = 0;
    bool drawingDelayed = false;
    RgbColor ambientBackColor = rgb(255, 255, 255);
    std::int16_t picturePixelSize = 0; // 0 on a new instance, read as 16

    bool has(StateFlag f) const { return (stateFlags & f) != 0; }
    bool pressedLook() const { return has(Pressed) && has(Hovered); }
    std::int16_t pictureCode() const { return picturePixelSize == 0 ? kDefaultPictureCode : picturePixelSize; }
    bool isOval() const { return buttonShape >= ShapeOval && buttonShape <= ShapeOvalOutlined; }
};

} // namespace brimora::button
