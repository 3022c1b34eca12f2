#include "window/design/FormStore.h"

#include "controls/button/BotaoXP2.h"
#include "controls/host/HostError.h"
#include "controls/host/MemoryHost.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "window/FormControls.h"
#include "platform/profile/FileReplace.h"
#include "platform/profile/Profile.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <variant>

namespace fs = std::filesystem;

namespace brimora::window::design {

namespace {

using host::HostError;

constexpr const char* kComment = "The stored properties of the window's owner-drawn controls, one bag per\n"
                                 "control, as the window's designer saved them.";

Result<std::int32_t> readWithin(const host::PropertyBag& bag, const std::string& control, const std::string& key,
                                std::int32_t def, std::int32_t low, std::int32_t high)
{
    std::int32_t value = def;
    try {
        value = bag.readInt32(key, def);
    } catch (const HostError& error) {
        return Failure(control + ": " + key + ": " + error.what(), control);
    }
    if (value < low || value > high)
        return Failure(control + ": " + key + " is " + std::to_string(value) + ", outside " + std::to_string(low) + ".."
                           + std::to_string(high),
                       control);
    return value;
}

Result<void> checkFonts(const host::PropertyBag& bag, const std::string& control)
{
    for (const std::string& name : bag.names()) {
        const auto* value = bag.find(name);
        const auto* font = value ? std::get_if<raster::FontDesc>(value) : nullptr;
        if (font && !(font->pointSize > 0.0 && font->pointSize <= kMaxFontPoints))
            return Failure(control + ": " + name + " has a font of " + std::to_string(font->pointSize)
                               + " points, outside 1.." + std::to_string(static_cast<int>(kMaxFontPoints)),
                           control);
    }
    return {};
}

// Loads the control from its bag in a host of its own, in design mode as
// the designer will, so that a value the control cannot take shows here and
// not half-way through making the window.
template <typename Control>
Result<void> trialLoad(const host::PropertyBag& bag, const std::string& control)
{
    host::MemoryDesktop desk;
    host::MemoryHost trial(desk, {0, 0, 120, 40});
    trial.setDesignMode(true);
    Control instance(trial);
    trial.attach(&instance);
    try {
        instance.readProperties(bag);
    } catch (const std::exception& error) {
        trial.attach(nullptr);
        return Failure(control + ": " + error.what(), control);
    }
    trial.attach(nullptr);
    return {};
}

LoadedForm builtIn(fs::path source, std::string problem)
{
    return {FormFile::converte(), std::move(source), std::move(problem)};
}

} // namespace

fs::path userFormPath()
{
    return profile::settingsFilePath().parent_path() / "Converte.form";
}

Result<void> checkForm(const FormFile& form)
{
    for (const std::string control : form::kControls) {
        if (!form.contains(control))
            return Failure("the form has no control " + control, control);
        if (auto fonts = checkFonts(form.bag(control), control); !fonts)
            return fonts;
    }
    const host::PropertyBag& aba = form.bag(form::kABA);
    if (auto height = readWithin(aba, form::kABA, "TabHeight", 25, 0, kMaxPixels); !height)
        return height.failure();
    const auto tabs = readWithin(aba, form::kABA, "NumberOfTabs", 0, 0, kMaxTabs);
    if (!tabs)
        return tabs.failure();
    for (std::int32_t i = 1; i <= *tabs; ++i)
        if (auto width = readWithin(aba, form::kABA, "TabWidth" + std::to_string(i), 0, 0, kMaxPixels); !width)
            return width.failure();
    if (auto strip = trialLoad<tabstrip::xpTarvelTab>(aba, form::kABA); !strip)
        return strip;
    for (const char* button : form::kButtons)
        if (auto loaded = trialLoad<button::BotaoXP2>(form.bag(button), button); !loaded)
            return loaded;
    return {};
}

LoadedForm loadForm(const fs::path& file)
{
    std::error_code error;
    if (!fs::exists(file, error))
        return builtIn({}, {});
    const auto size = fs::file_size(file, error);
    if (error)
        return builtIn(file, error.message());
    if (size > kMaxFormFileBytes)
        return builtIn(file, "the file is " + std::to_string(size) + " bytes long, more than a form can be");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf()))
        return builtIn(file, "the file cannot be read");
    try {
        Result<FormFile> form = FormFile::fromText(text.str());
        if (!form)
            return builtIn(file, form.failure().why());
        if (auto checked = checkForm(*form); !checked)
            return builtIn(file, checked.failure().why());
        return {std::move(*form), file, {}};
    } catch (const std::exception& failure) {
        return builtIn(file, failure.what());
    }
}

std::string formProblemMessage(const fs::path& file, const std::string& problem)
{
    return "O formulário \"" + file.string() + "\" não pode ser usado: " + problem
           + ".\nA janela usa o formulário que vem com o programa.";
}

LoadedForm loadWindowForm()
{
    return loadForm(userFormPath());
}

std::string formText(const FormFile& form)
{
    return form.toText(kComment);
}

Result<void> saveForm(const FormFile& form, const fs::path& file)
{
    std::string why;
    if (!profile::replaceFileContent(file, formText(form), why, 0644))
        return Failure(why, file.string());
    return {};
}

} // namespace brimora::window::design
