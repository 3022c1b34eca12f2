#include "window/ChangesDialog.h"

#include "controls/host/Dialogs.h"
#include "converter/ChangeText.h"
#include "converter/ImportRun.h"
#include "window/ChangesChart.h"
#include "window/ChangesModel.h"
#include "platform/dao/Database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <fstream>

namespace brimora::window {

using namespace converter;

namespace {

QString runCaption(const RunRecord& r)
{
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

    m_model = new ChangesModel(m_locale, this);
    m_proxy = new ChangesFilter(this);
    m_proxy->setSourceModel(m_model);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("changes"));
    m_table->setModel(m_proxy);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    // Rows of one height: the view then never measures them one by one.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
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
    connect(m_runs, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(m_records.size()))
            showRun(m_records[static_cast<std::size_t>(index)].id);
    });
    resize(820, 560);
    loadRuns(run);
}

ChangesDialog::~ChangesDialog() = default;

void ChangesDialog::tell(MessageIcon icon, const std::string& text)
{
    host::MessageBoxRequest request;
    request.text = text;
    request.title = std::string(kApplicationTitle);
    request.icon = icon;
    m_dialogs.messageBox(request);
}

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
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        m_runs->addItem(runCaption(m_records[i]));
        if (m_records[i].id == select)
            at = static_cast<int>(i);
    }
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
    for (const RunRecord& r : m_records)
        if (r.id == run)
            record = &r;
    std::vector<Change> changes;
    QString problem;
    try {
        dao::OpenOptions readOnly;
        readOnly.readOnly = true;
        dao::Database db = dao::Database::open(m_database, readOnly);
        changes = HistoryReader(db).changes(run);
    } catch (const std::exception& error) {
        problem = QStringLiteral("As alterações não puderam ser lidas: %1").arg(QString::fromUtf8(error.what()));
    }
    const ChangeSummary summary = summarize(changes, m_options.flagPercent, record ? record->stayed : 0);
    std::vector<double> percents;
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
        // The first line names the command line; the dialog has its own buttons.
        for (std::size_t i = 1; i < lines.size() && i < 4; ++i)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(lines[i]);
        if (record && record->undoneBy)
            text += QStringLiteral("\nEsta importação foi desfeita (registro %1).").arg(*record->undoneBy);
    }
    m_summary->setText(text);
    const bool canUndo = record && !record->isUndo() && !record->undoneBy;
    m_undo->setEnabled(canUndo);
    m_skipChanged->setEnabled(canUndo);
    m_export->setEnabled(m_model->rowCount() > 0);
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
    if (!out)
        tell(MessageIcon::Critical, "O arquivo \"" + path + "\" não pôde ser gravado.");
}

void ChangesDialog::undoShownRun()
{
    host::MessageBoxRequest question;
    question.text = "Desfazer a importação " + std::to_string(m_run)
                    + "? Os produtos voltam aos valores de antes dela e os que ela inseriu são apagados.";
    question.title = std::string(kApplicationTitle);
    question.icon = MessageIcon::Question;
    question.buttons = host::MessageButtons::YesNo;
    question.defaultAnswer = host::kAnswerNo;
    if (m_dialogs.messageBox(question) != host::kAnswerYes)
        return;
    UndoRequest request;
    request.run = m_run;
    request.skipChanged = m_skipChanged->isChecked();
    request.user = currentUser();
    request.machine = currentMachine();
    UndoResult result;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        dao::Database db = dao::Database::open(m_database);
        result = undoRun(db, request, m_options);
    } catch (const std::exception& error) {
        result.outcome = UndoResult::Outcome::Failed;
        result.message = std::string("A importação não foi desfeita; nada foi gravado: ") + error.what();
    }
    QApplication::restoreOverrideCursor();
    std::string text = result.message;
    if (!result.changedSince.empty()) {
        text += result.skipped > 0 ? "\n\nMantidos como estão:" : "\n\nAlterados depois da importação:";
        std::size_t shown = 0;
        for (const ChangedSince& c : result.changedSince) {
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
        loadRuns(result.run);
    }
}

} // namespace brimora::window
