#pragma once

// moc cannot read the standard library's C++20 headers these pull in.
#ifndef Q_MOC_RUN
#include "converter/ImportRun.h"
#include "converter/LocaleNumbers.h"
#include "platform/dao/Location.h"
#endif

#include <QObject>

#include <functional>

class QLabel;

namespace brimora::converter {
class SettingsStore;
}
namespace brimora::host {
class Dialogs;
}

namespace brimora::window {

// The import panel's free line after a run that moved prices: "312 preços
// alterados, 5 acima de 50 % — ver alterações", the link opening the
// dialog of the run's changes.
class ChangesLine : public QObject {
    Q_OBJECT
public:
    ChangesLine(QLabel* label, host::Dialogs& dialogs, converter::NumberLocale locale,
                converter::SettingsStore* settings, std::function<dao::Location()> database);

    // After a run: the line when it recorded moved prices, else nothing.
    void showResult(const converter::ImportResult& result);
    void clear();
    // What "ver alterações" does.
    void openChanges();

    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
    host::Dialogs& m_dialogs;
    converter::NumberLocale m_locale;
    converter::SettingsStore* m_settings;
    std::function<dao::Location()> m_database;
    std::int64_t m_run = 0;
};

} // namespace brimora::window
