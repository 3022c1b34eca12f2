/*
 * Places the tabs left to right, each one after the previous tab's width plus the gap, and
 * enlarges the selected one. outline undoes that enlargement for drawing. tabAt scans in tab
 * order, so where rectangles overlap the lower-numbered tab wins.
 */
#include "controls/tabstrip/TabStripLayout.h"

#include <algorithm>

namespace brimora::tabstrip {

Rect TabStripLayout::outline(std::int32_t i) const
{
    const Rect r = tabRects[static_cast<std::size_t>(i - 1)];
    if (i != selected)
        return r;
    return {r.left + kRaise, r.top + kRaise, r.right - kRaise, r.bottom - kRaise};
}

std::int32_t TabStripLayout::tabAt(int x, int y, std::int32_t count) const
{
    // A negative count is treated as 0, and a count beyond the laid-out tabs stops at the last of
    // them.
    const std::size_t n = std::min(tabRects.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < n; ++i)
        if (tabRects[i].contains(x, y))
            return static_cast<std::int32_t>(i + 1);
    return 0;
}

TabStripLayout layoutTabs(std::span<const std::int32_t> widths, std::int32_t tabHeight, std::int32_t selected,
                          int width, int height)
{
    TabStripLayout layout;
    layout.body = {0, tabHeight, width, height};
    layout.tabRects.reserve(widths.size());
    std::int32_t x = TabStripLayout::kFirstLeft;
    for (std::int32_t w : widths) {
        layout.tabRects.push_back({x, TabStripLayout::kTop, x + w, tabHeight});
        x += w + TabStripLayout::kGap;
    }
    if (!widths.empty()) {
        layout.selected = selected;
        // Example: widths {60, 60}, tabHeight 22 and selected 2 give {2,2,62,22} and
        // {64,2,124,22}, and the second becomes {62,0,126,24}.
        Rect& r = layout.tabRects[static_cast<std::size_t>(selected - 1)];
        const int k = TabStripLayout::kRaise;
        r = {r.left - k, r.top - k, r.right + k, r.bottom + k};
    }
    return layout;
}

} // namespace brimora::tabstrip
