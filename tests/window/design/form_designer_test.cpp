/*
 * Drives the form designer through DesignerFixture. open() builds a FormDesigner on a form file in
 * a temporary folder, and the tests then click controls, fill property pages and answer boxes and
 * file dialogs through ScriptedDialogs, queuing each answer before the action that asks for it.
 * They check that a selected control is marked, that design-time clicks reach no run-time handler,
 * and that applied edits reach the Converte window, are written by save and come back through
 * loadForm into a run-time window. They also cover broken files falling back to the built-in form,
 * undo, the prompt for unsaved changes, refused and failing saves, and how saveForm keeps a
 * symlink and its target's permissions.
 */
#include "design_support.h"

#include "controls/button/BotaoXP2.h"
#include "controls/button/designer/ButtonPage.h"
#include "controls/designer/PropertyPagesDialog.h"
#include "controls/designer/StandardPages.h"
#include "controls/host/qt/QtControlHost.h"
#include "controls/tabstrip/designer/TabsPage.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "support/ImageCompare.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace brimora;
using namespace brimora::window;
using namespace brimora::window::design;
using namespace brimora::window::design::testing;
using designer::PropertyPagesDialog;

namespace {

// The centre of tab i of the strip, as last painted.
QPoint tabCentre(const tabstrip::xpTarvelTab& strip, int i)
{
    // Tabs are numbered from 1 while tabRects is indexed from 0, hence i - 1. For a tab that has
    // not been laid out, at() throws. The centre is the integer midpoint, so left 4 and right 84
    // give x 44.
    const Rect r = strip.layout().tabRects.at(static_cast<std::size_t>(i - 1));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Compares each RGB channel on its own and ignores alpha. With the default of 24, (200,30,40) and
// (220,10,60) count as near, but (200,30,70) does not.
bool near(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// ---- Selection --------------------------------------------------------------

TEST_F(DesignerFixture, ClickSelectsAndMarksTheControlAndDoubleClickOpensItsPages)
{
    // For each control, the test gives the tab that must be selected so its panel is shown, and
    // the object name of its first property page.
    struct Case {
        const char* control;
        int tab; // the tab whose panel holds it
        const char* firstPage;
    };
    const Case cases[] = {
        {"ABA", 1, "Tabs"},
        {"Botao_Importar", 1, "General"},
        {"Botao_Gravar", 2, "General"},
    };
    FormDesigner& d = open();
    EXPECT_EQ(d.selected(), "");
    EXPECT_FALSE(d.propertiesAction()->isEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The tab is switched only when needed, with a click on that tab's centre, because a
        // control on the other tab's panel is hidden.
        if (d.window().ABA().SelectedTab() != c.tab)
            click("ABA", tabCentre(d.window().ABA(), c.tab));
        // A click on the strip's body, away from its tabs and panels.
        const QPoint at =
            std::string(c.control) == "ABA" ? QPoint(3, d.controlWidget("ABA")->height() - 3) : QPoint(-1, -1);
        // For ABA the click point is 3 px in from the bottom-left corner of the strip. The others
        // pass (-1,-1), which click() turns into the widget's centre.
        click(c.control, at);
        EXPECT_EQ(d.selected(), c.control);
        EXPECT_TRUE(d.propertiesAction()->isEnabled());

        // The mark: a navy grab handle just outside the control's top-left
        // corner, drawn over the form.
        QWidget* widget = d.controlWidget(c.control);
        // The control's top-left corner is mapped into window coordinates. The pixel two up and
        // two left of it must be the navy (0,0,128) of the grab handle.
        const QPoint corner = widget->mapTo(&d.window(), QPoint(0, 0));
        const QImage shot = d.window().grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(corner + QPoint(-2, -2))), QColor(0, 0, 128));
        brimora::testing::keepImageOnFailure(shot, std::string("designer_selected_") + c.control);

        // The double click goes to the same point as the single click: the strip's body for ABA,
        // the centre for the others.
        QTest::mouseDClick(widget, Qt::LeftButton, {}, at.x() < 0 ? widget->rect().center() : at);
        // properties() is polled until a dialog exists. If none appears, ASSERT ends the test.
        ASSERT_TRUE(brimora::testing::waitFor([&] { return d.properties() != nullptr; }));
        PropertyPagesDialog* pages = d.properties();
        // Every control gets three pages: its own page first, then the shared font and colour
        // pages.
        ASSERT_EQ(pages->pageCount(), 3);
        EXPECT_EQ(pages->page(0)->objectName(), c.firstPage);
        EXPECT_EQ(pages->page(1)->objectName(), "StandardFont");
        EXPECT_EQ(pages->page(2)->objectName(), "StandardColor");
        // Cancel closes the pages without applying anything, so the loop leaves the form
        // unmodified.
        QTest::mouseClick(pages->cancelButton(), Qt::LeftButton);
    }
    // Looking around is not designing.
    EXPECT_FALSE(d.isModified());
}

TEST_F(DesignerFixture, TabsSwitchThePanelsWithoutTheDatabaseOrModifyingTheForm)
{
    FormDesigner& d = open();
    Converte& w = d.window();
    click("ABA", tabCentre(w.ABA(), 2));
    EXPECT_EQ(w.ABA().SelectedTab(), 2);
    EXPECT_FALSE(w.PICImportacao()->isVisible());
    EXPECT_TRUE(w.PICEmbalegebs()->isVisible());
    click("ABA", tabCentre(w.ABA(), 1));
    EXPECT_TRUE(w.PICImportacao()->isVisible());
    EXPECT_FALSE(d.isModified());
    // The run-time packaging load would have looked for the database and
    // said why it could not show the prices.
    EXPECT_FALSE(w.statusEmbalagens()->isVisible());
    // Neither the status label nor a database file in the working folder may appear, which shows
    // the packaging load did not run.
    EXPECT_FALSE(fs::exists(fs::current_path() / "Brimora.mdb"));
}

TEST_F(DesignerFixture, ClicksOnButtonsReachNoRunTimeCode)
{
    FormDesigner& d = open();
    button::BotaoXP2& gravar = d.window().Botao_Gravar();
    click("ABA", tabCentre(d.window().ABA(), 2));
    int clicks = 0;
    // The Click handler is installed after the window is built. A mouse click, Alt+G sent to the
    // designer and Space sent to the button must all leave the counter at 0.
    gravar.events().Click = [&] { ++clicks; };
    click("Botao_Gravar");
    QTest::keyClick(&d, Qt::Key_G, Qt::AltModifier);
    QTest::keyClick(d.controlWidget("Botao_Gravar"), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    // Pressing the button leaves it as the selection, and no message box is shown.
    EXPECT_EQ(d.selected(), "Botao_Gravar");
    EXPECT_TRUE(dialogs.messages().empty());
}

// ---- The tab strip's pages, saved and run --------------------------------------

TEST_F(DesignerFixture, TabEditsAppliedAndSavedShowInTheWindowMadeFromTheSavedForm)
{
    // A 16x16 green BMP serves as the tab picture. The open-file dialog is answered by queuing its
    // path.
    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(qRgb(0, 128, 0));
    const fs::path picture = dir / "tab.bmp";
    ASSERT_TRUE(bitmap.save(QString::fromStdString(picture.string()), "BMP"));

    FormDesigner& d = open();
    // No form file exists until the first save, so the designer starts from the built-in form.
    EXPECT_FALSE(fs::exists(formFile()));
    d.select("ABA");
    d.propertiesAction()->trigger();
    PropertyPagesDialog* pages = d.properties();
    ASSERT_NE(pages, nullptr);
    auto* tabs = dynamic_cast<tabstrip::designer::TabsPage*>(pages->page(0));
    ASSERT_NE(tabs, nullptr);

    // Tab 2: a new caption with another access key, a width and a picture.
    tabs->hsb()->setValue(2);
    // With the scroll bar at 2 the page edits tab 2. txt(0) holds the caption and txt(1) the
    // width, as the expectations below show.
    tabs->txt(0)->setText(QString::fromUtf8("&Preços"));
    tabs->txt(1)->setText(QStringLiteral("120"));
    // The answer is queued before the click, so the open-file dialog that the button opens returns
    // this path.
    dialogs.queueOpenFile(picture.string());
    QTest::mouseClick(tabs->cmdOpenDlg(), Qt::LeftButton);
    ASSERT_NE(tabs->picture(), nullptr);
    QTest::mouseClick(pages->okButton(), Qt::LeftButton);

    const tabstrip::xpTarvelTab& strip = d.window().ABA();
    EXPECT_EQ(strip.TabCaption(2), "&Preços");
    EXPECT_EQ(strip.TabWidth(2), 120);
    EXPECT_NE(strip.TabPicture(2), nullptr);
    // The list takes the letter after '&' in each caption, in tab order and lower-cased:
    // "I&mportação" gives m and "&Preços" gives p, so the list is "mp".
    EXPECT_EQ(strip.AccessKeyList(), "mp");
    EXPECT_TRUE(d.isModified());
    // "[*]" is Qt's placeholder for the window-modified mark in a title.
    EXPECT_TRUE(d.windowTitle().contains("[*]"));

    d.saveAction()->trigger();
    EXPECT_FALSE(d.isModified());
    const std::string text = readFile(formFile());
    // The saved text holds one "Name = type value" line per entry, with each control's bag under a
    // "[Name]" heading.
    EXPECT_NE(text.find("TabText2 = text \"&Preços\""), std::string::npos) << text;
    EXPECT_NE(text.find("TabWidth2 = i32 120"), std::string::npos);
    EXPECT_NE(text.find("TabPicture2 = picture "), std::string::npos);
    // The bags in the window's order, each under its name.
    const auto aba = text.find("[ABA]");
    const auto importar = text.find("[Botao_Importar]");
    const auto gravar = text.find("[Botao_Gravar]");
    ASSERT_NE(aba, std::string::npos);
    // The bags must be in the window's order: ABA, then Botao_Importar, then Botao_Gravar.
    EXPECT_LT(aba, importar);
    EXPECT_LT(importar, gravar);
    EXPECT_NE(gravar, std::string::npos);

    // The window, at run time, from the saved form.
    const LoadedForm saved = loadForm(formFile());
    // An empty problem means the saved file loaded without complaint.
    ASSERT_EQ(saved.problem, "");
    ConverteOptions options;
    options.form = &saved.form;
    options.dialogs = &dialogs;
    options.twipsPerPixel = 15;
    options.directory = dir.path();
    Converte window(options);
    window.show();
    QCoreApplication::processEvents();
    const tabstrip::xpTarvelTab& run = window.ABA();
    EXPECT_EQ(run.TabCaption(1), "I&mportação");
    EXPECT_EQ(run.TabCaption(2), "&Preços");
    EXPECT_EQ(run.AccessKeyList(), "mp");
    EXPECT_NE(run.TabPicture(2), nullptr);
    // Widths on the painted strip: tab 2, not selected, is its own width.
    EXPECT_EQ(run.layout().outline(2).width(), 120);
    EXPECT_EQ(run.layout().outline(1).width(), 80);
    // The new access key selects the tab on the running window.
    QTest::keyClick(window.abaWidget(), Qt::Key_P, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(run.SelectedTab(), 2);
}

TEST_F(DesignerFixture, TheSavedFormKeepsTheTabItWasLoadedWith)
{
    FormDesigner& d = open();
    click("ABA", tabCentre(d.window().ABA(), 2));
    ASSERT_EQ(d.window().ABA().SelectedTab(), 2);
    d.window().ABA().setTabWidth(1, 90);
    ASSERT_TRUE(d.isModified());
    ASSERT_TRUE(d.save());
    const LoadedForm saved = loadForm(formFile());
    // Tab 2 was showing when the form was saved, yet SelectedTab is written as 1, the value it was
    // loaded with. The width edit is written as made.
    EXPECT_EQ(saved.form.bag("ABA").readInt32("SelectedTab", 0), 1);
    EXPECT_EQ(saved.form.bag("ABA").readInt32("TabWidth1", 0), 90);
    // Colours are written as they are known, system colours included, and
    // read back as the same values.
    const std::string text = readFile(formFile());
    // System colours have the high bit set and are written in hex with that bit. Reading
    // 0x8000000F as an int32 gives -2147483633, hence the casts below.
    EXPECT_NE(text.find("ForeColor = i32 0x80000012\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ForeColorActive = i32 0x00985038\n"), std::string::npos);
    EXPECT_NE(text.find("cBack = i32 0x8000000F\n"), std::string::npos);
    EXPECT_EQ(saved.form.bag("Botao_Gravar").readInt32("cBack", 0), static_cast<std::int32_t>(0x8000000F));
    EXPECT_EQ(saved.form.bag("ABA").readInt32("ForeColor", 0), static_cast<std::int32_t>(0x80000012));
}

// ---- The push button's page ---------------------------------------------------

TEST_F(DesignerFixture, ButtonPageChangesShapeAndColourThroughTheSetters)
{
    FormDesigner& d = open();
    click("Botao_Importar");
    d.propertiesAction()->trigger();
    PropertyPagesDialog* pages = d.properties();
    ASSERT_NE(pages, nullptr);
    auto* general = dynamic_cast<button::designer::ButtonPage*>(pages->page(0));
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->caption()->text(), "&Importar");
    // Index 0 of the shape list is the outline the button was loaded with.
    EXPECT_EQ(general->shape()->currentIndex(), 0);

    // Shape 4 is the oval, as the mask checks below confirm.
    general->shape()->setCurrentIndex(4);
    auto* colours = dynamic_cast<designer::StandardColorPage*>(pages->page(2));
    ASSERT_NE(colours, nullptr);
    // The colour page edits whichever property is chosen in its list, here BackColor.
    colours->propertyList()->setCurrentText("BackColor");
    colours->chooser()->setCurrentColor(QColor(200, 30, 40));
    EXPECT_TRUE(pages->applyButton()->isEnabled());
    QTest::mouseClick(pages->okButton(), Qt::LeftButton);

    button::BotaoXP2& b = d.window().Botao_Importar();
    EXPECT_EQ(b.ButtonShape(), 4);
    // OleColor keeps the bytes as 0x00BBGGRR. Red 200 (0xC8), green 30 (0x1E) and blue 40 (0x28)
    // give 0x00281EC8.
    EXPECT_EQ(b.BackColor(), OleColor{0x00281EC8});
    EXPECT_TRUE(d.isModified());
    // Painted at once: an oval window, the new face inside it.
    QWidget* widget = d.controlWidget("Botao_Importar");
    // The oval mask leaves out the corner pixel (0,0) but keeps the centre.
    EXPECT_FALSE(widget->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(widget->mask().contains(widget->rect().center()));
    const QImage face = widget->grab().toImage();
    // The sample is taken 12 px in from the left at half height, inside the oval face, and must be
    // near the chosen colour.
    EXPECT_TRUE(near(face.pixelColor(12, widget->height() / 2), QColor(200, 30, 40)))
        << face.pixelColor(12, widget->height() / 2).name().toStdString();
    brimora::testing::keepImageOnFailure(face, "designer_button_oval");

    ASSERT_TRUE(d.save());
    const LoadedForm saved = loadForm(formFile());
    EXPECT_EQ(saved.form.bag("Botao_Importar").readInt32("Shape", 0), 4);
    // The BackColor edit is stored under the entry name "cBack".
    EXPECT_EQ(saved.form.bag("Botao_Importar").readInt32("cBack", 0), 0x00281EC8);
    // The other button is written as it was loaded.
    EXPECT_EQ(saved.form.bag("Botao_Gravar").readInt32("Shape", 0), 0);
}

TEST_F(DesignerFixture, RefusalsInDesignModeShowTheButtonsMessageAndKeepThePageOpen)
{
    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(qRgb(0, 0, 255));
    const fs::path picture = dir / "face.bmp";
    ASSERT_TRUE(bitmap.save(QString::fromStdString(picture.string()), "BMP"));

    // Each case has an edit on the General page, the exact message the button gives, and a check
    // on what the button kept after refusing.
    struct Case {
        const char* name;
        std::function<void(button::designer::ButtonPage&)> edit;
        std::string message;
        std::function<bool(const button::BotaoXP2&)> kept;
    };
    const Case cases[] = {
        {"value of a command button", [](button::designer::ButtonPage& page) { page.value()->setChecked(true); },
         "This property is not applicable for command button modes.",
         [](const button::BotaoXP2& b) { return !b.Value(); }},
        {"caption left under a centred picture",
         [&](button::designer::ButtonPage& page) {
             dialogs.queueOpenFile(picture.string());
             QTest::mouseClick(page.loadPicture(), Qt::LeftButton);
             // Picture alignment 4 with caption alignment 0 is refused. The check shows picture
             // alignment 4 was taken while caption alignment stayed 2.
             page.pictureAlign()->setCurrentIndex(4);
             page.captionAlign()->setCurrentIndex(0);
         },
         "When button images are aligned top/bottom center, \r\nbutton captions can only be center aligned",
         [](const button::BotaoXP2& b) { return b.CaptionAlign() == 2 && b.PictureAlign() == 4; }},
    };
    FormDesigner& d = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are cleared for each case, so the size check counts only this case's box.
        dialogs.clearMessages();
        d.select("Botao_Importar");
        PropertyPagesDialog* pages = d.openProperties();
        auto* general = dynamic_cast<button::designer::ButtonPage*>(pages->page(0));
        ASSERT_NE(general, nullptr);
        c.edit(*general);
        QTest::mouseClick(pages->okButton(), Qt::LeftButton);
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].text, c.message);
        EXPECT_EQ(dialogs.messages()[0].icon, host::MessageIcon::Information);
        EXPECT_TRUE(c.kept(d.window().Botao_Importar()));
        // A refused OK leaves the pages open, so they are closed by hand and the next case opens
        // fresh ones.
        EXPECT_TRUE(pages->isVisible());
        // The page shows what the button kept.
        EXPECT_FALSE(general->value()->isChecked());
        EXPECT_EQ(general->captionAlign()->currentIndex(), d.window().Botao_Importar().CaptionAlign());
        pages->close();
    }
}

// ---- Broken forms --------------------------------------------------------------

TEST_F(DesignerFixture, ABrokenFormFileIsReportedAndTheBuiltInFormUsed)
{
    const std::string good = formText(FormFile::converte());
    // Changes only the first match. When the match is missing, it reports that and returns the
    // text unchanged, so the case still runs.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        std::string reason; // part of the message
    };
    // Each reason must appear both in loadProblem() and in the shown message. The missing-control
    // case cuts the text just before the "[Botao_Gravar]" heading.
    const Case cases[] = {
        {"a line that is no entry", replaced("TabHeight = i32 22", "TabHeight 22"), "ABA"},
        {"a control missing", good.substr(0, good.find("[Botao_Gravar]")), "Botao_Gravar"},
        {"a huge number of tabs", replaced("NumberOfTabs = i32 2", "NumberOfTabs = i32 2000000000"),
         "NumberOfTabs is 2000000000"},
        {"a negative number of tabs", replaced("NumberOfTabs = i32 2", "NumberOfTabs = i32 -3"), "NumberOfTabs"},
        {"a tab wider than any screen", replaced("TabWidth1 = i32 80", "TabWidth1 = i32 99999999"), "TabWidth1"},
        {"a giant font", replaced("Font = font \"MS Sans Serif\" 8.25", "Font = font \"MS Sans Serif\" 90000"), "Font"},
        {"a caption alignment of the wrong kind", replaced("CapAlign = i32 2", "CapAlign = text \"left\""),
         "Botao_Importar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is overwritten for each case, and open() replaces the previous designer.
        writeFile(formFile(), c.text);
        dialogs.clearMessages();
        FormDesigner& d = open();
        // The message is polled because the test waits for it rather than assuming it is shown
        // during open().
        ASSERT_TRUE(brimora::testing::waitFor([&] { return !dialogs.messages().empty(); }));
        EXPECT_NE(d.loadProblem().find(c.reason), std::string::npos) << d.loadProblem();
        const host::MessageBoxRequest& shown = dialogs.messages().front();
        EXPECT_NE(shown.text.find(formFile().string()), std::string::npos) << shown.text;
        EXPECT_NE(shown.text.find(c.reason), std::string::npos) << shown.text;
        EXPECT_EQ(shown.icon, host::MessageIcon::Exclamation);
        // The built-in form, whole.
        EXPECT_EQ(d.window().ABA().NumberOfTabs(), 2);
        EXPECT_EQ(d.window().ABA().TabCaption(1), "I&mportação");
        EXPECT_EQ(d.window().Botao_Importar().Caption(), "&Importar");
        const std::string problem = d.loadProblem();
        // The designer is destroyed first. loadForm on the same file must then give exactly the
        // same problem and the built-in two tabs.
        designer.reset();
        // The run-time window takes the same way.
        const LoadedForm run = loadForm(formFile());
        EXPECT_EQ(run.problem, problem);
        EXPECT_EQ(run.form.bag("ABA").readInt32("NumberOfTabs", 0), 2);
    }
}

// ---- Quitting ------------------------------------------------------------------

TEST_F(DesignerFixture, QuittingWithUnsavedChangesAsksWhetherToSave)
{
    struct Case {
        const char* name;
        int answer;
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"yes saves and quits", host::kAnswerYes, true, true},
        {"no quits without saving", host::kAnswerNo, true, false},
        {"cancel stays", host::kAnswerCancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed so each case starts from the built-in form and fs::exists shows
        // whether this case saved.
        fs::remove(formFile());
        dialogs.clearMessages();
        FormDesigner& d = open();
        // When nothing has changed, close() succeeds without asking anything.
        EXPECT_TRUE(d.close()) << "nothing changed, nothing asked";
        EXPECT_TRUE(dialogs.messages().empty());

        // open() replaces the designer. Changing a caption through the setter is enough to mark
        // the form modified.
        open().window().Botao_Importar().setCaption("Im&portar");
        // The answer is queued before close(), which returns whether the window actually closed.
        dialogs.queueMessageAnswer(c.answer);
        EXPECT_EQ(designer->close(), c.closes);
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].buttons, host::MessageButtons::YesNoCancel);
        EXPECT_EQ(dialogs.messages()[0].icon, host::MessageIcon::Question);
        EXPECT_EQ(fs::exists(formFile()), c.saved);
        if (c.saved) {
            EXPECT_EQ(loadForm(formFile()).form.bag("Botao_Importar").readText("Caption", ""), "Im&portar");
        }
        // Only Yes clears the modified flag. No closes the window but leaves the form modified,
        // and Cancel keeps it as it was.
        EXPECT_EQ(designer->isModified(), !c.saved);
        designer.reset();
    }
}

TEST_F(DesignerFixture, AFormTheWindowWouldRefuseIsNotSaved)
{
    FormDesigner& d = open();
    // The Tabs page takes any whole width; the window's form does not.
    d.window().ABA().setTabWidth(2, 99999);
    EXPECT_FALSE(d.save());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].text.find("TabWidth2 is 99999"), std::string::npos) << dialogs.messages()[0].text;
    EXPECT_FALSE(fs::exists(formFile()));
    EXPECT_TRUE(d.isModified());
    // A width of 100 passes the same check, and the file then loads with no problem.
    d.window().ABA().setTabWidth(2, 100);
    EXPECT_TRUE(d.save());
    EXPECT_EQ(loadForm(formFile()).problem, "");
}

TEST_F(DesignerFixture, ASaveThatFailsIsToldAndKeepsTheFormModified)
{
    // A folder where the file should be: it cannot be replaced by a file.
    fs::create_directories(formFile() / "in-the-way");
    FormDesigner& d = open();
    // Opening has already said the form file cannot be read.
    ASSERT_TRUE(brimora::testing::waitFor([&] { return !dialogs.messages().empty(); }));
    dialogs.clearMessages();
    d.window().ABA().setTabCaption(1, "Outra");
    EXPECT_FALSE(d.save());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // A failed write is shown with the Critical icon and the file path. The blocking directory is
    // left in place.
    EXPECT_EQ(dialogs.messages()[0].icon, host::MessageIcon::Critical);
    EXPECT_NE(dialogs.messages()[0].text.find(formFile().string()), std::string::npos);
    EXPECT_TRUE(d.isModified());
    EXPECT_TRUE(fs::is_directory(formFile() / "in-the-way"));
    // Quitting then, and answering Yes, stays: the changes were not kept.
    dialogs.queueMessageAnswer(host::kAnswerYes);
    // Yes tries to save, the save fails, and close() returns false, so the window stays.
    EXPECT_FALSE(d.close());
}

// The form file keeps what its owner made of it: a link, a protection, a
// mode; and a name planted beside it is never written through.
TEST(FormStore, TheSavedFormKeepsItsLinkItsProtectionAndItsMode)
{
    // Sets up Converte.form as a relative symlink to formas/Converte.form with mode 0640, plus a
    // Converte.form.new symlink to an unrelated file.
    brimora::testing::TempDir dir;
    const FormFile form = FormFile::converte();
    auto slurp = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto spit = [](const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };

    fs::create_directory(dir / "formas");
    spit(dir / "formas" / "Converte.form", "velho");
    fs::permissions(dir / "formas" / "Converte.form",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("formas/Converte.form", dir / "Converte.form");
    spit(dir / "alheio", "de outro");
    fs::create_symlink(dir / "alheio", dir / "Converte.form.new");
    // The save must write through the link into its target: the link stays a link, the target gets
    // the new text and keeps its mode, and "alheio" is untouched.
    const Result<void> saved = design::saveForm(form, dir / "Converte.form");
    ASSERT_TRUE(saved) << saved.failure().why();
    EXPECT_TRUE(fs::is_symlink(dir / "Converte.form"));
    EXPECT_EQ(slurp(dir / "formas" / "Converte.form"), design::formText(form));
    EXPECT_EQ(fs::status(dir / "formas" / "Converte.form").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(slurp(dir / "alheio"), "de outro");

    // With the target made owner-read-only, saving a different form is refused. The failure names
    // the link path as given, and the target's text and mode stay as they were.
    fs::permissions(dir / "formas" / "Converte.form", fs::perms::owner_read);
    const auto refused = design::saveForm(FormFile::fromText("").value(), dir / "Converte.form");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().subject(), (dir / "Converte.form").string());
    EXPECT_EQ(slurp(dir / "formas" / "Converte.form"), design::formText(form));
    EXPECT_EQ(fs::status(dir / "formas" / "Converte.form").permissions(), fs::perms::owner_read);
}

// ---- Undo ----------------------------------------------------------------------

TEST_F(DesignerFixture, UndoPutsBackWhatTheLastApplyChanged)
{
    // Each case has a control, an edit on its pages, and a state string that must change with the
    // edit and return to before after undo.
    struct Case {
        const char* control;
        std::function<void(PropertyPagesDialog&)> edit;
        std::function<std::string(Converte&)> state;
    };
    const Case cases[] = {
        {"ABA",
         [](PropertyPagesDialog& pages) {
             auto* tabs = dynamic_cast<tabstrip::designer::TabsPage*>(pages.page(0));
             tabs->txt(0)->setText(QStringLiteral("&Outra"));
             tabs->txt(1)->setText(QStringLiteral("140"));
         },
         [](Converte& w) {
             // Caption, width and access keys are joined so that any one of them changing alters
             // the string.
             return w.ABA().TabCaption(1) + "/" + std::to_string(w.ABA().TabWidth(1)) + "/" + w.ABA().AccessKeyList();
         }},
        {"Botao_Importar",
         [](PropertyPagesDialog& pages) {
             auto* general = dynamic_cast<button::designer::ButtonPage*>(pages.page(0));
             general->shape()->setCurrentIndex(3);
             general->caption()->setText(QStringLiteral("I&mportar"));
             general->enabled()->setChecked(true);
         },
         [](Converte& w) {
             const button::BotaoXP2& b = w.Botao_Importar();
             return b.Caption() + "/" + std::to_string(b.ButtonShape()) + "/" + std::to_string(b.Enabled()) + "/"
                    + w.formHost("Botao_Importar")->accessKeys();
         }},
    };
    FormDesigner& d = open();
    // Right after opening there is nothing to undo.
    EXPECT_FALSE(d.undoAction()->isEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const std::string before = c.state(d.window());
        d.select(c.control);
        PropertyPagesDialog* pages = d.openProperties();
        ASSERT_NE(pages, nullptr);
        c.edit(*pages);
        QTest::mouseClick(pages->okButton(), Qt::LeftButton);
        const std::string after = c.state(d.window());
        ASSERT_NE(after, before);
        ASSERT_TRUE(d.undoAction()->isEnabled());

        EXPECT_TRUE(d.isModified());
        d.undoAction()->trigger();
        EXPECT_EQ(c.state(d.window()), before);
        // One undo takes back the whole apply and empties the undo list. The form is no longer
        // modified because it matches the loaded form again.
        EXPECT_FALSE(d.undoAction()->isEnabled());
        EXPECT_FALSE(d.isModified()) << "undone back to the form as loaded";
    }
    // Undone is what is saved.
    ASSERT_TRUE(d.save());
    const LoadedForm saved = loadForm(formFile());
    EXPECT_EQ(saved.form.bag("ABA").readText("TabText1", ""), "I&mportação");
    // The default outline is not written.
    EXPECT_FALSE(saved.form.bag("Botao_Importar").contains("Shape"));
    // Enabled is saved as false after the undo, so the built-in button is loaded disabled and the
    // edit that ticked it was taken back.
    EXPECT_FALSE(saved.form.bag("Botao_Importar").readBool("Enabled", true));
}

TEST_F(DesignerFixture, OkWithoutAChangeLeavesTheFormUnmodifiedAndNothingToUndo)
{
    FormDesigner& d = open();
    for (const char* control : {"ABA", "Botao_Importar", "Botao_Gravar"}) {
        SCOPED_TRACE(control);
        d.select(control);
        PropertyPagesDialog* pages = d.openProperties();
        ASSERT_NE(pages, nullptr);
        QTest::mouseClick(pages->okButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        // An OK with no edits neither marks the form modified nor adds an undo step.
        EXPECT_FALSE(d.isModified());
        EXPECT_FALSE(d.undoAction()->isEnabled());
    }
    // A change and its reverse, each applied: back where it was loaded.
    d.select("ABA");
    PropertyPagesDialog* pages = d.openProperties();
    auto* tabs = dynamic_cast<tabstrip::designer::TabsPage*>(pages->page(0));
    tabs->txt(1)->setText(QStringLiteral("95"));
    // Apply with 95 modifies the form. OK with 80, the loaded width, makes it unmodified again,
    // because the form is compared with its state as loaded.
    QTest::mouseClick(pages->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(d.isModified());
    tabs->txt(1)->setText(QStringLiteral("80"));
    QTest::mouseClick(pages->okButton(), Qt::LeftButton);
    EXPECT_FALSE(d.isModified());
    // Saved, then changed and undone: the saved state is the measure.
    tabs = nullptr;
    pages = d.openProperties();
    dynamic_cast<tabstrip::designer::TabsPage*>(pages->page(0))->txt(1)->setText(QStringLiteral("90"));
    QTest::mouseClick(pages->okButton(), Qt::LeftButton);
    // The save at 90 becomes the measure: an edit to 70 modifies the form, and undo brings it back
    // to 90, unmodified.
    ASSERT_TRUE(d.save());
    EXPECT_FALSE(d.isModified());
    pages = d.openProperties();
    dynamic_cast<tabstrip::designer::TabsPage*>(pages->page(0))->txt(1)->setText(QStringLiteral("70"));
    QTest::mouseClick(pages->okButton(), Qt::LeftButton);
    EXPECT_TRUE(d.isModified());
    d.undoAction()->trigger();
    EXPECT_FALSE(d.isModified());
    EXPECT_EQ(d.window().ABA().TabWidth(1), 90);
}

TEST_F(DesignerFixture, AnApplyThatGivesATabAndAButtonOneAccessKeyIsWarnedOf)
{
    FormDesigner& d = open();
    d.select("ABA");
    PropertyPagesDialog* pages = d.openProperties();
    auto* tabs = dynamic_cast<tabstrip::designer::TabsPage*>(pages->page(0));
    // A caption that changes nothing shared: no warning.
    tabs->txt(0)->setText(QStringLiteral("Im&portação"));
    QTest::mouseClick(pages->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages().empty());
    // Alt+I is the import button's key already.
    tabs->txt(0)->setText(QStringLiteral("&Importação"));
    QTest::mouseClick(pages->applyButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const host::MessageBoxRequest& warned = dialogs.messages().front();
    EXPECT_EQ(warned.icon, host::MessageIcon::Exclamation);
    EXPECT_NE(warned.text.find("Alt+I: a aba \"&Importação\" e o botão \"&Importar\""), std::string::npos)
        << warned.text;
    // Told once: applying again with the same pair says nothing more.
    tabs->txt(1)->setText(QStringLiteral("85"));
    QTest::mouseClick(pages->okButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(DesignerFixture, PagesOpenedFromTheStripTakeTheMouseAndTheKeyboard)
{
    FormDesigner& d = open();
    d.activateWindow();
    QWidget* strip = d.controlWidget("ABA");
    // The empty part of the strip, right of its tabs.
    const QPoint empty(strip->width() - 20, 10);
    // The system cursor is placed there too, alongside the synthetic move.
    QCursor::setPos(strip->mapToGlobal(empty));
    QTest::mouseMove(strip, empty);
    ASSERT_TRUE(brimora::testing::waitFor([&] { return QWidget::mouseGrabber() == strip; }))
        << "the strip holds the capture while the pointer is over it";
    QTest::mouseDClick(strip, Qt::LeftButton, {}, empty);
    ASSERT_TRUE(brimora::testing::waitFor([&] { return d.properties() != nullptr; }));
    PropertyPagesDialog* pages = d.properties();
    (void)QTest::qWaitForWindowExposed(pages);
    QCoreApplication::processEvents();
    // Once the pages have opened, the strip must have released the mouse and must show no hovered
    // tab.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the capture does not outlive the opening of the pages";
    EXPECT_EQ(d.window().ABA().HotTab(), 0);

    // The pages answer the mouse, then Esc.
    auto* tabs = pages->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // Qt's tab index 2 is the third page, so the pages must react to a click on it.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
    EXPECT_EQ(tabs->currentIndex(), 2);
    pages->activateWindow();
    // Escape must close the pages, after which properties() returns null.
    QTest::keyClick(pages, Qt::Key_Escape);
    EXPECT_TRUE(brimora::testing::waitFor([&] { return d.properties() == nullptr; }));
}

TEST_F(DesignerFixture, AValueOutsideThePagesListsIsLeftAloneWhenOthersApply)
{
    // A hand-edited form: the button loads any outline number unchecked.
    std::string text = formText(FormFile::converte());
    const auto at = text.find("[Botao_Gravar]");
    ASSERT_NE(at, std::string::npos);
    // Inserted just before the "[Botao_Gravar]" heading, so the entry ends the bag of
    // Botao_Importar, the control before it.
    text.insert(at, "Shape = i32 99\n\n");
    writeFile(formFile(), text);
    FormDesigner& d = open();
    ASSERT_EQ(d.loadProblem(), "");
    ASSERT_EQ(d.window().Botao_Importar().ButtonShape(), 99);

    d.select("Botao_Importar");
    PropertyPagesDialog* pages = d.openProperties();
    auto* general = dynamic_cast<button::designer::ButtonPage*>(pages->page(0));
    ASSERT_NE(general, nullptr);
    // No entry in the shape list stands for 99, so the list shows no selection.
    EXPECT_EQ(general->shape()->currentIndex(), -1);
    general->caption()->setText(QStringLiteral("&Trazer"));
    QTest::mouseClick(pages->okButton(), Qt::LeftButton);
    EXPECT_EQ(d.window().Botao_Importar().Caption(), "&Trazer");
    // Applying other edits leaves the unlisted 99 as it was. The pages close on OK, and no message
    // is shown.
    EXPECT_EQ(d.window().Botao_Importar().ButtonShape(), 99);
    EXPECT_TRUE(dialogs.messages().empty());
    // OK closed the pages: nothing was refused.
    EXPECT_EQ(d.properties(), nullptr);
}
