/*
 * Presents one run's changes as a six-column table and filters them through a proxy. setChanges
 * resets the model and works out each row's flag once with isFlagged against the given percent, so
 * data() only reads it. ChangesFilter reads that flag through kFlaggedRole and sorts by kSortRole,
 * where amounts and percents are numbers rather than display text.
 */
#include "window/ChangesModel.h"

#include "converter/ChangeText.h"

#include <QBrush>
#include <QColor>

namespace brimora::window {

using converter::Change;

ChangesModel::ChangesModel(converter::NumberLocale locale, QObject* parent)
    : QAbstractTableModel(parent)
    , m_locale(std::move(locale))
{
}

void ChangesModel::setChanges(std::vector<Change> changes, double flagPercent)
{
    beginResetModel();
    m_changes = std::move(changes);
    m_flagPercent = flagPercent;
    // One char per row, the same length as m_changes; data() indexes both by the same row.
    m_flagged.assign(m_changes.size(), 0);
    for (std::size_t i = 0; i < m_changes.size(); ++i)
        m_flagged[i] = converter::isFlagged(m_changes[i], flagPercent) ? 1 : 0;
    endResetModel();
}

int ChangesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_changes.size());
}

int ChangesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangesModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty variant; an unknown column falls through to empty in each
    // switch.
    if (!index.isValid() || index.row() >= static_cast<int>(m_changes.size()))
        return {};
    const Change& c = m_changes[static_cast<std::size_t>(index.row())];
    const bool flagged = m_flagged[static_cast<std::size_t>(index.row())] != 0;
    if (role == kFlaggedRole)
        return flagged;
    // A missing value gives an empty variant; a value parseHistoryAmount accepts sorts as the
    // double of its raw(); any other sorts as its text.
    auto amount = [&](const std::optional<std::string>& value) -> QVariant {
        if (!value)
            return {};
        if (const auto a = converter::parseHistoryAmount(*value))
            return static_cast<double>(a->raw());
        return QString::fromStdString(*value);
    };
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Code: return QString::fromStdString(c.code);
        case Description: return QString::fromStdString(c.description);
        case ColumnName: {
            QString name = QString::fromUtf8(converter::columnName(c.column));
            // For kinds other than Changed, the kind's text follows the column name in
            // parentheses.
            if (c.kind != converter::ChangeKind::Changed)
                name += QStringLiteral(" (%1)").arg(QString::fromUtf8(converter::kindText(c.kind)));
            return name;
        }
        case Before: return QString::fromStdString(converter::displayValue(c, c.before, m_locale));
        case After: return QString::fromStdString(converter::displayValue(c, c.after, m_locale));
        case Percent: {
            const auto p = converter::changePercent(c);
            QString text = p ? QString::fromStdString(converter::formatPercent(*p, m_locale)) : QString();
            // Flagged rows get a warning sign before the percent, even when no percent can be
            // worked out and the text is otherwise empty.
            if (flagged)
                text = QStringLiteral("\u26A0 ") + text;
            return text;
        }
        }
        return {};
    case kSortRole:
        switch (index.column()) {
        case Before: return amount(c.before);
        case After: return amount(c.after);
        case Percent: {
            const auto p = converter::changePercent(c);
            // Changes with no percent sort as -1e300, below any real percent, so an ascending sort
            // puts them first.
            return p ? QVariant(*p) : QVariant(-1e300);
        }
        // Code, Description and ColumnName sort by their display text.
        default: return data(index, Qt::DisplayRole);
        }
    case Qt::TextAlignmentRole:
        // Before, After and Percent are right-aligned; they are the last three columns in the
        // enum.
        if (index.column() >= Before)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ForegroundRole:
        if (flagged && index.column() == Percent)
            return QBrush(QColor(0xB0, 0x10, 0x10));
        return {};
    case Qt::ToolTipRole:
        // With a flag percent of 50 this reads "Alteração acima de 50 %".
        if (flagged)
            return QStringLiteral("Alteração acima de %1 %").arg(m_flagPercent);
        return {};
    default: return {};
    }
}

QVariant ChangesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Code: return QStringLiteral("Código");
    case Description: return QStringLiteral("Descrição");
    case ColumnName: return QStringLiteral("Coluna");
    case Before: return QStringLiteral("Antes");
    case After: return QStringLiteral("Depois");
    case Percent: return QStringLiteral("Variação");
    }
    return {};
}

ChangesFilter::ChangesFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Amounts then compare as numbers, so 9 sorts before 10 instead of after it.
    setSortRole(ChangesModel::kSortRole);
}

void ChangesFilter::setText(const QString& text)
{
    // Trimmed, so a filter of only spaces shows every row.
    m_text = text.trimmed();
    invalidateFilter();
}

void ChangesFilter::setFlaggedOnly(bool only)
{
    m_flaggedOnly = only;
    invalidateFilter();
}

bool ChangesFilter::filterAcceptsRow(int row, const QModelIndex& parent) const
{
    const QAbstractItemModel* model = sourceModel();
    // The flag is read from column 0; kFlaggedRole gives the same answer in every column.
    if (m_flaggedOnly && !model->data(model->index(row, 0, parent), ChangesModel::kFlaggedRole).toBool())
        return false;
    if (m_text.isEmpty())
        return true;
    // The text is a case-insensitive substring match on the code or the description; no other
    // column is searched.
    for (const int column : {ChangesModel::Code, ChangesModel::Description})
        if (model->data(model->index(row, column, parent), Qt::DisplayRole)
                .toString()
                .contains(m_text, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace brimora::window
