#pragma once

#include "common/OleColor.h"

#include <QImage>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brimora::app {

// `brimora gallery --tabs OUT.png` and `brimora gallery --tabstrip ...`:
// renders tab strips to a PNG. argv[0] is "gallery".
int runTabsGallery(int argc, char** argv);

struct GalleryPoint {
    float x = 0;
    float y = 0;
};

// One tab strip as a host shows it: loaded from its stored property keys
// (a new instance when there are none), sized, then given the focus, the
// pointer and a press through the host, in that order.
struct GalleryTabStrip {
    std::vector<std::pair<std::string, std::string>> properties; // stored key, value text
    int width = 367;
    int height = 230;
    bool focus = false;
    std::optional<GalleryPoint> hover;
    std::optional<GalleryPoint> press;
    RgbColor ambient{0xF0F0F0}; // the container's colour
};

// The strip's surface as an image. Throws std::runtime_error naming a key
// that is no stored key of the strip or a value that does not fit it.
QImage renderGalleryTabStrip(const GalleryTabStrip& strip);

} // namespace brimora::app
