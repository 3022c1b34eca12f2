/*
 * Shows the window's message, question and open-file boxes with Qt, modal over the stored parent
 * and titled with the application title read as UTF-8.
 */
#include "converter/window/WindowDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace brimora::window {

namespace {

QString title() { return QString::fromUtf8(converter::kApplicationTitle.data(), converter::kApplicationTitle.size()); }

} // namespace

void QtWindowDialogs::message(converter::MessageIcon icon, const std::string& text, const std::string& details)
{
    // Every icon other than Critical is shown as Information.
    QMessageBox box(icon == converter::MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Information,
                    title(), QString::fromStdString(text), QMessageBox::Ok, m_parent);
    if (!details.empty())
        box.setInformativeText(QString::fromStdString(details));
    box.exec();
}

bool QtWindowDialogs::ask(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, title(), QString::fromStdString(text), QMessageBox::NoButton, m_parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QString::fromUtf8("&Não"), QMessageBox::NoRole);
    // No is both the default and the escape button, so Enter, Escape or closing the box all answer
    // false.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

std::optional<std::string> QtWindowDialogs::openFile(const std::string& dialogTitle)
{
    // No filter and no start folder; the read-only box is never offered by
    // this dialog, which matches the hidden one asked for.
    const QString path = QFileDialog::getOpenFileName(m_parent, QString::fromStdString(dialogTitle));
    // Qt returns an empty path when the dialog is cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

} // namespace brimora::window
