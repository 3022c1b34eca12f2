#pragma once

#include "common/OleColor.h"
#include "converter/LocaleNumbers.h"
#include "window/Backdrop.h"

#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>


namespace brimora::window {

// The small widgets the window's panels are made of, and what they draw.

// A count with the locale's grouping: "3.000.000" under pt_BR.
std::string groupedCount(std::int64_t n, const converter::NumberLocale& locale);

// One of the window's pictures, by file name.
QString asset(const char* name);

// An SVG drawn at the device's pixels, so that it is sharp on a scaled
// screen too. Each picture is drawn once per size and scale: the pictures
// never change, and parsing them again on every paint would cost start-up
// more than the rest of the window.
QPixmap renderSvg(const QString& file, QSize size, qreal devicePixelRatio);

// A picture box of the given back colour.
QWidget* pictureBox(QWidget* parent, const char* name, OleColor back);

class SvgImage : public QWidget {
public:
    SvgImage(QString file, QWidget* parent) : QWidget(parent), m_file(std::move(file))
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, renderSvg(m_file, size(), devicePixelRatioF()));
    }

private:
    QString m_file;
};

// `imgAbrir`: a picture that opens the file dialog when clicked, and from
// the keyboard with Space or Enter.
class OpenImage : public SvgImage {
public:
    OpenImage(QWidget* parent, std::function<void()> onClick)
        : SvgImage(asset("open.svg"), parent)
        , m_onClick(std::move(onClick))
    {
        setFocusPolicy(Qt::TabFocus);
        // Pointer code 99: the picture's own cursor, an arrow with a folder.
        // One cursor for every such picture: making it from its pixmap
        // costs more than the rest of the picture.
        // Kept to the end of the process, past the application object that
        // a cursor must not outlive.
        static const QCursor* cursor = new QCursor(renderSvg(asset("open-cursor.svg"), QSize(32, 32), 1.0), 1, 1);
        setCursor(*cursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_onClick();
            return;
        }
        SvgImage::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        SvgImage::paintEvent(event);
        if (hasFocus()) {
            QPainter p(this);
            QPen pen(Qt::black, 1, Qt::DotLine);
            p.setPen(pen);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    std::function<void()> m_onClick;
};

// A picture box that keeps what was drawn on it.
class KeptPicture : public QWidget {
public:
    explicit KeptPicture(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void setPicture(const PictureSurface* picture)
    {
        m_picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_picture)
            return;
        QPainter p(this);
        m_picture->draw(p, event->region());
    }

private:
    const PictureSurface* m_picture = nullptr;
};

// A caption right-aligned to the box it names. The right edge is what
// lines the captions up with their boxes: a caption wider than its place
// grows to the left rather than lose its first letters. Its width is
// measured when it first shows, since the panel it is on starts hidden
// and measuring text is a good part of the window's start-up.
class BoxCaption : public QLabel {
public:
    BoxCaption(const QString& text, QWidget* parent) : QLabel(text, parent) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        if (m_fitted)
            return;
        m_fitted = true;
        const QRect place = geometry();
        const int wanted = sizeHint().width();
        if (wanted > place.width())
            setGeometry(place.right() + 1 - wanted, place.y(), wanted, place.height());
    }

private:
    bool m_fitted = false;
};

// A one-pixel horizontal line from its left edge to its right.
class LineControl : public QWidget {
public:
    LineControl(QColor color, QWidget* parent) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

// A path box: takes any path the system allows (a path cut to fit a
// designed length would name another file), and shows the whole of a path
// too long for it in its tooltip.
class PathBox : public QLineEdit {
public:
    explicit PathBox(QWidget* parent) : QLineEdit(parent)
    {
        connect(this, &QLineEdit::textChanged, this, [this] { fitTooltip(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        fitTooltip();
    }
    void changeEvent(QEvent* event) override
    {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            fitTooltip();
    }

private:
    void fitTooltip()
    {
        // The room the text has: the box less its frame and Qt's margins.
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        const bool cut = fontMetrics().horizontalAdvance(text()) > room.width() - 4;
        setToolTip(cut ? text() : QString());
    }
};

} // namespace brimora::window
