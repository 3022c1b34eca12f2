#pragma once

#include "common/Failure.h"
#include "window/FormFile.h"

#include <filesystem>
#include <string>

namespace brimora::window::design {

// The designer's copy of the window's form: "Converte.form" beside the
// settings file "Kelvanto.ini".
std::filesystem::path userFormPath();

// A form file larger than this is not read at all.
inline constexpr std::uintmax_t kMaxFormFileBytes = 16u * 1024 * 1024;
// Limits past which a stored value is taken for a damaged file rather than
// a design: the strip allocates a record per tab, and fonts and sizes this
// large would only make the window unusable.
inline constexpr std::int32_t kMaxTabs = 64;
inline constexpr std::int32_t kMaxPixels = 4096;
inline constexpr double kMaxFontPoints = 144.0;

struct LoadedForm {
    FormFile form;
    // The file the form came from; empty for the built-in form.
    std::filesystem::path source;
    // Why the file named could not be used, the built-in form standing in
    // for it; empty when nothing went wrong.
    std::string problem;
};

// What in the form cannot make the window, about the control it concerns:
// a control missing, a value of the wrong kind, or one past the limits.
Result<void> checkForm(const FormFile& form);

// The form in `file`, checked. A missing file gives the built-in form
// without a problem (the designer creates the file on saving); a file that
// cannot be read or fails the check gives the built-in form and the reason.
LoadedForm loadForm(const std::filesystem::path& file);
// The form the window runs on: the user's copy when there is one, the
// built-in form otherwise.
LoadedForm loadWindowForm();

// What the window tells the person when the form in `file` cannot be used
// for `problem` and the built-in form stands in.
std::string formProblemMessage(const std::filesystem::path& file, const std::string& problem);

// The form's text as the designer writes it.
std::string formText(const FormFile& form);
// Writes the form as a file that keeps its protections: a failure leaves
// the old file whole, a link stays a link, a read-only form is refused, and
// its mode, owner, group and links stay (profile::replaceFileContent).
// A failure says why, about the file.
Result<void> saveForm(const FormFile& form, const std::filesystem::path& file);

} // namespace brimora::window::design
