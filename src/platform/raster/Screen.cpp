/*
 * Converts between hundredths of a millimetre and screen pixels on either axis, using that axis's
 * twips-per-pixel from the ScreenMetrics passed in, and rounds both directions to the nearest
 * whole number.
 */
#include "platform/raster/Screen.h"

#include "common/Rounding.h"

namespace brimora::raster {

namespace {

// 1440 twips to the inch, 2540 hundredths of a millimetre to the inch.
int toPixels(int himetric, int twipsPerPixel)
{
    // At 15 twips per pixel, 423 gives 423 * 1440 / 38100 = 15.99, which rounds to 16.
    return roundToInt(static_cast<double>(himetric) * 1440.0 / (2540.0 * twipsPerPixel));
}
int toHimetric(int pixels, int twipsPerPixel)
{
    return roundToInt(static_cast<double>(pixels) * twipsPerPixel * 2540.0 / 1440.0);
}
} // namespace

int himetricToPixelsX(int himetric, const ScreenMetrics& screen)
{
    return toPixels(himetric, screen.twipsPerPixelX);
}
int himetricToPixelsY(int himetric, const ScreenMetrics& screen)
{
    return toPixels(himetric, screen.twipsPerPixelY);
}
int pixelsToHimetricX(int pixels, const ScreenMetrics& screen)
{
    return toHimetric(pixels, screen.twipsPerPixelX);
}
int pixelsToHimetricY(int pixels, const ScreenMetrics& screen)
{
    return toHimetric(pixels, screen.twipsPerPixelY);
}

} // namespace brimora::raster
