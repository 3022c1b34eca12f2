/*
 * These tests cover converting points to font heights, measuring text with CalcRect, word
 * wrapping, ampersand prefixes, and how drawn text looks: its colour, opaque background,
 * alignment, underline and clipping. TextCanvas selects the caption font, a red ink and a
 * transparent background. Its ink() method collects every pixel of exactly that red, and most
 * drawing tests compare such sets, directly or shifted, between two drawings.
 */
#include "RasterTestSupport.h"

#include <set>
#include <string>
#include <utility>

namespace brimora::raster {
namespace {

using test::Canvas;

constexpr RgbColor kWhite{0xFFFFFF};
constexpr RgbColor kInk = rgb(200, 0, 0);

Font captionFont()
{
    return Font(logicalFontFrom(FontDesc{}, 15));
} // Verdana 8.25 pt

struct TextCanvas : Canvas {
    TextCanvas(int w = 160, int h = 60) : Canvas(w, h)
    {
        dc.selectFont(captionFont());
        dc.setTextColor(kInk);
        dc.setBkMode(BackgroundMode::Transparent);
    }
    // The text test below shows that a transparent drawing leaves only white or ink, so this set
    // holds every pixel the text touched.
    std::set<std::pair<int, int>> ink() const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < bitmap->height(); ++y)
            for (int x = 0; x < bitmap->width(); ++x)
                if (at(x, y) == kInk)
                    out.insert({x, y});
        return out;
    }
};

std::set<std::pair<int, int>> shifted(const std::set<std::pair<int, int>>& pixels, int dx, int dy)
{
    std::set<std::pair<int, int>> out;
    for (auto [x, y] : pixels)
        out.insert({x + dx, y + dy});
    return out;
}

Rect measure(DeviceContext& dc, const std::string& text, int width, int height = 100)
{
    // With CalcRect, drawText shrinks or grows r to the text's extent instead of filling the given
    // box; the height of 100 leaves room for several lines.
    Rect r{0, 0, width, height};
    dc.drawText(text, r, dt::CalcRect | dt::WordBreak); // the button's 0x410
    return r;
}

TEST(FontHeight, PointsBecomeANegativePixelHeight)
{
    // Heights come out negative: 8.25 points become -11, 12 points -16 and 9.75 points -13, while
    // pixelSize reports the magnitude.
    EXPECT_EQ(logicalHeightForPoints(8.25, 15), -11);
    EXPECT_EQ(logicalHeightForPoints(12, 15), -16);
    EXPECT_EQ(logicalHeightForPoints(9.75, 15), -13);
    const Font font = captionFont();
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.logical().height, -11);
    EXPECT_GE(font.metrics().height, 11);
    EXPECT_EQ(font.metrics().height, font.metrics().ascent + font.metrics().descent);
    FontDesc bold;
    bold.bold = true;
    EXPECT_EQ(logicalFontFrom(bold, 15).weight, 700);
    // Equal logical fonts share one engine.
    EXPECT_EQ(Font(logicalFontFrom(FontDesc{}, 15)), font);
}

TEST(TextMeasure, SingleAndMultiLineBoxes)
{
    TextCanvas c;
    const int lineHeight = c.dc.textMetrics().height;
    const int importar = c.dc.textExtent("Importar").width;
    ASSERT_GT(importar, 20);

    Rect one = measure(c.dc, "Importar", 200);
    // One line measures as its text extent wide and one line height tall.
    EXPECT_EQ(one, (Rect{0, 0, importar, lineHeight}));

    const int dois = c.dc.textExtent("Dois").width;
    // CRLF, a lone LF and a lone CR each start a new line.
    for (const char* text : {"Importar\r\nDois", "Importar\nDois", "Importar\rDois"}) {
        Rect two = measure(c.dc, text, 200);
        EXPECT_EQ(two, (Rect{0, 0, std::max(importar, dois), 2 * lineHeight})) << text;
    }
    // A break at the end adds no line; one at the start does; no text, no line.
    EXPECT_EQ(measure(c.dc, "Importar\r\n", 200), (Rect{0, 0, importar, lineHeight}));
    EXPECT_EQ(measure(c.dc, "\r\nImportar", 200), (Rect{0, 0, importar, 2 * lineHeight}));
    EXPECT_EQ(measure(c.dc, "", 200), (Rect{0, 0, 0, 0}));
    // A box that does not start at the origin keeps its left and top.
    Rect moved{10, 5, 210, 100};
    // The return value is the measured height, and the rectangle keeps its left and top while
    // right and bottom move to fit the text.
    EXPECT_EQ(c.dc.drawText("Importar", moved, dt::CalcRect | dt::WordBreak), lineHeight);
    EXPECT_EQ(moved, (Rect{10, 5, 10 + importar, 5 + lineHeight}));
}

TEST(TextMeasure, WordBreakWrapsBetweenWordsAndKeepsLongWordsWhole)
{
    TextCanvas c;
    const int lineHeight = c.dc.textMetrics().height;
    const int firstTwo = c.dc.textExtent("Importar dados").width;
    const int last = c.dc.textExtent("agora").width;

    // Exactly wide enough for the first two words: two lines.
    EXPECT_EQ(measure(c.dc, "Importar dados agora", firstTwo), (Rect{0, 0, firstTwo, 2 * lineHeight}));
    // One pixel less: "dados" moves down and takes "agora" along.
    const int importar = c.dc.textExtent("Importar").width;
    const int rest = c.dc.textExtent("dados agora").width;
    ASSERT_LT(rest, firstTwo);
    // At firstTwo - 1, "Importar dados" no longer fits, so the break falls after "Importar". The
    // assert above guarantees that "dados agora" is narrower than firstTwo, so it still fits on
    // the second line.
    EXPECT_EQ(measure(c.dc, "Importar dados agora", firstTwo - 1),
              (Rect{0, 0, std::max(importar, rest), 2 * lineHeight}));
    // Room for one word only: one word per line.
    EXPECT_EQ(measure(c.dc, "Importar dados agora", importar),
              (Rect{0, 0, std::max({importar, c.dc.textExtent("dados").width, last}), 3 * lineHeight}));
    // Narrower than any word: still whole words, the box grows to the widest.
    EXPECT_EQ(measure(c.dc, "Importar dados", 5).right, importar);
    // Without word break nothing wraps.
    Rect noWrap{0, 0, 5, 100};
    c.dc.drawText("Importar dados", noWrap, dt::CalcRect);
    EXPECT_EQ(noWrap.right, firstTwo);
    EXPECT_EQ(noWrap.bottom, lineHeight);
}

TEST(TextMeasure, AmpersandPrefixesTakeNoRoomAndDoubleOnesShowOne)
{
    TextCanvas c;
    EXPECT_EQ(measure(c.dc, "&Importar", 200).right, c.dc.textExtent("Importar").width);
    EXPECT_EQ(measure(c.dc, "A&&B", 200).right, c.dc.textExtent("A&B").width);
    // The first two ampersands make one literal &, and the third marks S as a prefix, leaving
    // "&Sim".
    EXPECT_EQ(measure(c.dc, "&&&Sim", 200).right, c.dc.textExtent("&Sim").width);
    Rect raw{0, 0, 200, 100};
    // NoPrefix measures the ampersand as an ordinary character.
    c.dc.drawText("&Importar", raw, dt::CalcRect | dt::NoPrefix);
    EXPECT_EQ(raw.right, c.dc.textExtent("&Importar").width);
}

TEST(TextDraw, PixelsAreExactlyTheTextColourAndTheBackgroundIsLeftAlone)
{
    TextCanvas c;
    Rect r{2, 2, 158, 58};
    c.dc.drawText("Kelvanto - Brimora\r\nImportação", r, dt::WordBreak);
    std::size_t ink = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x) {
            // Transparent mode must leave only white or ink: no blended edge colours and no
            // background fill.
            ASSERT_TRUE(c.at(x, y) == kWhite || c.at(x, y) == kInk) << x << "," << y;
            ink += c.at(x, y) == kInk;
        }
    EXPECT_GT(ink, 100u);
    test::keepImageOnFailure(*c.bitmap, "text_plain");

    // Drawing again at an offset keeps the first drawing: the relief of a
    // caption is three passes over one surface.
    const auto first = c.ink();
    c.dc.setTextColor(rgb(0, 0, 200));
    Rect again{3, 3, 159, 59};
    c.dc.drawText("Kelvanto - Brimora\r\nImportação", again, dt::WordBreak);
    // Each pixel from the first pass is either overdrawn blue or still red, so the second pass
    // erases nothing.
    for (auto [x, y] : first)
        if (c.at(x, y) != rgb(0, 0, 200)) {
            EXPECT_EQ(c.at(x, y), kInk);
        }
}

TEST(TextDraw, BoldReadsAsBoldAtSmallSizes)
{
    // The window's tab captions: "MS Sans Serif" (Liberation Sans here)
    // 8.25 points bold, 11 pixels. Their stems must be wider than the
    // regular face's, as Qt's own bold labels are; the widest run of ink
    // across the middle of an "l" is the stem.
    auto stem = [](bool bold) {
        FontDesc desc;
        desc.name = "Liberation Sans";
        desc.pointSize = 8.25;
        desc.bold = bold;
        desc.weight = bold ? 700 : 400;
        TextCanvas c(20, 20);
        c.dc.selectFont(Font(logicalFontFrom(desc, 15)));
        Rect r{2, 2, 20, 20};
        c.dc.drawText("l", r, dt::SingleLine);
        // The stem width is the longest horizontal run of ink in any row of the "l"; regular must
        // give 1 and bold 2.
        int widest = 0;
        for (int y = 0; y < 20; ++y) {
            int run = 0;
            for (int x = 0; x < 20; ++x) {
                run = c.at(x, y) == kInk ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        return widest;
    };
    EXPECT_EQ(stem(false), 1);
    EXPECT_EQ(stem(true), 2);
}

TEST(TextDraw, OpaqueModeFillsTheLineBoxWithTheBackgroundColour)
{
    TextCanvas c;
    c.dc.setBkMode(BackgroundMode::Opaque);
    c.dc.setBkColor(rgb(0, 200, 0));
    Rect r{10, 10, 150, 50};
    c.dc.drawText("Gravar", r, dt::Left);
    const Size size = c.dc.textExtent("Gravar");
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x) {
            // Only the box at the text's extent, starting at (10,10), is filled with the
            // background; everything outside it stays white.
            const bool inBox = x >= 10 && x < 10 + size.width && y >= 10 && y < 10 + size.height;
            if (!inBox)
                EXPECT_EQ(c.at(x, y), kWhite) << x << "," << y;
            else
                EXPECT_NE(c.at(x, y), kWhite) << x << "," << y;
        }
}

TEST(TextDraw, AlignmentMovesTheSamePixels)
{
    const int width = 120;
    auto draw = [&](std::uint32_t format, int height = 40) {
        TextCanvas c(140, 60);
        Rect r{5, 5, 5 + width, 5 + height};
        c.dc.drawText("Importar", r, format);
        return c.ink();
    };
    TextCanvas probe;
    const int w = probe.dc.textExtent("Importar").width;
    const int lineHeight = probe.dc.textMetrics().height;
    const auto left = draw(dt::Left | dt::WordBreak);
    ASSERT_FALSE(left.empty());
    // The offsets round down. For a word 44 pixels wide, Center shifts by (120 - 44) / 2 = 38 and
    // Right by 76.
    EXPECT_EQ(draw(dt::Center | dt::WordBreak), shifted(left, (width - w) / 2, 0));
    EXPECT_EQ(draw(dt::Right | dt::WordBreak), shifted(left, width - w, 0));
    EXPECT_EQ(draw(dt::SingleLine | dt::VCenter), shifted(left, 0, (40 - lineHeight) / 2));
    EXPECT_EQ(draw(dt::SingleLine | dt::Bottom), shifted(left, 0, 40 - lineHeight));
    // The second line of a two-line text starts one line height lower.
    TextCanvas c(140, 60);
    Rect r{5, 5, 125, 55};
    // A leading line break moves the text down by exactly one line height, with no other change.
    c.dc.drawText("\r\nImportar", r, dt::Left);
    EXPECT_EQ(c.ink(), shifted(left, 0, lineHeight));
}

TEST(TextDraw, PrefixUnderlinesOnlyTheMarkedCharacter)
{
    TextCanvas plain, marked;
    Rect r1{4, 4, 150, 40}, r2{4, 4, 150, 40};
    plain.dc.drawText("Abc", r1, dt::Left);
    marked.dc.drawText("&Abc", r2, dt::Left);
    const auto before = plain.ink();
    const auto after = marked.ink();
    const int aWidth = plain.dc.textExtent("A").width;
    std::set<int> rows;
    // Every pixel that the prefix adds must lie under the "A", in columns 4 up to 4 + aWidth - 1.
    for (auto [x, y] : after)
        if (!before.count({x, y})) {
            rows.insert(y);
            EXPECT_GE(x, 4);
            EXPECT_LT(x, 4 + aWidth);
        }
    for (auto p : before)
        EXPECT_TRUE(after.count(p)); // nothing of the glyphs is lost
    EXPECT_EQ(rows.size(), 1u);      // one underline row
    ASSERT_FALSE(rows.empty());
    // The row must be below the row of the baseline, 4 + ascent - 1, and inside the line box.
    EXPECT_GT(*rows.begin(), 4 + plain.dc.textMetrics().ascent - 1); // below the baseline
    EXPECT_LT(*rows.begin(), 4 + plain.dc.textMetrics().height);

    // "&&" draws one "&" and no underline.
    TextCanvas amp, single;
    Rect r3{4, 4, 150, 40}, r4{4, 4, 150, 40};
    amp.dc.drawText("A&&B", r3, dt::Left);
    single.dc.drawText("A&B", r4, dt::NoPrefix);
    // "A&&B" drawn with prefixes must match "A&B" drawn literally: one ampersand, with no
    // underline.
    EXPECT_EQ(amp.ink(), single.ink());
}

TEST(TextDraw, ClippedToItsRectangleAndToTheClipRegion)
{
    TextCanvas c;
    Rect r{10, 10, 30, 18};
    c.dc.drawText("Importar dados", r, dt::Left);
    const auto ink = c.ink();
    EXPECT_FALSE(ink.empty());
    for (auto [x, y] : ink) {
        // Without NoClip, ink stays inside the rectangle even though the text is wider than it.
        EXPECT_TRUE(x >= 10 && x < 30 && y >= 10 && y < 18) << x << "," << y;
    }
    TextCanvas free;
    Rect r2{10, 10, 30, 18};
    free.dc.drawText("Importar dados", r2, dt::Left | dt::NoClip);
    // With NoClip the same text spills past the rectangle, so there is more ink.
    EXPECT_GT(free.ink().size(), ink.size());

    TextCanvas clipped;
    const Region clip = Region::ellipse(10, 5, 60, 30);
    clipped.dc.selectClipRegion(clip);
    Rect r3{10, 10, 150, 40};
    clipped.dc.drawText("Importar dados", r3, dt::Left);
    // The clip region bounds the ink as well, even where the rectangle is wider.
    for (auto [x, y] : clipped.ink())
        EXPECT_TRUE(clip.contains(x, y)) << x << "," << y;
    test::keepImageOnFailure(*clipped.bitmap, "text_clip");
}

} // namespace
} // namespace brimora::raster
