/*
 * Asks, on a menu start, where the shop's database is, and checks the answer. There are three
 * choices: open an existing file, create one in a folder, or use a server URL. answer() reads
 * whichever radio button is checked, together with the trimmed text of its box. The overridden
 * accept() runs checkFirstStartAnswer on that answer and keeps the dialog open, with the reason
 * shown, until the answer passes. The "Procurar..." button fills the open-file box through
 * host::Dialogs.
 */
#include "window/FirstStartDialog.h"

#include "controls/host/Dialogs.h"
#include "converter/ImportRun.h"
#include "platform/dao/Location.h"
#include "window/Boxes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brimora::window {

namespace fs = std::filesystem;

fs::path suggestedFolder()
{
    return fs::path(QDir::homePath().toStdString()) / "Kelvanto";
}

// Each check returns the message the dialog shows, or nothing when the answer is usable.
std::optional<std::string> checkFirstStartAnswer(const FirstStartAnswer& answer)
{
    std::error_code ec;
    switch (answer.kind) {
    case FirstStartAnswer::Kind::Open:
        if (answer.value.empty())
            return "Informe o arquivo do banco de dados.";
        // Only a regular file passes, so a folder or a missing path typed into the open box is
        // refused.
        if (!fs::is_regular_file(answer.value, ec))
            return "O arquivo \"" + answer.value + "\" não existe.";
        return std::nullopt;
    case FirstStartAnswer::Kind::Create:
        // A relative folder such as "loja" is refused. The folder itself need not exist yet, but
        // it must not already hold a database file.
        if (answer.value.empty() || !fs::path(answer.value).is_absolute())
            return "Informe a pasta completa, por exemplo " + suggestedFolder().string() + ".";
        if (fs::exists(fs::path(answer.value) / std::string(converter::kDatabaseName), ec))
            return "Já existe um banco de dados em \"" + answer.value
                   + "\"; escolha \"Abrir um banco de dados existente\".";
        return std::nullopt;
    case FirstStartAnswer::Kind::Server:
        if (!dao::Location::isServerUrl(answer.value))
            return "O endereço do servidor começa com postgresql://, por exemplo postgresql://loja@servidor/kelvanto.";
        // A URL that changes when its password is removed must hold one, so it is refused; the
        // same URL with no password passes.
        if (dao::withoutPassword(answer.value) != answer.value)
            return "O endereço contém uma senha; guarde-a no arquivo de senhas do PostgreSQL (~/.pgpass) e informe o"
                   " endereço sem ela.";
        return std::nullopt;
    }
    // This is reached only for a kind outside the three handled above, and it lets such an answer
    // through.
    return std::nullopt;
}

FirstStartDialog::FirstStartDialog(host::Dialogs& dialogs, const std::string& settingsLocation, QWidget* parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
{
    setWindowTitle(qs(converter::kApplicationTitle));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(qs("Onde está o banco de dados da loja?"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto* grid = new QGridLayout;
    m_open =
        new QRadioButton(qs("&Abrir um banco de dados existente (Brimora.mdb, deste programa ou do Access):"), this);
    m_openPath = new QLineEdit(this);
    auto* browse = new QPushButton(qs("&Procurar..."), this);
    m_create = new QRadioButton(qs("&Criar um banco de dados novo na pasta:"), this);
    m_createFolder = new QLineEdit(QString::fromStdString(suggestedFolder().string()), this);
    m_server = new QRadioButton(qs("&Usar um servidor PostgreSQL (várias estações):"), this);
    m_serverUrl = new QLineEdit(this);
    m_serverUrl->setPlaceholderText(qs("postgresql://loja@servidor/kelvanto"));
    // Create is checked from the start, so the suggested folder is the answer when the person just
    // presses Continue.
    m_create->setChecked(true);
    grid->addWidget(m_open, 0, 0, 1, 2);
    grid->addWidget(m_openPath, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(m_create, 2, 0, 1, 2);
    grid->addWidget(m_createFolder, 3, 0, 1, 2);
    grid->addWidget(m_server, 4, 0, 1, 2);
    grid->addWidget(m_serverUrl, 5, 0, 1, 2);
    grid->setColumnMinimumWidth(0, 380);
    layout->addLayout(grid);

    // The note shows where the choice is stored, as prepareDatabase passes it in.
    auto* note = new QLabel(qs("A escolha fica guardada em " + settingsLocation
                               + " e vale para as próximas vezes que o programa for aberto pelo menu."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    // The problem label stays hidden until a check fails, and it keeps its last message until the
    // next try.
    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_problem->hide();
    layout->addWidget(m_problem);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(qs("C&ontinuar"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(qs("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // The accept role leads to the overridden accept(), which checks the answer before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstStartDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FirstStartDialog::reject);
    connect(browse, &QPushButton::clicked, this, &FirstStartDialog::browse);
    // Typing in a box chooses its line.
    connect(m_openPath, &QLineEdit::textEdited, m_open, [this] { m_open->setChecked(true); });
    connect(m_createFolder, &QLineEdit::textEdited, m_create, [this] { m_create->setChecked(true); });
    connect(m_serverUrl, &QLineEdit::textEdited, m_server, [this] { m_server->setChecked(true); });
}

FirstStartAnswer FirstStartDialog::answer() const
{
    FirstStartAnswer a;
    // When no other button is checked, the answer is Create. Each value is trimmed, so stray
    // spaces in a path or URL do not fail the checks.
    if (m_open->isChecked()) {
        a.kind = FirstStartAnswer::Kind::Open;
        a.value = m_openPath->text().trimmed().toStdString();
    } else if (m_server->isChecked()) {
        a.kind = FirstStartAnswer::Kind::Server;
        a.value = m_serverUrl->text().trimmed().toStdString();
    } else {
        a.kind = FirstStartAnswer::Kind::Create;
        a.value = m_createFolder->text().trimmed().toStdString();
    }
    return a;
}

void FirstStartDialog::accept()
{
    // A refused answer returns without closing, so exec() keeps running until a valid answer or
    // Cancel.
    if (const auto problem = checkFirstStartAnswer(answer())) {
        m_problem->setText(QString::fromStdString(*problem));
        m_problem->show();
        return;
    }
    QDialog::accept();
}

void FirstStartDialog::browse()
{
    host::OpenFileRequest request;
    request.title = "Abrir o banco de dados da loja";
    request.filters = {{"Banco de dados Brimora", {"*.mdb", "*.accdb"}}, {"Todos os arquivos", {"*"}}};
    const std::string path = m_dialogs.openFile(request);
    // An empty path means the file dialog was left without a choice, and the box keeps its text.
    if (path.empty())
        return;
    m_openPath->setText(QString::fromStdString(path));
    // setText does not emit textEdited, so the Open choice is checked here explicitly.
    m_open->setChecked(true);
}

} // namespace brimora::window
