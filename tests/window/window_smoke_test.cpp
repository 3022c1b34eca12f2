#include "window_support.h"

#include "controls/button/BotaoXP2.h"
#include "controls/host/qt/QtControlHost.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "window/CurrencyEdit.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace brimora;
using namespace brimora::window;
using namespace brimora::window::testing;
using brimora::testing::waitFor;

namespace {

// The device pixel that shows pixel (x, y) of the tab strip's surface: on a
// fractional scale the surface is drawn at the device's pixels from the
// device pixel the strip's corner rounds to; on a whole one each of its
// pixels is a square of device pixels.
QPoint stripPixelOnDevice(const Converte& w, int x, int y)
{
    const qreal ratio = w.devicePixelRatioF();
    const QPoint corner = w.abaWidget()->pos();
    if (host::QtControlHost::drawingScale(ratio) == 1.0)
        return QPoint(static_cast<int>(std::lround((corner.x() + x) * ratio)),
                      static_cast<int>(std::lround((corner.y() + y) * ratio)));
    return QPoint(static_cast<int>(std::lround(corner.x() * ratio)) + x,
                  static_cast<int>(std::lround(corner.y() * ratio)) + y);
}

} // namespace

// The real window on a real X server (run under xvfb-run by the CI): shown,
// exposed and clicked through as a person would.
TEST_F(WindowFixture, SmokeOnX11ClicksThroughBothTabsAndImportsTheSamples)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the X11 platform (xvfb-run with QT_QPA_PLATFORM=xcb)";
    const fs::path samples = fs::path(BRIMORA_SOURCE_DIR) / "samples";
    fs::copy_file(samples / "produtos.txt", dir.path() / "produtos.txt");
    fs::copy_file(samples / "componentes.txt", dir.path() / "componentes.txt");
    sql().exec("INSERT INTO Embalagem (Lata, Galao) VALUES (45.9, 139.9)");

    Converte& w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The tab strip shows its tabs from the first frame, before anything
    // (focus, the pointer) makes it paint again: what the X server shows,
    // not a fresh rendering of the widgets.
    // The X server's picture is at the device's pixels: the probes are the
    // right edges of the two tabs, as the strip laid them out on its
    // surface, where that surface lies on the device.
    QTest::qWait(200);
    const QImage first = w.screen()->grabWindow(w.winId()).toImage();
    const tabstrip::TabStripLayout& layout = w.ABA().layout();
    ASSERT_EQ(layout.tabRects.size(), 2u);
    if (w.devicePixelRatioF() == 1.0) {
        EXPECT_EQ(layout.tabRects[0].right, 84);
        EXPECT_EQ(layout.tabRects[1].right, 164);
    }
    const int middle = (layout.tabRects[1].top + layout.tabRects[1].bottom) / 2;
    for (const Rect& tab : layout.tabRects) {
        const QPoint at = stripPixelOnDevice(w, tab.right, middle);
        EXPECT_EQ(QColor(first.pixel(at)), QColor(152, 160, 160)) << "x " << at.x() << ", y " << at.y();
    }
    w.activateWindow();
    (void)QTest::qWaitForWindowActive(&w);

    // The packaging tab by a click on it, then back.
    QTest::mouseClick(w.abaWidget(), Qt::LeftButton, {}, QPoint(120, 11));
    ASSERT_TRUE(waitFor([&] { return w.ABA().SelectedTab() == 2; }));
    EXPECT_TRUE(w.PICEmbalegebs()->isVisible());
    EXPECT_EQ(w.Preco_Lata()->text(), "45,90");
    QTest::mouseClick(w.abaWidget(), Qt::LeftButton, {}, QPoint(40, 11));
    ASSERT_TRUE(waitFor([&] { return w.ABA().SelectedTab() == 1; }));
    EXPECT_TRUE(w.PICImportacao()->isVisible());

    // A bad adjustment is refused, then the samples go in.
    QTest::mouseClick(w.CKProd(), Qt::LeftButton, {}, QPoint(5, w.CKProd()->height() / 2));
    QTest::mouseClick(w.CKComp(), Qt::LeftButton, {}, QPoint(5, w.CKComp()->height() / 2));
    ASSERT_TRUE(w.Botao_Importar().Enabled());
    w.TXTProd()->setText("produtos.txt");
    w.TXTComp()->setText("componentes.txt");
    w.TXTReajuste()->selectAll();
    QTest::keyClicks(w.TXTReajuste(), "dez");
    QTest::mouseClick(w.botaoImportarWidget(), Qt::LeftButton, {}, QPoint(45, 10));
    ASSERT_TRUE(waitFor([&] { return !dialogs.messages.empty(); }));
    EXPECT_EQ(dialogs.messages[0].text, "Favor informar um válor válido para o reajuste.");

    w.TXTReajuste()->setText("10");
    dialogs.messages.clear();
    std::optional<converter::ImportResult::Outcome> outcome;
    QObject::connect(&w, &Converte::importFinished, [&](auto o) { outcome = o; });
    QTest::mouseClick(w.botaoImportarWidget(), Qt::LeftButton, {}, QPoint(45, 10));
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }, 30000));
    EXPECT_EQ(*outcome, converter::ImportResult::Outcome::Succeeded);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.starts_with("Importação finalizada com sucesso !"))
        << dialogs.messages[0].text;
    EXPECT_NE(sql().rows("SELECT count(*) FROM Produtos"), std::vector<std::string>{"0"});
}
