#include "window_support.h"

#include "controls/button/BotaoXP2.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "window/CurrencyEdit.h"
#include "support/ImageCompare.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

using namespace brimora;
using namespace brimora::window;
using namespace brimora::window::testing;
using brimora::testing::waitFor;
using converter::MessageIcon;
using Outcome = converter::ImportResult::Outcome;
using Writes = std::vector<std::pair<std::string, std::string>>;

namespace {

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QCoreApplication::processEvents();
}

// Waits for the run started by a click to end; its outcome.
std::optional<Outcome> waitForRun(Converte& w, int ms = 30000)
{
    std::optional<Outcome> outcome;
    auto c = QObject::connect(&w, &Converte::importFinished, [&](Outcome o) { outcome = o; });
    waitFor([&] { return outcome.has_value(); }, ms);
    QObject::disconnect(c);
    return outcome;
}

// Waits for a "&Gravar" save, started by a click or a key, to end.
void waitForSave(Converte& w, int ms = 30000)
{
    EXPECT_TRUE(waitFor([&] { return !w.packagingSaving(); }, ms)) << "the save did not end";
}

} // namespace

// ---- Start-up -------------------------------------------------------------------

TEST_F(WindowFixture, StartUpLoadsTheSixSettingsAndWritesTickedBoxesBack)
{
    // What the window shows after start-up.
    struct Shown {
        bool products = false, components = false, windows = false, importEnabled = false;
    };
    struct Case {
        const char* name;
        std::map<std::string, std::string> stored;
        Shown shown;
        Writes writes;
    };
    const Case cases[] = {
        {"nothing stored", {}, {}, {}},
        {"products ticked", {{"CKTintas", "1"}}, {.products = true, .importEnabled = true}, {{"CKTintas", "1"}}},
        {"all three, in start-up order",
         {{"CKTintas", "1"}, {"CKTintasComp", "1"}, {"CKWindows", "1"}},
         {.products = true, .components = true, .windows = true, .importEnabled = true},
         {{"CKTintasComp", "1"}, {"CKTintas", "1"}, {"CKWindows", "1"}}},
        {"cleared boxes are not changes", {{"CKTintas", "0"}, {"CKTintasComp", "0"}}, {}, {}},
        {"a state this program never writes reads as clear", {{"CKTintas", "2"}, {"CKWindows", "x"}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = MemorySettings{};
        settings.values = c.stored;
        settings.values["Tintas"] = "/listas/produtos.txt";
        settings.values["TintasComp"] = "comp.txt";
        settings.values["Reajuste"] = "2,5";
        Converte& w = open();
        EXPECT_EQ(w.CKProd()->isChecked(), c.shown.products);
        EXPECT_EQ(w.CKComp()->isChecked(), c.shown.components);
        EXPECT_EQ(w.CKwindows()->isChecked(), c.shown.windows);
        EXPECT_FALSE(w.CkApagar()->isChecked());
        EXPECT_EQ(w.Botao_Importar().Enabled(), c.shown.importEnabled);
        EXPECT_TRUE(w.Botao_Gravar().Enabled());
        EXPECT_EQ(settings.writes, c.writes);
        EXPECT_EQ(w.TXTProd()->text(), "/listas/produtos.txt");
        EXPECT_EQ(w.TXTComp()->text(), "comp.txt");
        EXPECT_EQ(w.TXTReajuste()->text(), "2,5");
        EXPECT_EQ(w.ABA().SelectedTab(), 1);
        EXPECT_TRUE(w.PICImportacao()->isVisible());
        EXPECT_FALSE(w.PICEmbalegebs()->isVisible());
        EXPECT_FALSE(w.Label()->isVisible());
        EXPECT_FALSE(w.Mensagem()->isVisible());
        EXPECT_EQ(fs::current_path(), dir.path());
    }
}

TEST_F(WindowFixture, CaptionCarriesTheVersion)
{
    const struct {
        ProgramVersion version;
        const char* caption;
    } cases[] = {
        {{7, 6, 1}, "Kelvanto - Brimora - v7.06.01"},
        {{12, 10, 123}, "Kelvanto - Brimora - v12.10.123"},
        {{1, 0, 0}, "Kelvanto - Brimora - v1.00.00"},
    };
    for (const auto& c : cases) {
        Converte& w = open(c.version);
        EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
    }
}

TEST_F(WindowFixture, WindowIsAFixedDialogOfTheGivenClientSize)
{
    Converte& w = open();
    EXPECT_EQ(w.size(), QSize(413, 269));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowIcon().isNull());
    // Where the table puts them, in pixels at 15 twips per pixel.
    const struct {
        const char* name;
        QRect geometry;
    } places[] = {
        {"ABA", {33, 27, 367, 230}},
        {"Picture1", {-1, 30, 439, 237}},
        {"Picture2", {327, 9, 73, 34}},
        {"PICImportacao", {9, 33, 352, 193}},
        {"TXTReajuste", {190, 70, 68, 21}},
        {"Botao_Importar", {254, 166, 91, 21}},
        {"imgAbrir1", {264, 45, 22, 21}},
    };
    for (const auto& p : places) {
        auto* widget = w.findChild<QWidget*>(p.name);
        ASSERT_NE(widget, nullptr) << p.name;
        EXPECT_EQ(widget->geometry(), p.geometry) << p.name;
    }
    // The substituted faces are wider than the designed ones: every caption
    // keeps at least its designed gap to the box beside it, and the path
    // boxes keep their right edge.
    for (QWidget* path : {static_cast<QWidget*>(w.TXTProd()), static_cast<QWidget*>(w.TXTComp())}) {
        EXPECT_EQ(path->geometry().right(), 93 + 166 - 1);
        EXPECT_EQ(path->y(), path == w.TXTProd() ? 21 : 45);
    }
    for (QCheckBox* box : {w.CKProd(), w.CKComp()}) {
        const int textEnd = box->x() + box->sizeHint().width();
        EXPECT_GE(w.TXTComp()->x() - textEnd, 2) << box->text().toStdString();
    }
    auto* label3 = w.findChild<QLabel*>("Label3");
    ASSERT_NE(label3, nullptr);
    EXPECT_GE(w.TXTReajuste()->x() - (label3->x() + label3->sizeHint().width()), 6);
    // The path boxes take any path the system allows.
    EXPECT_GE(w.TXTProd()->maxLength(), PATH_MAX);
    EXPECT_GE(w.TXTComp()->maxLength(), PATH_MAX);
    EXPECT_EQ(w.TXTReajuste()->maxLength(), 100);
    EXPECT_TRUE(w.TXTReajuste()->alignment() & Qt::AlignRight);
    // The button ends 247 pixels from the top, inside the client area.
    const QPoint bottom = w.botaoImportarWidget()->mapTo(&w, QPoint(0, 21));
    EXPECT_EQ(bottom.y(), 247);
}

// ---- Check boxes, tabs, file choice ----------------------------------------------------

TEST_F(WindowFixture, TickingABoxRunsTheEnableRuleAndWritesItsSetting)
{
    Converte& w = open();
    const struct {
        QCheckBox* box;
        bool enabledAfter;
        std::pair<std::string, std::string> write;
    } steps[] = {
        {w.CKProd(), true, {"CKTintas", "1"}},      {w.CKComp(), true, {"CKTintasComp", "1"}},
        {w.CKProd(), true, {"CKTintas", "0"}},      {w.CKComp(), false, {"CKTintasComp", "0"}},
        {w.CKwindows(), false, {"CKWindows", "1"}}, {w.CKComp(), true, {"CKTintasComp", "1"}},
    };
    for (const auto& s : steps) {
        settings.writes.clear();
        click(s.box);
        EXPECT_EQ(w.Botao_Importar().Enabled(), s.enabledAfter) << s.write.first << "=" << s.write.second;
        EXPECT_EQ(settings.writes, Writes{s.write});
    }
    settings.writes.clear();
    click(w.CkApagar());
    EXPECT_TRUE(w.CkApagar()->isChecked());
    EXPECT_TRUE(settings.writes.empty()) << "Zerar is not remembered";
}

TEST_F(WindowFixture, PackagingTabReloadsTheStoredPricesEveryTime)
{
    sql().exec("INSERT INTO Embalagem (Lata, Galao) VALUES (45.9, 139.9)");
    Converte& w = open();
    EXPECT_EQ(w.Preco_Lata()->amount(), Currency()) << "nothing is loaded at start-up";
    w.ABA().setSelectedTab(2);
    EXPECT_FALSE(w.PICImportacao()->isVisible());
    EXPECT_TRUE(w.PICEmbalegebs()->isVisible());
    EXPECT_EQ(w.Preco_Lata()->amount(), Currency::fromRaw(459000));
    EXPECT_EQ(w.Preco_Galao()->amount(), Currency::fromRaw(1399000));
    EXPECT_EQ(w.Preco_Lata()->text(), "45,90");
    EXPECT_FALSE(w.statusEmbalagens()->isVisible());

    // An edit that was not stored is gone when the tab comes back.
    w.Preco_Lata()->setAmount(Currency::fromUnits(1));
    w.ABA().setSelectedTab(1);
    EXPECT_TRUE(w.PICImportacao()->isVisible());
    EXPECT_FALSE(w.PICEmbalegebs()->isVisible());
    EXPECT_EQ(w.Preco_Lata()->amount(), Currency::fromUnits(1)) << "the import tab loads nothing";
    sql().exec("UPDATE Embalagem SET Galao = 150.1234");
    w.ABA().setSelectedTab(2);
    EXPECT_EQ(w.Preco_Lata()->amount(), Currency::fromRaw(459000));
    EXPECT_EQ(w.Preco_Galao()->amount(), Currency::fromRaw(1501234));
    EXPECT_EQ(w.Preco_Galao()->text(), "150,12");

    // Selecting the packaging tab again reloads too.
    sql().exec("UPDATE Embalagem SET Lata = 50");
    w.ABA().setSelectedTab(2);
    EXPECT_EQ(w.Preco_Lata()->amount(), Currency::fromUnits(50));
}

TEST_F(WindowFixture, FailedPackagingLoadKeepsTheAmountsAndSaysWhy)
{
    Converte& w = open();
    w.Preco_Lata()->setAmount(Currency::fromUnits(7));
    fs::remove(db());
    w.ABA().setSelectedTab(2);
    EXPECT_EQ(w.Preco_Lata()->amount(), Currency::fromUnits(7));
    EXPECT_TRUE(w.statusEmbalagens()->isVisible());
    EXPECT_TRUE(w.statusEmbalagens()->text().contains(QString::fromUtf8("não puderam ser lidos")))
        << w.statusEmbalagens()->text().toStdString();
    EXPECT_TRUE(dialogs.messages.empty());
    // Once the database is back, the reason goes away.
    converter::createDatabase(db());
    w.ABA().setSelectedTab(2);
    EXPECT_FALSE(w.statusEmbalagens()->isVisible());
}

TEST_F(WindowFixture, GravarStoresBothAmountsOrSaysWhyNot)
{
    Converte& w = open();
    w.ABA().setSelectedTab(2);
    w.activateWindow();
    w.Preco_Lata()->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(w.Preco_Lata(), "1.234,5678");
    w.Preco_Galao()->setAmount(Currency::fromRaw(12345));
    click(w.botaoGravarWidget());
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.messages[0].text, "Preços da embalagens gravados com sucesso.");
    EXPECT_EQ(sql().rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"1234.5678|1.2345"});

    // On the import tab the button does nothing.
    w.ABA().setSelectedTab(1);
    w.Botao_Gravar().events().Click();
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // A database that cannot take the row: a critical box with the reason.
    w.ABA().setSelectedTab(2);
    fs::remove(db());
    fs::create_directory(db());
    click(w.botaoGravarWidget());
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].icon, MessageIcon::Critical);
    // One sentence, then the reason: never the sentence twice.
    const std::string& failed = dialogs.messages[1].text;
    const std::string sentence = "Os preços das embalagens não foram gravados";
    EXPECT_EQ(failed.rfind(sentence, 0), 0u) << failed;
    EXPECT_EQ(failed.find(sentence, 1), std::string::npos) << failed;
    EXPECT_GT(failed.size(), sentence.size() + 2) << "the reason follows";
    EXPECT_TRUE(w.isVisible());
}

TEST_F(WindowFixture, ATypedPriceIsNeverLostAndAnUnreadableOneStopsTheSave)
{
    Converte& w = open();
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    ASSERT_EQ(w.ABA().SelectedTab(), 2);
    w.Preco_Lata()->setAmount(Currency::fromRaw(100000));
    w.Preco_Galao()->setAmount(Currency::fromRaw(300000));
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    waitForSave(w);
    ASSERT_EQ(sql().rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"10|30"});
    dialogs.messages.clear();

    // "13.75" under pt_BR, where the point groups thousands: not an amount.
    CurrencyEdit* lata = w.Preco_Lata();
    lata->setFocus();
    ASSERT_TRUE(waitFor([&] { return lata->hasFocus() && lata->hasSelectedText(); }));
    QTest::keyClicks(lata, "13.75");
    w.Preco_Galao()->setFocus(); // leaving the box, as Tab does
    QCoreApplication::processEvents();
    EXPECT_EQ(lata->text(), "13.75") << "what was typed stays";
    EXPECT_NE(lata->toolTip().indexOf("13.75"), -1) << "the box says why";
    EXPECT_NE(lata->palette().color(QPalette::Base), w.Preco_Galao()->palette().color(QPalette::Base))
        << "and is marked";

    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(dialogs.messages[0].text.rfind("Os preços das embalagens não foram gravados: ", 0), 0u)
        << dialogs.messages[0].text;
    EXPECT_NE(dialogs.messages[0].text.find("Preço da lata de 1L"), std::string::npos) << dialogs.messages[0].text;
    EXPECT_EQ(sql().rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"10|30"})
        << "neither amount is stored";
    EXPECT_TRUE(lata->hasFocus()) << "the box to put right has the focus";
    EXPECT_EQ(lata->text(), "13.75");

    // The keypad's decimal key types the locale's separator.
    QTest::keyClick(lata, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(lata, "13");
    QTest::keyClick(lata, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(lata, "75");
    EXPECT_EQ(lata->text(), "13,75");
    EXPECT_TRUE(lata->toolTip().isEmpty()) << "the mark goes as the text reads";
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Preços da embalagens gravados com sucesso.");
    EXPECT_EQ(sql().rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"13.75|30"});
}

TEST_F(WindowFixture, PathBoxesHoldALongPathWholeAndShowItInATooltip)
{
    const std::string deep = (dir.path() / std::string(150, 'p') / "lista de produtos.txt").string();
    ASSERT_GT(deep.size(), 172u);
    std::string deeper = dir.path().string();
    while (deeper.size() < 300)
        deeper += "/uma pasta com nome comprido";
    deeper += "/componentes.txt";
    settings.values["Tintas"] = deep;
    settings.values["TintasComp"] = "c.txt";
    Converte& w = open();
    EXPECT_EQ(w.TXTProd()->text().toStdString(), deep);
    EXPECT_EQ(w.TXTProd()->toolTip().toStdString(), deep) << "too long for the box: the whole path in its tooltip";
    EXPECT_TRUE(w.TXTComp()->toolTip().isEmpty()) << "a path that fits needs none";

    // Chosen in the dialog, past the 200 characters the box was designed with.
    dialogs.fileAnswers.push_back(deeper);
    w.imgAbrir_Click(1);
    EXPECT_EQ(w.TXTComp()->text().toStdString(), deeper);
    EXPECT_EQ(w.TXTComp()->toolTip().toStdString(), deeper);
    EXPECT_EQ(settings.values["TintasComp"], deeper);
}

TEST_F(WindowFixture, TheFocusedButtonShowsAsDefaultAndTakesEnter)
{
    Converte& w = open();
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    ASSERT_EQ(w.ABA().SelectedTab(), 2);
    const button::BotaoXP2& gravar = w.Botao_Gravar();
    EXPECT_FALSE(gravar.model().has(button::ShowAsDefault));
    const QImage unfocused = w.botaoGravarWidget()->grab().toImage();

    w.Preco_Galao()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return w.botaoGravarWidget()->hasFocus(); }));
    EXPECT_TRUE(gravar.model().has(button::ShowAsDefault));
    EXPECT_NE(w.botaoGravarWidget()->grab().toImage(), unfocused) << "the focus shows";
    QTest::keyClick(w.botaoGravarWidget(), Qt::Key_Return);
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Preços da embalagens gravados com sucesso.");

    // Away from the button, Enter no longer presses it and the look goes.
    w.Preco_Lata()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(gravar.model().has(button::ShowAsDefault));
    EXPECT_EQ(w.botaoGravarWidget()->grab().toImage(), unfocused);
    QTest::keyClick(w.Preco_Lata(), Qt::Key_Return);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(WindowFixture, AFormThatCannotBeUsedIsToldOnceWhenTheWindowShows)
{
    ConverteOptions options;
    options.directory = dir.path();
    options.settings = &settings;
    options.dialogs = &dialogs;
    options.twipsPerPixel = 15;
    options.formProblem = "O formulário \"x.form\" não pode ser usado: ABA: TabHeight 22.";
    window = std::make_unique<Converte>(options);
    EXPECT_TRUE(dialogs.messages.empty()) << "not before the window stands";
    window->show();
    ASSERT_TRUE(waitFor([&] { return !dialogs.messages.empty(); }));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(dialogs.messages[0].text, options.formProblem);
    window->hide();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// Another program changes an amount while the tab shows it: "&Gravar"
// writes what the user typed, keeps the newer stored amount of the one
// the user left alone, and says so.
TEST_F(WindowFixture, GravarKeepsANewerStoredAmountTheUserDidNotTouch)
{
    sql().exec("INSERT INTO Embalagem (Lata, Galao) VALUES (10, 20)");
    Converte& w = open();
    w.ABA().setSelectedTab(2);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.Preco_Galao()->amount(), Currency::fromUnits(20));
    sql().exec("UPDATE Embalagem SET Galao = 99");
    w.Preco_Lata()->setAmount(Currency::fromUnits(11));
    click(w.botaoGravarWidget());
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.messages[0].text,
              "Preços da embalagens gravados com sucesso.\nO preço do galão foi alterado por outro programa depois de "
              "mostrado e não foi mudado aqui: ficou o valor gravado, 99,00.");
    EXPECT_EQ(sql().rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"11|99"});
    EXPECT_EQ(w.Preco_Galao()->amount(), Currency::fromUnits(99));

    // A touched amount is written even over a newer one; nothing to say then.
    sql().exec("UPDATE Embalagem SET Galao = 5");
    w.Preco_Galao()->setAmount(Currency::fromUnits(30));
    click(w.botaoGravarWidget());
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Preços da embalagens gravados com sucesso.");
    EXPECT_EQ(sql().rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"11|30"});
}

TEST_F(WindowFixture, TheChosenDatabaseIsNamedInTheCaptionAndUsed)
{
    // Another file, named by the setting: the caption says which, and the
    // packaging prices go there rather than to "Brimora.mdb".
    const fs::path other = dir.path() / "loja.mdb";
    converter::createDatabase(other);
    settings.values["BancoDeDados"] = other.string();
    {
        Converte& w = open();
        EXPECT_EQ(w.windowTitle().toStdString(),
                  "Kelvanto - Brimora - v7.06.01 - loja.mdb (" + dir.path().string() + ")");
        w.ABA().setSelectedTab(2);
        w.Preco_Lata()->setAmount(Currency::fromRaw(70000));
        w.Preco_Galao()->setAmount(Currency::fromRaw(80000));
        click(w.botaoGravarWidget());
        waitForSave(w);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
    }
    EXPECT_EQ(brimora::testing::Sql(other).rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"7|8"});
    EXPECT_NE(sql().rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"7|8"});

    // A server address that carries a password is refused: nothing runs on
    // another database instead, and the password is never shown.
    settings.values["BancoDeDados"] = "postgresql://loja:segredo@localhost/kelvanto";
    dialogs.messages.clear();
    Converte& w = open();
    EXPECT_EQ(w.windowTitle().toStdString(), "Kelvanto - Brimora - v7.06.01 - banco de dados recusado");
    writeFile(dir.path() / "p.txt", product("1", "Um", "1,00"));
    w.TXTProd()->setText(QString::fromStdString((dir.path() / "p.txt").string()));
    click(w.CKProd());
    click(w.botaoImportarWidget());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(dialogs.messages[0].text.find("segredo"), std::string::npos) << dialogs.messages[0].text;
    EXPECT_FALSE(w.importRunning());
    EXPECT_TRUE(sql().rows("SELECT Codigo FROM Produtos").empty());
}

TEST_F(WindowFixture, FileChoiceFillsTheBoxAndWritesBothPaths)
{
    Converte& w = open();
    QWidget* openProducts = w.findChild<QWidget*>("imgAbrir0");
    QWidget* openComponents = w.findChild<QWidget*>("imgAbrir1");
    ASSERT_TRUE(openProducts && openComponents);

    // Chosen: the full path goes into the products box; the dialog moved
    // the working directory and the window puts it back.
    brimora::testing::TempDir elsewhere{"brimora-lists"};
    dialogs.whileFileDialogOpen = [&] { QDir::setCurrent(QString::fromStdString(elsewhere.path().string())); };
    dialogs.fileAnswers = {(elsewhere.path() / "p.txt").string()};
    click(openProducts);
    EXPECT_EQ(dialogs.fileTitles, std::vector<std::string>{"Informe o local onde está o arquivo de PRODUTOS"});
    EXPECT_EQ(w.TXTProd()->text().toStdString(), (elsewhere.path() / "p.txt").string());
    EXPECT_EQ(fs::current_path(), dir.path());
    EXPECT_EQ(settings.writes, (Writes{{"Tintas", (elsewhere.path() / "p.txt").string()}, {"TintasComp", ""}}));

    // Cancelled: the boxes stay, and both are written as they are, which
    // stores a path typed by hand.
    settings.writes.clear();
    w.TXTComp()->setText("digitado.txt");
    dialogs.fileAnswers = {std::nullopt};
    click(openComponents);
    EXPECT_EQ(dialogs.fileTitles.back(), "Informe o local onde está o arquivo de COMPONENTES");
    EXPECT_EQ(w.TXTComp()->text(), "digitado.txt");
    EXPECT_EQ(settings.writes,
              (Writes{{"Tintas", (elsewhere.path() / "p.txt").string()}, {"TintasComp", "digitado.txt"}}));
    EXPECT_EQ(fs::current_path(), dir.path());
}

// ---- Import ------------------------------------------------------------------------

TEST_F(WindowFixture, ImportarRefusesWithTheFirstFailingCheck)
{
    writeFile(dir.path() / "p.txt", product("1", "A", "1,00"));
    const struct {
        const char* reajuste;
        const char* produtos;
        bool ckProd;
        bool removeDatabase;
        std::string message;
    } cases[] = {
        {"abc", "p.txt", true, false, "Favor informar um válor válido para o reajuste."},
        {"", "p.txt", true, false, "Favor informar um válor válido para o reajuste."},
        {"1,5", "falta.txt", true, false, "Arquivo - falta.txt - não foi encontrado."},
        {"0", "p.txt", true, true, "Banco de dados - Brimora.mdb - não foi encontrado."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.removeDatabase)
            fs::remove(db());
        Converte& w = open();
        dialogs.messages.clear();
        w.TXTReajuste()->setText(c.reajuste);
        w.TXTProd()->setText(c.produtos);
        if (c.ckProd)
            click(w.CKProd());
        click(w.botaoImportarWidget());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_FALSE(w.importRunning());
        if (c.message.starts_with("Favor")) {
            EXPECT_TRUE(w.TXTReajuste()->hasFocus());
        }
        settings = MemorySettings{};
    }
}

TEST_F(WindowFixture, ImportarRunsOnAWorkerAndShowsTheCounterMoving)
{
    writeProducts(dir.path() / "p.txt", 60000);
    writeFile(dir.path() / "c.txt", component("C1", "Pigmento", "10,00"));
    settings.values = {
        {"Tintas", "p.txt"}, {"TintasComp", "c.txt"}, {"CKTintas", "1"}, {"CKTintasComp", "1"}, {"Reajuste", "10"}};
    Converte& w = open();
    settings.writes.clear();

    // Sample the counter as a person would see it, while the window's own
    // event loop runs.
    std::set<QString> seen;
    std::set<QString> phases;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (w.Mensagem()->isVisible())
            seen.insert(w.Mensagem()->text());
        if (w.Label()->isVisible())
            phases.insert(w.Label()->text());
    });
    sampler.start(5);
    click(w.CkApagar());
    click(w.botaoImportarWidget());
    EXPECT_TRUE(w.importRunning());
    EXPECT_TRUE(w.Label()->isVisible());
    // What swallows clicks during the run looks unavailable.
    for (QWidget* box : std::initializer_list<QWidget*>{w.CKProd(), w.TXTProd(), w.TXTReajuste(), w.CkApagar()})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_FALSE(w.Botao_Importar().Enabled());
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::WaitCursor);
    // Input is not taken during the run: a second click and a tab change go nowhere.
    click(w.botaoImportarWidget());
    QTest::mouseClick(w.abaWidget(), Qt::LeftButton, {}, QPoint(120, 11));
    EXPECT_EQ(w.ABA().SelectedTab(), 1);
    const auto outcome = waitForRun(w);
    sampler.stop();
    ASSERT_EQ(outcome, Outcome::Succeeded) << (dialogs.messages.empty() ? "" : dialogs.messages.back().text);
    EXPECT_GE(seen.size(), 3u) << "the counter did not move on screen";
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const QString& n) { return n.contains('.'); }))
        << "counts past a thousand are grouped as the locale groups them";
    EXPECT_TRUE(phases.count(QStringLiteral("Lendo registro")));
    EXPECT_TRUE(phases.count(QStringLiteral("Compactando o banco de dados…")));
    for (QWidget* box : std::initializer_list<QWidget*>{w.CKProd(), w.TXTProd(), w.TXTReajuste(), w.CkApagar()})
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_TRUE(w.Botao_Importar().Enabled());
    EXPECT_FALSE(w.Label()->isVisible());
    EXPECT_FALSE(w.Mensagem()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
    EXPECT_TRUE(dialogs.messages[0].text.starts_with("Importação finalizada com sucesso !\n\n"))
        << dialogs.messages[0].text;
    EXPECT_NE(dialogs.messages[0].text.find("Produtos: 60.000 lidos, 60.000 inseridos"), std::string::npos)
        << dialogs.messages[0].text;
    EXPECT_EQ(sql().rows("SELECT count(*) FROM Produtos"), std::vector<std::string>{"60001"});
    EXPECT_EQ(sql().rows("SELECT PrecoConcentrado FROM Produtos WHERE Codigo = 'C1'"), std::vector<std::string>{"11"});
    EXPECT_EQ(settings.writes, (Writes{{"Tintas", "p.txt"}, {"TintasComp", "c.txt"}, {"Reajuste", "10"}}));
}

// A file name need not be text. A remembered list whose name is not UTF-8
// is shown with its odd byte escaped, and opens the very file it names,
// never the one whose name the replacement character would spell; a box
// the user edits holds what was typed.
TEST_F(WindowFixture, APathThatIsNotTextIsShownEscapedAndStillOpensItsFile)
{
    const std::string odd = "lista\xFF.txt";
    writeFile(dir.path() / odd, product("1", "Certa", "1,00"));
    writeFile(dir.path() / "lista\xEF\xBF\xBD.txt", product("2", "Errada", "1,00"));
    settings.values = {{"Tintas", odd}, {"CKTintas", "1"}, {"Reajuste", "0"}};
    Converte& w = open();
    EXPECT_EQ(w.TXTProd()->text(), QStringLiteral("lista\\xFF.txt"));
    settings.writes.clear();
    click(w.botaoImportarWidget());
    ASSERT_EQ(waitForRun(w), Outcome::Succeeded) << (dialogs.messages.empty() ? "" : dialogs.messages.back().text);
    EXPECT_EQ(sql().rows("SELECT Descricao FROM Produtos"), std::vector<std::string>{"Certa"});
    EXPECT_EQ(settings.writes, (Writes{{"Tintas", odd}, {"TintasComp", ""}, {"Reajuste", "0"}}));

    // Chosen in the file dialog: the same. Typed over: taken as typed.
    dialogs.fileAnswers = {(dir.path() / odd).string()};
    settings.writes.clear();
    click(w.findChild<QWidget*>("imgAbrir1"));
    EXPECT_EQ(w.TXTComp()->text().toStdString(), (dir.path() / "lista\\xFF.txt").string());
    EXPECT_EQ(settings.writes, (Writes{{"Tintas", odd}, {"TintasComp", (dir.path() / odd).string()}}));
    w.TXTProd()->setText(QStringLiteral("outra.txt"));
    settings.writes.clear();
    dialogs.fileAnswers = {std::nullopt};
    click(w.findChild<QWidget*>("imgAbrir0"));
    EXPECT_EQ(settings.writes, (Writes{{"Tintas", "outra.txt"}, {"TintasComp", (dir.path() / odd).string()}}));
}

TEST_F(WindowFixture, ClosingDuringARunAsksAndACancelledRunLeavesTheDatabaseAsItWas)
{
    sql().exec("INSERT INTO Produtos (Codigo, Descricao) VALUES ('999', 'Antes')");
    writeProducts(dir.path() / "p.txt", 300000);
    settings.values = {{"Tintas", "p.txt"}, {"CKTintas", "1"}};
    Converte& w = open();
    settings.writes.clear();
    click(w.CkApagar());

    // First the question is answered No: the run goes on.
    dialogs.answerYes = false;
    click(w.botaoImportarWidget());
    ASSERT_TRUE(w.importRunning());
    ASSERT_TRUE(waitFor([&] { return QString(w.Mensagem()->text()).remove(QLatin1Char('.')).toInt() > 1; }, 10000));
    w.close();
    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.importRunning());

    // Then Esc, answered Yes.
    dialogs.answerYes = true;
    QTest::keyClick(w.TXTReajuste(), Qt::Key_Escape);
    const auto outcome = waitForRun(w);
    ASSERT_EQ(outcome, Outcome::Cancelled);
    EXPECT_EQ(dialogs.questions.size(), 2u);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("cancelada"), std::string::npos) << dialogs.messages[0].text;
    EXPECT_EQ(sql().rows("SELECT Codigo, Descricao FROM Produtos"), std::vector<std::string>{"999|Antes"});
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_TRUE(w.isVisible()) << "Esc cancels the run, not the window";

    // Closing during a run and answering Yes closes the window once the
    // run has rolled back.
    dialogs.messages.clear();
    click(w.botaoImportarWidget());
    ASSERT_TRUE(waitFor([&] { return QString(w.Mensagem()->text()).remove(QLatin1Char('.')).toInt() > 1; }, 10000));
    w.close();
    EXPECT_EQ(waitForRun(w), Outcome::Cancelled);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(sql().rows("SELECT count(*) FROM Produtos"), std::vector<std::string>{"1"});
}

// Another program's reader keeps the run from writing: the counter's line
// says the run waits for the database and for how long, and Esc cancels.
TEST_F(WindowFixture, ARunWaitingForAnotherProgramSaysSoAndEscCancels)
{
    writeProducts(dir.path() / "p.txt", 10);
    settings.values = {{"Tintas", "p.txt"}, {"CKTintas", "1"}};
    Converte& w = open();
    brimora::testing::Sql reader(db());
    reader.exec("BEGIN; SELECT count(*) FROM Produtos;");
    click(w.botaoImportarWidget());
    ASSERT_TRUE(w.importRunning());
    ASSERT_TRUE(waitFor([&] { return w.Label()->text().startsWith("Aguardando há 2 s: "); }, 10000))
        << w.Label()->text().toStdString();
    EXPECT_EQ(w.Label()->toolTip(), "Aguardando há 2 s: banco de dados em uso por outro programa; Esc cancela");
    // Cut to the panel, never past it.
    EXPECT_TRUE(w.Label()->toolTip().startsWith(w.Label()->text().chopped(1)));
    EXPECT_LE(w.Label()->geometry().right(), w.Label()->parentWidget()->width());
    EXPECT_TRUE(w.Label()->isVisible());
    EXPECT_FALSE(w.Mensagem()->isVisible());
    const QImage waiting = w.renderClientArea();
    if (const char* keep = std::getenv("BRIMORA_KEEP_PICTURES"))
        waiting.save(QString::fromUtf8(keep) + "/window_waiting.png", "PNG");

    dialogs.answerYes = true;
    QTest::keyClick(w.TXTReajuste(), Qt::Key_Escape);
    EXPECT_EQ(waitForRun(w), Outcome::Cancelled);
    reader.exec("COMMIT");
    EXPECT_EQ(sql().rows("SELECT count(*) FROM Produtos"), std::vector<std::string>{"0"});
    EXPECT_EQ(w.Label()->text(), "Lendo registro");
}

// Another program's reader keeps "&Gravar" waiting: the packaging tab's
// status line says for how long, the window answers meanwhile, Esc or the
// close box ends the wait with nothing stored, and a reader that lets go
// lets the save finish.
TEST_F(WindowFixture, ASaveWaitingForAnotherProgramSaysSoAndEscCancels)
{
    sql().exec("INSERT INTO Embalagem (Lata, Galao) VALUES (10, 20)");
    Converte& w = open();
    w.ABA().setSelectedTab(2);
    QCoreApplication::processEvents();
    QLabel* status = w.statusEmbalagens();
    ASSERT_FALSE(status->isVisible());
    const QColor problemColour = status->palette().color(QPalette::WindowText);
    brimora::testing::Sql reader(db());
    auto startWaiting = [&] {
        click(w.botaoGravarWidget());
        ASSERT_TRUE(w.packagingSaving());
        ASSERT_TRUE(waitFor([&] { return status->isVisible() && status->text().startsWith("Aguardando há 2 s: "); },
                            10000))
            << status->text().toStdString();
    };

    reader.exec("BEGIN; SELECT count(*) FROM Embalagem;");
    w.Preco_Lata()->setAmount(Currency::fromUnits(11));
    startWaiting();
    EXPECT_EQ(status->toolTip(), "Aguardando há 2 s: banco de dados em uso por outro programa; Esc cancela");
    EXPECT_EQ(status->text(), status->toolTip()) << "the status line wraps: the whole note shows";
    EXPECT_NE(status->palette().color(QPalette::WindowText), problemColour) << "a wait is not a fault";
    EXPECT_FALSE(w.Botao_Gravar().Enabled());
    EXPECT_FALSE(w.Preco_Lata()->isEnabled());
    EXPECT_FALSE(w.Preco_Galao()->isEnabled());
    // Another press while waiting starts no second save.
    w.Botao_Gravar().events().Click();
    EXPECT_TRUE(dialogs.messages.empty());
    const QImage waiting = w.renderClientArea();
    if (const char* keep = std::getenv("BRIMORA_KEEP_PICTURES"))
        waiting.save(QString::fromUtf8(keep) + "/window_packaging_waiting.png", "PNG");

    QTest::keyClick(w.Preco_Galao(), Qt::Key_Escape);
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.messages[0].text, "Gravação cancelada: os preços das embalagens ficaram como estavam.");
    EXPECT_EQ(sql().rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"10|20"});
    EXPECT_FALSE(status->isVisible());
    EXPECT_EQ(status->palette().color(QPalette::WindowText), problemColour);
    EXPECT_TRUE(w.Botao_Gravar().Enabled());
    EXPECT_EQ(w.Preco_Lata()->amount(), Currency::fromUnits(11)) << "what was typed stays";
    EXPECT_TRUE(w.isVisible()) << "Esc ends the wait, not the window";

    // The reader lets go while the save waits: the save goes through.
    dialogs.messages.clear();
    startWaiting();
    reader.exec("COMMIT");
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Preços da embalagens gravados com sucesso.");
    EXPECT_EQ(sql().rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"11|20"});
    EXPECT_FALSE(status->isVisible());

    // The close box during a wait ends it, says so, then closes the window.
    dialogs.messages.clear();
    reader.exec("BEGIN; SELECT count(*) FROM Embalagem;");
    w.Preco_Galao()->setAmount(Currency::fromUnits(30));
    startWaiting();
    w.close();
    EXPECT_TRUE(w.isVisible()) << "not before the save has ended";
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Gravação cancelada: os preços das embalagens ficaram como estavam.");
    EXPECT_FALSE(w.isVisible());
    reader.exec("COMMIT");
    EXPECT_EQ(sql().rows("SELECT Lata, Galao FROM Embalagem"), std::vector<std::string>{"11|20"});
}

TEST_F(WindowFixture, AccessKeysSelectTabsAndPressButtons)
{
    Converte& w = open();
    w.activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(w.ABA().SelectedTab(), 2);
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    waitForSave(w);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Preços da embalagens gravados com sucesso.");
    QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(w.ABA().SelectedTab(), 1);
    click(w.CKProd());
    w.TXTProd()->setText("falta.txt");
    QTest::keyClick(&w, Qt::Key_I, Qt::AltModifier);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Arquivo - falta.txt - não foi encontrado.");
}

TEST_F(WindowFixture, ScreenshotProbes)
{
    Converte& w = open();
    const QImage shot = w.renderClientArea();
    ASSERT_EQ(shot.size(), QSize(413, 269));
    auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
    // The backdrop starts at row 30 (450 twips) and shows left of the tab
    // strip below the fan deck, and right of it: white first, steel blue last.
    EXPECT_EQ(at(3, 30), QColor(255, 255, 255));
    EXPECT_EQ(at(3, 30 + 236), QColor(169, 209, 222));
    EXPECT_EQ(at(405, 30 + 119), QColor(212, 232, 238));
    EXPECT_EQ(at(3, 268), QColor(255, 255, 255)) << "below the backdrop: the window's white";
    // The tab strip's body frame: its left edge at x 33, from the tab row down.
    EXPECT_EQ(at(33, 27 + 60), QColor(152, 160, 160));
    EXPECT_EQ(at(33 + 366, 27 + 60), QColor(152, 160, 160));
    EXPECT_NE(at(32, 27 + 100), QColor(152, 160, 160)) << "left of the strip lies the backdrop";
    // Two tabs of 80 pixels from x 2, 2 apart: tab 2's outline columns at
    // 84 and 164 of the strip; the selected tab 1 enlarged to (0, 0, 84, 24)
    // with its left side on the body frame's column. Right of the tabs the
    // strip shows its white back colour.
    const QColor frame(152, 160, 160);
    EXPECT_EQ(at(33 + 84, 27 + 12), frame);
    EXPECT_EQ(at(33 + 164, 27 + 12), frame);
    EXPECT_EQ(at(33 + 0, 27 + 12), frame);
    EXPECT_NE(at(33 + 124, 27 + 12), frame) << "inside tab 2";
    EXPECT_EQ(at(33 + 250, 27 + 12), QColor(255, 255, 255));
    // The two push buttons: the import one drawn disabled on its panel, its
    // outline at its place (x 296..386, y 226..246), white just outside.
    const QRect button(33 + 9 + 254, 27 + 33 + 166, 91, 21);
    const QColor outside = at(button.center().x(), button.top() - 2);
    EXPECT_EQ(outside, QColor(255, 255, 255));
    EXPECT_NE(at(button.center().x(), button.top()), QColor(255, 255, 255));
    EXPECT_NE(at(button.left(), button.center().y()), QColor(255, 255, 255));
    EXPECT_NE(at(button.center().x(), button.bottom()), QColor(255, 255, 255));
    EXPECT_EQ(at(button.center().x(), button.bottom() + 2), QColor(255, 255, 255));
    brimora::testing::keepImageOnFailure(shot, "window_import_tab");

    w.ABA().setSelectedTab(2);
    const QImage packaging = w.renderClientArea();
    EXPECT_NE(packaging.pixel(button.center().x(), button.top()), QColor(Qt::white).rgb())
        << "Gravar sits where Importar did";
    // The line over the buttons: system colour 16 across the panel.
    EXPECT_EQ(QColor(packaging.pixel(33 + 9 + 100, 27 + 33 + 156)), QColor(128, 128, 128));
    brimora::testing::keepImageOnFailure(packaging, "window_packaging_tab");
}

TEST_F(WindowFixture, DarkDesktopPaletteDoesNotReachTheWindow)
{
    const QPalette before = QApplication::palette();
    QPalette dark;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(30, 30, 30));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    Converte& w = open();
    QWidget* controls[] = {w.CKProd(), w.TXTProd(), w.TXTReajuste(), w.Preco_Lata(), w.Label()};
    for (QWidget* c : controls) {
        SCOPED_TRACE(c->objectName().toStdString());
        const QPalette& p = c->palette();
        EXPECT_EQ(p.color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(p.color(QPalette::Text), QColor(Qt::black));
        EXPECT_EQ(p.color(QPalette::WindowText), QColor(Qt::black));
    }
    const QImage shot = w.renderClientArea();
    // Inside the products box, and the panel's background.
    EXPECT_EQ(QColor(shot.pixel(33 + 9 + 93 + 80, 27 + 33 + 21 + 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(33 + 9 + 300, 27 + 33 + 120)), QColor(Qt::white));
    brimora::testing::keepImageOnFailure(shot, "window_dark_desktop");
    QApplication::setPalette(before);
}

TEST_F(WindowFixture, TabMovesThroughTheImportTabInReadingOrder)
{
    Converte& w = open();
    w.activateWindow();
    w.CKProd()->setFocus();
    ASSERT_TRUE(waitFor([&] { return w.CKProd()->hasFocus(); }));
    const char* expected[] = {"TXTProd",   "imgAbrir0",   "CKComp",   "TXTComp",
                              "imgAbrir1", "TXTReajuste", "CkApagar", "CKwindows"};
    for (const char* name : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
    }
}

TEST_F(WindowFixture, TabMovesThroughThePackagingTabMadeWhenFirstSelected)
{
    Converte& w = open();
    w.activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    ASSERT_EQ(w.ABA().SelectedTab(), 2);
    w.Preco_Lata()->setFocus();
    ASSERT_TRUE(waitFor([&] { return w.Preco_Lata()->hasFocus(); }));
    const char* expected[] = {"Preco_Galao", "Botao_Gravar", "ABA", "Preco_Lata"};
    for (const char* name : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
    }
}
