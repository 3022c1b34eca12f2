/*
 * Shows a one-line summary of an import's recorded changes on a label and, when its link is
 * activated, opens the changes dialog for that run modally. The object is owned by the label;
 * showResult clears before anything else, so a result without changes leaves the line hidden and
 * the run at zero.
 */
#include "window/ChangesLine.h"

#include "converter/ChangeText.h"
#include "converter/Settings.h"
#include "window/ChangesDialog.h"

#include <QLabel>

namespace brimora::window {

ChangesLine::ChangesLine(QLabel* label, host::Dialogs& dialogs, converter::NumberLocale locale,
                         converter::SettingsStore* settings, std::function<dao::Location()> database)
    : QObject(label)
    , m_label(label)
    , m_dialogs(dialogs)
    , m_locale(std::move(locale))
    , m_settings(settings)
    , m_database(std::move(database))
{
    m_label->setTextFormat(Qt::RichText);
    m_label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_label->hide();
    connect(m_label, &QLabel::linkActivated, this, &ChangesLine::openChanges);
}

void ChangesLine::clear()
{
    m_label->hide();
    m_run = 0;
}

void ChangesLine::showResult(const converter::ImportResult& result)
{
    clear();
    // No changes, or a history run of zero or below, leaves the line hidden with m_run at 0, which
    // openChanges then ignores.
    if (!result.changes || result.historyRun <= 0)
        return;
    const std::string text = converter::changeSummaryShort(*result.changes, m_locale);
    if (text.empty())
        return;
    m_run = result.historyRun;
    // Escaped because the label is rich text, so an & or < in the summary stays plain text.
    m_label->setText(QString::fromStdString(text).toHtmlEscaped()
                     + QStringLiteral(" — <a href=\"alteracoes\">ver alterações</a>"));
    m_label->resize(m_label->sizeHint());
    m_label->show();
}

void ChangesLine::openChanges()
{
    if (m_run <= 0)
        return;
    const converter::HistoryOptions options =
        m_settings ? converter::loadHistoryOptions(*m_settings) : converter::HistoryOptions{};
    ChangesDialog dialog(m_database(), m_dialogs, m_locale, options, m_run, m_label->window());
    dialog.exec();
}

} // namespace brimora::window
