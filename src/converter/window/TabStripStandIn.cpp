/*
 * Draws a row of equal tabs over a framed body and selects tabs by left click or by the mnemonic
 * letter in each caption. Tabs count from 1, and 0 stands for no tab in hit tests and hover state.
 * Every selection goes through setSelectedTab, which repaints and emits TabPressed with the tab
 * selected before.
 */
#include "converter/window/TabStripStandIn.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

namespace brimora::window {

TabStripStandIn::TabStripStandIn(QStringList captions, Look look, QWidget* parent)
    : QWidget(parent), m_captions(std::move(captions)), m_look(std::move(look))
{
    // Tracking lets mouseMoveEvent update the hovered tab without a button held.
    setMouseTracking(true);
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
    for (int tab = 1; tab <= tabCount(); ++tab) {
        // A caption without an ampersand letter yields an empty sequence and gets no shortcut.
        const QKeySequence mnemonic = QKeySequence::mnemonic(m_captions[tab - 1]);
        if (mnemonic.isEmpty())
            continue;
        auto* shortcut = new QShortcut(mnemonic, this);
        connect(shortcut, &QShortcut::activated, this, [this, tab] { setSelectedTab(tab); });
    }
}

void TabStripStandIn::setSelectedTab(int tab)
{
    // Out-of-range numbers are ignored without a signal, but choosing the same tab again still
    // emits.
    if (tab < 1 || tab > tabCount())
        return;
    const int previous = m_selected;
    m_selected = tab;
    update();
    emit TabPressed(previous);
}

QRect TabStripStandIn::tabRect(int tab) const
{
    // With width 80, tab 2 spans x 80 to 159 from the top.
    return QRect((tab - 1) * m_look.tabWidth, 0, m_look.tabWidth, m_look.tabHeight);
}

int TabStripStandIn::tabAt(QPoint point) const
{
    for (int tab = 1; tab <= tabCount(); ++tab)
        if (tabRect(tab).contains(point))
            return tab;
    return 0;
}

void TabStripStandIn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_look.back);
    p.setFont(m_look.font);
    const int h = m_look.tabHeight;
    // Body: framed below the tabs; the selected tab opens into it.
    p.setPen(m_look.frame);
    // The body starts one pixel above the tabs' bottom, so their lower edge meets its top line.
    p.drawRect(QRect(0, h - 1, width() - 1, height() - h));
    for (int tab = 1; tab <= tabCount(); ++tab) {
        const QRect r = tabRect(tab);
        const bool selected = tab == m_selected;
        // Unselected tabs sit 2 pixels lower, so the selected one stands taller.
        const QRect face = selected ? r : r.adjusted(0, 2, 0, 0);
        p.fillRect(face.adjusted(1, 1, -1, 0), selected ? m_look.back : QColor(240, 242, 244));
        p.setPen(m_look.frame);
        p.drawLine(face.left(), face.bottom(), face.left(), face.top() + 2);
        p.drawLine(face.left() + 2, face.top(), face.right() - 2, face.top());
        p.drawLine(face.right(), face.top() + 2, face.right(), face.bottom());
        p.drawPoint(face.left() + 1, face.top() + 1);
        p.drawPoint(face.right() - 1, face.top() + 1);
        if (selected) {
            // Overdrawing the bottom edge in the back colour removes the body's line under the
            // selected tab, opening it into the body.
            p.setPen(m_look.back);
            p.drawLine(face.left() + 1, face.bottom(), face.right() - 1, face.bottom());
            p.setPen(QColor(255, 200, 60));
            p.drawLine(face.left() + 2, face.top() + 1, face.right() - 2, face.top() + 1);
        }
        p.setPen(selected ? m_look.foreActive : tab == m_hot ? m_look.foreHot : m_look.fore);
        p.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, m_captions[tab - 1]);
    }
}

void TabStripStandIn::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored so the parent can take them. A left click off every tab is still
    // accepted.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int tab = tabAt(event->position().toPoint());
    if (tab != 0)
        setSelectedTab(tab);
    event->accept();
}

void TabStripStandIn::mouseMoveEvent(QMouseEvent* event)
{
    const int hot = tabAt(event->position().toPoint());
    // Repaints only when the hovered tab changes.
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
}

void TabStripStandIn::leaveEvent(QEvent*)
{
    if (m_hot != 0) {
        m_hot = 0;
        update();
    }
}

} // namespace brimora::window
