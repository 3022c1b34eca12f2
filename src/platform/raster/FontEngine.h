#pragma once

#include "platform/raster/Font.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brimora::raster {

// A text laid out for one rectangle width and format: lines and, when asked
// for, the glyph pixels as horizontal runs, all relative to the rectangle's
// top-left corner before any vertical placement.
struct TextLayout {
    struct Line {
        int x = 0; // after horizontal alignment
        int y = 0;
        int width = 0;
    };
    struct Run {
        int y;
        int left;  // inclusive
        int right; // exclusive
    };
    std::vector<Line> lines;
    int width = 0;  // widest line
    int height = 0; // line count x line height
    std::vector<Run> runs;
};

// Internal to the raster layer: one per distinct LogicalFont, shared by
// every Font made from it. Owns the glyph source (a Qt font, kept out of
// this header) and a bounded cache of layouts.
class FontEngine {
public:
    explicit FontEngine(const LogicalFont& logical);
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    const LogicalFont& logical() const { return m_logical; }
    int pixelSize() const { return m_pixelSize; }
    const TextMetrics& metrics() const { return m_metrics; }
    // The advance of UTF-8 text on one line, prefixes taken as they are.
    int textWidth(std::string_view text) const;

    // The layout of UTF-8 text (format bits as DeviceContext::drawText);
    // rendered = true also produces the glyph runs.
    std::shared_ptr<const TextLayout> layout(std::string_view text, int rectWidth, std::uint32_t format,
                                             bool rendered) const;

    static std::shared_ptr<const FontEngine> get(const LogicalFont& logical);

private:
    struct Face; // the Qt font and its metrics
    std::shared_ptr<TextLayout> build(std::string_view text, int rectWidth, std::uint32_t format, bool rendered) const;

    LogicalFont m_logical;
    std::unique_ptr<const Face> m_face;
    int m_pixelSize = 11;
    TextMetrics m_metrics;
    // Each glyph drawn a second time one pixel to the right: a bold face
    // whose hinted, unsmoothed stems come out one pixel wide (Liberation
    // Sans Bold at 11 pixels) would otherwise read as regular.
    bool m_overstrike = false;

    mutable std::mutex m_mutex;
    mutable std::unordered_map<std::string, std::shared_ptr<const TextLayout>> m_cache;
};

} // namespace brimora::raster
