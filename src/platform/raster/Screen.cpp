#include "platform/raster/Screen.h"

#include "common/Rounding.h"

namespace brimora::raster {

namespace {
ScreenMetrics& current()
{
    static ScreenMetrics metrics;
    return metrics;
}

// 1440 twips to the inch, 2540 hundredths of a millimetre to the inch.
int toPixels(int himetric, int twipsPerPixel)
{
    return roundToInt(static_cast<double>(himetric) * 1440.0 / (2540.0 * twipsPerPixel));
}
int toHimetric(int pixels, int twipsPerPixel)
{
    return roundToInt(static_cast<double>(pixels) * twipsPerPixel * 2540.0 / 1440.0);
}
} // namespace

const ScreenMetrics& screenMetrics()
{
    return current();
}
void setScreenMetrics(const ScreenMetrics& metrics)
{
    current() = metrics;
}
void resetScreenMetrics()
{
    current() = ScreenMetrics{};
}

int himetricToPixelsX(int himetric)
{
    return toPixels(himetric, current().twipsPerPixelX);
}
int himetricToPixelsY(int himetric)
{
    return toPixels(himetric, current().twipsPerPixelY);
}
int pixelsToHimetricX(int pixels)
{
    return toHimetric(pixels, current().twipsPerPixelX);
}
int pixelsToHimetricY(int pixels)
{
    return toHimetric(pixels, current().twipsPerPixelY);
}

} // namespace brimora::raster
