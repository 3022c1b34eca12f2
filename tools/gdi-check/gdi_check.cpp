// Draws every case of cases.h on our raster layer and holds it against the
// reference dumps that gdi_reference.exe wrote under Wine: prints each case
// that differs, with its count of differing pixels, and writes for it a PNG
// of the reference, ours and the difference side by side, enlarged.
//
//   gdi_check REFERENCE-FOLDER OUTPUT-FOLDER [CASE...]
//
// Exit status: 0 when every case matches, 1 when some differ, 2 on errors.
#include "platform/raster/DeviceContext.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cases.h"

namespace {

#define X_OPS(name, ...) const int name##_ops[] = {__VA_ARGS__, OP_END};
GDI_CASES(X_OPS)
#undef X_OPS

struct Case {
    const char* name;
    const int* ops;
};

#define X_ENTRY(name, ...) {#name, name##_ops},
const Case kCases[] = {GDI_CASES(X_ENTRY)};
#undef X_ENTRY

using namespace brimora;
using namespace brimora::raster;

struct Scene {
    std::unique_ptr<DeviceContext> surfaces[MAX_SURFACES];
    Region regions[MAX_REGIONS];
};

const int* readPoints(const int* p, int n, std::vector<Point>& out)
{
    out.clear();
    for (int i = 0; i < n; ++i, p += 2)
        out.push_back(Point{p[0], p[1]});
    return p;
}

std::unique_ptr<DeviceContext> makeSurface(int width, int height, bool mono, int colour)
{
    return std::make_unique<DeviceContext>(Bitmap::create(
        width, height, mono ? PixelFormat::Mono1 : PixelFormat::Color32, static_cast<RgbColor>(colour)));
}

// The canvas of one case, or nothing when the case is malformed.
std::optional<Bitmap> draw(const int* p)
{
    Scene scene;
    scene.surfaces[0] = makeSurface(CANVAS_WIDTH, CANVAS_HEIGHT, false, WHITE);
    DeviceContext* t = scene.surfaces[0].get();
    std::vector<Point> points;
    for (;;) {
        const int op = *p++;
        switch (op) {
        case OP_END: return *scene.surfaces[0]->bitmap();
        case OP_SURFACE: scene.surfaces[p[0]] = makeSurface(p[1], p[2], p[3] != 0, p[4]); p += 5; break;
        case OP_TARGET: t = scene.surfaces[p[0]].get(); p += 1; break;
        case OP_PEN:
            t->selectPen(Pen{static_cast<PenStyle>(p[0]), p[1], static_cast<RgbColor>(p[2])});
            p += 3;
            break;
        case OP_BRUSH:
            t->selectBrush(p[0] == NO_BRUSH ? Brush::null() : Brush::solid(static_cast<RgbColor>(p[0])));
            p += 1;
            break;
        case OP_TEXT_COLOR: t->setTextColor(static_cast<RgbColor>(p[0])); p += 1; break;
        case OP_BK_COLOR: t->setBkColor(static_cast<RgbColor>(p[0])); p += 1; break;
        case OP_MOVE: t->moveTo(p[0], p[1]); p += 2; break;
        case OP_LINE: t->lineTo(p[0], p[1]); p += 2; break;
        case OP_RECT: t->rectangle(p[0], p[1], p[2], p[3]); p += 4; break;
        case OP_ELLIPSE: t->ellipse(p[0], p[1], p[2], p[3]); p += 4; break;
        case OP_POLYLINE: p = readPoints(p + 1, p[0], points); t->polyline(points); break;
        case OP_POLYGON: {
            const auto mode = static_cast<FillMode>(p[0]);
            p = readPoints(p + 2, p[1], points);
            t->polygon(points, mode);
            break;
        }
        case OP_FILL_RECT: t->fillRect(Rect{p[0], p[1], p[2], p[3]}, static_cast<RgbColor>(p[4])); p += 5; break;
        case OP_FRAME_RECT:
            t->frameRect(Rect{p[0], p[1], p[2], p[3]}, Brush::solid(static_cast<RgbColor>(p[4])));
            p += 5;
            break;
        case OP_PIXEL: t->setPixel(p[0], p[1], static_cast<RgbColor>(p[2])); p += 3; break;
        case OP_RGN_RECT: scene.regions[p[0]] = Region::rect(p[1], p[2], p[3], p[4]); p += 5; break;
        case OP_RGN_ELLIPSE: scene.regions[p[0]] = Region::ellipse(p[1], p[2], p[3], p[4]); p += 5; break;
        case OP_RGN_POLYGON: {
            const int slot = p[0];
            const auto mode = static_cast<FillMode>(p[1]);
            p = readPoints(p + 3, p[2], points);
            scene.regions[slot] = Region::polygon(points, mode);
            break;
        }
        case OP_RGN_COMBINE:
            scene.regions[p[0]] = Region::combine(scene.regions[p[1]], scene.regions[p[2]], static_cast<CombineMode>(p[3]));
            p += 4;
            break;
        case OP_RGN_OFFSET: scene.regions[p[0]].offset(p[1], p[2]); p += 3; break;
        case OP_FILL_RGN: t->fillRegion(scene.regions[p[0]], Brush::solid(static_cast<RgbColor>(p[1]))); p += 2; break;
        case OP_CLIP:
            if (p[0] == NO_CLIP)
                t->removeClipRegion();
            else
                t->selectClipRegion(scene.regions[p[0]]);
            p += 1;
            break;
        case OP_PATTERN: {
            Bitmap& b = *scene.surfaces[p[0]]->bitmap();
            for (int y = 0; y < b.height(); ++y)
                for (int x = 0; x < b.width(); ++x)
                    b.setPixel(x, y, static_cast<RgbColor>(gdiPatternPixel(p[1], x, y)));
            p += 2;
            break;
        }
        case OP_BLT:
            t->bitBlt(p[0], p[1], p[2], p[3], *scene.surfaces[p[4]], p[5], p[6], static_cast<std::uint32_t>(p[7]));
            p += 8;
            break;
        case OP_STRETCH:
            t->stretchBlt(p[0], p[1], p[2], p[3], *scene.surfaces[p[4]], p[5], p[6], p[7], p[8],
                          static_cast<std::uint32_t>(p[9]));
            p += 10;
            break;
        case OP_PATBLT: t->patBlt(p[0], p[1], p[2], p[3], static_cast<std::uint32_t>(p[4])); p += 5; break;
        default: std::fprintf(stderr, "unknown operation %d\n", op); return std::nullopt;
        }
    }
}

QImage enlarged(const QImage& image, int scale)
{
    return image.scaled(image.width() * scale, image.height() * scale, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

// Reference | ours | difference (differing pixels red on a faded reference).
QImage sideBySide(const QImage& reference, const QImage& ours)
{
    QImage difference(reference.size(), QImage::Format_RGB32);
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            if (reference.pixel(x, y) != ours.pixel(x, y)) {
                difference.setPixel(x, y, qRgb(255, 0, 0));
                continue;
            }
            const int grey = 192 + qGray(reference.pixel(x, y)) / 4;
            difference.setPixel(x, y, qRgb(grey, grey, grey));
        }
    constexpr int kScale = 4, kGap = 8;
    const int w = reference.width() * kScale, h = reference.height() * kScale;
    QImage sheet(3 * w + 2 * kGap, h, QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, enlarged(reference, kScale));
    painter.drawImage(w + kGap, 0, enlarged(ours, kScale));
    painter.drawImage(2 * (w + kGap), 0, enlarged(difference, kScale));
    return sheet;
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
    if (!QDir().mkpath(outputDir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[2]);
        return 2;
    }
    std::set<std::string> only(argv + 3, argv + argc);

    int differing = 0, total = 0;
    for (const Case& c : kCases) {
        if (!only.empty() && !only.count(c.name))
            continue;
        ++total;
        const QString name = QString::fromLatin1(c.name);
        const std::optional<Bitmap> canvas = draw(c.ops);
        if (!canvas)
            return 2;
        const QImage ours = canvas->toQImage();
        ours.save(outputDir.filePath(name + ".ours.png"));
        const QImage reference = QImage(referenceDir.filePath(name + ".ppm")).convertToFormat(QImage::Format_RGB32);
        if (reference.isNull() || reference.size() != ours.size()) {
            std::fprintf(stderr, "%s: no reference picture in %s\n", c.name, argv[1]);
            return 2;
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
    return differing == 0 ? 0 : 1;
}
