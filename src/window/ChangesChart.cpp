/*
 * Draws the histogram of one run's percent price changes. setPercents counts each value into one
 * of kBars bars (41 at five points each) through barOf, keeps the flag threshold and asks for a
 * repaint. paintEvent scales every bar against the tallest, draws bars past the threshold in red
 * and labels five ticks under a base line.
 */
#include "window/ChangesChart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brimora::window {

ChangesChart::ChangesChart(QWidget* parent) : QWidget(parent), m_bars(kBars, 0)
{
    setMinimumHeight(100);
    setAccessibleName(QStringLiteral("Distribuição das alterações de preço"));
}

int ChangesChart::barOf(double percent)
{
    // The clamp keeps the index in [0, kBars - 1], so setPercents can index m_bars without a
    // check. With kStep 5, -150 becomes bar 0, 0 becomes bar 20, and 12.5 becomes lround(2.5) = 3
    // plus 20 = 23, since lround rounds halves away from zero.
    const double clamped = std::clamp(percent, -100.0, 100.0);
    return static_cast<int>(std::lround(clamped / kStep)) + kBars / 2;
}

void ChangesChart::setPercents(const std::vector<double>& percents, double flagPercent)
{
    // Counts start again from zero on each call, so the chart holds only the latest run.
    m_bars.assign(kBars, 0);
    for (const double p : percents)
        ++m_bars[static_cast<std::size_t>(barOf(p))];
    m_flagPercent = flagPercent;
    update();
}

void ChangesChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = fontMetrics();
    const int labelHeight = metrics.height() + 2;
    // The bottom margin leaves one text line plus a few pixels for the tick labels under the base
    // line.
    const QRect area = rect().adjusted(8, 6, -8, -labelHeight - 2);
    const int tallest = *std::max_element(m_bars.begin(), m_bars.end());
    const double step = static_cast<double>(area.width()) / kBars;
    const QColor normal(0x3A, 0x6E, 0xA5);
    const QColor flagged(0xC0, 0x30, 0x30);
    for (int i = 0; i < kBars; ++i) {
        // A chart with no counts has a tallest of 0; skipping here also avoids dividing by it.
        if (m_bars[static_cast<std::size_t>(i)] == 0 || tallest == 0)
            continue;
        const int percent = (i - kBars / 2) * kStep;
        // A bar is at least 2 pixels high, so a single change stays visible next to a bar of
        // thousands.
        const int height = std::max(
            2, static_cast<int>(std::lround(static_cast<double>(area.height()) * m_bars[static_cast<std::size_t>(i)]
                                            / tallest)));
        const QRectF bar(area.left() + i * step + 1, area.bottom() - height + 1, std::max(1.0, step - 2), height);
        // Only a change strictly greater than the threshold is flagged; a change exactly at it
        // keeps the normal colour.
        painter.fillRect(bar, std::abs(percent) > m_flagPercent ? flagged : normal);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(area.left(), area.bottom() + 1, area.right(), area.bottom() + 1);
    painter.setPen(palette().color(QPalette::Text));
    for (const int percent : {-100, -50, 0, 50, 100}) {
        const int i = percent / kStep + kBars / 2;
        const int x = area.left() + static_cast<int>((i + 0.5) * step);
        const QString label = (percent > 0 ? QStringLiteral("+") : QString()) + QString::number(percent)
                              + QStringLiteral(" %");
        const int w = metrics.horizontalAdvance(label);
        // The label is centred under its bar but clamped so that ±100 % are not cut off at the
        // widget's edges.
        painter.drawText(std::clamp(x - w / 2, 0, width() - w), area.bottom() + 2 + metrics.ascent(), label);
    }
}

} // namespace brimora::window
