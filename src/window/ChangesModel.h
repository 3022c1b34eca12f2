#pragma once

// moc cannot read the standard library's C++20 headers these pull in.
#ifndef Q_MOC_RUN
#include "converter/ChangeHistory.h"
#include "converter/LocaleNumbers.h"
#endif

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <vector>

namespace brimora::window {

// One run's changes as a table: a model over the rows, so that a run of
// hundreds of thousands of changes opens and scrolls like a small one.
class ChangesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Code, Description, ColumnName, Before, After, Percent, ColumnCount };
    // The value behind a cell, for sorting (numbers as numbers).
    static constexpr int kSortRole = Qt::UserRole + 1;
    static constexpr int kFlaggedRole = Qt::UserRole + 2;

    explicit ChangesModel(converter::NumberLocale locale, QObject* parent = nullptr);

    void setChanges(std::vector<converter::Change> changes, double flagPercent);
    const std::vector<converter::Change>& changes() const { return m_changes; }
    double flagPercent() const { return m_flagPercent; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    converter::NumberLocale m_locale;
    std::vector<converter::Change> m_changes;
    std::vector<char> m_flagged;
    double m_flagPercent = converter::kDefaultFlagPercent;
};

// The table's filter: a text found in the code or the description, and
// optionally the flagged changes only.
class ChangesFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ChangesFilter(QObject* parent = nullptr);
    void setText(const QString& text);
    void setFlaggedOnly(bool only);

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QString m_text;
    bool m_flaggedOnly = false;
};

} // namespace brimora::window
