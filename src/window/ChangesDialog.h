#pragma once

// moc cannot read the standard library's C++20 headers these pull in.
#ifndef Q_MOC_RUN
#include "converter/ChangeHistory.h"
#include "converter/LocaleNumbers.h"
#include "platform/dao/Location.h"
#endif
#include "common/MessageIcon.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace brimora::host {
class Dialogs;
}

namespace brimora::window {

class ChangesChart;
class ChangesFilter;
class ChangesModel;

// "Alterações da importação": what a run changed, in a sortable and
// filterable table over a chart of how the changes are spread, with the
// earlier runs to choose from, an export to CSV and the undo of the run.
class ChangesDialog : public QDialog {
    Q_OBJECT
public:
    ChangesDialog(dao::Location database, host::Dialogs& dialogs, converter::NumberLocale locale,
                  converter::HistoryOptions options, std::int64_t run, QWidget* parent = nullptr);
    ~ChangesDialog() override;

    // Shows run `run` (one of the list's).
    void showRun(std::int64_t run);
    std::int64_t shownRun() const { return m_run; }

    QComboBox* runList() const { return m_runs; }
    QLineEdit* filterBox() const { return m_filter; }
    QCheckBox* flaggedOnly() const { return m_flaggedOnly; }
    QTableView* table() const { return m_table; }
    ChangesChart* chart() const { return m_chart; }
    QLabel* summary() const { return m_summary; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* undoButton() const { return m_undo; }
    QCheckBox* skipChanged() const { return m_skipChanged; }
    QPushButton* closeButton() const { return m_close; }
    // The line under the table that says an undo is under way, or waiting.
    QLabel* status() const { return m_status; }

    // "Exportar CSV...": the rows as the table shows them now.
    void exportCsv();
    // "Desfazer esta importação", after a question: the undo runs off the
    // window's thread, and says how it ended once it has.
    void undoShownRun();
    bool undoing() const;

    // Esc during an undo ends its wait for the database, not the dialog.
    void reject() override;

signals:
    // A run was taken back: the window's products changed.
    void undone(std::int64_t run);

protected:
    // Closing during an undo ends its wait and closes once it has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Undo;
    void finishUndo();
    void showUndoStatus();
    void setUndoing(bool undoing);
    void loadRuns(std::int64_t select);
    void tell(brimora::MessageIcon icon, const std::string& text);

    dao::Location m_database;
    host::Dialogs& m_dialogs;
    converter::NumberLocale m_locale;
    converter::HistoryOptions m_options;
    std::vector<converter::RunRecord> m_records;
    std::int64_t m_run = 0;

    QComboBox* m_runs = nullptr;
    QLabel* m_summary = nullptr;
    ChangesChart* m_chart = nullptr;
    QLineEdit* m_filter = nullptr;
    QCheckBox* m_flaggedOnly = nullptr;
    QTableView* m_table = nullptr;
    ChangesModel* m_model = nullptr;
    ChangesFilter* m_proxy = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_undo = nullptr;
    QCheckBox* m_skipChanged = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_status = nullptr;
    std::unique_ptr<Undo> m_running;
    bool m_closeAfterUndo = false;
};

} // namespace brimora::window
