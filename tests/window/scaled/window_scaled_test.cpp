#include "window/window_support.h"

#include "controls/button/BotaoXP2.h"
#include "controls/host/ControlsRuntime.h"
#include "controls/host/MemoryHost.h"
#include "controls/host/qt/QtControlHost.h"
#include "window/Backdrop.h"
#include "window/FormFile.h"
#include "platform/raster/Screen.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

using namespace brimora;
using namespace brimora::window;
using namespace brimora::window::testing;

namespace {

// Read when the application object is made, which comes after this.
const bool g_scaled = [] { return ::setenv("QT_SCALE_FACTOR", "1.5", 1) == 0; }();

constexpr qreal kScale = 1.5;

// The colours the backdrop's bands are filled with.
class BandColours : public BackdropSurface {
public:
    int scaleWidth() const override { return 6585; }
    int scaleHeight() const override { return 3555; }
    void fillBox(int, int, int, int, RgbColor color) override
    {
        colours.insert(qRgb(redOf(color), greenOf(color), blueOf(color)));
    }
    std::set<QRgb> colours;
};

// The colours of the import button as it is drawn at 1, from the window's
// own form.
std::set<QRgb> buttonColoursAtOne()
{
    host::MemoryDesktop desk; // the fixed default screen
    host::MemoryHost h(desk, {0, 0, 91, 21});
    h.setAmbientBackColor(kSysWindow);
    h.setParentBackColor(kSysWindow);
    button::BotaoXP2 b(h);
    h.attach(&b);
    b.readProperties(FormFile::converte().bag("Botao_Importar"));
    std::set<QRgb> colours;
    const raster::Bitmap& s = h.surfaceBitmap();
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            colours.insert(qRgb(redOf(s.pixel(x, y)), greenOf(s.pixel(x, y)), blueOf(s.pixel(x, y))));
    return colours;
}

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

class ScaledWindow : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(g_scaled);
        // What the program does at start-up: its controls learn the
        // device's twips per pixel.
        host::QtControlHost::adoptScreenMetrics();
    }
};

} // namespace

TEST_F(ScaledWindow, OwnerDrawnControlsAndBackdropAreDrawnAtTheDevicePixels)
{
    const std::set<QRgb> buttonColours = buttonColoursAtOne();
    host::QtControlHost::adoptScreenMetrics();
    EXPECT_EQ(host::ControlsRuntime::current().paintEnvironment().screen.twipsPerPixelY, 10)
        << "144 device pixels to the inch";

    Converte& w = open();
    ASSERT_EQ(w.devicePixelRatioF(), kScale);
    const QImage shot = w.renderClientArea().convertToFormat(QImage::Format_RGB32);
    // The layout keeps its size: 413 x 269 at 1.5.
    ASSERT_EQ(shot.size(), QSize(620, 404));

    // The backdrop, left of the fan deck, from row 30 to row 267 at 1: each
    // device row is one band's colour straight across, and only the
    // colours the bands have: no blend of two bands at a band's edge.
    BandColours bands;
    Pintar_Fundo(bands);
    for (int y = 45; y < 400; ++y) {
        const QRgb first = shot.pixel(0, y);
        ASSERT_TRUE(bands.colours.count(first)) << "row " << y << ": " << QColor(first).name().toStdString();
        for (int x = 1; x < 12; ++x)
            ASSERT_EQ(shot.pixel(x, y), first) << "row " << y << ", column " << x;
    }

    // The tab strip's body frame: lines one device pixel wide on every
    // side, not one here and two there as a 1 x drawing stretched by 1.5
    // would give.
    const QRgb frame = qRgb(152, 160, 160);
    EXPECT_EQ(runs(shot, frame, 190, true, 30, 619), (std::vector<int>{1, 1})) << "left and right of the body";
    EXPECT_EQ(runs(shot, frame, 450, false, 60, 403), (std::vector<int>{1, 1})) << "under the tabs and at the bottom";

    // The import button: only the colours it has at 1 (and the panel's
    // white round its shape), and its outline as wide on all four sides.
    const QRect button(444, 339, 136, 31);
    std::set<QRgb> foreign;
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            if (const QRgb p = shot.pixel(x, y); !buttonColours.count(p) && p != qRgb(255, 255, 255))
                foreign.insert(p);
    EXPECT_TRUE(foreign.empty()) << foreign.size() << " colours the button does not have at 1, e.g. "
                                 << QColor(*foreign.begin()).name().toStdString();
    const QRgb outline = shot.pixel(button.center().x(), button.top());
    ASSERT_NE(outline, qRgb(255, 255, 255));
    // Along a row above the caption and a column left of it, which has the
    // outline's colour when the button is disabled.
    const auto across = runs(shot, outline, button.top() + 4, true, button.left() - 3, button.right() + 3);
    const auto down = runs(shot, outline, button.left() + 8, false, button.top() - 3, button.bottom() + 3);
    ASSERT_EQ(across.size(), 2u);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(across[0], across[1]);
    EXPECT_EQ(down[0], down[1]);
    EXPECT_EQ(across[0], down[0]);
}
