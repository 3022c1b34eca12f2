#pragma once

#include <cstdint>
#include <memory>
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

// The record a font is created from, field for field what the painters fill
// in. A negative height asks for that many pixels of character (em) height,
// a positive one for that cell height (ascent + descent), 0 for the default.
struct LogicalFont {
    std::string faceName = "Verdana";
    int height = -11;
    int weight = 400; // 0 means regular
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 1;

    friend bool operator==(const LogicalFont&, const LogicalFont&) = default;
};

// -(20 * points) / twipsPerPixel rounded to nearest, ties to even:
// 8.25 points on a 15-twips-per-pixel screen gives -11.
int logicalHeightForPoints(double pointSize, int twipsPerPixelY);

// The logical font a FontDesc stands for (bold forces at least weight 700).
LogicalFont logicalFontFrom(const FontDesc& desc, int twipsPerPixelY);

struct TextMetrics {
    int height = 0; // ascent + descent: the line height of drawn text
    int ascent = 0;
    int descent = 0;
    int averageCharWidth = 0;
    int maxCharWidth = 0;
};

class FontEngine; // glyph source and layout cache, shared by equal fonts

// A created font. A value: copies share one engine (glyphs, metrics and a
// cache of laid-out texts), and equal LogicalFonts share it process-wide,
// so creating the same font again is cheap. Selecting it into a context
// copies the value; there is nothing to delete.
//
// Glyphs come from Qt's font database, which needs the program's GUI
// application object: make it before the first font or context (a new
// DeviceContext makes a font); without one, making a font throws
// std::logic_error.
class Font {
public:
    Font(); // the default: Verdana, height -11
    explicit Font(const LogicalFont& logical);

    const LogicalFont& logical() const;
    int pixelSize() const; // em height in pixels
    TextMetrics metrics() const;

    const FontEngine& engine() const { return *m_engine; }
    friend bool operator==(const Font& a, const Font& b) { return a.m_engine == b.m_engine; }

private:
    std::shared_ptr<const FontEngine> m_engine;
};

} // namespace brimora::raster
