#pragma once

#include <string_view>

// The names under which the button stores its properties and reports their
// changes to the host. Stored files and containers know these spellings, so
// they never change; everything that names a property uses this table.
namespace brimora::button::keys {

inline constexpr std::string_view Caption = "Caption";
inline constexpr std::string_view CaptionAlign = "CapAlign";
inline constexpr std::string_view ButtonStyle = "BackStyle";
inline constexpr std::string_view ButtonShape = "Shape";
inline constexpr std::string_view Font = "Font";
inline constexpr std::string_view ForeColor = "cFore";
inline constexpr std::string_view HoverForeColor = "cFHover";
inline constexpr std::string_view HoverBackColor = "cBHover";
// Files written so far carry the hover back colour as "cBhover". The bag
// matches keys without regard to case, so reading finds it either way; the
// write keeps the old spelling so that saved forms stay byte for byte as
// they were.
inline constexpr std::string_view HoverBackColorWritten = "cBhover";
inline constexpr std::string_view ShowFocusRect = "Focus";
inline constexpr std::string_view HoverColorLocks = "LockHover";
inline constexpr std::string_view GradientColor = "cGradient";
inline constexpr std::string_view GradientMode = "Gradient";
inline constexpr std::string_view CaptionStyle = "CapStyle";
inline constexpr std::string_view Mode = "Mode";
inline constexpr std::string_view Value = "Value";
inline constexpr std::string_view PictureAlign = "ImgAlign";
inline constexpr std::string_view Picture = "Image";
inline constexpr std::string_view PictureSize = "ImgSize";
inline constexpr std::string_view Enabled = "Enabled";
inline constexpr std::string_view BackColor = "cBack";
inline constexpr std::string_view MousePointer = "mPointer";
inline constexpr std::string_view MouseIcon = "mIcon";

// Every key the button stores, in the order it writes them.
inline constexpr std::string_view All[] = {
    Caption,        CaptionAlign,   ButtonStyle,   ButtonShape,     Font,          ForeColor,
    HoverForeColor, HoverBackColor, ShowFocusRect, HoverColorLocks, GradientColor, GradientMode,
    CaptionStyle,   Mode,           Value,         PictureAlign,    Picture,       PictureSize,
    Enabled,        BackColor,      MousePointer,  MouseIcon};

} // namespace brimora::button::keys
