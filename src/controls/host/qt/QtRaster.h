#pragma once

#include <QImage>
#include <QRegion>

namespace brimora::raster {
class Bitmap;
class Picture;
class Region;
} // namespace brimora::raster

namespace brimora::host {

// The drawing layer's pictures and shapes as Qt shows them. The raster
// layer itself names no Qt type: these are the host's bridge.

// Format_RGB32 (a Mono1 bitmap shows black and white).
QImage toQImage(const raster::Bitmap& bitmap);
// Format_ARGB32, fully transparent outside `visible` (a window's shape):
// the surface as its window shows it.
QImage toQImage(const raster::Bitmap& bitmap, const raster::Region& visible);
// Format_ARGB32 (alpha 255 for a bitmap picture).
QImage toQImage(const raster::Picture& picture);
QRegion toQRegion(const raster::Region& region);

} // namespace brimora::host
