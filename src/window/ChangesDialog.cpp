/*
 * Shows the import history: a list of recorded runs, a summary, a histogram of price changes and a
 * filterable, sortable table of one run's changes, with CSV export and undo. Reads open the
 * database read-only on the GUI thread; loadRuns fills the list and calls showRun, which refills
 * the chart, model and summary. An undo runs in a DatabaseJob off this thread, with its state in
 * the Undo held by m_running. A 50 ms timer shows its progress, and the job's finished signal
 * calls finishUndo, which reports the result and reloads. While m_running is set, closing or Esc
 * cancels the wait.
 */
#include "window/ChangesDialog.h"

#include "controls/host/Dialogs.h"
#include "converter/ChangeText.h"
#include "converter/ImportRun.h"
#include "window/ChangesChart.h"
#include "window/ChangesModel.h"
#include "window/DatabaseJob.h"
#include "platform/dao/Database.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>

namespace brimora::window {

using namespace converter;

namespace {

QString runCaption(const RunRecord& r)
{
    // Example: "12 — when", then either the run it undid (0 when none is recorded) or its inserted
    // and updated counts, and a mark when it was itself undone.
    QString text = QStringLiteral("%1 — %2").arg(r.id).arg(QString::fromStdString(r.when));
    if (r.isUndo())
        text += QStringLiteral(" — desfez a importação %1").arg(r.undoes.value_or(0));
    else
        text += QStringLiteral(" — %1 novos, %2 atualizados").arg(r.inserted).arg(r.updated);
    if (r.undoneBy)
        text += QStringLiteral(" (desfeita)");
    return text;
}

} // namespace

ChangesDialog::ChangesDialog(dao::Location database, host::Dialogs& dialogs, NumberLocale locale,
                             HistoryOptions options, std::int64_t run, QWidget* parent)
    : QDialog(parent)
    , m_database(std::move(database))
    , m_dialogs(dialogs)
    , m_locale(std::move(locale))
    , m_options(options)
{
    setObjectName(QStringLiteral("ChangesDialog"));
    setWindowTitle(QStringLiteral("Alterações da importação — %1").arg(QString::fromUtf8(kApplicationTitle)));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* runLabel = new QLabel(QStringLiteral("&Importação:"), this);
    m_runs = new QComboBox(this);
    m_runs->setObjectName(QStringLiteral("runs"));
    runLabel->setBuddy(m_runs);
    top->addWidget(runLabel);
    top->addWidget(m_runs, 1);
    layout->addLayout(top);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    m_chart = new ChangesChart(this);
    layout->addWidget(m_chart);

    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(QStringLiteral("&Filtrar:"), this);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setPlaceholderText(QStringLiteral("código ou descrição"));
    m_filter->setClearButtonEnabled(true);
    filterLabel->setBuddy(m_filter);
    m_flaggedOnly = new QCheckBox(QStringLiteral("Só as acima do &limite"), this);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_flaggedOnly);
    layout->addLayout(filterRow);

    // The table shows the proxy, so row numbers in the view are proxy rows and must be mapped back
    // before indexing the model's changes.
    m_model = new ChangesModel(m_locale, this);
    m_proxy = new ChangesFilter(this);
    m_proxy->setSourceModel(m_model);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("changes"));
    m_table->setModel(m_proxy);
    m_table->setSortingEnabled(true);
    // Column -1 leaves the rows in the model's order until a header is clicked.
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    // Rows of one height: the view then never measures them one by one.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The fixed height is the font height plus 6 pixels.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(ChangesModel::Code, 80);
    m_table->setColumnWidth(ChangesModel::Description, 220);
    m_table->setColumnWidth(ChangesModel::ColumnName, 130);
    m_table->setColumnWidth(ChangesModel::Before, 80);
    m_table->setColumnWidth(ChangesModel::After, 80);
    layout->addWidget(m_table, 1);

    auto* bottom = new QHBoxLayout;
    m_export = new QPushButton(QStringLiteral("&Exportar CSV..."), this);
    m_undo = new QPushButton(QStringLiteral("&Desfazer esta importação"), this);
    m_skipChanged = new QCheckBox(QStringLiteral("&Manter produtos alterados depois"), this);
    m_skipChanged->setToolTip(QStringLiteral("Produtos alterados depois da importação (por outro programa ou à mão) "
                                             "ficam como estão; o resto é desfeito."));
    m_close = new QPushButton(QStringLiteral("Fechar"), this);
    auto* close = m_close;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->hide();
    layout->addWidget(m_status);
    bottom->addWidget(m_export);
    bottom->addStretch(1);
    bottom->addWidget(m_skipChanged);
    bottom->addWidget(m_undo);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(m_filter, &QLineEdit::textChanged, m_proxy, &ChangesFilter::setText);
    connect(m_flaggedOnly, &QCheckBox::toggled, m_proxy, &ChangesFilter::setFlaggedOnly);
    connect(m_export, &QPushButton::clicked, this, &ChangesDialog::exportCsv);
    connect(m_undo, &QPushButton::clicked, this, &ChangesDialog::undoShownRun);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // activated gives -1 or a stale index after the list changes; only indexes into m_records open
    // a run.
    connect(m_runs, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(m_records.size()))
            showRun(m_records[static_cast<std::size_t>(index)].id);
    });
    resize(820, 560);
    // Runs last, once every widget that loadRuns and showRun touch exists.
    loadRuns(run);
}

// The undo's side on the dialog: its job and what it did. The worker
// writes `result` only; the dialog reads it once the job has ended.
struct ChangesDialog::Undo {
    // The run being undone, kept for the messages: m_run may have changed before the job ends.
    std::int64_t run = 0;
    UndoResult result;
    // The job owns the timer; destroying the Undo destroys both.
    std::unique_ptr<DatabaseJob> job;
    QTimer* timer = nullptr;
};

// A job still running is stopped and waited for by its own destructor.
ChangesDialog::~ChangesDialog()
{
    // Releases the wait cursor that setUndoing(true) pushed for an unfinished undo.
    if (m_running)
        QApplication::restoreOverrideCursor();
}

bool ChangesDialog::undoing() const
{
    return m_running != nullptr;
}

// Sets no buttons, so the request's defaults apply.
void ChangesDialog::tell(MessageIcon icon, const std::string& text)
{
    host::MessageBoxRequest request;
    request.text = text;
    request.title = std::string(kApplicationTitle);
    request.icon = icon;
    m_dialogs.messageBox(request);
}

// A history that cannot be read leaves m_records empty and puts the error in the summary, which
// the empty branch below then overwrites.
void ChangesDialog::loadRuns(std::int64_t select)
{
    m_records.clear();
    try {
        dao::OpenOptions readOnly;
        readOnly.readOnly = true;
        dao::Database db = dao::Database::open(m_database, readOnly);
        HistoryReader reader(db);
        if (reader.exists())
            m_records = reader.runs();
    } catch (const std::exception& error) {
        m_summary->setText(QStringLiteral("O histórico não pôde ser lido: %1").arg(QString::fromUtf8(error.what())));
    }
    m_runs->clear();
    int at = 0;
    // When `select` is not among the runs, the first entry (index 0) is shown.
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_runs->addItem(runCaption(m_records[i]));
        if (m_records[i].id == select)
            at = static_cast<int>(i);
    }
    // With no runs, the table is cleared and export and undo are turned off, so neither can act on
    // a stale m_run.
    if (m_records.empty()) {
        m_summary->setText(QStringLiteral("Nenhuma importação no histórico."));
        m_model->setChanges({}, m_options.flagPercent);
        m_undo->setEnabled(false);
        m_export->setEnabled(false);
        return;
    }
    m_runs->setCurrentIndex(at);
    showRun(m_records[static_cast<std::size_t>(at)].id);
}

void ChangesDialog::showRun(std::int64_t run)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_run = run;
    const RunRecord* record = nullptr;
    // When ids repeat, the last matching record wins.
    for (const RunRecord& r : m_records)
        if (r.id == run)
            record = &r;
    std::vector<Change> changes;
    QString problem;
    // A failed read leaves `changes` empty, so the chart and table clear and the summary shows the
    // problem.
    try {
        dao::OpenOptions readOnly;
        readOnly.readOnly = true;
        dao::Database db = dao::Database::open(m_database, readOnly);
        changes = HistoryReader(db).changes(run);
    } catch (const std::exception& error) {
        problem = QStringLiteral("As alterações não puderam ser lidas: %1").arg(QString::fromUtf8(error.what()));
    }
    // `stayed` is taken from the run's record, or 0 when the run is not in the list.
    const ChangeSummary summary = summarize(changes, m_options.flagPercent, record ? record->stayed : 0);
    std::vector<double> percents;
    // Only changed values of price columns with a computable percent go into the chart; inserts,
    // deletions and other columns do not.
    for (const Change& c : changes)
        if (c.kind == ChangeKind::Changed && isPriceColumn(c.column))
            if (const auto p = changePercent(c))
                percents.push_back(*p);
    m_chart->setPercents(percents, m_options.flagPercent);
    m_model->setChanges(std::move(changes), m_options.flagPercent);
    QString text;
    if (!problem.isEmpty()) {
        text = problem;
    } else {
        const auto lines = changeSummaryLines(summary, run, m_locale);
        // The first line names the command line; the dialog has its own
        // buttons. The counts fit above the chart; the largest moves do
        // not, and the table below sorts them, so their headings stay out.
        for (std::size_t i = 1; i < lines.size() && i < 4 && !lines[i].ends_with(':'); ++i)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(lines[i]);
        if (record && record->undoneBy)
            text += QStringLiteral("\nEsta importação foi desfeita (registro %1).").arg(*record->undoneBy);
    }
    m_summary->setText(text);
    // An undo record, or a run already undone, cannot be undone again.
    const bool canUndo = record && !record->isUndo() && !record->undoneBy;
    m_undo->setEnabled(canUndo);
    m_skipChanged->setEnabled(canUndo);
    m_export->setEnabled(m_model->rowCount() > 0);
    // Pairs with the setOverrideCursor at the top; both paths through the try reach it.
    QApplication::restoreOverrideCursor();
}

void ChangesDialog::exportCsv()
{
    host::SaveFileRequest request;
    request.title = "Exportar alterações";
    request.filters = {{"Arquivos CSV", {"*.csv"}}, {"Todos os arquivos", {"*.*"}}};
    request.defaultExtension = "csv";
    request.suggestedName = "alteracoes-" + std::to_string(m_run) + ".csv";
    const std::string path = m_dialogs.saveFile(request);
    // An empty path means the save dialog was cancelled.
    if (path.empty())
        return;
    // The rows as the table shows them: filtered and sorted.
    std::vector<Change> rows;
    rows.reserve(static_cast<std::size_t>(m_proxy->rowCount()));
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        rows.push_back(m_model->changes()[static_cast<std::size_t>(m_proxy->mapToSource(m_proxy->index(row, 0)).row())]);
    const std::string text = changesCsv(rows, m_locale);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Checked after close, so a failure to open, write or flush gives the same message.
    if (!out)
        tell(MessageIcon::Critical, "O arquivo \"" + path + "\" não pôde ser gravado.");
}

void ChangesDialog::undoShownRun()
{
    // Ignores a second click while an undo runs.
    if (m_running)
        return;
    host::MessageBoxRequest question;
    question.text = "Desfazer a importação " + std::to_string(m_run)
                    + "? Os produtos voltam aos valores de antes dela e os que ela inseriu são apagados.";
    question.title = std::string(kApplicationTitle);
    question.icon = MessageIcon::Question;
    question.buttons = host::MessageButtons::YesNo;
    // No is the default, since Yes deletes the products the import inserted.
    question.defaultAnswer = host::kAnswerNo;
    if (m_dialogs.messageBox(question) != host::kAnswerYes)
        return;
    UndoRequest request;
    request.run = m_run;
    request.skipChanged = m_skipChanged->isChecked();
    request.user = currentUser();
    request.machine = currentMachine();

    // The worker gets the raw pointer; the Undo outlives the job because it owns it, and the job's
    // destructor stops and waits for the worker.
    m_running = std::make_unique<Undo>();
    Undo* undo = m_running.get();
    undo->run = m_run;
    // Another program may keep the database for as long as it likes: the
    // undo waits for it, off this thread, until it lets go or Esc ends the
    // wait; the undo then stores nothing.
    undo->job = std::make_unique<DatabaseJob>(
        [undo, location = m_database, request, options = m_options](const std::atomic<bool>& cancel,
                                                                     DatabaseWait& wait) {
            try {
                dao::OpenOptions open;
                // Each busy callback publishes the wait (count divided by 1000) and who holds the
                // database, and returning false once cancel is set ends the wait.
                open.onBusy = [&](const dao::BusyWait& busy) {
                    wait.set(busy.waited.count() / 1000, busy.holders);
                    return !cancel.load();
                };
                dao::Database db = dao::Database::open(location, open);
                undo->result = undoRun(db, request, options);
            } catch (const std::exception& error) {
                // Any exception, including a cancelled wait, becomes a Failed result; finishUndo
                // tells a cancel apart through cancelRequested.
                undo->result.outcome = UndoResult::Outcome::Failed;
                undo->result.message = std::string("A importação não foi desfeita; nada foi gravado: ") + error.what();
            }
        });
    connect(undo->job.get(), &DatabaseJob::finished, this, &ChangesDialog::finishUndo);
    // Parented to the job, so it goes away with the job.
    undo->timer = new QTimer(undo->job.get());
    undo->timer->setInterval(50);
    connect(undo->timer, &QTimer::timeout, this, &ChangesDialog::showUndoStatus);
    // The status line is shown before the first tick, and the timer starts before the job so that
    // no early wait goes unshown.
    setUndoing(true);
    showUndoStatus();
    undo->timer->start();
    undo->job->start();
}

void ChangesDialog::setUndoing(bool undoing)
{
    // A push or pop of the application's cursor stack; each true call needs exactly one false
    // call.
    if (undoing)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    // Close is disabled too; Esc and the window's close button reach reject and closeEvent, which
    // cancel instead.
    for (QWidget* w : std::initializer_list<QWidget*>{m_runs, m_export, m_undo, m_skipChanged, m_close})
        w->setEnabled(!undoing);
    m_status->setVisible(undoing);
}

void ChangesDialog::showUndoStatus()
{
    if (!m_running)
        return;
    // While the job reports a wait for the database, that wait is shown; otherwise a plain
    // progress line is shown.
    if (const auto waiting = m_running->job->wait().note())
        showDatabaseWait(*m_status, *waiting, m_status->width());
    else
        m_status->setText(QStringLiteral("Desfazendo a importação %1...").arg(m_running->run));
}

void ChangesDialog::reject()
{
    // Esc during an undo cancels the wait and keeps the dialog open until the job ends.
    if (m_running) {
        m_running->job->cancel();
        return;
    }
    QDialog::reject();
}

void ChangesDialog::closeEvent(QCloseEvent* event)
{
    if (!m_running) {
        QDialog::closeEvent(event);
        return;
    }
    // The close is put off: the job is cancelled and finishUndo closes the dialog once the job has
    // stopped.
    event->ignore();
    m_running->job->cancel();
    m_closeAfterUndo = true;
}

void ChangesDialog::finishUndo()
{
    // Does nothing unless an undo exists and its job has stopped, so the result is read only after
    // the worker is done.
    if (!m_running || m_running->job->running())
        return;
    // Moving it out clears m_running first, so undoing() is false while the message boxes below
    // are open.
    std::unique_ptr<Undo> undo = std::move(m_running);
    undo->timer->stop();
    setUndoing(false);
    const UndoResult& result = undo->result;
    // Any outcome other than Done after a cancel is reported as the person's choice, not as a
    // failure.
    if (result.outcome != UndoResult::Outcome::Done && undo->job->cancelRequested()) {
        // A wait ended by the person: what they asked for, not a fault.
        tell(MessageIcon::Information, "A importação " + std::to_string(undo->run)
                                           + " não foi desfeita: a espera pelo banco de dados foi cancelada. "
                                             "Nada foi gravado.");
        if (m_closeAfterUndo)
            QDialog::reject();
        return;
    }
    std::string text = result.message;
    if (!result.changedSince.empty()) {
        text += result.skipped > 0 ? "\n\nMantidos como estão:" : "\n\nAlterados depois da importação:";
        std::size_t shown = 0;
        for (const ChangedSince& c : result.changedSince) {
            // At most ten products are listed; with 13, ten are listed and then "... e mais 3".
            if (++shown > 10) {
                text += "\n... e mais " + std::to_string(result.changedSince.size() - 10);
                break;
            }
            text += "\n- " + c.code + ": " + c.why;
        }
    }
    const bool done = result.outcome == UndoResult::Outcome::Done;
    tell(done ? MessageIcon::Information : MessageIcon::Critical, text);
    if (done) {
        emit undone(result.run);
        // Reloads the history, which now holds the undo record, with the undone run selected
        // again.
        loadRuns(result.run);
    }
    // A close that was put off is carried out here, after success or failure.
    if (m_closeAfterUndo)
        QDialog::reject();
}

} // namespace brimora::window
