#pragma once

#include "controls/host/Dialogs.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace brimora::host {

// The dialogs shown to a person: QMessageBox and QFileDialog, parented to
// a widget (the window they belong to).
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    int messageBox(const MessageBoxRequest& request) override;
    std::string openFile(const OpenFileRequest& request) override;
    std::string saveFile(const SaveFileRequest& request) override;

    // QFileDialog's name filter for a list of filters, one per line:
    // "All Picture Files (*.bmp *.ico *.gif)".
    static QString nameFilters(const std::vector<FileFilter>& filters);

private:
    QPointer<QWidget> m_parent;
};

} // namespace brimora::host
