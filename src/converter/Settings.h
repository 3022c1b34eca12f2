#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace brimora::converter {

// The six remembered values. Each is a section of its own in "Kelvanto.ini",
// always under the key "Arquivo Brimora".
inline constexpr std::string_view kSettingsKey = "Arquivo Brimora";
inline constexpr std::string_view kSectionTintas = "Tintas";             // path of the product list
inline constexpr std::string_view kSectionTintasComp = "TintasComp";     // path of the component list
inline constexpr std::string_view kSectionCKTintasComp = "CKTintasComp"; // "Componentes" ticked
inline constexpr std::string_view kSectionCKTintas = "CKTintas";         // "Produtos" ticked
inline constexpr std::string_view kSectionReajuste = "Reajuste";         // adjustment as typed
inline constexpr std::string_view kSectionCKWindows = "CKWindows";       // "Programa Windows" ticked

// A setting comes back whole, however long: the path boxes hold longer
// paths than the 99 characters a fixed receiving buffer would return.
inline constexpr std::size_t kWholeSetting = std::numeric_limits<std::size_t>::max();

// Where the settings live, so that tests and tools can use their own place.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string read(std::string_view section, std::string_view key, std::string_view defaultValue,
                             std::size_t bufferSize) = 0;
    // False when nothing was stored.
    virtual bool write(std::string_view section, std::string_view key, std::string_view value) = 0;
    // Where the settings are, for messages.
    virtual std::string location() const { return "Kelvanto.ini"; }
};

// The profile file of the user: $XDG_CONFIG_HOME/Kelvanto.ini, or the one
// given (for tests).
class ProfileSettingsStore : public SettingsStore {
public:
    ProfileSettingsStore();
    explicit ProfileSettingsStore(std::filesystem::path file);

    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue,
                     std::size_t bufferSize) override;
    bool write(std::string_view section, std::string_view key, std::string_view value) override;
    std::string location() const override { return m_file.string(); }

    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

struct ConverterSettings {
    std::string produtos;       // Tintas
    std::string componentes;    // TintasComp
    std::int16_t ckComp = 0;    // CKTintasComp
    std::int16_t ckProd = 0;    // CKTintas
    std::string reajuste = "0"; // Reajuste
    std::int16_t ckWindows = 0; // CKWindows
};

// A check-box setting as a 16-bit whole number: "0" is clear and "1" ticked.
// Any other text (not a whole number, out of 16 bits, or another number such
// as 2 or -1) was not written by this program and reads as clear, the same
// as a missing setting.
std::int16_t checkBoxState(std::string_view text);

// Reads the six settings in their start-up order, with their defaults.
ConverterSettings loadSettings(SettingsStore& store);

// Writes one setting; a check box is written as "0" or "1".
bool writeSetting(SettingsStore& store, std::string_view section, std::string_view value);
bool writeCheckBox(SettingsStore& store, std::string_view section, std::int16_t state);

} // namespace brimora::converter
