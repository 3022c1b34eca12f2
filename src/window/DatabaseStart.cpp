/*
 * Decides, before the window opens, which database it uses, and offers to create or convert one.
 * prepareDatabase first handles a menu start: it takes the stored first-start choice, or else asks
 * through the request's hook or the FirstStartDialog, and the answer is written back to the
 * settings. It then passes the result to chooseDatabase. An Access file leads to
 * convertWithProgress, whose worker thread reports through SharedProgress while a timer refreshes
 * the progress dialog. A missing file database leads to offerNewDatabase.
 */
#include "window/DatabaseStart.h"

#include "controls/host/Dialogs.h"
#include "converter/DatabaseChoice.h"
#include "converter/Schema.h"
#include "converter/Settings.h"
#include "platform/dao/Error.h"
#include "window/Boxes.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace brimora::window {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

// The offers here create or convert what the person asked for: Enter says yes.
int ask(host::Dialogs& dialogs, const std::string& text)
{
    return window::ask(dialogs, text, host::MessageButtons::YesNo, host::kAnswerYes);
}

// The run's progress, written by the worker and read by the dialog.
class SharedProgress final : public converter::ImportReporter {
public:
    void message(MessageIcon, std::string_view) override {}
    // The table name is a string, so it is swapped under the mutex, and the row count starts again
    // at zero for each table.
    void listStarted(std::string_view table) override
    {
        std::lock_guard lock(m_mutex);
        m_table = table;
        m_rows = 0;
    }
    // The count is atomic, so the worker can store it on every row without taking the mutex.
    void progress(std::int64_t counter) override { m_rows.store(counter); }
    QString text()
    {
        std::lock_guard lock(m_mutex);
        // Before the first table is listed, the dialog says the file is being opened.
        if (m_table.empty())
            return qs("Abrindo o arquivo do Access...");
        return qs("Convertendo a tabela \"" + m_table + "\": registro " + std::to_string(m_rows.load()));
    }

private:
    std::mutex m_mutex;
    std::string m_table;
    std::atomic<std::int64_t> m_rows{0};
};

std::string summaryText(const converter::MigrationResult& result)
{
    // The message comes first, then a blank line and one line for each table; with no tables, the
    // message is all there is.
    std::string text = result.message;
    if (!result.tables.empty()) {
        text += "\n";
        for (const converter::TableSummary& table : result.tables)
            text += "\n" + table.line();
    }
    return text;
}

// A file database that is missing: offered to be made, as init-db makes it.
bool offerNewDatabase(host::Dialogs& dialogs, const converter::DatabaseChoice& choice)
{
    const fs::path& path = choice.location.path();
    std::string why;
    switch (choice.source) {
    case converter::DatabaseChoice::Source::Option: why = "indicado por --database"; break;
    case converter::DatabaseChoice::Source::Environment: why = "indicado pela variável BRIMORA_DATABASE"; break;
    case converter::DatabaseChoice::Source::Settings: why = "indicado no arquivo de configuração"; break;
    case converter::DatabaseChoice::Source::Default: why = "na pasta de trabalho do programa"; break;
    }
    const std::string question = "Não há banco de dados em " + quoted(path) + " (" + why
                                 + ").\n\nCriar ali um banco de dados vazio, com as tabelas Produtos e Embalagem,"
                                   " para que a primeira importação possa ser feita?";
    // On a "no", nothing is created and the caller gets false.
    if (ask(dialogs, question) != host::kAnswerYes)
        return false;
    try {
        std::error_code ec;
        // The folder is made in its error-code form, so only an exception from createDatabase is
        // reported to the person.
        fs::create_directories(path.parent_path(), ec);
        converter::createDatabase(path);
    } catch (const std::exception& failure) {
        tell(dialogs, MessageIcon::Critical, "O banco de dados " + quoted(path) + " não foi criado: " + failure.what());
        return false;
    }
    tell(dialogs, MessageIcon::Information, "Banco de dados criado: " + quoted(path) + ".");
    return true;
}

std::optional<converter::MigrationResult> offerConversion(host::Dialogs& dialogs, const fs::path& path, QWidget* parent)
{
    const std::string question =
        "O arquivo " + quoted(path)
        + " é um banco de dados do Access.\n\nConvertê-lo agora para o banco de dados deste programa? Todas as"
          " tabelas são copiadas; o original fica guardado, sem alteração, como \""
        + std::string(converter::kAccessKeptName) + "\" na mesma pasta.";
    if (ask(dialogs, question) != host::kAnswerYes)
        return std::nullopt;
    // The result is returned whatever its outcome, so the caller sees failed or cancelled runs
    // too; only the icon of the summary differs.
    converter::MigrationResult result = convertWithProgress(path, parent);
    const MessageIcon icon = result.outcome == converter::MigrationResult::Outcome::Succeeded ? MessageIcon::Information
                                                                                              : MessageIcon::Critical;
    tell(dialogs, icon, summaryText(result));
    return result;
}

std::optional<std::string> takeFirstStartAnswer(const DatabaseStartRequest& request, const FirstStartAnswer& answer)
{
    std::string database;
    switch (answer.kind) {
    case FirstStartAnswer::Kind::Open:
    case FirstStartAnswer::Kind::Server: database = answer.value; break;
    // A chosen folder becomes that folder plus the database file name, for example "/home/u/x"
    // gives "/home/u/x/" followed by kDatabaseName. The folder is made first when missing.
    case FirstStartAnswer::Kind::Create: {
        const fs::path path = fs::path(answer.value) / std::string(converter::kDatabaseName);
        try {
            std::error_code ec;
            fs::create_directories(answer.value, ec);
            converter::createDatabase(path);
        } catch (const std::exception& failure) {
            tell(*request.dialogs, MessageIcon::Critical,
                 "O banco de dados " + quoted(path) + " não foi criado: " + failure.what());
            // On failure, nothing is written to the settings and the start has no database from
            // this answer.
            return std::nullopt;
        }
        database = path.string();
        break;
    }
    }
    // The setting is written under kFirstStartKey, so that the next menu start takes this value in
    // prepareDatabase without asking again.
    if (request.settings)
        request.settings->write(converter::kSectionBancoDeDados, kFirstStartKey, database);
    return database;
}

} // namespace

bool isMenuStart(const DatabaseStartRequest& request)
{
    // Any way of naming a database or a folder (-C, --database, the variable or the settings key)
    // makes this not a menu start.
    if (request.directoryGiven || (request.database && !request.database->empty()))
        return false;
    if (request.environmentValue && *request.environmentValue)
        return false;
    if (request.settings
        && !request.settings
                ->read(converter::kSectionBancoDeDados, converter::kSettingsKey, "",
                       converter::kWholeSetting)
                .empty())
        return false;
    std::error_code ec;
    // Both paths are normalised before comparing, so a working directory given with "." parts or
    // through a symlink still matches the home folder.
    const fs::path directory = fs::weakly_canonical(request.directory, ec);
    const fs::path home = fs::weakly_canonical(QDir::homePath().toStdString(), ec);
    if (directory != home && directory != fs::path("/"))
        return false;
    // Even from home or "/", a database file already in that folder means the start is treated as
    // a plain one.
    return !fs::exists(directory / std::string(converter::kDatabaseName), ec);
}

DatabaseStart prepareDatabase(const DatabaseStartRequest& request)
{
    DatabaseStart start;
    start.database = request.database;
    if (isMenuStart(request)) {
        const std::string stored = request.settings
                                       ? request.settings->read(converter::kSectionBancoDeDados, kFirstStartKey, "",
                                                                converter::kWholeSetting)
                                       : std::string();
        // A stored first-start choice wins over asking. The hook in askFirstStart is tried before
        // the real dialog.
        if (!stored.empty()) {
            start.database = stored;
        } else if (request.askFirstStart) {
            if (const auto answer = request.askFirstStart())
                start.database = takeFirstStartAnswer(request, *answer);
        } else {
            FirstStartDialog dialog(*request.dialogs,
                                    request.settings ? request.settings->location() : std::string("Kelvanto.ini"),
                                    request.parent);
            if (dialog.exec() == QDialog::Accepted)
                start.database = takeFirstStartAnswer(request, dialog.answer());
        }
        // An empty answer is dropped, so chooseDatabase falls back to its usual sources.
        if (start.database && start.database->empty())
            start.database.reset();
    }

    const converter::DatabaseChoice choice =
        converter::chooseDatabase(start.database, request.directory, request.settings, request.environmentValue);
    if (choice.accessFile) {
        start.migration = offerConversion(*request.dialogs, choice.location.path(), request.parent);
    } else if (choice.ok() && choice.location.hasFile()) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling symlink counts as present and is
        // never offered to be replaced by a new database.
        if (fs::symlink_status(choice.location.path(), ec).type() == fs::file_type::not_found)
            start.created = offerNewDatabase(*request.dialogs, choice);
    }
    return start;
}

converter::MigrationResult convertWithProgress(const fs::path& accessFile, QWidget* parent)
{
    std::atomic<bool> cancel{false};
    SharedProgress progress;
    converter::MigrationRequest request;
    request.accessFile = accessFile;
    // The conversion works on the file where it is, and the cancel flag is shared with the worker.
    request.inPlace = true;
    request.cancel = &cancel;
    converter::MigrationResult result;

    QProgressDialog dialog(parent);
    dialog.setWindowTitle(qs(converter::kApplicationTitle));
    dialog.setLabelText(progress.text());
    dialog.setCancelButtonText(qs("Cancelar"));
    // A range of 0 to 0 shows a busy bar, because the total row count is not known. A minimum
    // duration of 0 shows the dialog at once.
    dialog.setRange(0, 0);
    dialog.setMinimumDuration(0);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Cancelling only sets the flag; the loop still waits until migrateAccess returns.
    QObject::connect(&dialog, &QProgressDialog::canceled, [&cancel] { cancel.store(true); });

    // The worker captures these locals by reference. This function does not return until the
    // thread has finished and been waited for.
    QThread* thread = QThread::create([&] { result = converter::migrateAccess(request, progress); });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    // The worker never touches the dialog, so the label is refreshed from SharedProgress every 50
    // ms on this thread.
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] { dialog.setLabelText(progress.text()); });
    timer.start();
    dialog.show();
    thread->start();
    // The local event loop keeps the dialog drawn and its cancel button working until the thread's
    // finished signal quits the loop.
    loop.exec();
    thread->wait();
    delete thread;
    timer.stop();
    dialog.hide();
    return result;
}

} // namespace brimora::window
