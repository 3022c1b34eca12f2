/*
 * Drives the tab strip's property pages through an in-memory host whose file dialogs and message
 * boxes the tests script. The Tabs page edits one tab at a time, picked by a scroll bar. Its edits
 * reach the strip on Apply, OK, a scroll-bar move or Add Tab, and a width that fails to parse
 * blocks all of these. Other tests cover the width parser, the conversion of filter strings into
 * file filters, and the standard font and colour pages writing their properties on Apply.
 */
#include "controls/designer/CommonDialog.h"
#include "controls/designer/StandardPages.h"
#include "controls/host/ControlsRuntime.h"
#include "controls/host/MemoryHost.h"
#include "controls/tabstrip/designer/TabStripPropertyPages.h"
#include "controls/tabstrip/designer/TabsPage.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "platform/raster/Picture.h"
#include "platform/raster/Screen.h"
#include "support/QtTestSupport.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brimora;
using namespace brimora::tabstrip;
using namespace brimora::tabstrip::designer;
using brimora::designer::StandardColorPage;
using brimora::designer::StandardFontPage;

namespace {

using Texts = std::vector<std::string>;

// A strip with the given captions (width 80, 90, 100, ...) in an in-memory
// host whose dialogs the test answers, and its property pages open.
struct Pages {
    host::MemoryDesktop desk;
    // The rectangle gives the host window's place on the in-memory desktop.
    host::MemoryHost host{desk, {100, 100, 467, 330}};
    xpTarvelTab strip{host};
    std::unique_ptr<PropertyPagesDialog> dialog;
    TabsPage* page = nullptr;

    explicit Pages(const Texts& captions)
    {
        // The strip is attached before initNew so that initialisation runs against this host.
        host.attach(&strip);
        strip.initNew();
        // initNew leaves one tab, as the one-caption cases below show, so only the remaining
        // captions need tabs added. Tabs are numbered from 1.
        for (std::size_t i = 1; i < captions.size(); ++i) {
            std::int32_t width = 0;
            std::string text;
            host::PicturePtr none;
            strip.AddTab(width, text, none);
        }
        for (std::size_t i = 0; i < captions.size(); ++i) {
            const auto index = static_cast<std::int32_t>(i + 1);
            strip.setTabCaption(index, captions[i]);
            // The first tab gets width 80, the second 90, and so on, so each tab's width shows
            // which tab is on display.
            strip.setTabWidth(index, 80 + 10 * static_cast<std::int32_t>(i));
        }
        dialog = makePropertyPages(strip);
        // Page 0 must be the Tabs page. When it is not, page stays null, which the first test
        // asserts.
        page = dynamic_cast<TabsPage*>(dialog->page(0));
        dialog->show();
        // Clearing after setup means the reports hold only the property changes a test makes
        // itself.
        host.clearReports();
    }
    ~Pages()
    {
        // The dialog is destroyed while the strip is still attached to its host, and only then is
        // the strip detached.
        dialog.reset();
        host.attach(nullptr);
    }

    host::ScriptedDialogs& dialogs() { return host.scriptedDialogs(); }
    std::string shown(int box) const { return page->txt(box)->text().toStdString(); }
    void type(int box, const QString& text)
    {
        // Selecting everything first makes the typed text replace the box's contents. Typing an
        // empty string clicks nothing, so Delete removes the selection instead.
        page->txt(box)->selectAll();
        QTest::keyClicks(page->txt(box), text);
        if (text.isEmpty())
            QTest::keyClick(page->txt(box), Qt::Key_Delete);
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Settles Changed, as the dialog's Apply does.
    void apply() { click(dialog->applyButton()); }
};

// A 16 x 16 BMP file in a temporary folder.
std::string writeBitmap(const QTemporaryDir& dir, const char* name)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    const QString path = dir.filePath(name);
    image.save(path, "BMP");
    return path.toStdString();
}

} // namespace

TEST(TabsPage, OpensOnTheFirstTabLaidOutInTwips)
{
    Pages p({"I&mportação", "&Embalagens"});
    ASSERT_NE(p.page, nullptr);
    EXPECT_EQ(p.page->EditedTab(), &p.strip);
    EXPECT_EQ(p.page->CurrentIndex(), 1);
    EXPECT_EQ(p.page->txtIndex()->text(), "1");
    EXPECT_EQ(p.shown(0), "I&mportação");
    // The width box shows the first tab's width of 80, and the scroll bar's range 1..2 covers both
    // tabs.
    EXPECT_EQ(p.shown(1), "80");
    EXPECT_EQ(p.page->hsb()->minimum(), 1);
    EXPECT_EQ(p.page->hsb()->maximum(), 2);
    EXPECT_EQ(p.page->picture(), nullptr);
    EXPECT_TRUE(p.page->txtIndex()->isReadOnly());

    ASSERT_EQ(p.dialog->pageCount(), 3);
    EXPECT_EQ(p.dialog->page(1)->objectName(), "StandardFont");
    EXPECT_EQ(p.dialog->page(2)->objectName(), "StandardColor");

    // 15 twips to the pixel.
    EXPECT_EQ(p.page->size(), QSize(320, 240));
    // These rectangles are the page's twip layout at 15 twips per pixel. For example, a left edge
    // of 1470 twips is 98 pixels here.
    EXPECT_EQ(p.page->txt(0)->geometry(), QRect(98, 40, 217, 19));
    EXPECT_EQ(p.page->hsb()->geometry(), QRect(148, 16, 29, 19));
    EXPECT_EQ(p.page->cmdDelete()->geometry(), QRect(252, 16, 63, 19));
    EXPECT_EQ(p.page->cmdOpenDlg()->geometry(), QRect(78, 19, 29, 29)) << "inside the picture frame";
    EXPECT_EQ(p.page->picTab()->geometry(), QRect(9, 18, 62, 58));

    // 12 twips to the pixel (120 dots per inch); halves go to the even pixel.
    raster::ScreenMetrics large;
    // At 12 twips the same 1470 comes to 122.5, and the expected 122 shows the half going to the
    // even pixel. Likewise 285 twips is 23.75, which rounds to 24. The new metrics are set on the
    // shared runtime, so a page built afterwards uses them.
    large.twipsPerPixelX = large.twipsPerPixelY = 12;
    host::ControlsRuntime::current().setScreenMetrics(large);
    TabsPage onLarge;
    EXPECT_EQ(onLarge.size(), QSize(400, 300));
    EXPECT_EQ(onLarge.txt(0)->geometry(), QRect(122, 50, 271, 24));
}

TEST(TabsPage, ApplyWritesTheFieldsIntoTheShownTab)
{
    Pages p({"One", "Two"});
    // The first Apply settles the page, so the disabled Apply button and the empty reports show
    // the starting state.
    p.apply();
    p.host.clearReports();
    EXPECT_FALSE(p.dialog->applyButton()->isEnabled());

    p.type(0, "Fi&rst");
    // The spaces around the number must not stop it being read as 95.
    p.type(1, " 95 ");
    EXPECT_TRUE(p.page->Changed());
    EXPECT_TRUE(p.dialog->applyButton()->isEnabled());
    p.apply();
    EXPECT_EQ(p.strip.TabCaption(1), "Fi&rst");
    EXPECT_EQ(p.strip.TabWidth(1), 95);
    // The access key list follows the ampersand in the new caption.
    EXPECT_EQ(p.strip.AccessKeyList(), "r");
    // Apply writes all three of the shown tab's properties in this order, even though the picture
    // did not change.
    EXPECT_EQ(p.host.reports(), (Texts{"TabCaption", "TabWidth", "TabPicture"}));
    EXPECT_FALSE(p.page->Changed());
    EXPECT_EQ(p.strip.TabCaption(2), "Two");

    // An empty width is stored as 60, and the box says so.
    p.type(1, "");
    p.apply();
    // An emptied width box neither parses nor is reported as an error here. Apply stores 60 and
    // writes 60 back into the box.
    EXPECT_EQ(p.strip.TabWidth(1), 60);
    EXPECT_EQ(p.shown(1), "60");

    // Cancel closes without storing what the page holds.
    p.host.clearReports();
    p.type(0, "Dropped");
    // Cancel hides the dialog without storing the edits, and the reports stay empty.
    p.click(p.dialog->cancelButton());
    EXPECT_FALSE(p.dialog->isVisible());
    EXPECT_EQ(p.strip.TabCaption(1), "Fi&rst");
    EXPECT_TRUE(p.host.reports().empty());
}

TEST(TabsPage, MovingTheScrollBarStoresTheEditsBeforeShowingTheNextTab)
{
    Pages p({"One", "Two"});
    p.type(0, "Alpha");
    // Moving the scroll bar is the same as leaving the tab, so tab 1's edited caption is stored
    // before tab 2's fields are loaded.
    p.page->hsb()->setValue(2);
    EXPECT_EQ(p.strip.TabCaption(1), "Alpha");
    EXPECT_EQ(p.page->CurrentIndex(), 2);
    EXPECT_EQ(p.page->txtIndex()->text(), "2");
    EXPECT_EQ(p.shown(0), "Two");
    EXPECT_EQ(p.shown(1), "90");
}

TEST(TabsPage, AWidthThatIsNotANumberIsReportedAndNothingOfTheApplyIsStored)
{
    // These three width texts are all rejected: plain letters, a number with trailing letters, and
    // an exponent too large for the width.
    for (const char* width : {"abc", "12abc", "1e99"}) {
        Pages p({"One", "Two"});
        p.apply();
        p.host.clearReports();
        p.type(0, "Changed");
        p.type(1, width);

        // OK meets the bad width, shows exactly one message naming the typed text, and stays open.
        // The caption edit is held back with the width, and the page stays Changed.
        p.click(p.dialog->okButton());
        ASSERT_EQ(p.dialogs().messages().size(), 1u) << width;
        EXPECT_NE(p.dialogs().messages()[0].text.find(width), std::string::npos) << p.dialogs().messages()[0].text;
        EXPECT_TRUE(p.dialog->isVisible()) << "OK keeps the dialog open";
        EXPECT_EQ(p.strip.TabCaption(1), "One") << width;
        EXPECT_TRUE(p.host.reports().empty()) << width;
        EXPECT_TRUE(p.page->Changed());

        // Nor does moving to another tab store it: the page stays.
        p.page->hsb()->setValue(2);
        EXPECT_EQ(p.page->hsb()->value(), 1);
        EXPECT_EQ(p.page->CurrentIndex(), 1);
        EXPECT_EQ(p.shown(0), "Changed");
        EXPECT_EQ(p.strip.TabCaption(1), "One");
        EXPECT_EQ(p.dialogs().messages().size(), 2u);
    }
}

TEST(TabsPage, PicturesLoadFromTheFileDialogAndClear)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string bitmap = writeBitmap(dir, "open.bmp");
    const QString broken = dir.filePath("broken.bmp");
    {
        QFile f(broken);
        // The file holds text only, so loading it as a picture must fail.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    Pages p({"One", "Two"});
    p.apply();

    // Cancelled: nothing changes.
    p.click(p.page->cmdOpenDlg());
    // With no answer queued, the scripted dialog behaves as cancelled. The request still records
    // the title, the filters parsed from the filter string, and the default extension.
    ASSERT_EQ(p.dialogs().openFileRequests().size(), 1u);
    const host::OpenFileRequest& asked = p.dialogs().openFileRequests()[0];
    EXPECT_EQ(asked.title, "Load Picture");
    EXPECT_EQ(asked.filters, (std::vector<host::FileFilter>{{"All Picture Files", {"*.bmp", "*.ico", "*.gif"}}}));
    EXPECT_EQ(asked.defaultExtension, "*.*");
    EXPECT_EQ(p.page->picture(), nullptr);
    EXPECT_FALSE(p.page->Changed());

    // Unreadable: reported, and picTab stays as it was.
    p.dialogs().queueOpenFile(broken.toStdString());
    // A failed load shows a message that names the file and leaves the picture and the Changed
    // flag as they were.
    p.click(p.page->cmdOpenDlg());
    ASSERT_EQ(p.dialogs().messages().size(), 1u);
    EXPECT_NE(p.dialogs().messages()[0].text.find("broken.bmp"), std::string::npos);
    EXPECT_EQ(p.page->picture(), nullptr);
    EXPECT_FALSE(p.page->Changed());

    p.dialogs().queueOpenFile(bitmap);
    p.click(p.page->cmdOpenDlg());
    ASSERT_NE(p.page->picture(), nullptr);
    EXPECT_EQ(p.page->picture()->width(), 16);
    // The picture box resizes itself to the loaded 16 x 16 image.
    EXPECT_EQ(p.page->picTab()->size(), QSize(16, 16)) << "the box takes its picture's size";
    EXPECT_TRUE(p.page->Changed());
    p.apply();
    // Apply hands the page's picture object itself to the tab, and the equal pointers show it.
    EXPECT_EQ(p.strip.TabPicture(1), p.page->picture());

    // cmdDel clears only the page's picture. The tab keeps the old one until the next Apply.
    p.click(p.page->cmdDel());
    EXPECT_EQ(p.page->picture(), nullptr);
    EXPECT_TRUE(p.page->Changed());
    p.apply();
    EXPECT_EQ(p.strip.TabPicture(1), nullptr);
}

TEST(TabsPage, AddTabStoresTheEditsThenShowsTheNewTab)
{
    Pages p({"One", "Two"});
    p.type(0, "Edited");
    // Add Tab first stores the shown tab's edits, then appends a tab and moves the scroll bar's
    // maximum and value to it.
    p.click(p.page->cmdAddTab());
    EXPECT_EQ(p.strip.TabCaption(1), "Edited");
    EXPECT_EQ(p.strip.NumberOfTabs(), 3);
    EXPECT_EQ(p.page->CurrentIndex(), 3);
    EXPECT_EQ(p.page->hsb()->maximum(), 3);
    EXPECT_EQ(p.page->hsb()->value(), 3);
    EXPECT_EQ(p.page->txtIndex()->text(), "3");
    // A new tab shows the caption Tab followed by its number, and a width of 60.
    EXPECT_EQ(p.shown(0), "Tab3");
    EXPECT_EQ(p.shown(1), "60");
    EXPECT_TRUE(p.page->Changed());

    p.type(0, "Third");
    p.apply();
    EXPECT_EQ(p.strip.TabCaption(3), "Third");
    EXPECT_EQ(p.strip.TabCaption(1), "Edited");
    EXPECT_EQ(p.strip.TabCaption(2), "Two");
}

TEST(TabsPage, DeleteRemovesTheLastTabAndNeverShowsARemovedOne)
{
    struct Case {
        const char* name;
        Texts captions;
        int shownIndex;
        int tabsAfter;
        int shownAfter;
        std::string captionAfter;
    };
    // Delete always removes the last tab and never the shown one, and a one-tab strip keeps its
    // tab. Only when the shown tab was the one removed does the page move to the new last tab. For
    // example, showing tab 3 of 3 leaves 2 tabs, with tab 2 ("Two") shown.
    const Case cases[] = {
        {"the only tab stays", {"One"}, 1, 1, 1, "One"},
        {"the last goes whichever is shown", {"One", "Two", "Three"}, 1, 2, 1, "One"},
        {"the shown tab went: the new last shows", {"One", "Two", "Three"}, 3, 2, 2, "Two"},
    };
    for (const Case& c : cases) {
        Pages p(c.captions);
        p.page->hsb()->setValue(c.shownIndex);
        // Applying and clearing here keeps the report check below about the delete alone.
        p.apply();
        p.host.clearReports();
        p.click(p.page->cmdDelete());
        EXPECT_EQ(p.strip.NumberOfTabs(), c.tabsAfter) << c.name;
        // Changing the tab count is the delete's first report.
        EXPECT_EQ(p.host.reports().front(), "NumberOfTabs") << c.name;
        EXPECT_EQ(p.page->hsb()->maximum(), c.tabsAfter) << c.name;
        EXPECT_EQ(p.page->CurrentIndex(), c.shownAfter) << c.name;
        EXPECT_EQ(p.page->hsb()->value(), c.shownAfter) << c.name;
        EXPECT_EQ(p.shown(0), c.captionAfter) << c.name;
        EXPECT_TRUE(p.page->Changed()) << c.name;
    }
}

TEST(TabsPage, WidthTexts)
{
    // Each text maps to the parsed width, or to nullopt when it is rejected. Halves round to even:
    // 12.5 gives 12 and 13.5 gives 14. Spaces and negative values are accepted. 99999999999
    // exceeds the 32-bit range and is rejected, while 2147483647, the largest 32-bit value, is
    // kept.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"80", 80},
        {" 80 ", 80},
        {"12.5", 12},
        {"13.5", 14},
        {"-3", -3},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"99999999999", std::nullopt},
        {"2147483647", 2147483647},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(parseTabWidth(text), expected) << '"' << text << '"';
}

TEST(CommonDialog, FilterTextsBecomeFiltersOfPatterns)
{
    struct Case {
        const char* filter;
        std::vector<host::FileFilter> expected;
    };
    // A filter string alternates descriptions and pattern lists separated by bars, and each
    // pattern list splits on semicolons. A trailing bar adds nothing. A pair with an empty
    // description, or a description with no patterns, gives no filter.
    const Case cases[] = {
        {"All Picture Files|*.bmp;*.ico;*.gif", {{"All Picture Files", {"*.bmp", "*.ico", "*.gif"}}}},
        {"Text|*.txt|All|*.*", {{"Text", {"*.txt"}}, {"All", {"*.*"}}}},
        {"Text|*.txt|", {{"Text", {"*.txt"}}}},
        {"Text|*.txt||*.bmp", {{"Text", {"*.txt"}}}},
        {"Only a description", {}},
        {"", {}},
    };
    host::ScriptedDialogs dialogs;
    CommonDialog common(dialogs);
    for (const Case& c : cases) {
        // Each call replaces the record's filters, so every case is checked on its own.
        common.ConvertFilter(c.filter);
        EXPECT_EQ(common.record().filters, c.expected) << c.filter;
    }

    // The record keeps what a later call does not set; the answer is the
    // dialog's: a full path, or nothing when cancelled.
    dialogs.queueOpenFile("/pictures/a.bmp");
    EXPECT_EQ(common.ShowOpenFile("Load Picture", "All Picture Files|*.bmp", "*.*"), "/pictures/a.bmp");
    // With no answer queued the dialog counts as cancelled and returns an empty string. The
    // request it records still carries the new title.
    EXPECT_EQ(common.ShowOpenFile("Again", "", ""), "");
    EXPECT_EQ(dialogs.openFileRequests().back().title, "Again");
}

TEST(StandardPages, ColourAndFontPagesSetTheStripsPropertiesOnApply)
{
    Pages p({"One"});
    // The back colour is set to the system colour that the colour page lists as Button Face, as
    // the next test shows.
    p.strip.setBackColor(OleColor{0x8000000F});
    p.apply();
    p.host.clearReports();

    auto* colours = dynamic_cast<StandardColorPage*>(p.dialog->page(2));
    ASSERT_NE(colours, nullptr);
    // The colour page edits whichever property is selected in its list, so selecting FrameColor
    // makes the chosen colour apply to it.
    colours->propertyList()->setCurrentText("FrameColor");
    colours->chooser()->setCurrentColor(QColor(10, 20, 30));
    auto* fonts = dynamic_cast<StandardFontPage*>(p.dialog->page(1));
    ASSERT_NE(fonts, nullptr);
    const raster::FontDesc before = p.strip.Font();
    // Ticking bold sets the weight to 700 as well, as the expected font shows.
    fonts->bold()->click();
    fonts->size()->setValue(12);
    EXPECT_TRUE(p.dialog->applyButton()->isEnabled());
    // OK applies both pages and closes the dialog.
    p.click(p.dialog->okButton());

    EXPECT_FALSE(p.dialog->isVisible());
    EXPECT_EQ(p.strip.FrameColor(), OleColor(rgb(10, 20, 30)));
    EXPECT_EQ(p.strip.BackColor(), OleColor{0x8000000F}) << "a colour left alone keeps its system colour";
    raster::FontDesc expected = before;
    expected.bold = true;
    expected.weight = 700;
    expected.pointSize = 12;
    EXPECT_EQ(p.strip.Font(), expected) << "the family is kept, even one this machine lacks";
    // Only the properties that were edited are reported, the font first. BackColor is not written
    // back.
    EXPECT_EQ(p.host.reports(), (Texts{"Font", "FrameColor"}));
}

TEST(StandardPages, ASystemColourReplacedByAnRgbOneCanBeChosenBack)
{
    Pages p({"One"});
    p.strip.setBackColor(OleColor{0x8000000F});
    p.apply();
    auto* colours = dynamic_cast<StandardColorPage*>(p.dialog->page(2));
    ASSERT_NE(colours, nullptr);
    colours->propertyList()->setCurrentText("BackColor");
    QComboBox* system = colours->systemList();
    // A property holding a system colour selects that colour's name in the system list.
    EXPECT_EQ(system->currentText(), "Button Face") << "the property's system colour is shown by name";

    colours->chooser()->setCurrentColor(QColor(10, 20, 30));
    // Choosing an RGB colour resets the system list to entry 0, so applying now stores plain RGB.
    EXPECT_EQ(system->currentIndex(), 0) << "an RGB colour is no system colour";
    p.click(p.dialog->applyButton());
    EXPECT_EQ(p.strip.BackColor(), OleColor(rgb(10, 20, 30)));

    // Back to the button face, by name.
    const int buttonFace = system->findText("Button Face");
    ASSERT_EQ(buttonFace, 16);
    system->setCurrentIndex(buttonFace);
    // setCurrentIndex alone does not emit activated in Qt, so the signal is raised by hand, as a
    // user's pick would raise it.
    emit system->activated(buttonFace);
    // Picking a system colour by name shows its RGB in the chooser, yet OK stores the system
    // colour itself.
    EXPECT_EQ(colours->chooser()->currentColor(), QColor(212, 208, 200));
    p.click(p.dialog->okButton());
    EXPECT_EQ(p.strip.BackColor(), OleColor{0x8000000F}) << "stored as the system colour, not its RGB";
}
