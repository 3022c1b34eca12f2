#include "converter/DatabaseChoice.h"
#include "converter/Settings.h"

#include <gtest/gtest.h>

#include <map>

using namespace brimora::converter;

namespace {

class OneSetting : public SettingsStore {
public:
    std::string value;
    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue,
                     std::size_t) override
    {
        return section == kSectionBancoDeDados && key == kSettingsKey ? value : std::string(defaultValue);
    }
    bool write(std::string_view, std::string_view, std::string_view) override
    {
        ADD_FAILURE() << "the choice of database is never written";
        return false;
    }
};

TEST(DatabaseChoice, OptionThenVariableThenSettingThenTheFileBesideUs)
{
    struct Case {
        const char* name;
        std::optional<std::string> option;
        const char* variable;
        const char* setting;
        DatabaseChoice::Source source;
        const char* shown;
        bool refused;
    };
    const Case cases[] = {
        {"option wins", "postgresql://loja@db1/k", "postgresql://outro@db2/k", "x.mdb", DatabaseChoice::Source::Option,
         "servidor postgresql://loja@db1/k", false},
        {"then the variable", std::nullopt, "postgresql://outro@db2/k", "x.mdb", DatabaseChoice::Source::Environment,
         "servidor postgresql://outro@db2/k", false},
        {"an empty option counts as none", std::string(), "", "postgresql://db3/k", DatabaseChoice::Source::Settings,
         "servidor postgresql://db3/k", false},
        {"a relative file from the folder", std::nullopt, nullptr, "dados/Outro.mdb", DatabaseChoice::Source::Settings,
         "Outro.mdb (/loja/dados)", false},
        {"nothing given", std::nullopt, nullptr, "", DatabaseChoice::Source::Default, "Brimora.mdb (/loja)", false},
        {"a password in the URL is refused", "postgresql://loja:segredo@db1/k", nullptr, "",
         DatabaseChoice::Source::Option, "Brimora.mdb (/loja)", true},
        {"also in the settings", std::nullopt, nullptr, "postgresql://db1/k?password=segredo",
         DatabaseChoice::Source::Settings, "Brimora.mdb (/loja)", true},
        // libpq reads each of these as a password, so they are refused alike.
        {"a '?' inside the password", "postgresql://loja:seg?redo@/k", nullptr, "", DatabaseChoice::Source::Option,
         "Brimora.mdb (/loja)", true},
        {"a '#' inside the password", "postgresql://loja:seg#redo@db1/k", nullptr, "", DatabaseChoice::Source::Option,
         "Brimora.mdb (/loja)", true},
        {"a percent-encoded key", std::nullopt, "postgresql://db1/k?user=loja&passwor%64=segredo", "",
         DatabaseChoice::Source::Environment, "Brimora.mdb (/loja)", true},
        {"another one", std::nullopt, "postgresql://db1/k?%70assword=segredo", "", DatabaseChoice::Source::Environment,
         "Brimora.mdb (/loja)", true},
        {"the key's password", std::nullopt, nullptr, "postgresql://db1/k?sslpassword=segredo",
         DatabaseChoice::Source::Settings, "Brimora.mdb (/loja)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneSetting settings;
        settings.value = c.setting;
        const DatabaseChoice choice = chooseDatabase(c.option, "/loja", &settings, c.variable);
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.displayText(), c.shown);
        EXPECT_EQ(!choice.ok(), c.refused) << (choice.ok() ? "" : choice.usable.failure().why());
        if (c.refused) {
            const std::string& refusal = choice.usable.failure().why();
            EXPECT_EQ(refusal.find("segredo"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("pgpass"), std::string::npos) << refusal;
        }
    }
}

} // namespace
