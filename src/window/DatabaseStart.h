#pragma once

#include "converter/Migration.h"
#include "window/FirstStartDialog.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace brimora::converter {
class SettingsStore;
}
namespace brimora::host {
class Dialogs;
}

namespace brimora::window {

// The setting of its own that the first start writes: read only as the
// last choice, after the working directory's "Brimora.mdb".
inline constexpr std::string_view kFirstStartKey = "Inicio";

struct DatabaseStartRequest {
    // The folder the window works in, and whether the user named it (-C).
    std::filesystem::path directory;
    bool directoryGiven = false;
    // --database, when given.
    std::optional<std::string> database;
    converter::SettingsStore* settings = nullptr;
    host::Dialogs* dialogs = nullptr;
    QWidget* parent = nullptr;
    // The value of BRIMORA_DATABASE (tests give their own).
    const char* environmentValue = nullptr;
    // Asks the first-start question; none: the FirstStartDialog.
    std::function<std::optional<FirstStartAnswer>()> askFirstStart;
};

// The database a window should open with, as its --database: the first
// start's answer or its stored setting, else what the request had.
struct DatabaseStart {
    std::optional<std::string> database;
    // A conversion ran (its summary was shown).
    std::optional<converter::MigrationResult> migration;
    bool created = false;
};

// True for a start from the desktop menu: no -C, --database, variable or
// setting, and the working directory is the home folder or "/" without a
// "Brimora.mdb".
bool isMenuStart(const DatabaseStartRequest& request);

// Before the window opens: on a menu start, the stored first-start choice
// or the first-start dialog; then, where the choice points, the offer to
// convert an Access file (Sim/Não, the conversion on a worker thread with
// progress and cancel, its summary) or to create a missing database.
DatabaseStart prepareDatabase(const DatabaseStartRequest& request);

// The conversion of an Access file in place, on a worker thread, with a
// progress dialog that can cancel it. Shows nothing else.
converter::MigrationResult convertWithProgress(const std::filesystem::path& accessFile, QWidget* parent);

} // namespace brimora::window
