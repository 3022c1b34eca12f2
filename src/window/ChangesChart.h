#pragma once

#include <QWidget>

#include <vector>

namespace brimora::window {

// How a run's price changes are spread: how many prices moved by how many
// percent, in bars of five points from -100 % to +100 % (beyond that, in
// the outermost bars); the bars beyond the threshold in their own colour.
// A 10 % adjustment is one tall bar; a wrong list, a scatter.
class ChangesChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStep = 5;
    static constexpr int kBars = 200 / kStep + 1;

    explicit ChangesChart(QWidget* parent = nullptr);

    void setPercents(const std::vector<double>& percents, double flagPercent);
    // The count of each bar, from -100 % up.
    const std::vector<int>& bars() const { return m_bars; }
    static int barOf(double percent);

    QSize sizeHint() const override { return {520, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> m_bars;
    double m_flagPercent = 50;
};

} // namespace brimora::window
