/*
 * Builds a paint snapshot from the model and paints the top layout from it. TabStripSnapshot::of
 * resolves the colours against the host's system colours, copies the tab records and clamps the
 * selection. DrawTabTop builds the layout from the snapshot's widths and paints it in layers:
 * background, body frame, outlines, shading, the selected tab, bands, then pictures and captions.
 * It returns the layout it painted. Each layer overpaints the ones before it, so the order
 * matters.
 */
#include "controls/tabstrip/TabStripPainter.h"

#include "common/Rounding.h"
#include "controls/tabstrip/ImageManipulation.h"
#include "controls/tabstrip/TabStripDrawing.h"
#include "platform/raster/Picture.h"

#include <algorithm>

namespace brimora::tabstrip {

namespace {

// An inch is 2540 hundredths of a millimetre and 1440 twips; GetPictureSize converts through it.
constexpr double kHimetricPerInch = 2540.0;
constexpr double kTwipsPerInch = 1440.0;

// The three lines of the orange band along the top of a tab whose
// rectangle is r: the first two start past the cut corner, the third runs
// under it.
void drawBand(raster::DeviceContext& dc, const Rect& r)
{
    DrawLine(dc, r.left + 2, r.top, r.right - 1, r.top, kBandColors[0]);
    DrawLine(dc, r.left + 2, r.top + 1, r.right - 1, r.top + 1, kBandColors[1]);
    DrawLine(dc, r.left + 1, r.top + 2, r.right, r.top + 2, kBandColors[2]);
}

} // namespace

std::int32_t selectionToPaint(std::int32_t selectedTab, std::int32_t numberOfTabs)
{
    if (numberOfTabs <= 0)
        return 0;
    // Example: with 3 tabs, a stored 0 becomes 1 and a stored 7 becomes 3.
    return std::clamp(selectedTab, 1, numberOfTabs);
}

TabStripSnapshot TabStripSnapshot::of(const TabStripModel& model, const raster::FontDesc& font, int width, int height,
                                      const host::PaintEnvironment& env)
{
    TabStripSnapshot s;
    s.width = width;
    s.height = height;
    s.tabHeight = model.tabHeight;
    s.hotTab = model.hotTab;
    s.hasFocus = model.hasFocus;
    s.backColor = resolveColor(model.backColor, env.colors);
    s.foreColor = resolveColor(model.foreColor, env.colors);
    s.foreColorActive = resolveColor(model.foreColorActive, env.colors);
    s.foreColorHot = resolveColor(model.foreColorHot, env.colors);
    s.frameColor = resolveColor(model.frameColor, env.colors);
    // The mask colour stays unresolved here; the image painter resolves it against systemColors.
    s.maskColor = model.maskColor;
    s.font = font;
    s.screen = env.screen;
    s.systemColors = env.colors;
    const auto count = static_cast<std::size_t>(std::max(model.numberOfTabs, 0));
    s.tabs.reserve(count);
    // Both the tab count and the length of the record list limit the copy, and a negative count
    // copies no tabs.
    for (std::size_t i = 0; i < count && i < model.records.size(); ++i) {
        const cTabs& r = model.records[i];
        s.tabs.push_back({r.TabCaption, r.TabWidth, r.TabPicture});
    }
    // The selection is clamped against the copied tabs rather than NumberOfTabs, so layoutTabs and
    // every tabs[selected - 1] index stay in range.
    s.selected = selectionToPaint(model.selectedTab, static_cast<std::int32_t>(s.tabs.size()));
    return s;
}

PictureSize GetPictureSize(const PicturePtr& picture, const raster::ScreenMetrics& screen)
{
    if (!picture)
        return {};
    // Example: 15 twips per pixel is 96 pixels per inch, so a picture 846 units wide is 846 * 96 /
    // 2540, about 31.98 pixels.
    const double pixelsPerInchX = kTwipsPerInch / screen.twipsPerPixelX;
    const double pixelsPerInchY = kTwipsPerInch / screen.twipsPerPixelY;
    return {static_cast<float>(picture->widthHimetric(screen) * pixelsPerInchX / kHimetricPerInch),
            static_cast<float>(picture->heightHimetric(screen) * pixelsPerInchY / kHimetricPerInch)};
}

TabStripLayout DrawTabTop(raster::DeviceContext& dc, const TabStripSnapshot& s)
{
    const cImageManipulation imagePainter;
    const std::int32_t th = s.tabHeight;
    const auto n = static_cast<std::int32_t>(s.tabs.size());

    std::vector<std::int32_t> widths;
    widths.reserve(s.tabs.size());
    for (const auto& tab : s.tabs)
        widths.push_back(tab.width);
    const TabStripLayout layout = layoutTabs(widths, th, s.selected, s.width, s.height);

    dc.fillRect({0, 0, s.width, s.height}, s.backColor);
    PaintRect(dc, layout.body, s.frameColor, RectStyle::Framed);

    // Outlines: two sides and the top, with one pixel cutting each top
    // corner diagonally.
    for (std::int32_t i = 1; i <= n; ++i) {
        // The selected tab is outlined here at its plain size as well; the enlarged fill below
        // paints over that outline.
        const Rect r = layout.outline(i);
        DrawLine(dc, r.left, r.top + 2, r.left, r.bottom, s.frameColor);
        DrawLine(dc, r.left + 2, r.top, r.right - 1, r.top, s.frameColor);
        DrawLine(dc, r.right, r.top + 2, r.right, r.bottom, s.frameColor);
        dc.setPixel(r.left + 1, r.top + 1, s.frameColor);
        dc.setPixel(r.right - 1, r.top + 1, s.frameColor);
    }

    // With BackColor (240, 240, 224), the shade runs from (225, 225, 209) at the bottom to (245,
    // 245, 229) at the top.
    const RgbColor shadeBottom = ShiftColor(s.backColor, kShadeDarken);
    const RgbColor shadeTop = ShiftColor(s.backColor, kShadeLighten);
    for (std::int32_t i = 1; i <= n; ++i) {
        if (i == s.selected)
            continue;
        Rect r = layout.outline(i);
        // Starting one pixel in keeps the left outline visible. With TabHeight 22, the 17 steps
        // fill 18 one-pixel rows from y 21 up to y 4, leaving rows 2 and 3 to the top line and its
        // cut corners.
        r.left += 1;
        PaintGradient(dc, shadeTop, shadeBottom, r, th - kShadeStepsBelowHeight);
    }

    // With no tabs, selected is 0 and the index below would be -1.
    if (n > 0) {
        // The selected tab covers the neighbours' facing outlines and the
        // body frame's top below it, so it opens into the body.
        const Rect big = layout.tabRects[static_cast<std::size_t>(s.selected - 1)];
        PaintRect(dc, big, s.backColor, RectStyle::Filled);
        DrawLine(dc, big.left, big.top + 2, big.left, big.bottom - 1, s.frameColor);
        DrawLine(dc, big.right, big.top + 2, big.right, big.bottom - 1, s.frameColor);
        DrawLine(dc, big.left + 2, big.top, big.right - 1, big.top, s.frameColor);
        // The first tab's fill reaches over the body frame's left side.
        dc.setPixel(0, th + 1, s.frameColor);
        dc.setPixel(big.left + 1, big.top + 1, s.frameColor);
        dc.setPixel(big.right - 1, big.top + 1, s.frameColor);
        if (s.hasFocus)
            drawBand(dc, big);
        // hotTab comes from the model and may name a tab beyond the painted ones, so it is
        // range-checked before it is used as an index.
        if (s.hotTab >= 1 && s.hotTab <= n && s.hotTab != s.selected)
            drawBand(dc, layout.tabRects[static_cast<std::size_t>(s.hotTab - 1)]);
    }

    // Pictures and captions, measured against the tab's rectangle and left
    // unclipped by it.
    dc.selectFont(raster::Font(raster::logicalFontFrom(s.font, s.screen.twipsPerPixelY)));
    dc.setBkMode(raster::BackgroundMode::Transparent);
    for (std::int32_t i = 1; i <= n; ++i) {
        const auto& tab = s.tabs[static_cast<std::size_t>(i - 1)];
        const Rect tabRect = layout.tabRects[static_cast<std::size_t>(i - 1)];
        Rect r = tabRect;
        MeasureCaption(dc, tab.caption, r);
        const PictureSize pic = GetPictureSize(tab.picture, s.screen);
        // d centres the measured text within the strip height and serves as the absolute y of both
        // the picture and the caption; text 16 pixels high in a 22-pixel strip gives 3.
        const int d = roundToInt((th - r.height()) / 2.0);
        // A picture 31.98 pixels wide moves the caption 8 + 31.98 pixels right, rounded to 40.
        r = r.translated(roundToInt(kCaptionIndent + pic.x), d);
        imagePainter.PaintTransparentPicture(dc, tab.picture, tabRect.left + kPictureIndent, d, roundToInt(pic.x),
                                             roundToInt(pic.y), 0, 0, s.maskColor, s.systemColors);
        // Selected takes priority over hot, so the selected tab keeps its active colour while the
        // pointer is over it.
        if (i == s.selected)
            dc.setTextColor(s.foreColorActive);
        else if (i == s.hotTab)
            dc.setTextColor(s.foreColorHot);
        else
            dc.setTextColor(s.foreColor);
        dc.drawText(tab.caption, r, raster::dt::Center | raster::dt::VCenter | raster::dt::WordBreak);
    }
    return layout;
}

} // namespace brimora::tabstrip
