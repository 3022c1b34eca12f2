#pragma once

namespace brimora::raster {

// What the drawing code knows of the screen. Process-wide; the host sets it
// from the real screen, tests set what they need.
struct ScreenMetrics {
    int width = 1024; // pixels
    int height = 768; // pixels
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
};

const ScreenMetrics& screenMetrics();
void setScreenMetrics(const ScreenMetrics& metrics);
void resetScreenMetrics(); // back to the defaults above

// Hundredths of a millimetre <-> pixels on the current screen, rounded to
// nearest (ties to even). 16 pixels at 15 twips per pixel are 423.
int himetricToPixelsX(int himetric);
int himetricToPixelsY(int himetric);
int pixelsToHimetricX(int pixels);
int pixelsToHimetricY(int pixels);

} // namespace brimora::raster
