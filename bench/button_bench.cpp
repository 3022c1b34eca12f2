// Times a full repaint of a 91 x 21 command button with a caption (into the
// back buffer, then onto the control's surface), normal and hovered, against
// Qt's own QPushButton of the same size and caption drawn by the Fusion
// style into an image. Prints microseconds per repaint and ours / Qt.

#include "ControlBench.h"
#include "controls/button/BotaoXP2.h"
#include "controls/host/ControlsRuntime.h"
#include "controls/host/MemoryHost.h"
#include "controls/host/PropertyBag.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace brimora;
using brimora::bench::microsecondsPerCall;

namespace {

constexpr int kWidth = 91;
constexpr int kHeight = 21;

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    const host::ControlsRuntime controls; // as the program makes it where it starts
    const int iterations = bench::iterationsFrom(argc, argv, 20000);

    // Ours: a loaded button in a host; Refresh() is the whole repaint.
    host::MemoryDesktop desktop;
    host::MemoryHost host(desktop, Rect{0, 0, kWidth, kHeight});
    button::BotaoXP2 ours(host);
    host.attach(&ours);
    host::PropertyBag bag;
    bag.set("Caption", std::string("&Importar"));
    ours.readProperties(bag);
    const double oursNormal = microsecondsPerCall([&] { ours.Refresh(); }, iterations);
    host.mouseMove(0, kWidth / 2.0f, kHeight / 2.0f); // starts hovering
    if (!ours.model().hoverTimerActive || !ours.model().has(button::Hovered)) {
        std::fprintf(stderr, "button_bench: the button did not start hovering\n");
        return 1;
    }
    const double oursHover = microsecondsPerCall([&] { ours.Refresh(); }, iterations);
    ours.terminate();
    host.attach(nullptr);

    // Qt: the same button drawn by the Fusion style into an image.
    QStyle* fusion = QStyleFactory::create("Fusion");
    QApplication::setStyle(fusion);
    QPushButton theirs("&Importar");
    theirs.resize(kWidth, kHeight);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const auto drawQt = [&](bool hover) {
        QStyleOptionButton option;
        option.initFrom(&theirs);
        option.text = theirs.text();
        option.features = QStyleOptionButton::None;
        if (hover)
            option.state |= QStyle::State_MouseOver;
        QPainter painter(&image);
        theirs.style()->drawControl(QStyle::CE_PushButton, &option, &painter, &theirs);
    };
    const double qtNormal = microsecondsPerCall([&] { drawQt(false); }, iterations);
    const double qtHover = microsecondsPerCall([&] { drawQt(true); }, iterations);
    // QWidget::render goes through the widget's paint event as well.
    const double qtRender = microsecondsPerCall([&] { theirs.render(&image); }, iterations / 4);

    std::printf("button repaint, %d x %d with caption, best of 5 rounds of %d\n", kWidth, kHeight, iterations);
    std::printf("%-10s %14s %14s %10s\n", "look", "ours (us)", "Qt Fusion (us)", "ours/Qt");
    std::printf("%-10s %14.2f %14.2f %10.2f\n", "normal", oursNormal, qtNormal, oursNormal / qtNormal);
    std::printf("%-10s %14.2f %14.2f %10.2f\n", "hovered", oursHover, qtHover, oursHover / qtHover);
    std::printf("QWidget::render of the QPushButton: %.2f us (ours normal / that: %.2f)\n", qtRender,
                oursNormal / qtRender);
    return 0;
}
