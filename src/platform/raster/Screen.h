#pragma once

namespace brimora::raster {

// What the drawing code knows of a screen. There is no current one here:
// whoever draws is handed the screen it draws for.
struct ScreenMetrics {
    int width = 1024; // pixels
    int height = 768; // pixels
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
};

// Hundredths of a millimetre <-> pixels on a screen, rounded to nearest
// (ties to even). 16 pixels at 15 twips per pixel are 423.
int himetricToPixelsX(int himetric, const ScreenMetrics& screen);
int himetricToPixelsY(int himetric, const ScreenMetrics& screen);
int pixelsToHimetricX(int pixels, const ScreenMetrics& screen);
int pixelsToHimetricY(int pixels, const ScreenMetrics& screen);

} // namespace brimora::raster
