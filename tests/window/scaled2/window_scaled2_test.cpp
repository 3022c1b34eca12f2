#include "window/window_support.h"

#include "controls/host/qt/QtControlHost.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace brimora;
using namespace brimora::window;
using namespace brimora::window::testing;

namespace {

// Read when the application object is made, which comes after this.
const bool g_scaled = [] { return ::setenv("QT_SCALE_FACTOR", "2", 1) == 0; }();

// The lengths of the runs of `colour` along a row (or a column) of the image.
std::vector<int> runs(const QImage& image, QRgb colour, int fixed, bool alongRow, int from, int to)
{
    std::vector<int> lengths;
    int run = 0;
    for (int i = from; i <= to; ++i) {
        const QRgb p = (alongRow ? image.pixel(i, fixed) : image.pixel(fixed, i)) | 0xFF000000u;
        if (p == colour) {
            ++run;
        } else if (run) {
            lengths.push_back(run);
            run = 0;
        }
    }
    if (run)
        lengths.push_back(run);
    return lengths;
}

} // namespace

// At a whole scale the controls are drawn at the device's pixels too, as
// at a fractional one: a line is one device pixel, where the 1 x drawing
// with every pixel doubled would make it two.
TEST_F(WindowFixture, AtScaleTwoTheControlsAreDrawnAtTheDevicePixels)
{
    ASSERT_TRUE(g_scaled);
    host::QtControlHost::adoptScreenMetrics();
    Converte& w = open();
    ASSERT_EQ(w.devicePixelRatioF(), 2.0);
    const QImage shot = w.renderClientArea().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(826, 538));

    const QRect strip(w.abaWidget()->geometry().topLeft() * 2, w.abaWidget()->geometry().size() * 2);
    const QRgb frame = qRgb(152, 160, 160);
    EXPECT_EQ(runs(shot, frame, strip.center().y(), true, strip.left() - 2, strip.right() + 2),
              (std::vector<int>{1, 1}))
        << "left and right of the body";
    EXPECT_EQ(runs(shot, frame, strip.right() - 20, false, strip.top(), strip.bottom() + 2), (std::vector<int>{1, 1}))
        << "under the tabs and at the bottom";

    // The import button's outline: one device pixel on each side.
    const QRect button(w.botaoImportarWidget()->mapTo(&w, QPoint(0, 0)) * 2, w.botaoImportarWidget()->size() * 2);
    const QRgb outline = shot.pixel(button.center().x(), button.top());
    ASSERT_NE(outline, qRgb(255, 255, 255));
    const auto across = runs(shot, outline, button.top() + 6, true, button.left() - 2, button.right() + 2);
    ASSERT_EQ(across.size(), 2u);
    EXPECT_EQ(across[0], 1);
    EXPECT_EQ(across[1], 1);
}
