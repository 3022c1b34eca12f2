/*
 * Whole-pixel geometry: a Point and a half-open Rect, so width and height are plain differences
 * and a pixel on the right or bottom edge lies outside.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace brimora {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

// Left, top, right, bottom in pixels; right and bottom are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr std::int32_t width() const { return right - left; }
    constexpr std::int32_t height() const { return bottom - top; }
    // Zero or negative extent counts as empty: {5, 0, 5, 10} has width 0.
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool contains(std::int32_t x, std::int32_t y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
    constexpr Rect translated(std::int32_t dx, std::int32_t dy) const
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    constexpr Rect intersected(const Rect& o) const
    {
        // Disjoint inputs cross: {0,0,10,10} with {20,0,30,10} gives left 20, right 10, which
        // collapses to all zeros so every empty result compares equal.
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
        if (r.isEmpty())
            return {};
        return r;
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace brimora
