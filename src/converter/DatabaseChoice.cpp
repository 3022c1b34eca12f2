/*
 * Decides which database the converter opens and whether it may be used. The text comes from the
 * first non-empty of the option, the environment variable and the settings, else the default file
 * name, and is parsed against the directory. A URL carrying a password is replaced by the default
 * file, with the reason in usable; an Access file keeps its location, flagged, with its own
 * reason.
 */
#include "converter/DatabaseChoice.h"

#include "converter/ImportRun.h"
#include "converter/Migration.h"
#include "converter/Settings.h"
#include "platform/access/AccessFormat.h"

#include <cstdlib>

namespace brimora::converter {

namespace {

// Names where the text came from, for the password message; Default gives an empty name.
std::string_view sourceName(DatabaseChoice::Source source)
{
    switch (source) {
    case DatabaseChoice::Source::Option: return "--database";
    case DatabaseChoice::Source::Environment: return kDatabaseVariable;
    case DatabaseChoice::Source::Settings: return "Kelvanto.ini";
    case DatabaseChoice::Source::Default: break;
    }
    return "";
}

} // namespace

std::string DatabaseChoice::displayText() const
{
    return location.title();
}

DatabaseChoice chooseDatabase(const std::optional<std::string>& option, const std::filesystem::path& directory,
                              SettingsStore* settings)
{
    // getenv returns null for an unset variable, which the overload treats as not given.
    return chooseDatabase(option, directory, settings, std::getenv(std::string(kDatabaseVariable).c_str()));
}

DatabaseChoice chooseDatabase(const std::optional<std::string>& option, const std::filesystem::path& directory,
                              SettingsStore* settings, const char* environmentValue)
{
    DatabaseChoice choice;
    std::string text;
    if (option && !option->empty()) {
        text = *option;
        choice.source = DatabaseChoice::Source::Option;
    } else if (environmentValue && *environmentValue) {
        text = environmentValue;
        choice.source = DatabaseChoice::Source::Environment;
    } else if (settings) {
        // Source stays Default when the setting is empty, so a blank entry counts as the default,
        // not as the settings.
        text = settings->read(kSectionBancoDeDados, kSettingsKey, "", kWholeSetting);
        if (!text.empty())
            choice.source = DatabaseChoice::Source::Settings;
    }
    if (text.empty())
        text = std::string(kDatabaseName);
    choice.location = dao::Location::parse(text, directory);
    // A file's location has no URL to carry one.
    if (dao::carriesPassword(choice.location.url())) {
        choice.usable = Failure(
            "O endereço do banco de dados (" + std::string(sourceName(choice.source))
            + ") contém uma senha: " + choice.location.display()
            + ". Senhas não são aceitas ali; guarde-a no arquivo de senhas do PostgreSQL (~/.pgpass),"
              " num arquivo de serviço (pg_service.conf) ou na variável PGPASSWORD, e informe o endereço sem ela.");
        // The refused URL is not kept: location becomes the default file in directory, as the
        // header says of an unusable choice.
        choice.location = dao::Location::file(directory / std::string(kDatabaseName));
    } else if (access::isAccessFile(choice.location.path())) {
        choice.accessFile = true;
        // The Access file keeps its location, and its path is given to the failure along with the
        // conversion message.
        choice.usable = Failure(accessFileMessage(choice.location.path()), choice.location.path().string());
    }
    return choice;
}

} // namespace brimora::converter
