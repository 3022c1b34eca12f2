#pragma once

#include <cmath>

#include <QRect>

namespace brimora::window {

// The window is laid out in twips; widgets live in logical pixels. On a
// scaled screen Qt multiplies logical pixels by the device pixel ratio, so
// the layout keeps its proportions and only the twips per pixel of the
// screen's logical DPI matter here.
inline int twipsToPixels(int twips, int twipsPerPixel)
{
    return static_cast<int>(std::nearbyint(static_cast<double>(twips) / twipsPerPixel));
}

inline QRect twipsRect(int left, int top, int width, int height, int twipsPerPixel)
{
    return QRect(twipsToPixels(left, twipsPerPixel), twipsToPixels(top, twipsPerPixel),
                 twipsToPixels(width, twipsPerPixel), twipsToPixels(height, twipsPerPixel));
}

// A font's pixel height at the screen's twips per pixel: 8.25 points is
// 11 pixels at 15 twips per pixel.
inline int pointsToPixels(double points, int twipsPerPixel)
{
    return static_cast<int>(std::nearbyint(points * 20.0 / twipsPerPixel));
}

} // namespace brimora::window
