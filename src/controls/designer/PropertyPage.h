#pragma once

#include <QString>
#include <QWidget>

namespace brimora::designer {

// A page of a property-pages dialog. The page edits what it was bound to
// and sets Changed when it holds something not yet applied; the dialog
// then offers Apply and asks the page to apply its changes.
class PropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit PropertyPage(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    bool Changed() const { return m_changed; }
    void setChanged(bool changed);

    // Writes the page into the edited control; false when the page refused
    // (it has told the person why) and stored nothing.
    virtual bool applyChanges() = 0;

signals:
    void changedChanged(bool changed);

private:
    QString m_caption;
    bool m_changed = false;
};

} // namespace brimora::designer
