#pragma once

#include "controls/host/Dialogs.h"
#include "converter/Schema.h"
#include "converter/Settings.h"
#include "window/Converte.h"
#include "window/WindowLook.h"
#include "support/QtTestSupport.h"
#include "support/SqlProbe.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <QCoreApplication>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brimora::window::testing {

namespace fs = std::filesystem;

using brimora::testing::component;
using brimora::testing::crlf;
using brimora::testing::product;
using brimora::testing::writeFile;

// Settings in memory: what start-up reads, and every write in order.
class MemorySettings : public converter::SettingsStore {
public:
    std::map<std::string, std::string> values;
    std::vector<std::pair<std::string, std::string>> writes;

    std::string read(std::string_view section, std::string_view, std::string_view def, std::size_t) override
    {
        const auto it = values.find(std::string(section));
        return it == values.end() ? std::string(def) : it->second;
    }
    bool write(std::string_view section, std::string_view, std::string_view value) override
    {
        writes.emplace_back(std::string(section), std::string(value));
        values[std::string(section)] = std::string(value);
        return true;
    }
};

// Boxes and dialogs answered by the test. Every box the window shows has
// the program's title; a message has one OK button, a question Yes and No.
class ScriptedDialogs : public host::Dialogs {
public:
    struct Shown {
        MessageIcon icon;
        std::string text;
    };
    std::vector<Shown> messages;
    std::vector<std::string> questions;
    std::vector<std::string> fileTitles;
    std::deque<std::optional<std::string>> fileAnswers;
    bool answerYes = true;
    std::function<void()> whileFileDialogOpen;

    int messageBox(const host::MessageBoxRequest& request) override
    {
        EXPECT_EQ(request.title, "Kelvanto - Brimora");
        if (request.buttons == host::MessageButtons::YesNo) {
            EXPECT_EQ(request.icon, host::MessageIcon::Question);
            EXPECT_EQ(request.defaultAnswer, host::kAnswerNo) << "Enter must not cancel a run";
            questions.push_back(request.text);
            return answerYes ? host::kAnswerYes : host::kAnswerNo;
        }
        EXPECT_EQ(request.buttons, host::MessageButtons::Ok);
        EXPECT_TRUE(request.icon == host::MessageIcon::Information || request.icon == host::MessageIcon::Critical
                    || request.icon == host::MessageIcon::Exclamation);
        messages.push_back({request.icon, request.text});
        return host::kAnswerOk;
    }
    std::string openFile(const host::OpenFileRequest& request) override
    {
        fileTitles.push_back(request.title);
        EXPECT_TRUE(request.filters.empty());
        if (whileFileDialogOpen)
            whileFileDialogOpen();
        if (fileAnswers.empty())
            return {};
        auto answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer.value_or(std::string());
    }
};

// A product list of n records with codes 100000, 100001, ...
inline void writeProducts(const fs::path& path, int n)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < n; ++i)
        out << product(std::to_string(100000 + i), "Tinta " + std::to_string(i), "9,99");
}

// A folder with an empty database, and a window on it.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the program does where it starts.
        adoptApplicationLook();
        converter::createDatabase(db());
    }
    void TearDown() override
    {
        window.reset();
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
    }

    fs::path db() const { return dir.path() / "Brimora.mdb"; }
    brimora::testing::Sql sql() { return brimora::testing::Sql(db()); }

    Converte& open(ProgramVersion version = {7, 6, 1})
    {
        ConverteOptions options;
        options.directory = dir.path();
        options.settings = &settings;
        options.dialogs = &dialogs;
        options.locale = converter::NumberLocale::forName("pt_BR.UTF-8");
        options.version = version;
        options.twipsPerPixel = 15;
        window = std::make_unique<Converte>(options);
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }

    brimora::testing::TempDir dir{"brimora-window"};
    MemorySettings settings;
    ScriptedDialogs dialogs;
    std::unique_ptr<Converte> window;
};

} // namespace brimora::window::testing
