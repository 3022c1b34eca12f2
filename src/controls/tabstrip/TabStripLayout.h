#pragma once

#include "common/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace brimora::tabstrip {

// Where the tabs of the top layout lie, worked out once per paint. The
// painter draws from it and the mouse logic hit-tests against the one the
// last paint kept, so what is seen is what is hit.
struct TabStripLayout {
    // Tabs start 2 pixels in from the left and 2 down from the top, and
    // stand 2 pixels apart; the selected one grows by 2 on every side.
    static constexpr int kFirstLeft = 2;
    static constexpr int kTop = 2;
    static constexpr int kGap = 2;
    static constexpr int kRaise = 2;

    // Outline rectangle of tab i at index i - 1: (left, 2, left + width,
    // tabHeight). The selected tab's entry is the enlarged one.
    std::vector<Rect> tabRects;
    Rect body;
    std::int32_t selected = 0; // 1-based; 0 when there are no tabs

    // Tab i's rectangle before the selected one was enlarged.
    Rect outline(std::int32_t i) const;
    // The first of tabs 1..count whose rectangle holds the point, 0 for
    // none. A tab not laid out yet holds no point.
    std::int32_t tabAt(int x, int y, std::int32_t count) const;
};

// The layout of `widths.size()` tabs on a width x height client with the
// given strip height. `selected` must already lie in 1..widths.size() when
// there are tabs.
TabStripLayout layoutTabs(std::span<const std::int32_t> widths, std::int32_t tabHeight, std::int32_t selected,
                          int width, int height);

} // namespace brimora::tabstrip
