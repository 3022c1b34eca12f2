/*
 * Turns the host's dialog requests into modal Qt dialogs parented to m_parent, and their results
 * back into the request's terms. messageBox maps the icon and button set onto QMessageBox, marks
 * the requested default answer when that button is shown, and turns the pressed button into a
 * kAnswer code. openFile and saveFile build a QFileDialog with name filters from nameFilters and a
 * default suffix. They return the chosen absolute path, or an empty string when nothing is chosen.
 */
#include "controls/host/qt/QtDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace brimora::host {

int QtDialogs::messageBox(const MessageBoxRequest& request)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.icon) {
    case MessageIcon::Information: icon = QMessageBox::Information; break;
    case MessageIcon::Exclamation: icon = QMessageBox::Warning; break;
    case MessageIcon::Critical: icon = QMessageBox::Critical; break;
    case MessageIcon::Question: icon = QMessageBox::Question; break;
    case MessageIcon::None: break;
    }
    using B = QMessageBox::StandardButton;
    // Ok stays as the button set if request.buttons holds a value that no case names.
    QMessageBox::StandardButtons buttons = B::Ok;
    switch (request.buttons) {
    case MessageButtons::Ok: buttons = B::Ok; break;
    case MessageButtons::OkCancel: buttons = B::Ok | B::Cancel; break;
    case MessageButtons::AbortRetryIgnore: buttons = B::Abort | B::Retry | B::Ignore; break;
    case MessageButtons::YesNoCancel: buttons = B::Yes | B::No | B::Cancel; break;
    case MessageButtons::YesNo: buttons = B::Yes | B::No; break;
    case MessageButtons::RetryCancel: buttons = B::Retry | B::Cancel; break;
    }
    // An empty title falls back to the application's name.
    const QString title =
        request.title.empty() ? QCoreApplication::applicationName() : QString::fromStdString(request.title);
    QMessageBox box(icon, title, QString::fromStdString(request.text), buttons, m_parent);
    // A default answer of zero asks for no default, so QMessageBox keeps its own choice.
    if (request.defaultAnswer != 0) {
        const std::pair<int, B> byAnswer[] = {
            {kAnswerOk, B::Ok},         {kAnswerCancel, B::Cancel}, {kAnswerAbort, B::Abort}, {kAnswerRetry, B::Retry},
            {kAnswerIgnore, B::Ignore}, {kAnswerYes, B::Yes},       {kAnswerNo, B::No}};
        // The default is set only when its button is among those shown; for example, kAnswerRetry
        // with YesNo changes nothing.
        for (const auto& [answer, button] : byAnswer)
            if (answer == request.defaultAnswer && (buttons & button))
                box.setDefaultButton(button);
    }
    // exec blocks until the box closes and, with standard buttons, returns the StandardButton
    // pressed, which the switch below compares.
    const int pressed = box.exec();
    switch (pressed) {
    case B::Ok: return kAnswerOk;
    case B::Cancel: return kAnswerCancel;
    case B::Abort: return kAnswerAbort;
    case B::Retry: return kAnswerRetry;
    case B::Ignore: return kAnswerIgnore;
    case B::Yes: return kAnswerYes;
    case B::No: return kAnswerNo;
    default:
        // Closed without a button: what Esc would have pressed.
        return request.buttons == MessageButtons::Ok      ? kAnswerOk
               : request.buttons == MessageButtons::YesNo ? kAnswerNo
                                                          : kAnswerCancel;
    }
}

// Example: {"Bitmaps", {"*.bmp", "*.dib"}} and {"All", {"*.*"}} give "Bitmaps (*.bmp *.dib);;All
// (*.*)", with ";;" as Qt's separator between filters.
QString QtDialogs::nameFilters(const std::vector<FileFilter>& filters)
{
    QStringList lines;
    for (const FileFilter& f : filters) {
        QStringList patterns;
        for (const std::string& p : f.patterns)
            patterns << QString::fromStdString(p);
        lines << QStringLiteral("%1 (%2)").arg(QString::fromStdString(f.description), patterns.join(' '));
    }
    return lines.join(QStringLiteral(";;"));
}

std::string QtDialogs::openFile(const OpenFileRequest& request)
{
    QFileDialog dialog(m_parent, QString::fromStdString(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The read-only check box of other platforms' dialogs has no place here.
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.filters.empty())
        dialog.setNameFilter(nameFilters(request.filters));
    // "*.txt" becomes "txt"; "*.*" becomes "*", which, like an empty extension, sets no suffix, so
    // Qt appends nothing to a typed name.
    QString suffix = QString::fromStdString(request.defaultExtension);
    if (suffix.startsWith(QStringLiteral("*.")))
        suffix = suffix.mid(2);
    if (!suffix.isEmpty() && suffix != QStringLiteral("*"))
        dialog.setDefaultSuffix(suffix);
    // Cancelling, or accepting with nothing selected, yields an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Only the first selection is used, made absolute.
    return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toStdString();
}

std::string QtDialogs::saveFile(const SaveFileRequest& request)
{
    QFileDialog dialog(m_parent, QString::fromStdString(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.filters.empty())
        dialog.setNameFilter(nameFilters(request.filters));
    QString suffix = QString::fromStdString(request.defaultExtension);
    if (suffix.startsWith(QStringLiteral("*.")))
        suffix = suffix.mid(2);
    if (!suffix.isEmpty() && suffix != QStringLiteral("*"))
        dialog.setDefaultSuffix(suffix);
    // Preselects the suggested name in the dialog's file field.
    if (!request.suggestedName.empty())
        dialog.selectFile(QString::fromStdString(request.suggestedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toStdString();
}

} // namespace brimora::host
