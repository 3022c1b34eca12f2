#pragma once

#include "controls/designer/PropertyPage.h"

#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace brimora::designer {

// The designer's property-pages dialog: the pages side by side on tabs,
// with OK (apply every changed page, then close), Cancel (close) and Apply
// (apply every changed page; enabled while one is changed). A page that
// refuses to apply keeps the dialog open and its own Changed set.
class PropertyPagesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PropertyPagesDialog(QWidget* parent = nullptr);

    // The dialog takes the page.
    void addPage(PropertyPage* page);
    PropertyPage* page(int index) const { return m_pages.at(static_cast<std::size_t>(index)); }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    void showPage(int index);

    QPushButton* okButton() const;
    QPushButton* cancelButton() const;
    QPushButton* applyButton() const;

    // Applies the changed pages; false when one refused.
    bool apply();

private:
    void updateApply();

    QTabWidget* m_tabs;
    QDialogButtonBox* m_buttons;
    std::vector<PropertyPage*> m_pages;
};

} // namespace brimora::designer
