/*
 * Turns font descriptions into logical fonts, keeps one shared FontEngine per distinct logical
 * font, and uses Qt to lay out and rasterize DrawText-style text into rows of pixel runs.
 * FontEngine::get looks up or creates the engine under a lock in a process-wide map. Font is a
 * handle to that shared engine. Each engine caches finished layouts by text, width and the format
 * bits that affect layout. A QGuiApplication must exist before the first engine is made, because
 * get throws otherwise.
 */
#include "platform/raster/Font.h"

#include "common/Rounding.h"
#include "platform/raster/FontEngine.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

namespace brimora::raster {

int logicalHeightForPoints(double pointSize, int twipsPerPixelY)
{
    // A non-positive resolution falls back to 15. For example, 10 points at 15 gives -(200) / 15 =
    // -13.33, rounded to -13; pixelSizeFor reads that negative height as a 13-pixel em size.
    if (twipsPerPixelY <= 0)
        twipsPerPixelY = 15;
    return roundToInt(-(20.0 * pointSize) / twipsPerPixelY);
}

LogicalFont logicalFontFrom(const FontDesc& desc, int twipsPerPixelY)
{
    LogicalFont lf;
    lf.faceName = desc.name;
    lf.height = logicalHeightForPoints(desc.pointSize, twipsPerPixelY);
    // Bold only raises the weight: 400 becomes 700, while 900 stays 900.
    lf.weight = desc.bold ? std::max(desc.weight, 700) : desc.weight;
    lf.italic = desc.italic;
    lf.underline = desc.underline;
    lf.strikeOut = desc.strikethrough;
    return lf;
}

namespace {

QFont baseFont(const LogicalFont& lf, int pixelSize)
{
    QFont font(QString::fromStdString(lf.faceName));
    font.setPixelSize(std::max(pixelSize, 1));
    // A non-positive weight means normal (400); any other weight is clamped to 1..1000 and cast
    // straight to QFont::Weight, so Qt reads the number on its own weight scale.
    const int weight = lf.weight <= 0 ? 400 : std::clamp(lf.weight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.italic);
    font.setUnderline(lf.underline);
    font.setStrikeOut(lf.strikeOut);
    // Text pixels must carry exactly the text colour, as non-smoothed text
    // does on the platform; full hinting keeps small sizes crisp.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    // Kerning is off so that the advance of a line's prefix is where the next glyph starts, which
    // the underline placement in renderRuns relies on.
    font.setKerning(false);
    return font;
}

// The width of the vertical stem of an "l" as the face draws it, without
// smoothing: the widest run of set pixels across its middle row.
int stemWidth(const QFont& font)
{
    const QFontMetrics fm(font);
    // The image leaves 2 pixels of margin on the left, 2 on the right and 1 above and below the
    // cell, so side bearings are not cut off.
    const int w = fm.horizontalAdvance(QLatin1Char('l')) + 4;
    const int h = fm.ascent() + fm.descent() + 2;
    QImage glyph(w, h, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(0);
    {
        QPainter p(&glyph);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPoint(2, 1 + fm.ascent()), QStringLiteral("l"));
    }
    // The row halfway between the image top and the baseline crosses the stem; a pixel with any
    // alpha counts as set.
    const int y = 1 + fm.ascent() / 2;
    const auto* row = reinterpret_cast<const QRgb*>(glyph.constScanLine(y));
    int widest = 0;
    for (int x = 0, run = 0; x < w; ++x) {
        run = qAlpha(row[x]) ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

int pixelSizeFor(const LogicalFont& lf)
{
    // A negative height is the em size in pixels, and zero gives 12; a positive height goes
    // through the cell-height scaling below.
    if (lf.height < 0)
        return -lf.height;
    if (lf.height == 0)
        return 12;
    // A positive height is the cell height: scale the em size to match it.
    QFontMetrics fm(baseFont(lf, lf.height));
    const int cell = fm.ascent() + fm.descent();
    if (cell <= 0)
        return lf.height;
    // For example, height 16 with a measured cell of 19 gives 16 * 16 / 19 = 13.47, so the em size
    // is 13.
    return std::max(1, roundToInt(static_cast<double>(lf.height) * lf.height / cell));
}

std::string cacheKey(std::string_view text, int rectWidth, std::uint32_t format)
{
    std::string key;
    key.reserve(text.size() + 16);
    // The width and format go in first as fixed-size raw bytes, so two keys can only match when
    // all three parts match; the bytes follow the host's byte order, which is fine because the key
    // never leaves the process.
    key.append(reinterpret_cast<const char*>(&rectWidth), sizeof rectWidth);
    key.append(reinterpret_cast<const char*>(&format), sizeof format);
    key.append(text);
    return key;
}

// These are the same bit values as dt::Center and the other flags.
constexpr std::uint32_t kCenter = 0x1, kRight = 0x2, kWordBreak = 0x10, kSingleLine = 0x20, kNoPrefix = 0x800,
                        kHidePrefix = 0x100000;
constexpr std::size_t kCacheLimit = 256;

struct Paragraph {
    QString text;
    // Each entry is the index in text of a character that followed a single "&".
    std::vector<int> underlined; // indices into text
};

// The glyph pixels of laid-out lines as runs, drawn unsmoothed in white on
// a transparent image and read back row by row.
void renderRuns(TextLayout& layout, const std::vector<QString>& lineTexts,
                const std::vector<std::vector<int>>& lineUnderlines, const QFont& font, int pixelSize, bool overstrike)
{
    const QFontMetrics fm(font);
    const int ascent = fm.ascent();
    int minX = 0, maxX = 0;
    for (const auto& line : layout.lines) {
        minX = std::min(minX, line.x);
        maxX = std::max(maxX, line.x + line.width);
    }
    // Glyphs may reach past their advance (italics, bearings): leave room.
    const int pad = 2 + pixelSize / 2;
    const int imageWidth = maxX - minX + 2 * pad;
    const int imageHeight = layout.height + 2 * pad;
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    QImage mask(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The underline is one pixel high and at least one row below the baseline.
        const int underlineOffset = std::max(1, fm.underlinePos());
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const auto& line = layout.lines[i];
            const int x = line.x - minX + pad;
            const int baseline = line.y + pad + ascent;
            painter.drawText(QPoint(x, baseline), lineTexts[i]);
            // A second pass one pixel to the right thickens the stems when the face has no heavier
            // stem of its own (see m_overstrike).
            if (overstrike)
                painter.drawText(QPoint(x + 1, baseline), lineTexts[i]);
            for (int index : lineUnderlines[i]) {
                // The bar spans the advance of the marked character and starts after the advance
                // of the text before it on the line.
                const int ux = x + fm.horizontalAdvance(lineTexts[i].left(index));
                const int uw = fm.horizontalAdvance(lineTexts[i].mid(index, 1));
                painter.fillRect(ux, baseline + underlineOffset, uw, 1, Qt::white);
            }
        }
    }
    // Each maximal horizontal span of non-transparent pixels becomes one run: its row, its first
    // column and the column just past its end, moved back from image coordinates into layout
    // coordinates by taking off the pad and adding minX.
    for (int y = 0; y < imageHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        int x = 0;
        while (x < imageWidth) {
            while (x < imageWidth && qAlpha(row[x]) == 0)
                ++x;
            if (x == imageWidth)
                break;
            const int start = x;
            while (x < imageWidth && qAlpha(row[x]) != 0)
                ++x;
            layout.runs.push_back({y - pad, start + minX - pad, x + minX - pad});
        }
    }
}

} // namespace

// Keeps the QFont together with its metrics so that width queries do not rebuild the metrics.
struct FontEngine::Face {
    QFont font;
    QFontMetrics fm;
    explicit Face(const QFont& f) : font(f), fm(f) {}
};

FontEngine::FontEngine(const LogicalFont& logical)
    : m_logical(logical)
    , m_face(std::make_unique<const Face>(baseFont(logical, pixelSizeFor(logical))))
    , m_pixelSize(pixelSizeFor(logical))
{
    const QFontMetrics& fm = m_face->fm;
    m_metrics.ascent = fm.ascent();
    m_metrics.descent = fm.descent();
    m_metrics.height = m_metrics.ascent + m_metrics.descent;
    m_metrics.averageCharWidth = fm.averageCharWidth();
    m_metrics.maxCharWidth = fm.maxWidth();
    // Overstrike is used only for weights of 600 or more whose rendered "l" stem is no wider than
    // at weight 400, that is, when the face draws no visibly heavier stem.
    m_overstrike = logical.weight >= 600 && stemWidth(m_face->font) <= stemWidth(baseFont([&] {
                       LogicalFont regular = logical;
                       regular.weight = 400;
                       return regular;
                   }(), m_pixelSize));
}

FontEngine::~FontEngine() = default;

int FontEngine::textWidth(std::string_view text) const
{
    // Measures a single line as Qt advances it: no prefix handling and no line breaks.
    return m_face->fm.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::shared_ptr<const FontEngine> FontEngine::get(const LogicalFont& logical)
{
    // Glyphs come from Qt's font database, which only a GUI application
    // object brings up; making one is the program's choice (which
    // platform, which kind), never a side effect of drawing text.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::logic_error("raster::Font: make the GUI application object before the first font");
    static std::mutex mutex;
    // Never destroyed: fonts must not outlive the application object that
    // the exit sequence may already have taken down.
    static auto& engines =
        *new std::map<std::tuple<std::string, int, int, bool, bool, bool, int>, std::shared_ptr<const FontEngine>>();
    const auto key = std::make_tuple(logical.faceName, logical.height, logical.weight, logical.italic,
                                     logical.underline, logical.strikeOut, logical.charSet);
    std::lock_guard lock(mutex);
    auto& slot = engines[key];
    if (!slot)
        slot = std::make_shared<const FontEngine>(logical);
    return slot;
}

std::shared_ptr<const TextLayout> FontEngine::layout(std::string_view text, int rectWidth, std::uint32_t format,
                                                     bool rendered) const
{
    // Only the bits that change the layout are kept, so drawing and measuring calls that differ in
    // other bits share one cache entry; without centring, right alignment or word breaking the
    // width is zeroed so that any rectangle hits the same entry.
    format &= kCenter | kRight | kWordBreak | kSingleLine | kNoPrefix | kHidePrefix;
    if (!(format & (kCenter | kRight | kWordBreak)))
        rectWidth = 0; // the layout does not depend on the width
    const std::string key = cacheKey(text, rectWidth, format);
    {
        std::lock_guard lock(m_mutex);
        auto it = m_cache.find(key);
        if (it != m_cache.end())
            return it->second;
    }
    // The layout is built outside the lock, so two threads may build the same one; the later store
    // overwrites the earlier one.
    std::shared_ptr<const TextLayout> built = build(text, rectWidth, format, true);
    (void)rendered; // layouts are always rendered: a caption is measured once and drawn often
    std::lock_guard lock(m_mutex);
    // When the cache is full it is emptied completely rather than losing one entry.
    if (m_cache.size() >= kCacheLimit)
        m_cache.clear();
    m_cache[key] = built;
    return built;
}

std::shared_ptr<TextLayout> FontEngine::build(std::string_view utf8, int rectWidth, std::uint32_t format,
                                              bool rendered) const
{
    const QFontMetrics& fm = m_face->fm;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));

    // Paragraphs, with the prefix characters taken out.
    std::vector<Paragraph> paragraphs(1);
    const bool prefixes = !(format & kNoPrefix);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // With SingleLine the break characters are simply dropped, so "a\nb" lays out as "ab";
            // CR LF counts as one break.
            if (!(format & kSingleLine))
                paragraphs.emplace_back();
            continue;
        }
        // "&&" yields one "&". A lone "&" is removed and marks the index the next character will
        // take, unless HidePrefix is set. A trailing "&", or one before a break, is removed and
        // marks nothing.
        if (prefixes && c == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                paragraphs.back().text.append(u'&');
                ++i;
            } else if (i + 1 < text.size() && text[i + 1] != u'\r' && text[i + 1] != u'\n') {
                if (!(format & kHidePrefix))
                    paragraphs.back().underlined.push_back(static_cast<int>(paragraphs.back().text.size()));
            }
            continue;
        }
        paragraphs.back().text.append(c);
    }

    // A line break at the very end starts no further line; no text, no line.
    if (paragraphs.size() > 1 && paragraphs.back().text.isEmpty() && paragraphs.back().underlined.empty())
        paragraphs.pop_back();
    if (paragraphs.size() == 1 && paragraphs.front().text.isEmpty())
        paragraphs.clear();

    std::vector<QString> lineTexts;
    std::vector<std::vector<int>> lineUnderlines;
    // Cuts [from, to) out of a paragraph and rebases its underline indices onto the cut.
    auto addLine = [&](const Paragraph& p, qsizetype from, qsizetype to) {
        lineTexts.push_back(p.text.mid(from, to - from));
        std::vector<int> marks;
        for (int u : p.underlined)
            if (u >= from && u < to)
                marks.push_back(static_cast<int>(u - from));
        lineUnderlines.push_back(std::move(marks));
    };

    for (const Paragraph& p : paragraphs) {
        const QString& s = p.text;
        // Without WordBreak, or when SingleLine is set, each paragraph is one line however wide it
        // is.
        if (!(format & kWordBreak) || (format & kSingleLine)) {
            addLine(p, 0, s.size());
            continue;
        }
        // Greedy word wrap: a line takes words while its width without the
        // trailing spaces fits; spaces at a break are dropped.
        qsizetype start = 0;
        while (true) {
            qsizetype end = start; // end of the accepted words
            qsizetype pos = start;
            while (pos < s.size()) {
                qsizetype wordStart = pos;
                while (wordStart < s.size() && s[wordStart] == u' ')
                    ++wordStart;
                if (wordStart == s.size())
                    break;
                qsizetype wordEnd = wordStart;
                while (wordEnd < s.size() && s[wordEnd] != u' ')
                    ++wordEnd;
                // The measured width runs from the line start through the candidate word, inner
                // spaces included; the first word of a line is always taken, even when it is wider
                // than rectWidth.
                const int width = fm.horizontalAdvance(s.mid(start, wordEnd - start));
                if (end > start && width > rectWidth)
                    break;
                end = wordEnd;
                pos = wordEnd;
            }
            // An empty paragraph, or one of only spaces, still makes one line of its whole text,
            // so blank lines keep their height.
            if (end == start) { // only spaces are left
                if (start == 0)
                    addLine(p, 0, s.size());
                break;
            }
            addLine(p, start, end);
            start = end;
            while (start < s.size() && s[start] == u' ')
                ++start;
            if (start >= s.size())
                break;
        }
    }

    auto layout = std::make_shared<TextLayout>();
    const int lineHeight = m_metrics.height;
    for (std::size_t i = 0; i < lineTexts.size(); ++i) {
        TextLayout::Line line;
        line.width = fm.horizontalAdvance(lineTexts[i]);
        line.y = static_cast<int>(i) * lineHeight;
        // The x offsets are relative to the rectangle's left edge, and integer division truncates
        // toward zero: a rect width of 100 with a line of 45 gives 27, and with a line of 121 it
        // gives -10.
        if (format & kCenter)
            line.x = (rectWidth - line.width) / 2;
        else if (format & kRight)
            line.x = rectWidth - line.width;
        layout->width = std::max(layout->width, line.width);
        layout->lines.push_back(line);
    }
    // The height is the line count times ascent plus descent, with no extra leading.
    layout->height = static_cast<int>(lineTexts.size()) * lineHeight;
    if (rendered && !layout->lines.empty())
        renderRuns(*layout, lineTexts, lineUnderlines, m_face->font, m_pixelSize, m_overstrike);
    return layout;
}

Font::Font() : Font(LogicalFont{}) {}

// Copies of a Font share the engine, and with it the engine's layout cache.
Font::Font(const LogicalFont& logical) : m_engine(FontEngine::get(logical)) {}

const LogicalFont& Font::logical() const
{
    return m_engine->logical();
}
int Font::pixelSize() const
{
    return m_engine->pixelSize();
}
TextMetrics Font::metrics() const
{
    return m_engine->metrics();
}

} // namespace brimora::raster
