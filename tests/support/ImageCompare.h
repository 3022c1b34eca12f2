#pragma once

#include "common/OleColor.h"
#include "platform/raster/Bitmap.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// What a failed picture test leaves beside the build, so the picture can be
// looked at instead of guessed from a pixel number.
namespace brimora::testing {

// On a failed test, keep the picture beside the build.
inline void keepImageOnFailure(const brimora::raster::Bitmap& bitmap, const std::string& name)
{
    if (!::testing::Test::HasFailure())
        return;
    const std::string path = std::string(BRIMORA_BINARY_DIR) + "/" + name + ".actual.png";
    if (bitmap.savePng(path))
        ADD_FAILURE() << "actual image written to " << path;
}

// The same for a window's picture as Qt renders it.
inline void keepImageOnFailure(const QImage& image, const std::string& name)
{
    if (!::testing::Test::HasFailure())
        return;
    const std::string path = std::string(BRIMORA_BINARY_DIR) + "/" + name + ".actual.png";
    if (image.save(QString::fromStdString(path), "PNG"))
        ADD_FAILURE() << "actual image written to " << path;
}

// Compares two pictures; on a difference keeps the actual one and a
// difference image (the pixels that differ in magenta on grey) beside the
// build.
inline ::testing::AssertionResult samePicture(const brimora::raster::Bitmap& actual,
                                              const brimora::raster::Bitmap& expected, const std::string& name)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    if (actual.width() != expected.width() || actual.height() != expected.height())
        return ::testing::AssertionFailure() << name << ": sizes differ";
    brimora::raster::Bitmap diff(actual.width(), actual.height(), brimora::raster::PixelFormat::Color32,
                                 brimora::rgb(128, 128, 128));
    int count = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                diff.setPixel(x, y, brimora::rgb(255, 0, 255));
                ++count;
            }
    const std::string base = std::string(BRIMORA_BINARY_DIR) + "/" + name;
    actual.savePng(base + ".actual.png");
    diff.savePng(base + ".diff.png");
    return ::testing::AssertionFailure() << name << ": " << count << " pixels differ; see " << base
                                         << ".actual.png and .diff.png";
}

} // namespace brimora::testing
