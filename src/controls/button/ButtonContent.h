#pragma once

#include "common/Rect.h"

#include <functional>
#include <string>
#include <string_view>

namespace brimora::button {

// The horizontal extent the caption and the picture may use.
struct ContentArea {
    int ContentLeft = 0;
    int ContentWidth = 0;
    int ContentRight = 0;
};
ContentArea contentArea(int buttonShape, int width, int BottomLeftX, int TopRightX);

// The caption as drawn: every "||" becomes a line break.
std::string captionText(std::string_view caption);

// Measures text word-wrapped in a box of the given width and height (the
// box's origin at 0, 0) and returns the box with its right set to the widest
// line and its bottom to the text's height.
using MeasureText = std::function<Rect(const std::string& text, int boxWidth, int boxHeight)>;

// Everything LayoutContent reads.
struct LayoutInput {
    int buttonShape = 0;
    int width = 0;
    int height = 0;
    int BottomLeftX = 0;
    int TopRightX = 0;
    std::string caption;
    int captionAlign = 2;
    int captionStyle = 0;
    int pictureAlign = 0;
    int picturePixelSize = 16; // 0 counts as 16
    bool picturePresent = false;
};

struct ContentLayout {
    ContentArea area;
    Rect CaptionRect;
    Rect PictureRect;
};
ContentLayout layoutContentRects(const LayoutInput& in, const MeasureText& measure);

} // namespace brimora::button
