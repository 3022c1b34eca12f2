#pragma once

#include "common/OleColor.h"

#include "platform/raster/Font.h"

#include <QImage>

#include <memory>

#include <string>
#include <utility>
#include <vector>

namespace brimora::raster {
class Picture;
}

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
    RgbColor ambient{0xFFFFFF};
};

// The button's window as an image: its pixels inside the outline, fully
// transparent outside. Throws std::runtime_error naming a bad key or value.
QImage renderGalleryButton(const GalleryButton& button);

// Pieces the button and tab strip sheets share.
namespace gallery {
std::string lower(std::string s);
// NAME[,POINTS][,bold][,italic][,underline]
raster::FontDesc parseFont(const std::string& value);
// A picture file, or @bitmap (16 x 16 on magenta) or @icon (16 x 16 with alpha).
std::shared_ptr<const raster::Picture> parsePicture(const std::string& key, const std::string& value);
std::shared_ptr<const raster::Picture> sampleBitmap();
std::shared_ptr<const raster::Picture> sampleIcon();
bool parseSize(const std::string& text, int& w, int& h);
bool parseHexColour(const std::string& text, RgbColor& colour);
// "--zoom N": a whole number from 1 to 16; throws with the reason otherwise.
int parseZoom(const std::string& text);
// What is left of a gallery command line once its own options are taken:
// the output file, then KEY=VALUE pairs (allowed only when `keyValueOption`
// was given, which the message names), and nothing else. Throws with the
// reason for an unknown option or a stray word.
void takeOperand(const std::string& arg, std::string& out, std::vector<std::pair<std::string, std::string>>& properties,
                 bool keyValuesAllowed, const char* keyValueOption);
// Writes the PNG enlarged `zoom` times; says why on stderr when it cannot.
bool saveImage(const QImage& image, const std::string& out, int zoom);
} // namespace gallery

} // namespace brimora::app
