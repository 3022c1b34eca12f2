/*
 * Reads and writes the converter's remembered values through a SettingsStore. ProfileSettingsStore
 * passes every call to the profile functions with its one file path. The free functions add the
 * fixed key, the read size and the defaults, and they turn check-box text into 0 or 1.
 */
#include "converter/Settings.h"

#include "platform/profile/Profile.h"

#include <charconv>
#include <limits>

namespace brimora::converter {

ProfileSettingsStore::ProfileSettingsStore() : m_file(profile::settingsFilePath()) {}

ProfileSettingsStore::ProfileSettingsStore(std::filesystem::path file) : m_file(std::move(file)) {}

std::string ProfileSettingsStore::read(std::string_view section, std::string_view key, std::string_view defaultValue,
                                       std::size_t bufferSize)
{
    return profile::readProfileString(section, key, defaultValue, bufferSize, m_file);
}

bool ProfileSettingsStore::write(std::string_view section, std::string_view key, std::string_view value)
{
    return profile::writeProfileString(section, key, value, m_file);
}

// Trims spaces and one leading '+', then requires the whole rest to parse as an int. So " +1 "
// gives 1, while "1x", "2", "" and an out-of-range number all give 0.
std::int16_t checkBoxState(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return 0;
    return value == 1 ? 1 : 0;
}

ConverterSettings loadSettings(SettingsStore& store)
{
    // Every read asks for the whole value under the one shared key.
    auto read = [&](std::string_view section, std::string_view defaultValue) {
        return store.read(section, kSettingsKey, defaultValue, kWholeSetting);
    };
    ConverterSettings settings;
    settings.produtos = read(kSectionTintas, "");
    settings.componentes = read(kSectionTintasComp, "");
    // A missing check box reads with the default "0", so it comes back clear.
    settings.ckComp = checkBoxState(read(kSectionCKTintasComp, "0"));
    settings.ckProd = checkBoxState(read(kSectionCKTintas, "0"));
    // The adjustment stays as typed text and is not parsed here.
    settings.reajuste = read(kSectionReajuste, "0");
    settings.ckWindows = checkBoxState(read(kSectionCKWindows, "0"));
    return settings;
}

bool writeSetting(SettingsStore& store, std::string_view section, std::string_view value)
{
    return store.write(section, kSettingsKey, value);
}

bool writeCheckBox(SettingsStore& store, std::string_view section, std::int16_t state)
{
    // The state is written as its decimal digits. checkBoxState reads back 1 only from "1", so any
    // other nonzero state reads back as clear.
    return store.write(section, kSettingsKey, std::to_string(state));
}

} // namespace brimora::converter
