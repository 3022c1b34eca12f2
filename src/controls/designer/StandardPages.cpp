/*
 * Implements the standard font and colour pages and the conversions between FontDesc and QFont.
 * Each page holds the control's properties as name, getter and setter, a combo box choosing one of
 * them, and a map of edited values by property index. Showing a property fills the widgets from
 * its edited value if one exists, else from its getter. m_loading is set meanwhile so that the
 * widgets' own change signals are not taken as edits. An edit writes into the map and sets
 * Changed. applyChanges calls the setter of each edited property in index order, empties the map
 * and never refuses.
 */
#include "controls/designer/StandardPages.h"

#include "controls/host/ControlsRuntime.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace brimora::designer {

namespace {

// Qt's colour chooser, shown inside the page rather than as a window.
void embed(QColorDialog* chooser)
{
    // Qt::Widget makes the chooser a child widget inside the page, and NoButtons drops its own
    // OK/Cancel, since the dialog's button box does that job.
    chooser->setWindowFlags(Qt::Widget);
    chooser->setOption(QColorDialog::NoButtons);
    chooser->setOption(QColorDialog::DontUseNativeDialog);
}

// Installs the page's layout: a form row holding the property list, the given widget below it,
// then a stretch. The colour page later finds this form as layout item 0 and adds its own row to
// it.
QComboBox* propertyBox(QWidget* page, const std::vector<std::string>& names, QWidget* chooser)
{
    auto* list = new QComboBox(page);
    for (const std::string& name : names)
        list->addItem(QString::fromStdString(name));
    auto* layout = new QVBoxLayout(page);
    auto* row = new QFormLayout;
    row->addRow(QStringLiteral("Property Name:"), list);
    layout->addLayout(row);
    layout->addWidget(chooser);
    layout->addStretch(1);
    return list;
}

template <typename T>
std::vector<std::string> namesOf(const std::vector<EditedProperty<T>>& properties)
{
    std::vector<std::string> names;
    for (const auto& p : properties)
        names.push_back(p.name);
    return names;
}

} // namespace

raster::FontDesc fontDescOf(const QFont& font)
{
    raster::FontDesc d;
    d.name = font.family().toStdString();
    // A font sized in pixels reports -1 here, so in that case FontDesc keeps its default size.
    if (font.pointSizeF() > 0)
        d.pointSize = font.pointSizeF();
    // Weight collapses to two values. A Medium font, being below DemiBold, becomes 400 and not
    // bold, while DemiBold and above become 700.
    d.bold = font.weight() >= QFont::DemiBold;
    d.weight = d.bold ? 700 : 400;
    d.italic = font.italic();
    d.underline = font.underline();
    d.strikethrough = font.strikeOut();
    return d;
}

QFont qFontOf(const raster::FontDesc& d)
{
    QFont f(QString::fromStdString(d.name));
    if (d.pointSize > 0)
        f.setPointSizeF(d.pointSize);
    // Only Normal or Bold come back. For example, weight 600 without the bold flag still gives
    // Bold.
    f.setWeight(d.bold || d.weight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(d.italic);
    f.setUnderline(d.underline);
    f.setStrikeOut(d.strikethrough);
    return f;
}

// ---- Font page -------------------------------------------------------------------

StandardFontPage::StandardFontPage(std::vector<FontProperty> properties, QWidget* parent)
    : PropertyPage(QStringLiteral("Font"), parent)
    , m_properties(std::move(properties))
{
    setObjectName(QStringLiteral("StandardFont"));
    auto* fields = new QWidget(this);
    auto* form = new QFormLayout(fields);
    m_family = new QFontComboBox(fields);
    m_size = new QDoubleSpinBox(fields);
    // A stored size outside 1..2048 is shown clamped, but since showProperty fills this under
    // m_loading, the stored value stays unchanged until the person edits the size.
    m_size->setRange(1, 2048);
    m_size->setDecimals(2);
    form->addRow(QStringLiteral("Font:"), m_family);
    form->addRow(QStringLiteral("Size:"), m_size);
    auto* effects = new QGroupBox(QStringLiteral("Effects"), fields);
    auto* box = new QVBoxLayout(effects);
    m_bold = new QCheckBox(QStringLiteral("Bold"), effects);
    m_italic = new QCheckBox(QStringLiteral("Italic"), effects);
    m_underline = new QCheckBox(QStringLiteral("Underline"), effects);
    m_strikethrough = new QCheckBox(QStringLiteral("Strikeout"), effects);
    for (QCheckBox* c : {m_bold, m_italic, m_underline, m_strikethrough})
        box->addWidget(c);
    form->addRow(effects);
    m_sample = new QLabel(QStringLiteral("AaBbYyZz"), fields);
    m_sample->setMinimumHeight(48);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setFrameShape(QFrame::StyledPanel);
    form->addRow(QStringLiteral("Sample:"), m_sample);
    // The fields panel goes under the property list. The list is filled before any connection
    // exists, so its automatic selection of the first item does not reach showProperty.
    m_list = propertyBox(this, namesOf(m_properties), fields);

    connect(m_list, &QComboBox::currentIndexChanged, this, [this](int i) { showProperty(i); });
    connect(m_family, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& f) { edit([&](raster::FontDesc& d) { d.name = f.family().toStdString(); }); });
    connect(m_size, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { edit([&](raster::FontDesc& d) { d.pointSize = v; }); });
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) {
        edit([&](raster::FontDesc& d) {
            d.bold = on;
            // Touching Bold resets the weight to 700 or 400, replacing any finer stored weight.
            d.weight = on ? 700 : 400;
        });
    });
    connect(m_italic, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](raster::FontDesc& d) { d.italic = on; }); });
    connect(m_underline, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](raster::FontDesc& d) { d.underline = on; }); });
    connect(m_strikethrough, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](raster::FontDesc& d) { d.strikethrough = on; }); });
    // Shows the first property explicitly. With no properties the index is -1 and showProperty
    // returns at once.
    showProperty(m_list->currentIndex());
}

// The first edit of a property copies the getter's value into the map, and later edits change that
// copy. Fields left alone therefore keep their stored values. The caller must ensure the current
// index is not negative, which edit checks.
raster::FontDesc& StandardFontPage::edited()
{
    const int index = m_list->currentIndex();
    auto it = m_edited.find(index);
    if (it == m_edited.end())
        it = m_edited.emplace(index, m_properties[static_cast<std::size_t>(index)].get()).first;
    return it->second;
}

void StandardFontPage::edit(const std::function<void(raster::FontDesc&)>& change)
{
    // Blocks the widget signals fired while showProperty fills the fields.
    if (m_loading || m_list->currentIndex() < 0)
        return;
    change(edited());
    showSample();
    setChanged(true);
}

void StandardFontPage::showProperty(int index)
{
    if (index < 0 || index >= static_cast<int>(m_properties.size()))
        return;
    m_loading = true;
    auto it = m_edited.find(index);
    const raster::FontDesc d = it != m_edited.end() ? it->second : m_properties[static_cast<std::size_t>(index)].get();
    // Whatever family the combo box settles on, its currentFontChanged fires under m_loading, so
    // the stored family name is not overwritten.
    m_family->setCurrentFont(qFontOf(d));
    m_size->setValue(d.pointSize);
    m_bold->setChecked(d.bold);
    m_italic->setChecked(d.italic);
    m_underline->setChecked(d.underline);
    m_strikethrough->setChecked(d.strikethrough);
    m_loading = false;
    showSample();
}

void StandardFontPage::showSample()
{
    const int index = m_list->currentIndex();
    if (index < 0)
        return;
    auto it = m_edited.find(index);
    m_sample->setFont(qFontOf(it != m_edited.end() ? it->second : m_properties[static_cast<std::size_t>(index)].get()));
}

bool StandardFontPage::applyChanges()
{
    // The dialog, not this method, clears Changed after a true return.
    for (const auto& [index, font] : m_edited)
        m_properties[static_cast<std::size_t>(index)].set(font);
    m_edited.clear();
    return true;
}

// ---- Colour page -----------------------------------------------------------------

namespace {

// The platform's names of its system colours, by index.
const char* const kSystemColorNames[kSystemColorCount] = {
    "Scroll Bars",        "Desktop",           "Active Title Bar",      "Inactive Title Bar",
    "Menu",               "Window Background", "Window Frame",          "Menu Text",
    "Window Text",        "Active Title Bar Text", "Active Border",     "Inactive Border",
    "Application Workspace", "Highlight",      "Highlighted Text",      "Button Face",
    "Button Shadow",      "Disabled Text",     "Button Text",           "Inactive Title Bar Text",
    "Button Highlight",   "Button Dark Shadow", "Button Light Shadow",  "ToolTip Text",
    "ToolTip",            "(25)",              "Hot Tracking",          "Active Title Bar Gradient",
    "Inactive Title Bar Gradient", "Menu Highlight", "Menu Bar Face"};

} // namespace

StandardColorPage::StandardColorPage(std::vector<ColorProperty> properties, QWidget* parent)
    : PropertyPage(QStringLiteral("Color"), parent)
    , m_properties(std::move(properties))
    , m_chooser(new QColorDialog(this))
    , m_system(new QComboBox(this))
{
    setObjectName(QStringLiteral("StandardColor"));
    embed(m_chooser);
    m_list = propertyBox(this, namesOf(m_properties), m_chooser);
    m_system->setObjectName(QStringLiteral("SystemColor"));
    // Entry 0 means "none", so the system colour n sits at entry n + 1.
    m_system->addItem(QStringLiteral("(none: the palette's colour)"));
    for (int i = 0; i < kSystemColorCount; ++i) {
        // The swatches are painted from the runtime's colours once, at construction, and do not
        // follow a later setSystemColor.
        const RgbColor c = systemColor(host::ControlsRuntime::current().paintEnvironment().colors, i);
        QPixmap swatch(12, 12);
        swatch.fill(QColor(redOf(c), greenOf(c), blueOf(c)));
        m_system->addItem(QIcon(swatch), QString::fromLatin1(kSystemColorNames[i]));
    }
    // This depends on propertyBox's layout. If item 0 is not a QFormLayout, the system list is not
    // added to the page.
    if (auto* form = qobject_cast<QFormLayout*>(layout()->itemAt(0)->layout()))
        form->addRow(QStringLiteral("System Color:"), m_system);
    connect(m_list, &QComboBox::currentIndexChanged, this, [this](int i) { showProperty(i); });
    connect(m_chooser, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
        // showProperty's setCurrentColor emits this signal too; without the guard, just showing a
        // property would record an RGB edit.
        if (m_loading)
            return;
        edit(OleColor(rgb(c.red(), c.green(), c.blue())));
    });
    // activated fires only on a person's choice, not on setCurrentIndex, so no loading guard is
    // needed. Entry 0 changes nothing. Entry 5 stores kSystemColorFlag | 4.
    connect(m_system, &QComboBox::activated, this, [this](int entry) {
        if (entry > 0)
            edit(OleColor(kSystemColorFlag | static_cast<std::uint32_t>(entry - 1)));
    });
    showProperty(m_list->currentIndex());
}

void StandardColorPage::edit(OleColor colour)
{
    if (m_list->currentIndex() < 0)
        return;
    // A later edit of the same property replaces the earlier one.
    m_edited[m_list->currentIndex()] = colour;
    setChanged(true);
    // Both choosers show the colour now chosen, from whichever of them.
    showProperty(m_list->currentIndex());
}

void StandardColorPage::showProperty(int index)
{
    if (index < 0 || index >= static_cast<int>(m_properties.size()))
        return;
    m_loading = true;
    auto it = m_edited.find(index);
    const OleColor colour = it != m_edited.end() ? it->second : m_properties[index].get();
    // A system colour is resolved through the runtime's colour table, so the chooser always
    // receives plain RGB.
    const RgbColor c = resolveColor(colour, host::ControlsRuntime::current().paintEnvironment().colors);
    m_chooser->setCurrentColor(QColor(redOf(c), greenOf(c), blueOf(c)));
    // The low byte is read as the system index and is used only for a system colour within range.
    // For example, kSystemColorFlag | 15 selects entry 16, and any other value selects entry 0.
    const int system = static_cast<int>(colour.value() & 0xFF);
    m_system->setCurrentIndex(isSystemColor(colour) && system < kSystemColorCount ? system + 1 : 0);
    m_loading = false;
}

bool StandardColorPage::applyChanges()
{
    for (const auto& [index, colour] : m_edited)
        m_properties[static_cast<std::size_t>(index)].set(colour);
    m_edited.clear();
    return true;
}

} // namespace brimora::designer
