#pragma once

#include <QDialog>

#include <filesystem>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace brimora::host {
class Dialogs;
}

namespace brimora::window {

// What the user answered to "where is the shop's database?".
struct FirstStartAnswer {
    enum class Kind { Open, Create, Server };
    Kind kind = Kind::Create;
    // The file to open, the folder to create it in, or the server's URL.
    std::string value;
};

// Why an answer cannot be taken, or nothing when it can.
std::optional<std::string> checkFirstStartAnswer(const FirstStartAnswer& answer);

// The folder offered for a new database: ~/Kelvanto.
std::filesystem::path suggestedFolder();

// The small dialog of a start from the desktop menu with no database
// anywhere: open an existing "Brimora.mdb" (ours or an Access one), create
// a new one in a suggested folder, or use a PostgreSQL server.
class FirstStartDialog : public QDialog {
    Q_OBJECT
public:
    // `dialogs` shows the open-file dialog of "Procurar...".
    FirstStartDialog(host::Dialogs& dialogs, const std::string& settingsLocation, QWidget* parent = nullptr);

    FirstStartAnswer answer() const;

    QRadioButton* openChoice() const { return m_open; }
    QRadioButton* createChoice() const { return m_create; }
    QRadioButton* serverChoice() const { return m_server; }
    QLineEdit* openPath() const { return m_openPath; }
    QLineEdit* createFolder() const { return m_createFolder; }
    QLineEdit* serverUrl() const { return m_serverUrl; }
    QLabel* problem() const { return m_problem; }

    void accept() override;

private:
    void browse();

    host::Dialogs& m_dialogs;
    QRadioButton* m_open = nullptr;
    QRadioButton* m_create = nullptr;
    QRadioButton* m_server = nullptr;
    QLineEdit* m_openPath = nullptr;
    QLineEdit* m_createFolder = nullptr;
    QLineEdit* m_serverUrl = nullptr;
    QLabel* m_problem = nullptr;
};

} // namespace brimora::window
