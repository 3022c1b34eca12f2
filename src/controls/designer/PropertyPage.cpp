/*
 * Keeps the page caption and emits changedChanged only when the Changed flag actually flips.
 */
#include "controls/designer/PropertyPage.h"

namespace brimora::designer {

PropertyPage::PropertyPage(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption) {}

void PropertyPage::setChanged(bool changed)
{
    if (changed == m_changed)
        return;
    m_changed = changed;
    emit changedChanged(changed);
}

} // namespace brimora::designer
