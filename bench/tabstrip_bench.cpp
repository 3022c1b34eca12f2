// Times a full repaint of the window's tab strip (367 x 230, two tabs of 80
// pixels, "I&mportação" and "&Embalagens", bold) against Qt's own QTabWidget
// of the same size and captions rendered into an image with the Fusion
// style. Then moves the pointer within one tab many times and counts the
// repaints those moves cause, which should be none.

#include "ControlBench.h"
#include "controls/host/ControlsRuntime.h"
#include "controls/host/MemoryHost.h"
#include "controls/host/PropertyBag.h"
#include "controls/tabstrip/xpTarvelTab.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace brimora;
using brimora::bench::microsecondsPerCall;

namespace {

constexpr int kWidth = 367;
constexpr int kHeight = 230;

host::PropertyBag windowStrip()
{
    host::PropertyBag bag;
    bag.set("TabHeight", std::int32_t{22});
    bag.set("BackColor", std::int32_t{0x00FFFFFF});
    bag.set("ForeColorActive", std::int32_t{0x00985038});
    bag.set("FrameColor", std::int32_t{0x00A0A098});
    bag.set("SelectedTab", std::int32_t{1});
    bag.set("Font", raster::FontDesc{"Verdana", 8.25, 700, true});
    bag.set("NumberOfTabs", std::int32_t{2});
    bag.set("TabWidth1", std::int32_t{80});
    bag.set("TabText1", std::string("I&mportação"));
    bag.set("TabWidth2", std::int32_t{80});
    bag.set("TabText2", std::string("&Embalagens"));
    return bag;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    const host::ControlsRuntime controls; // as the program makes it where it starts
    const int iterations = bench::iterationsFrom(argc, argv, 2000);

    // Ours: the strip loaded as the window loads it; DrawTab is the whole
    // repaint (the in-memory host's refresh costs nothing).
    host::MemoryDesktop desktop;
    host::MemoryHost host(desktop, Rect{0, 0, kWidth, kHeight});
    tabstrip::xpTarvelTab ours(host);
    host.attach(&ours);
    ours.readProperties(windowStrip());
    ours.resize();
    const double oursRepaint = microsecondsPerCall([&] { ours.DrawTab(); }, iterations);

    // Qt: a tab widget with the same two captions, drawn by Fusion.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QTabWidget theirs;
    theirs.addTab(new QWidget, QString::fromUtf8("I&mportação"));
    theirs.addTab(new QWidget, QString::fromUtf8("&Embalagens"));
    QFont bold("Verdana");
    bold.setPixelSize(11);
    bold.setBold(true);
    theirs.setFont(bold);
    theirs.resize(kWidth, kHeight);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const double qtRepaint = microsecondsPerCall([&] { theirs.render(&image); }, iterations);

    // Pointer moves within tab 2 after the first one made it hot.
    host.mouseMove(0, 120, 12);
    const int paintsBefore = host.refreshCount();
    const int moves = iterations * 10;
    const double perMove = microsecondsPerCall(
        [&] {
            host.mouseMove(0, 110 + static_cast<float>(std::rand() % 40), 8 + static_cast<float>(std::rand() % 10));
        },
        moves, 1);
    const int paintsDuringMoves = host.refreshCount() - paintsBefore;
    ours.terminate();
    host.attach(nullptr);

    std::printf("tab strip repaint, %d x %d, the window's two tabs, best of 5 rounds of %d\n", kWidth, kHeight,
                iterations);
    std::printf("%-22s %12s %18s %10s\n", "", "ours (us)", "QTabWidget (us)", "ours/Qt");
    std::printf("%-22s %12.2f %18.2f %10.2f\n", "full repaint", oursRepaint, qtRepaint, oursRepaint / qtRepaint);
    std::printf("pointer moves within the hot tab: %d moves (%.2f us each), %d repaints\n", moves + moves / 10, perMove,
                paintsDuringMoves);
    return paintsDuringMoves == 0 ? 0 : 1;
}
