/*
 * Builds the panels' shared helpers: locale-grouped counts, resource paths for pictures, SVGs
 * drawn at device pixels and cached by file, size and scale, and plain widgets filled with a back
 * colour.
 */
#include "window/WindowParts.h"

#include "window/WindowLook.h"

#include <QHash>
#include <QSvgRenderer>

namespace brimora::window {

// A count with the locale's grouping: "3.000.000" under pt_BR.
std::string groupedCount(std::int64_t n, const converter::NumberLocale& locale)
{
    // Grouping works on the magnitude alone and the sign is put back after, so no separator
    // follows the minus.
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (!locale.grouping.empty())
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<std::size_t>(i), locale.grouping);
    return n < 0 ? "-" + digits : digits;
}

QString asset(const char* name)
{
    return QStringLiteral(":/brimora/window/assets/") + QLatin1String(name);
}

QPixmap renderSvg(const QString& file, QSize size, qreal devicePixelRatio)
{
    static QHash<QString, QPixmap> cache;
    // The scale is in the key, so one picture on screens of different scales gets separate
    // pixmaps.
    const QString key = file + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
                        + QString::number(size.height()) + QLatin1Char('@') + QString::number(devicePixelRatio);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(file);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    p.end();
    // Set after drawing, so the device-sized pixmap paints at the logical size.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

QWidget* pictureBox(QWidget* parent, const char* name, OleColor back)
{
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    // Without this the palette's Window colour is never painted.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, qcolor(back));
    box->setPalette(palette);
    return box;
}

} // namespace brimora::window
