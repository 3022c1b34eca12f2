// Draws every case of cases.h on our raster layer and holds it against the
// reference dumps that gdi_reference.exe wrote under Wine: prints each case
// that differs, with its count of differing pixels, and writes for it a PNG
// of the reference, ours and the difference side by side, enlarged.
//
//   gdi_check REFERENCE-FOLDER OUTPUT-FOLDER [CASE...]
//
// Exit status: 0 when every case matches, 1 when some differ, 2 on errors.
#include "controls/host/qt/QtRaster.h"
#include "platform/raster/DeviceContext.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cases.h"

namespace {

// Each entry of GDI_CASES becomes an array of operation words named after its case and ended by
// OP_END, so draw can stop without knowing a length; gdi_reference.c expands the same list the
// same way.
#define X_OPS(name, ...) const int name##_ops[] = {__VA_ARGS__, OP_END};
GDI_CASES(X_OPS)
#undef X_OPS

struct Case {
    const char* name;
    const int* ops;
};

// The second expansion pairs each case's name, as a string, with its array, in the order GDI_CASES
// lists them; main checks cases in this order.
#define X_ENTRY(name, ...) {#name, name##_ops},
const Case kCases[] = {GDI_CASES(X_ENTRY)};
#undef X_ENTRY

using namespace brimora;
using namespace brimora::raster;

// Slots are indexed by operand words. Surface slot 0 is the canvas whose bitmap draw returns;
// region slots keep their region until a later operation overwrites that slot.
struct Scene {
    std::unique_ptr<DeviceContext> surfaces[MAX_SURFACES];
    Region regions[MAX_REGIONS];
};

// A text box drawn by a case: compared by layout, not by glyph pixels.
struct TextBox {
    // The rectangle exactly as the case gave it to drawText, and its format flags; compareText
    // aligns lines against this rectangle's edges according to these flags.
    Rect rect;
    std::uint32_t format;
};

// Replaces the contents of out with n (x, y) pairs read from p and returns the pointer just past
// the last pair, so the caller resumes decoding there. With n of zero, out is left empty and p
// comes back unchanged.
const int* readPoints(const int* p, int n, std::vector<Point>& out)
{
    out.clear();
    for (int i = 0; i < n; ++i, p += 2)
        out.push_back(Point{p[0], p[1]});
    return p;
}

// A true mono selects the one-bit format; otherwise the surface is 32-bit colour. In both cases
// colour is the fill it starts with.
std::unique_ptr<DeviceContext> makeSurface(int width, int height, bool mono, int colour)
{
    return std::make_unique<DeviceContext>(
        Bitmap::create(width, height, mono ? PixelFormat::Mono1 : PixelFormat::Color32, static_cast<RgbColor>(colour)));
}

// The canvas of one case, or nothing when the case is malformed.
std::optional<Bitmap> draw(const int* p, std::vector<TextBox>* texts = nullptr)
{
    // A new scene for each call, so no surface or region carries over from one case to the next.
    Scene scene;
    // The canvas starts white, and drawing targets it until an OP_TARGET.
    scene.surfaces[0] = makeSurface(CANVAS_WIDTH, CANVAS_HEIGHT, false, WHITE);
    DeviceContext* t = scene.surfaces[0].get();
    std::vector<Point> points;
    for (;;) {
        // Every operation word is followed by a fixed number of operands, except the point lists,
        // which carry their own count. Each case must advance p past exactly its operands, or the
        // following words are read as operations.
        const int op = *p++;
        switch (op) {
        // Returns a copy of the canvas in slot 0, whichever surface is the current target when the
        // case ends.
        case OP_END: return *scene.surfaces[0]->bitmap();
        case OP_SURFACE:
            // Operands: slot, width, height, mono flag, starting colour. Any surface already in
            // that slot is replaced.
            scene.surfaces[p[0]] = makeSurface(p[1], p[2], p[3] != 0, p[4]);
            p += 5;
            break;
        case OP_TARGET:
            t = scene.surfaces[p[0]].get();
            p += 1;
            break;
        case OP_PEN:
            t->selectPen(Pen{static_cast<PenStyle>(p[0]), p[1], static_cast<RgbColor>(p[2])});
            p += 3;
            break;
        case OP_BRUSH:
            t->selectBrush(p[0] == NO_BRUSH ? Brush::null() : Brush::solid(static_cast<RgbColor>(p[0])));
            p += 1;
            break;
        case OP_TEXT_COLOR:
            t->setTextColor(static_cast<RgbColor>(p[0]));
            p += 1;
            break;
        case OP_BK_COLOR:
            t->setBkColor(static_cast<RgbColor>(p[0]));
            p += 1;
            break;
        case OP_MOVE:
            t->moveTo(p[0], p[1]);
            p += 2;
            break;
        case OP_LINE:
            t->lineTo(p[0], p[1]);
            p += 2;
            break;
        case OP_RECT:
            t->rectangle(p[0], p[1], p[2], p[3]);
            p += 4;
            break;
        case OP_ELLIPSE:
            t->ellipse(p[0], p[1], p[2], p[3]);
            p += 4;
            break;
        case OP_POLYLINE:
            // Layout: a count, then that many pairs. For example {2, 0, 0, 5, 5} draws from (0,0)
            // to (5,5) and moves p five words on.
            p = readPoints(p + 1, p[0], points);
            t->polyline(points);
            break;
        case OP_POLYGON: {
            const auto mode = static_cast<FillMode>(p[0]);
            // Layout: fill mode, point count, then the pairs, hence the start at p + 2.
            p = readPoints(p + 2, p[1], points);
            t->polygon(points, mode);
            break;
        }
        case OP_FILL_RECT:
            t->fillRect(Rect{p[0], p[1], p[2], p[3]}, static_cast<RgbColor>(p[4]));
            p += 5;
            break;
        case OP_FRAME_RECT:
            t->frameRect(Rect{p[0], p[1], p[2], p[3]}, Brush::solid(static_cast<RgbColor>(p[4])));
            p += 5;
            break;
        case OP_PIXEL:
            t->setPixel(p[0], p[1], static_cast<RgbColor>(p[2]));
            p += 3;
            break;
        case OP_RGN_RECT:
            scene.regions[p[0]] = Region::rect(p[1], p[2], p[3], p[4]);
            p += 5;
            break;
        case OP_RGN_ELLIPSE:
            scene.regions[p[0]] = Region::ellipse(p[1], p[2], p[3], p[4]);
            p += 5;
            break;
        case OP_RGN_POLYGON: {
            const int slot = p[0];
            const auto mode = static_cast<FillMode>(p[1]);
            // Layout: slot, fill mode, point count, then the pairs.
            p = readPoints(p + 3, p[2], points);
            scene.regions[slot] = Region::polygon(points, mode);
            break;
        }
        case OP_RGN_COMBINE:
            // Operands: destination slot, two source slots, mode. Because the new region is
            // computed before it is stored, the destination may be one of the sources.
            scene.regions[p[0]] =
                Region::combine(scene.regions[p[1]], scene.regions[p[2]], static_cast<CombineMode>(p[3]));
            p += 4;
            break;
        case OP_RGN_OFFSET:
            scene.regions[p[0]].offset(p[1], p[2]);
            p += 3;
            break;
        case OP_FILL_RGN:
            t->fillRegion(scene.regions[p[0]], Brush::solid(static_cast<RgbColor>(p[1])));
            p += 2;
            break;
        case OP_CLIP:
            // NO_CLIP removes the clip; any other value selects the region held in that slot.
            if (p[0] == NO_CLIP)
                t->removeClipRegion();
            else
                t->selectClipRegion(scene.regions[p[0]]);
            p += 1;
            break;
        case OP_PATTERN: {
            // Writes the whole of the named surface, not the current target, pixel by pixel
            // straight into its bitmap; p[1] selects the pattern passed to gdiPatternPixel.
            Bitmap& b = *scene.surfaces[p[0]]->bitmap();
            for (int y = 0; y < b.height(); ++y)
                for (int x = 0; x < b.width(); ++x)
                    b.setPixel(x, y, static_cast<RgbColor>(gdiPatternPixel(p[1], x, y)));
            p += 2;
            break;
        }
        case OP_BLT:
            // Operands: destination x, y, width, height; source slot; source x, y; raster
            // operation.
            t->bitBlt(p[0], p[1], p[2], p[3], *scene.surfaces[p[4]], p[5], p[6], static_cast<std::uint32_t>(p[7]));
            p += 8;
            break;
        case OP_STRETCH:
            // Operands: destination rectangle, source slot, source rectangle, raster operation.
            t->stretchBlt(p[0], p[1], p[2], p[3], *scene.surfaces[p[4]], p[5], p[6], p[7], p[8],
                          static_cast<std::uint32_t>(p[9]));
            p += 10;
            break;
        case OP_PATBLT:
            t->patBlt(p[0], p[1], p[2], p[3], static_cast<std::uint32_t>(p[4]));
            p += 5;
            break;
        case OP_DRAW_TEXT: {
            Rect r{p[0], p[1], p[2], p[3]};
            const auto format = static_cast<std::uint32_t>(p[4]);
            t->drawText(gdiTexts[p[5]], r, format);
            if (texts)
                texts->push_back({Rect{p[0], p[1], p[2], p[3]}, format});
            p += 6;
            break;
        }
        // main treats the empty result as a malformed case and exits with status 2.
        default: std::fprintf(stderr, "unknown operation %d\n", op); return std::nullopt;
        }
    }
}

QImage enlarged(const QImage& image, int scale)
{
    // Uses nearest-neighbour scaling, so each pixel becomes a sharp square block and single-pixel
    // differences stay visible.
    return image.scaled(image.width() * scale, image.height() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Reference | ours | difference (differing pixels red on a faded reference).
QImage sideBySide(const QImage& reference, const QImage& ours)
{
    // main calls this only once the two pictures have the same size, so ours is read over the same
    // range.
    QImage difference(reference.size(), QImage::Format_RGB32);
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            if (reference.pixel(x, y) != ours.pixel(x, y)) {
                difference.setPixel(x, y, qRgb(255, 0, 0));
                continue;
            }
            // qGray gives 0..255, and a quarter of that added to 192 gives 192..255; a black
            // reference pixel becomes 192 and a white one 255, so matching pixels stay pale behind
            // the red.
            const int grey = 192 + qGray(reference.pixel(x, y)) / 4;
            difference.setPixel(x, y, qRgb(grey, grey, grey));
        }
    constexpr int kScale = 4, kGap = 8;
    const int w = reference.width() * kScale, h = reference.height() * kScale;
    // Three panels and two gaps. For example, a 100-pixel-wide canvas gives 400-pixel panels and a
    // sheet 3*400 + 16 = 1216 pixels wide.
    QImage sheet(3 * w + 2 * kGap, h, QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, enlarged(reference, kScale));
    painter.drawImage(w + kGap, 0, enlarged(ours, kScale));
    painter.drawImage(2 * (w + kGap), 0, enlarged(difference, kScale));
    return sheet;
}

// One line of text as found in a picture: where its ink lies, and the
// underline under it if it has one (its lowest row, one unbroken run).
struct TextLine {
    int left = 0, right = 0; // ink columns [left, right), the underline left out
    // Rows [top, bottom); the underline row, when there is one, is included.
    int top = 0, bottom = 0;
    bool underlined = false;
    // Columns [underlineLeft, underlineRight) covered by the single run of ink in the lowest row.
    int underlineLeft = 0, underlineRight = 0;
};

bool ink(const QImage& image, int x, int y)
{
    // Any pixel whose colour is not pure white counts as ink, whatever its alpha byte, so a box
    // drawn on a non-white background reads as ink throughout.
    return (image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
}

std::vector<TextLine> textLines(const QImage& image, const Rect& box)
{
    // Clipping the box to the image keeps every pixel read inside it.
    const Rect r = box.intersected(Rect{0, 0, image.width(), image.height()});
    auto rowHasInk = [&](int y) {
        for (int x = r.left; x < r.right; ++x)
            if (ink(image, x, y))
                return true;
        return false;
    };
    // Lines are runs of inked rows; the blank row or two above an underline
    // is not a gap between lines, three blank rows are.
    constexpr int kLineGap = 3;
    std::vector<TextLine> lines;
    int y = r.top;
    while (y < r.bottom) {
        if (!rowHasInk(y)) {
            ++y;
            continue;
        }
        TextLine line;
        line.top = y;
        int last = y, blank = 0;
        // The line grows while fewer than three blank rows follow. For example, with ink on rows
        // 10–18 and rows 19–21 blank, the loop stops at 22, bottom becomes 19 and scanning resumes
        // at row 19.
        for (++y; y < r.bottom && blank < kLineGap; ++y) {
            if (rowHasInk(y)) {
                last = y;
                blank = 0;
            } else {
                ++blank;
            }
        }
        line.bottom = last + 1;
        y = line.bottom;
        // The lowest row is an underline when its ink is one unbroken run
        // of two pixels or more with a blank row or more of glyph between.
        int first = -1, end = -1, runs = 0;
        // Counts the separate runs of ink in the lowest row; first is the start of the first run
        // and end is one past the last inked column.
        for (int x = r.left; x < r.right; ++x) {
            if (ink(image, x, last) && (x == r.left || !ink(image, x - 1, last))) {
                ++runs;
                first = first < 0 ? x : first;
            }
            if (ink(image, x, last))
                end = x + 1;
        }
        const int glyphBottom = line.bottom - 1;
        // For example, a line spanning rows 10–20 whose lowest row has ink only at columns 5–30
        // has one run 26 pixels wide and is 11 rows tall, so it is taken as underlined.
        line.underlined = runs == 1 && end - first >= 2 && line.bottom - line.top > 3 && last > line.top;
        if (line.underlined) {
            line.underlineLeft = first;
            line.underlineRight = end;
        }
        // The underline row is left out so that left and right describe the glyphs alone.
        const int inkBottom = line.underlined ? glyphBottom : line.bottom;
        // Starts inverted so min and max take the first ink found. The top row always has ink, so
        // left < right afterwards.
        line.left = r.right;
        line.right = r.left;
        for (int yy = line.top; yy < inkBottom; ++yy)
            for (int x = r.left; x < r.right; ++x)
                if (ink(image, x, yy)) {
                    line.left = std::min(line.left, x);
                    line.right = std::max(line.right, x + 1);
                }
        lines.push_back(line);
    }
    return lines;
}

// Compares the text boxes of a case by layout: the same number of lines,
// each placed alike against the edge its format aligns it to (within the
// two pixels glyph bearings differ by), the underline under the same part
// of the glyph run. Returns the differences found, one per line of text.
std::vector<std::string> compareText(const QImage& reference, const QImage& ours, const std::vector<TextBox>& boxes)
{
    constexpr int kPlaceSlack = 2;
    constexpr double kUnderlineSlack = 0.12; // of the glyph run's width
    std::vector<std::string> problems;
    char buffer[256];
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const TextBox& box = boxes[b];
        const auto ref = textLines(reference, box.rect);
        const auto our = textLines(ours, box.rect);
        // If the counts differ, one problem is reported for the whole box and its lines are not
        // compared.
        if (ref.size() != our.size()) {
            std::snprintf(buffer, sizeof buffer, "text box %zu: %zu lines, the reference has %zu", b, our.size(),
                          ref.size());
            problems.emplace_back(buffer);
            continue;
        }
        for (std::size_t i = 0; i < ref.size(); ++i) {
            // When centred, the sum of the ink edges minus the sum of the box edges is twice the
            // offset of the ink's centre, which avoids halving; for a box 0..100 with ink at
            // 40..62 this gives 2, one pixel right. Hence the doubled slack.
            auto place = [&](const TextLine& l) {
                if (box.format & DT_CENTER_)
                    return (l.left + l.right) - (box.rect.left + box.rect.right); // twice the offset
                if (box.format & DT_RIGHT_)
                    return box.rect.right - l.right;
                return l.left - box.rect.left;
            };
            const int slack = (box.format & DT_CENTER_) ? 2 * kPlaceSlack : kPlaceSlack;
            if (std::abs(place(ref[i]) - place(our[i])) > slack) {
                std::snprintf(buffer, sizeof buffer, "text box %zu line %zu: placed at %d, the reference at %d", b, i,
                              place(our[i]), place(ref[i]));
                problems.emplace_back(buffer);
            }
            if (ref[i].underlined != our[i].underlined) {
                std::snprintf(buffer, sizeof buffer, "text box %zu line %zu: %s, the reference %s", b, i,
                              our[i].underlined ? "underlined" : "not underlined", ref[i].underlined ? "is" : "is not");
                problems.emplace_back(buffer);
                // A line underlined in only one picture is not checked further.
                continue;
            }
            if (!ref[i].underlined)
                continue;
            // Gives an underline edge as a fraction of the glyph run's width, measured from its
            // left; max(1, …) keeps the divisor at least one. For glyphs at 10..60 and an
            // underline at 10..60 the result is 0.00..1.00.
            auto share = [](const TextLine& l, int x) {
                return static_cast<double>(x - l.left) / std::max(1, l.right - l.left);
            };
            const double refFrom = share(ref[i], ref[i].underlineLeft), refTo = share(ref[i], ref[i].underlineRight);
            const double ourFrom = share(our[i], our[i].underlineLeft), ourTo = share(our[i], our[i].underlineRight);
            // The 0.12 allowance scales with the run: a 50-pixel run allows six pixels at either
            // end.
            if (std::abs(refFrom - ourFrom) > kUnderlineSlack || std::abs(refTo - ourTo) > kUnderlineSlack) {
                std::snprintf(buffer, sizeof buffer,
                              "text box %zu line %zu: underline over %.2f..%.2f of the glyph run, the reference "
                              "%.2f..%.2f",
                              b, i, ourFrom, ourTo, refFrom, refTo);
                problems.emplace_back(buffer);
            }
        }
    }
    return problems;
}

bool isTextCase(const char* name)
{
    // rfind starting at position 0 only matches at the start, so this tests for the prefix.
    return std::string(name).rfind("text_", 0) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: gdi_check REFERENCE-FOLDER OUTPUT-FOLDER [CASE...]\n");
        return 2;
    }
    const QDir referenceDir(QString::fromLocal8Bit(argv[1]));
    const QDir outputDir(QString::fromLocal8Bit(argv[2]));
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(outputDir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[2]);
        return 2;
    }
    // The remaining arguments name the cases to check; an empty set means every case. A name that
    // matches no case is simply never checked.
    std::set<std::string> only(argv + 3, argv + argc);
    // Text is drawn with Qt's glyphs, which need a GUI application object;
    // nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt sees only the program name, so case names are not parsed as Qt options; qtArgc has to
    // stay alive as long as app does.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    int differing = 0, total = 0;
    for (const Case& c : kCases) {
        if (!only.empty() && !only.count(c.name))
            continue;
        ++total;
        const QString name = QString::fromLatin1(c.name);
        std::vector<TextBox> texts;
        // A malformed case ends the whole run with status 2.
        const std::optional<Bitmap> canvas = draw(c.ops, &texts);
        if (!canvas)
            return 2;
        const QImage ours = brimora::host::toQImage(*canvas);
        // Our picture is saved for every case, whether or not it matches.
        ours.save(outputDir.filePath(name + ".ours.png"));
        // The reference is converted to 32-bit RGB before pixel() comparisons are made against
        // ours.
        const QImage reference = QImage(referenceDir.filePath(name + ".ppm")).convertToFormat(QImage::Format_RGB32);
        // A missing reference, or one of another size, is an error (status 2), not a difference.
        if (reference.isNull() || reference.size() != ours.size()) {
            std::fprintf(stderr, "%s: no reference picture in %s\n", c.name, argv[1]);
            return 2;
        }
        // Text cases are judged only on layout; their pixels are never counted.
        if (isTextCase(c.name)) {
            const std::vector<std::string> problems = compareText(reference, ours, texts);
            if (problems.empty()) {
                std::printf("same     %s (line breaks, placing and underlines)\n", c.name);
                continue;
            }
            ++differing;
            const QString sheet = outputDir.filePath(name + ".diff.png");
            sideBySide(reference, ours).save(sheet);
            std::printf("DIFFERS  %s (%s)\n", c.name, qPrintable(sheet));
            for (const std::string& problem : problems)
                std::printf("         %s\n", problem.c_str());
            continue;
        }
        int count = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                count += reference.pixel(x, y) != ours.pixel(x, y);
        if (count == 0) {
            std::printf("same     %s\n", c.name);
            continue;
        }
        ++differing;
        const QString sheet = outputDir.filePath(name + ".diff.png");
        sideBySide(reference, ours).save(sheet);
        std::printf("DIFFERS  %s: %d pixels (%s)\n", c.name, count, qPrintable(sheet));
    }
    std::printf("%d of %d cases identical to the reference\n", total - differing, total);
    // 0 when every checked case matched, 1 otherwise; errors have already returned 2.
    return differing == 0 ? 0 : 1;
}
