#pragma once

#include "common/OleColor.h"

#include <QImage>

#include <string>
#include <utility>
#include <vector>

namespace brimora::app {

// `brimora gallery ...`: renders push buttons to a PNG. argv[0] is "gallery".
//   brimora gallery OUT.png
//   brimora gallery --one [--size WxH] [--look normal|hover|pressed|default]
//                   [--ambient RRGGBB] OUT.png KEY=VALUE ...
int runGallery(int argc, char** argv);

// One button as a host shows it: loaded from its stored property keys and
// brought into a look through the host's own input and ambient paths.
struct GalleryButton {
    std::vector<std::pair<std::string, std::string>> properties; // stored key, value text
    int width = 91;
    int height = 21;
    std::string look = "normal"; // normal, hover, pressed or default
    RgbColor ambient = 0xFFFFFF;
};

// The button's window as an image: its pixels inside the outline, fully
// transparent outside. Throws std::runtime_error naming a bad key or value.
QImage renderGalleryButton(const GalleryButton& button);

} // namespace brimora::app
