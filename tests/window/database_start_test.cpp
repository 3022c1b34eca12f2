#include "window/DatabaseStart.h"

#include "controls/host/Dialogs.h"
#include "converter/DatabaseChoice.h"
#include "converter/Schema.h"
#include "converter/Settings.h"
#include "platform/access/AccessFormat.h"
#include "platform/dao/Database.h"
#include "support/AccessTestFiles.h"
#include "support/QtTestSupport.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace brimora::window {
namespace {

namespace fs = std::filesystem;
using brimora::testing::TempDir;

// Settings by section and key, as the profile file keeps them.
class KeyedSettings : public converter::SettingsStore {
public:
    std::map<std::pair<std::string, std::string>, std::string> values;
    std::string read(std::string_view section, std::string_view key, std::string_view def, std::size_t) override
    {
        const auto it = values.find({std::string(section), std::string(key)});
        return it == values.end() ? std::string(def) : it->second;
    }
    bool write(std::string_view section, std::string_view key, std::string_view value) override
    {
        values[{std::string(section), std::string(key)}] = std::string(value);
        return true;
    }
    std::string location() const override { return "/home/loja/.config/Kelvanto.ini"; }
};

struct Start {
    TempDir home{"brimora-home"};
    brimora::testing::ScopedEnv homeVariable{"HOME", home.path().c_str()};
    KeyedSettings settings;
    host::ScriptedDialogs dialogs;
    int asked = 0;
    std::optional<FirstStartAnswer> answer;

    DatabaseStartRequest request()
    {
        DatabaseStartRequest r;
        r.directory = home.path();
        r.settings = &settings;
        r.dialogs = &dialogs;
        r.askFirstStart = [this] {
            ++asked;
            return answer;
        };
        return r;
    }
};

TEST(DatabaseStart, AnAccessFileIsOfferedForConversionAndConvertedOnYes)
{
    Start start;
    const fs::path file = brimora::testing::copyAccessFile("DateTestDatabase.mdb", start.home.path(), "Brimora.mdb");
    BRIMORA_REQUIRE_ACCESS_FILE(file);
    const std::string original = brimora::testing::readFile(file);
    DatabaseStartRequest request = start.request();
    request.directoryGiven = true; // -C: no first-start question

    // No: nothing happens, and the window will show the refusal.
    start.dialogs.queueMessageAnswer(host::kAnswerNo);
    DatabaseStart none = prepareDatabase(request);
    ASSERT_EQ(start.dialogs.messages().size(), 1u);
    const host::MessageBoxRequest& question = start.dialogs.messages()[0];
    EXPECT_EQ(question.buttons, host::MessageButtons::YesNo);
    EXPECT_EQ(question.title, "Kelvanto - Brimora");
    EXPECT_NE(question.text.find(file.string() + "\" é um banco de dados do Access"), std::string::npos);
    EXPECT_NE(question.text.find("Brimora.access.mdb"), std::string::npos);
    EXPECT_FALSE(none.migration);
    EXPECT_EQ(brimora::testing::readFile(file), original);

    // Yes: converted on the worker thread, and the summary shown.
    start.dialogs.clearMessages();
    start.dialogs.queueMessageAnswer(host::kAnswerYes);
    DatabaseStart converted = prepareDatabase(request);
    ASSERT_TRUE(converted.migration);
    EXPECT_EQ(converted.migration->outcome, converter::MigrationResult::Outcome::Succeeded);
    ASSERT_EQ(start.dialogs.messages().size(), 2u);
    const host::MessageBoxRequest& summary = start.dialogs.messages()[1];
    EXPECT_EQ(summary.icon, MessageIcon::Information);
    EXPECT_NE(summary.text.find("\"DateTest\": 6 registros, 6 colunas"), std::string::npos) << summary.text;
    EXPECT_TRUE(dao::isSqliteFile(file));
    EXPECT_EQ(brimora::testing::readFile(start.home / "Brimora.access.mdb"), original);
    EXPECT_TRUE(converter::chooseDatabase(std::nullopt, start.home.path(), &start.settings, nullptr).ok());
}

TEST(DatabaseStart, AMissingDatabaseIsOfferedWithWhereItWasLookedFor)
{
    Start start;
    TempDir shop;
    DatabaseStartRequest request = start.request();
    request.directory = shop.path();
    request.directoryGiven = true;
    start.dialogs.queueMessageAnswer(host::kAnswerYes);
    const DatabaseStart result = prepareDatabase(request);
    EXPECT_TRUE(result.created);
    ASSERT_EQ(start.dialogs.messages().size(), 2u);
    EXPECT_NE(start.dialogs.messages()[0].text.find("\"" + (shop / "Brimora.mdb").string() + "\""), std::string::npos)
        << start.dialogs.messages()[0].text;
    EXPECT_NE(start.dialogs.messages()[0].text.find("pasta de trabalho"), std::string::npos);
    dao::Database db = dao::Database::open(shop / "Brimora.mdb");
    EXPECT_TRUE(db.hasTable("Produtos"));
    EXPECT_TRUE(db.hasTable("Embalagem"));
    EXPECT_EQ(start.asked, 0);
}

TEST(DatabaseStart, OnlyAStartFromTheMenuAsksWhereTheDatabaseIs)
{
    struct Case {
        const char* name;
        std::function<void(Start&, DatabaseStartRequest&)> change;
        bool menu;
    };
    const Case cases[] = {
        {"home folder, nothing chosen", [](Start&, DatabaseStartRequest&) {}, true},
        {"root folder", [](Start&, DatabaseStartRequest& r) { r.directory = "/"; }, !fs::exists("/Brimora.mdb")},
        {"-C", [](Start&, DatabaseStartRequest& r) { r.directoryGiven = true; }, false},
        {"--database", [](Start&, DatabaseStartRequest& r) { r.database = "/srv/loja/Brimora.mdb"; }, false},
        {"variable", [](Start&, DatabaseStartRequest& r) { r.environmentValue = "postgresql://loja@db/k"; }, false},
        {"Arquivo Brimora setting",
         [](Start& s, DatabaseStartRequest&) {
             s.settings.values[{"BancoDeDados", "Arquivo Brimora"}] = "/srv/loja/Brimora.mdb";
         },
         false},
        {"a database in the home folder",
         [](Start& s, DatabaseStartRequest&) { converter::createDatabase(s.home / "Brimora.mdb"); }, false},
        {"another folder",
         [](Start& s, DatabaseStartRequest& r) {
             fs::create_directory(s.home / "loja");
             r.directory = s.home / "loja";
         },
         false},
    };
    for (const Case& c : cases) {
        Start start;
        DatabaseStartRequest request = start.request();
        c.change(start, request);
        EXPECT_EQ(isMenuStart(request), c.menu) << c.name;
    }
}

TEST(DatabaseStart, TheFirstStartsAnswerIsStoredAndTheNextStartGoesStraightThere)
{
    Start start;
    start.answer = FirstStartAnswer{FirstStartAnswer::Kind::Create, (start.home / "Kelvanto").string()};
    const DatabaseStart first = prepareDatabase(start.request());
    EXPECT_EQ(start.asked, 1);
    const fs::path made = start.home / "Kelvanto" / "Brimora.mdb";
    ASSERT_TRUE(first.database);
    EXPECT_EQ(*first.database, made.string());
    EXPECT_TRUE(dao::isSqliteFile(made));
    EXPECT_EQ((start.settings.values[{"BancoDeDados", "Inicio"}]), made.string());
    EXPECT_TRUE(start.dialogs.messages().empty());

    const DatabaseStart second = prepareDatabase(start.request());
    EXPECT_EQ(start.asked, 1);
    EXPECT_EQ(second.database, first.database);
    // The caption names it, as it names any database but the usual file.
    const converter::DatabaseChoice choice =
        converter::chooseDatabase(second.database, start.home.path(), &start.settings, nullptr);
    EXPECT_NE(choice.source, converter::DatabaseChoice::Source::Default);

    // A database put in the home folder later wins over the stored choice.
    converter::createDatabase(start.home / "Brimora.mdb");
    const DatabaseStart third = prepareDatabase(start.request());
    EXPECT_FALSE(third.database);
}

TEST(DatabaseStart, FirstStartAnswersAreChecked)
{
    TempDir dir;
    brimora::testing::writeFile(dir / "Brimora.mdb", "x");
    struct Case {
        FirstStartAnswer answer;
        const char* problem; // nullptr: accepted
    };
    const Case cases[] = {
        {{FirstStartAnswer::Kind::Open, (dir / "Brimora.mdb").string()}, nullptr},
        {{FirstStartAnswer::Kind::Open, (dir / "missing.mdb").string()}, "não existe"},
        {{FirstStartAnswer::Kind::Create, (dir / "nova").string()}, nullptr},
        {{FirstStartAnswer::Kind::Create, "Kelvanto"}, "pasta completa"},
        {{FirstStartAnswer::Kind::Create, dir.path().string()}, "Já existe"},
        {{FirstStartAnswer::Kind::Server, "postgresql://loja@db1/kelvanto"}, nullptr},
        {{FirstStartAnswer::Kind::Server, "postgresql://loja:segredo@db1/kelvanto"}, "senha"},
        {{FirstStartAnswer::Kind::Server, "db1/kelvanto"}, "postgresql://"},
    };
    for (const Case& c : cases) {
        const auto problem = checkFirstStartAnswer(c.answer);
        if (!c.problem)
            EXPECT_FALSE(problem) << c.answer.value << ": " << *problem;
        else if (!problem)
            ADD_FAILURE() << c.answer.value << " was accepted";
        else
            EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
}

TEST(FirstStartDialog, RefusesAPasswordAndBrowsesThroughTheDialogs)
{
    TempDir home("brimora-home");
    brimora::testing::ScopedEnv homeVariable("HOME", home.path().c_str());
    host::ScriptedDialogs dialogs;
    FirstStartDialog dialog(dialogs, "/home/loja/.config/Kelvanto.ini");
    EXPECT_TRUE(dialog.createChoice()->isChecked());
    EXPECT_EQ(dialog.createFolder()->text().toStdString(), (home / "Kelvanto").string());

    QTest::keyClicks(dialog.serverUrl(), "postgresql://loja:segredo@db1/k");
    EXPECT_TRUE(dialog.serverChoice()->isChecked());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.problem()->isHidden());
    EXPECT_NE(dialog.problem()->text().toStdString().find("senha"), std::string::npos);

    dialogs.queueOpenFile((home / "Brimora.mdb").string());
    brimora::testing::writeFile(home / "Brimora.mdb", "x");
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text().contains(QStringLiteral("Procurar")))
            QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(dialogs.openFileRequests().size(), 1u);
    EXPECT_TRUE(dialog.openChoice()->isChecked());
    EXPECT_EQ(dialog.answer().kind, FirstStartAnswer::Kind::Open);
    EXPECT_EQ(dialog.answer().value, (home / "Brimora.mdb").string());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace brimora::window
