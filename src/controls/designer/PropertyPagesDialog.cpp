/*
 * Lays out the tabs above an OK/Cancel/Apply box and keeps Apply enabled while any added page
 * reports Changed. apply walks the pages in the order they were added and stops at the first
 * refusal. OK closes the dialog only when apply succeeds.
 */
#include "controls/designer/PropertyPagesDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace brimora::designer {

PropertyPagesDialog::PropertyPagesDialog(QWidget* parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this))
{
    setWindowTitle(QStringLiteral("Property Pages"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
    // SetFixedSize ties the dialog's size to its contents' size hints, so the person cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(okButton(), &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton(), &QPushButton::clicked, this, [this] { apply(); });
    // No page exists yet, so Apply starts disabled.
    updateApply();
}

void PropertyPagesDialog::addPage(PropertyPage* page)
{
    m_pages.push_back(page);
    m_tabs->addTab(page, page->caption());
    // Each flip of a page's Changed flag rechecks whether Apply should be enabled.
    connect(page, &PropertyPage::changedChanged, this, [this] { updateApply(); });
    updateApply();
}

void PropertyPagesDialog::showPage(int index)
{
    m_tabs->setCurrentIndex(index);
}

QPushButton* PropertyPagesDialog::okButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}
QPushButton* PropertyPagesDialog::cancelButton() const
{
    return m_buttons->button(QDialogButtonBox::Cancel);
}
QPushButton* PropertyPagesDialog::applyButton() const
{
    return m_buttons->button(QDialogButtonBox::Apply);
}

bool PropertyPagesDialog::apply()
{
    for (PropertyPage* page : m_pages) {
        if (!page->Changed())
            continue;
        // On the first refusal, the pages before it stay applied with Changed cleared, and the
        // later pages are not tried.
        if (!page->applyChanges()) {
            m_tabs->setCurrentWidget(page);
            return false;
        }
        // Clearing the flag emits changedChanged, which runs updateApply again.
        page->setChanged(false);
    }
    return true;
}

void PropertyPagesDialog::updateApply()
{
    bool any = false;
    for (const PropertyPage* page : m_pages)
        any = any || page->Changed();
    applyButton()->setEnabled(any);
}

} // namespace brimora::designer
