#include "window/Backdrop.h"

#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <vector>

using namespace brimora;
using namespace brimora::window;

namespace {

struct Box {
    int x1, y1, x2, y2;
    RgbColor color;
};

class RecordingSurface : public BackdropSurface {
public:
    RecordingSurface(int w, int h) : m_w(w), m_h(h) {}
    int scaleWidth() const override { return m_w; }
    int scaleHeight() const override { return m_h; }
    void fillBox(int x1, int y1, int x2, int y2, RgbColor color) override { boxes.push_back({x1, y1, x2, y2, color}); }
    std::vector<Box> boxes;

private:
    int m_w, m_h;
};

QRgb rgbAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST(Backdrop, BandsEvery15UnitsFromWhiteToSteelBlue)
{
    const struct {
        int height;
        std::size_t bands;
        int lastTop;
    } cases[] = {
        {3555, 238, 3555}, // the window's backdrop
        {3560, 238, 3555}, // not a multiple of 15: the last band starts below H - 15
        {15, 2, 15},
        {14, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        RecordingSurface surface(6585, c.height);
        Pintar_Fundo(surface);
        ASSERT_EQ(surface.boxes.size(), c.bands);
        const Box& first = surface.boxes.front();
        EXPECT_EQ(first.color, rgb(255, 255, 255));
        EXPECT_EQ(first.x1, -1);
        EXPECT_EQ(first.y1, -1);
        EXPECT_EQ(first.x2, 6585);
        EXPECT_EQ(first.y2, 15);
        const Box& last = surface.boxes.back();
        EXPECT_EQ(last.y1, c.lastTop - 1);
        EXPECT_EQ(last.y2, c.lastTop + 15);
    }
    RecordingSurface window(6585, 3555);
    Pintar_Fundo(window);
    EXPECT_EQ(window.boxes.back().color, rgb(169, 209, 222));
    // Halfway: red 255 - 1290 * 119 / 3555 = 211.8, green 231.9, blue 238.4.
    EXPECT_EQ(window.boxes[119].color, rgb(212, 232, 238));
    RecordingSurface empty(100, 0);
    Pintar_Fundo(empty);
    EXPECT_TRUE(empty.boxes.empty());
}

TEST(Backdrop, OneBandPerPixelRowAndWholeDeviceRowsWhenScaled)
{
    PictureSurface normal(6585, 3555, 15, 1.0);
    Pintar_Fundo(normal);
    const QImage& a = normal.image();
    ASSERT_EQ(a.size(), QSize(439, 237));
    EXPECT_EQ(rgbAt(a, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(a, 438, 0), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(a, 200, 119), qRgb(212, 232, 238) & 0xFFFFFFu);
    EXPECT_EQ(rgbAt(a, 0, 236), qRgb(169, 209, 222) & 0xFFFFFFu);
    // Every row differs from or equals its neighbour as a whole: no row is
    // left unpainted or split.
    for (int y = 0; y < a.height(); ++y)
        EXPECT_EQ(rgbAt(a, 0, y), rgbAt(a, a.width() - 1, y)) << y;

    PictureSurface doubled(6585, 3555, 15, 2.0);
    Pintar_Fundo(doubled);
    const QImage& b = doubled.image();
    ASSERT_EQ(b.size(), QSize(878, 474));
    for (int row = 0; row < 237; ++row) {
        EXPECT_EQ(rgbAt(b, 5, 2 * row), rgbAt(a, 5, row)) << row;
        EXPECT_EQ(rgbAt(b, 5, 2 * row + 1), rgbAt(a, 5, row)) << row;
    }
}

TEST(Backdrop, DrawingAnExposedRegionShowsWhatTheWholePictureShowsThere)
{
    // A region the tab strip and the pictures on it cut out of the box,
    // and a picture with a fill that does not span the width, which the
    // surface then keeps pixel by pixel.
    const QRegion exposed = QRegion(0, 0, 40, 237) + QRegion(400, 0, 39, 237) + QRegion(40, 230, 360, 7);
    for (const bool narrowFill : {false, true}) {
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << (narrowFill ? ", a narrow fill" : ""));
            PictureSurface surface(6585, 3555, 15, ratio);
            Pintar_Fundo(surface);
            if (narrowFill)
                surface.fillBox(0, 0, 1500, 3000, rgb(10, 20, 30));
            QImage whole(QSize(439, 237) * ratio, QImage::Format_RGB32);
            whole.setDevicePixelRatio(ratio);
            whole.fill(Qt::black);
            QImage parts = whole;
            // The parts first: asking for the whole picture makes its pixels.
            {
                QPainter p(&parts);
                surface.draw(p, exposed);
            }
            {
                QPainter p(&whole);
                p.drawImage(0, 0, surface.image());
            }
            int shown = 0;
            for (int y = 0; y < parts.height(); ++y) {
                for (int x = 0; x < parts.width(); ++x) {
                    const bool inside =
                        exposed.contains(QPoint(static_cast<int>(x / ratio), static_cast<int>(y / ratio)));
                    const QRgb expected = inside ? whole.pixel(x, y) : qRgb(0, 0, 0);
                    ASSERT_EQ(parts.pixel(x, y), expected) << x << ", " << y;
                    shown += inside;
                }
            }
            EXPECT_GT(shown, 0);
            if (narrowFill) {
                EXPECT_EQ(rgbAt(parts, 5, 5), 0x0A141Eu);
            }
        }
    }
}
