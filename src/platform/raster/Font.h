#pragma once

#include <string>

namespace brimora::raster {

// A font as hosts and property bags hold it: what a logical font is made from.
struct FontDesc {
    std::string name = "Verdana";
    double pointSize = 8.25;
    int weight = 400; // 400 regular, 700 bold
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;

    friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

} // namespace brimora::raster
