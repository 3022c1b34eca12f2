#pragma once

#include "common/Failure.h"
#include "platform/dao/Location.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brimora::converter {

class SettingsStore;

// The seventh setting: which database the converter works on, a
// "postgresql://" URL or a file path. Read only; the converter never writes it.
inline constexpr std::string_view kSectionBancoDeDados = "BancoDeDados";
inline constexpr std::string_view kDatabaseVariable = "BRIMORA_DATABASE";

struct DatabaseChoice {
    enum class Source { Option, Environment, Settings, Default };
    dao::Location location;
    Source source = Source::Default;
    // Success, or why the choice cannot be used; location is then the
    // default.
    Result<void> usable;
    // The file there is a genuine Access database: refused (with how to
    // convert it) until it is converted.
    bool accessFile = false;

    bool ok() const { return usable.ok(); }
    // What the window's title bar or status shows, e.g.
    // "Brimora.mdb (/home/loja)" or "servidor postgresql://loja@db1/kelvanto".
    std::string displayText() const;
};

// The database, in this order: the command line's --database, the variable
// BRIMORA_DATABASE, the setting, else "Brimora.mdb" in `directory`. An
// empty value counts as not given. A relative file path is taken from
// `directory`. A URL that carries a password is refused: passwords belong
// in libpq's password file (~/.pgpass), its service file or PGPASSWORD,
// never in a command line, a variable others can read, or the settings.
// A file that turns out to be an Access database is refused too, before
// anything reads a list or writes a byte, saying how to convert it.
DatabaseChoice chooseDatabase(const std::optional<std::string>& option, const std::filesystem::path& directory,
                              SettingsStore* settings);
// As above with the variable's value given (tests).
DatabaseChoice chooseDatabase(const std::optional<std::string>& option, const std::filesystem::path& directory,
                              SettingsStore* settings, const char* environmentValue);

} // namespace brimora::converter
