/*
 * Implements the Tabs property page, laid out in twips that are turned into pixels with the screen
 * metrics. A scroll bar steps through the indices 1 to NumberOfTabs; two text boxes and a picture
 * box hold the fields of the tab numbered m_currentIndex. Before the page moves to another tab or
 * adds one, pending edits go through applyChanges, which refuses a width that does not parse and
 * keeps the page on its tab. The page moves the scroll bar itself under a QSignalBlocker, so those
 * moves do not re-enter hsbChange.
 */
#include "controls/tabstrip/designer/TabsPage.h"

#include "common/OleColor.h"
#include "common/Rounding.h"
#include "controls/host/ControlsRuntime.h"
#include "controls/host/HostError.h"
#include "controls/host/qt/QtRaster.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "platform/raster/Picture.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>
#include <limits>

namespace brimora::tabstrip::designer {

namespace {

const char* const kPictureTitle = "Load Picture";
// Passed unchanged to the host's open-file dialog along with the title and default pattern.
const char* const kPictureFilter = "All Picture Files|*.bmp;*.ico;*.gif";
const char* const kPictureExtension = "*.*";

// The page is laid out in twips, shown at the screen's twips per pixel.
QRect twips(int left, int top, int width, int height)
{
    // E.g. at 15 twips per pixel, the page width of 4800 twips becomes 320 pixels.
    const raster::ScreenMetrics& m = host::ControlsRuntime::current().paintEnvironment().screen;
    auto x = [&](int t) { return roundToInt(static_cast<double>(t) / m.twipsPerPixelX); };
    auto y = [&](int t) { return roundToInt(static_cast<double>(t) / m.twipsPerPixelY); };
    // Each of the four values is rounded on its own, so a right edge can differ by a pixel from
    // rounding left plus width.
    return QRect(x(left), y(top), x(width), y(height));
}

QIcon openFolderIcon()
{
    // Both button icons are drawn in code onto a transparent 16×16 pixmap.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(255, 220, 96));
    p.drawPolygon(QPolygon({{1, 4}, {5, 4}, {6, 5}, {12, 5}, {12, 13}, {1, 13}}));
    p.setBrush(QColor(255, 240, 160));
    p.drawPolygon(QPolygon({{3, 8}, {15, 8}, {12, 13}, {1, 13}}));
    return QIcon(pm);
}

QIcon crossIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(139, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    return QIcon(pm);
}

std::string trimmed(const std::string& s)
{
    // Only spaces and tabs are trimmed; text made only of them becomes empty.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // E.g. "  42 ": first is 2, last is 3, so substr(2, 2) gives "42".
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::optional<std::int32_t> parseTabWidth(const std::string& text)
{
    const QString t = QString::fromStdString(trimmed(text));
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The user's locale is tried first and then the C locale, so a point as the decimal separator
    // is accepted in either.
    double value = QLocale().toDouble(t, &ok);
    if (!ok)
        value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Ties go to the even number: 60.5 gives 60 and 61.5 gives 62.
    const double rounded = static_cast<double>(roundHalfEven(value));
    // The range is checked on the double, because casting an out-of-range double to an integer is
    // undefined behaviour.
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

TabsPage::TabsPage(QWidget* parent) : PropertyPage(QStringLiteral("PropertyPage1"), parent)
{
    setObjectName(QStringLiteral("Tabs"));
    setFixedSize(twips(0, 0, 4800, 3600).size());

    auto label = [this](const char* text, QRect r) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(r);
        return l;
    };
    m_lbl[3] = label("Index :", twips(255, 270, 975, 255));
    m_txtIndex = new QLineEdit(this);
    m_txtIndex->setGeometry(twips(1470, 240, 735, 285));
    m_txtIndex->setReadOnly(true);
    {
        // The system scroll-bar colour, as a locked box shows it.
        const RgbColor c =
            resolveColor(OleColor{0x80000000u}, host::ControlsRuntime::current().paintEnvironment().colors);
        QPalette pal = m_txtIndex->palette();
        pal.setColor(QPalette::Base, QColor(redOf(c), greenOf(c), blueOf(c)));
        m_txtIndex->setPalette(pal);
    }
    m_hsb = new QScrollBar(Qt::Horizontal, this);
    m_hsb->setGeometry(twips(2220, 240, 435, 285));
    // Until a strip with tabs is bound, the bar can only stand at 1.
    m_hsb->setRange(1, 1);
    m_hsb->setValue(1);
    m_cmdAddTab = new QPushButton(QStringLiteral("Add Tab"), this);
    m_cmdAddTab->setGeometry(twips(2700, 240, 1035, 285));
    m_cmdDelete = new QPushButton(QStringLiteral("Delete"), this);
    m_cmdDelete->setGeometry(twips(3780, 240, 945, 285));

    m_lbl[0] = label("Tab Text :", twips(270, 600, 975, 255));
    m_txt[0] = new QLineEdit(this);
    m_txt[0]->setGeometry(twips(1470, 600, 3255, 285));
    m_lbl[1] = label("Tab Width :", twips(270, 960, 975, 255));
    m_txt[1] = new QLineEdit(this);
    m_txt[1]->setGeometry(twips(1470, 960, 1095, 285));
    m_lbl[2] = nullptr;

    m_frame = new QGroupBox(QStringLiteral("Tab Picture"), this);
    m_frame->setGeometry(twips(120, 1350, 2460, 1335));
    m_picTab = new QLabel(m_frame);
    m_picTab->setGeometry(twips(135, 270, 930, 870));
    m_picTab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_cmdOpenDlg = new QPushButton(m_frame);
    m_cmdOpenDlg->setGeometry(twips(1170, 285, 435, 435));
    m_cmdOpenDlg->setIcon(openFolderIcon());
    m_cmdOpenDlg->setIconSize(QSize(16, 16));
    m_cmdOpenDlg->setToolTip(QStringLiteral("Load Picture"));
    m_cmdDel = new QPushButton(m_frame);
    m_cmdDel->setGeometry(twips(1695, 285, 435, 435));
    m_cmdDel->setIcon(crossIcon());
    m_cmdDel->setIconSize(QSize(16, 16));
    m_cmdDel->setToolTip(QStringLiteral("Clear Picture"));

    // Names and widgets are paired by position, so both lists must stay in the same order.
    const char* names[] = {"txtIndex", "hsb",    "cmdAddTab",  "cmdDelete", "txt0",
                           "txt1",     "picTab", "cmdOpenDlg", "cmdDel"};
    QWidget* widgets[] = {m_txtIndex, m_hsb,    m_cmdAddTab,  m_cmdDelete, m_txt[0],
                          m_txt[1],   m_picTab, m_cmdOpenDlg, m_cmdDel};
    for (std::size_t i = 0; i < std::size(names); ++i)
        widgets[i]->setObjectName(QString::fromLatin1(names[i]));

    connect(m_hsb, &QScrollBar::valueChanged, this, [this](int v) { hsbChange(v); });
    for (QLineEdit* box : m_txt)
        connect(box, &QLineEdit::textChanged, this, [this] { setChanged(true); });
    connect(m_cmdOpenDlg, &QPushButton::clicked, this, [this] { cmdOpenDlgClick(); });
    connect(m_cmdDel, &QPushButton::clicked, this, [this] { cmdDelClick(); });
    connect(m_cmdAddTab, &QPushButton::clicked, this, [this] { cmdAddTabClick(); });
    connect(m_cmdDelete, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
}

void TabsPage::setSelectedControls(const std::vector<xpTarvelTab*>& controls)
{
    // Only the first control is bound; an empty list unbinds the page and drops the open-file
    // dialog, which is tied to that strip's host.
    m_edited = controls.empty() ? nullptr : controls.front();
    m_commonDialog.reset();
    if (m_edited)
        m_commonDialog.emplace(m_edited->host().dialogs());
    selectionChanged();
}

void TabsPage::selectionChanged()
{
    // A strip without tabs leaves the fields as they were.
    if (!m_edited || m_edited->NumberOfTabs() == 0)
        return;
    {
        const QSignalBlocker quiet(m_hsb);
        // Signals are blocked so that changing the range cannot call hsbChange before
        // m_currentIndex is set.
        m_hsb->setMaximum(static_cast<std::int16_t>(m_edited->NumberOfTabs()));
    }
    m_txtIndex->setText(QStringLiteral("1"));
    m_currentIndex = 1;
    hsbChange(m_hsb->value());
}

void TabsPage::hsbChange(int value)
{
    if (!m_edited)
        return;
    // Pending edits are applied only when moving to another tab; if the apply is refused, the
    // scroll bar goes back to the tab the fields belong to.
    if (value != m_currentIndex && Changed() && !applyChanges()) {
        // The fields stay with the tab they were loaded from until they
        // can be stored.
        showIndex(m_currentIndex);
        return;
    }
    m_txtIndex->setText(QString::number(value));
    m_currentIndex = value;
    loadFields(value);
}

void TabsPage::showIndex(std::int32_t index)
{
    // Blocked so that setting the value does not call hsbChange again.
    const QSignalBlocker quiet(m_hsb);
    m_hsb->setValue(index);
    m_txtIndex->setText(QString::number(index));
}

void TabsPage::loadFields(std::int32_t index)
{
    m_txt[0]->setText(QString::fromStdString(m_edited->TabCaption(index)));
    m_txt[1]->setText(QString::number(m_edited->TabWidth(index)));
    showPicture(m_edited->TabPicture(index));
}

void TabsPage::showPicture(host::PicturePtr picture)
{
    // Showing the picture already shown neither redraws it nor marks the page changed.
    if (picture == m_picture)
        return;
    m_picture = std::move(picture);
    if (m_picture) {
        const QPixmap pm = QPixmap::fromImage(host::toQImage(*m_picture));
        m_picTab->setPixmap(pm);
        // The box takes the size of its picture.
        m_picTab->resize(pm.size());
    } else {
        m_picTab->clear();
    }
    setChanged(true);
}

bool TabsPage::applyChanges()
{
    // With no strip or no tab loaded there is nothing to store, and the apply counts as done.
    if (!m_edited || m_currentIndex < 1)
        return true;
    // An empty width box is filled first, so an empty width stores 60.
    if (m_txt[1]->text().isEmpty())
        m_txt[1]->setText(QStringLiteral("60"));
    // The width is checked before anything is stored, so that a refused
    // apply leaves the tab as it was.
    const std::string widthText = m_txt[1]->text().toStdString();
    const std::optional<std::int32_t> width = parseTabWidth(widthText);
    if (!width) {
        tell("Tab Width: \"" + widthText + "\" is not a number.");
        return false;
    }
    // Each setter repaints the strip and reports its key to the host.
    m_edited->setTabCaption(m_currentIndex, m_txt[0]->text().toStdString());
    m_edited->setTabWidth(m_currentIndex, *width);
    m_edited->setTabPicture(m_currentIndex, m_picture);
    return true;
}

void TabsPage::cmdOpenDlgClick()
{
    if (!m_commonDialog)
        return;
    // An empty path is taken as a cancelled dialog.
    const std::string path = m_commonDialog->ShowOpenFile(kPictureTitle, kPictureFilter, kPictureExtension);
    if (path.empty())
        return;
    auto picture = raster::Picture::loadFile(path);
    if (!picture) {
        // E.g. with an empty reason the message ends at the path with ".", otherwise ": " and the
        // reason follow.
        const std::string& why = picture.failure().why();
        tell("Cannot load the picture \"" + path + "\"" + (why.empty() ? "." : ": " + why));
        return;
    }
    showPicture(std::move(*picture));
    setChanged(true);
}

void TabsPage::cmdDelClick()
{
    showPicture(nullptr);
    setChanged(true);
}

void TabsPage::cmdAddTabClick()
{
    if (!m_edited)
        return;
    // A refused apply also cancels the add, so the fields keep their edits.
    if (Changed() && !applyChanges())
        return;
    std::int32_t width = 60;
    std::string caption;
    host::PicturePtr none;
    // With the empty caption, AddTab names the tab "Tab" plus n.
    const std::int32_t n = m_edited->AddTab(width, caption, none);
    {
        const QSignalBlocker quiet(m_hsb);
        m_hsb->setMaximum(static_cast<std::int16_t>(n));
    }
    setChanged(true);
    m_currentIndex = n;
    // The page moves to the new tab, so that what it shows is what the
    // next apply writes.
    showIndex(n);
    loadFields(n);
}

void TabsPage::cmdDeleteClick()
{
    if (!m_edited)
        return;
    // DeleteTab removes a tab only when there is more than one, so with one tab n stays 1 and the
    // page is left on it.
    m_edited->DeleteTab();
    const std::int32_t n = m_edited->NumberOfTabs();
    {
        const QSignalBlocker quiet(m_hsb);
        m_hsb->setMaximum(static_cast<std::int16_t>(n));
    }
    setChanged(true);
    // Otherwise the fields still belong to a tab that remains, and the page stays on it.
    if (m_currentIndex > n) {
        // The tab shown is gone: show the new last one instead of writing
        // into a record the strip no longer counts.
        m_currentIndex = n;
        showIndex(n);
        loadFields(n);
    }
}

void TabsPage::tell(const std::string& text)
{
    // Reached only with a strip bound: applyChanges checks m_edited, and the open-file dialog
    // exists only while a strip is bound.
    m_edited->host().messageBox({text, "", host::MessageIcon::Exclamation, host::MessageButtons::Ok});
}

} // namespace brimora::tabstrip::designer
