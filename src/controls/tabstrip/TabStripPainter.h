#pragma once

#include "common/OleColor.h"
#include "controls/host/PaintEnvironment.h"
#include "controls/tabstrip/TabStripLayout.h"
#include "controls/tabstrip/TabStripModel.h"
#include "platform/raster/DeviceContext.h"
#include "platform/raster/Font.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brimora::tabstrip {

// What one paint of the top layout needs, taken from the model and the
// host's paint environment at paint time: system colours are resolved
// here, so the stored properties keep them unresolved and a changed system
// colour shows at the next paint.
struct TabStripSnapshot {
    struct Tab {
        std::string caption;
        std::int32_t width = 0;
        PicturePtr picture;
    };

    int width = 0; // client size in pixels
    int height = 0;
    std::int32_t tabHeight = 0;
    std::int32_t selected = 0; // in 1..tabs.size() when there are tabs
    std::int32_t hotTab = 0;
    bool hasFocus = false;
    RgbColor backColor;
    RgbColor foreColor;
    RgbColor foreColorActive;
    RgbColor foreColorHot;
    RgbColor frameColor;
    OleColor maskColor;
    raster::FontDesc font;
    std::vector<Tab> tabs;
    // The screen painted for (font height, picture sizes) and the table
    // the mask colour resolves in.
    raster::ScreenMetrics screen;
    SystemColors systemColors = classicSystemColors();

    // The snapshot of a model on a client of the given size. A selection
    // outside 1..NumberOfTabs is taken to the nearest tab; the caller stores
    // that back (see selectionToPaint).
    static TabStripSnapshot of(const TabStripModel& model, const raster::FontDesc& font, int width, int height,
                               const host::PaintEnvironment& env);
};

// The selection a paint shows: 0 with no tabs, otherwise the stored one
// brought into 1..numberOfTabs (0, the "none chosen yet" of a fresh
// control, becomes tab 1).
std::int32_t selectionToPaint(std::int32_t selectedTab, std::int32_t numberOfTabs);

// The colours of the band along the top of the focused and of the hot tab,
// top line first.
inline constexpr RgbColor kBandColors[3] = {rgb(232, 144, 40), rgb(255, 208, 56), rgb(255, 200, 56)};

// The unselected tabs' shading runs from BackColor darkened by this much at
// the bottom to BackColor lightened at the top, over TabHeight - 5 steps.
inline constexpr int kShadeDarken = -15;
inline constexpr int kShadeLighten = 5;
inline constexpr int kShadeStepsBelowHeight = 5;

// Captions start this far right of the tab plus the picture's width;
// pictures this far right of the tab.
inline constexpr int kCaptionIndent = 8;
inline constexpr int kPictureIndent = 4;

// The width and height of a picture in fractional pixels of the screen
// (0 for none), from its size in hundredths of a millimetre.
struct PictureSize {
    float x = 0;
    float y = 0;
};
PictureSize GetPictureSize(const PicturePtr& picture, const raster::ScreenMetrics& screen);

// One full paint of the top layout onto dc: background, body frame, tab
// outlines, shading, the raised selected tab with its focus band, the hot
// band, pictures and captions. Returns the layout it painted.
TabStripLayout DrawTabTop(raster::DeviceContext& dc, const TabStripSnapshot& snapshot);

} // namespace brimora::tabstrip
