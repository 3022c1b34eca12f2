#pragma once

#include "platform/raster/DeviceContext.h"
#include "support/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace brimora::raster::test {

// A colour surface of the given size in a fresh context, filled with one
// colour.
struct Canvas {
    std::shared_ptr<Bitmap> bitmap;
    DeviceContext dc;

    Canvas(int width, int height, RgbColor fill = rgb(255, 255, 255), PixelFormat format = PixelFormat::Color32)
        : bitmap(Bitmap::create(width, height, format, fill))
        , dc(bitmap)
    {
    }
    RgbColor at(int x, int y) const { return bitmap->pixel(x, y); }
};

// On a failed test, keep the picture where the test's temporary files go.
inline void keepImageOnFailure(const Bitmap& bitmap, const std::string& name)
{
    if (!::testing::Test::HasFailure())
        return;
    const std::string path = ::testing::TempDir() + name + ".png";
    if (bitmap.savePng(path))
        ADD_FAILURE() << "actual image written to " << path;
}

// "#" for pixels of colour `ink`, "." for anything else, one line per row:
// readable in a failure message.
inline std::string picture(const Bitmap& bitmap, RgbColor ink, int left, int top, int right, int bottom)
{
    std::string out;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            out += bitmap.contains(x, y) && bitmap.pixel(x, y) == ink ? '#' : '.';
        out += '\n';
    }
    return out;
}

} // namespace brimora::raster::test
