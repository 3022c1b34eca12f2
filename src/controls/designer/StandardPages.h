#pragma once

#include "common/OleColor.h"
#include "controls/designer/PropertyPage.h"
#include "platform/raster/Font.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;

namespace brimora::designer {

// A property a standard page edits, through the control's own getter and
// setter.
template <typename T>
struct EditedProperty {
    std::string name;
    std::function<T()> get;
    std::function<void(const T&)> set;
};
using FontProperty = EditedProperty<raster::FontDesc>;
using ColorProperty = EditedProperty<OleColor>;

// The standard font page: the control's font properties, one chosen at a
// time: family, size and effects on Qt's font facilities, with a sample. A
// field left alone keeps its value, even a family this machine lacks.
class StandardFontPage : public PropertyPage {
    Q_OBJECT
public:
    explicit StandardFontPage(std::vector<FontProperty> properties, QWidget* parent = nullptr);
    bool applyChanges() override;

    QComboBox* propertyList() const { return m_list; }
    QFontComboBox* family() const { return m_family; }
    QDoubleSpinBox* size() const { return m_size; }
    QCheckBox* bold() const { return m_bold; }
    QCheckBox* italic() const { return m_italic; }
    QCheckBox* underline() const { return m_underline; }
    QCheckBox* strikethrough() const { return m_strikethrough; }

private:
    void showProperty(int index);
    // The font being edited for the chosen property.
    raster::FontDesc& edited();
    void edit(const std::function<void(raster::FontDesc&)>& change);
    void showSample();

    std::vector<FontProperty> m_properties;
    std::map<int, raster::FontDesc> m_edited; // by property, not yet applied
    QComboBox* m_list;
    QFontComboBox* m_family;
    QDoubleSpinBox* m_size;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
    QCheckBox* m_underline;
    QCheckBox* m_strikethrough;
    QLabel* m_sample;
    bool m_loading = false;
};

// The standard colour page: the control's colour properties, one chosen at
// a time, on Qt's colour chooser. A property left alone keeps its value, a
// system colour included.
class StandardColorPage : public PropertyPage {
    Q_OBJECT
public:
    explicit StandardColorPage(std::vector<ColorProperty> properties, QWidget* parent = nullptr);
    bool applyChanges() override;

    QComboBox* propertyList() const { return m_list; }
    QColorDialog* chooser() const { return m_chooser; }
    // The system colours by name, beside the palette: a colour such as the
    // button face, once replaced by an RGB one, can be chosen back. Entry 0
    // is "none" (the palette's colour), entry n + 1 the system colour n.
    QComboBox* systemList() const { return m_system; }

private:
    void showProperty(int index);
    void edit(OleColor colour);

    std::vector<ColorProperty> m_properties;
    std::map<int, OleColor> m_edited;
    QComboBox* m_list;
    QColorDialog* m_chooser;
    QComboBox* m_system;
    bool m_loading = false;
};

raster::FontDesc fontDescOf(const QFont& font);
QFont qFontOf(const raster::FontDesc& font);

} // namespace brimora::designer
