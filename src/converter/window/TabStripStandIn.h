#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

namespace brimora::window {

// A plain tab strip that holds the window's two panels until the owner-drawn
// one takes its place: a row of tabs TabHeight high, each of its width, the
// body framed below them. Its interface is the part the window uses:
// SelectedTab, and TabPressed raised whenever SelectedTab is set.
class TabStripStandIn : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int tabHeight = 22;
        int tabWidth = 80;
        QColor back = Qt::white;
        QColor fore = Qt::black;
        QColor foreActive{56, 80, 152};
        QColor foreHot{0, 0, 255};
        QColor frame{152, 160, 160};
        QFont font;
    };

    TabStripStandIn(QStringList captions, Look look, QWidget* parent = nullptr);

    int SelectedTab() const { return m_selected; }
    // Raises TabPressed even when the tab was already selected.
    void setSelectedTab(int tab);
    int tabCount() const { return static_cast<int>(m_captions.size()); }
    QRect tabRect(int tab) const;

signals:
    void TabPressed(int previousTab);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;

private:
    int tabAt(QPoint point) const;

    QStringList m_captions;
    Look m_look;
    int m_selected = 1;
    int m_hot = 0;
};

} // namespace brimora::window
