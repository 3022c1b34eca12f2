/*
 * Reads and writes a form as text: a header line "[name]" for each control, followed by that
 * control's property bag text. Bags are kept by name, along with the order in which each name
 * first appeared; toText writes them back in that order, after optional "# " comment lines. On
 * output, colour properties are rewritten as eight-digit hex. converte() loads the window's own
 * form from the program's Qt resources.
 */
#include "window/FormFile.h"

#include "common/NoCase.h"
#include "controls/host/HostError.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>

void brimoraWindowResources()
{
    // Q_INIT_RESOURCE is used from a function outside any namespace, as Qt requires, and
    // converte() calls it before opening the resource.
    Q_INIT_RESOURCE(window);
}

namespace brimora::window {

namespace {

// The stored keys that hold OLE colours, of the strip and of the buttons.
constexpr std::array<std::string_view, 11> kColourKeys = {
    "BackColor", "ForeColor", "ForeColorActive", "ForeColorHot", "FrameColor", "MaskColor",
    "cFore",     "cFHover",   "cBHover",         "cGradient",    "cBack"};

bool isColourKey(std::string_view key)
{
    // Key names are compared without regard to case.
    return std::any_of(kColourKeys.begin(), kColourKeys.end(),
                       [&](std::string_view colour) { return equalsNoCase(colour, key); });
}

// A colour reads as the hex a person knows it by (0x8000000F, the button
// face; 0x00985038), not as the signed number the bag holds.
std::string withHexColours(const std::string& bagText)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < bagText.size()) {
        const std::size_t end = std::min(bagText.find('\n', pos), bagText.size());
        std::string line = bagText.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t eq = line.find(" = i32 ");
        // Only lines of the form "key = i32 value" with a colour key are changed. The 7 skips " =
        // i32 ".
        if (eq != std::string::npos && isColourKey(std::string_view(line).substr(0, eq))) {
            if (const auto n = host::PropertyBag::parseNumber(std::string_view(line).substr(eq + 7))) {
                char hex[16];
                // The value is reinterpreted as unsigned 32 bits: -2147483633 becomes 0x8000000F.
                // A value that does not parse is left as it was.
                std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(*n)));
                line = line.substr(0, eq + 7) + hex;
            }
        }
        out += line;
        // Every line, including the last, ends with a newline.
        out += '\n';
    }
    return out;
}

} // namespace

Result<FormFile> FormFile::fromText(std::string_view text)
{
    FormFile form;
    std::string name;
    std::string body;
    // The bag gathered under `name`, if it reads.
    auto flush = [&]() -> Result<void> {
        // Text before the first header has no name, so it is dropped when the first header clears
        // the body.
        if (name.empty())
            return {};
        try {
            form.setBag(name, host::PropertyBag::fromText(body));
        } catch (const host::HostError& error) {
            return Failure(name + ": " + error.what(), name);
        }
        return {};
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // A line needs more than two characters to be a header, so "[]" is kept as body text.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            if (Result<void> read = flush(); !read)
                return read.failure();
            // A name that appears twice replaces its earlier bag but keeps its first position.
            name = std::string(line.substr(1, line.size() - 2));
            body.clear();
        } else {
            body.append(line).push_back('\n');
        }
    }
    // The last section has no following header, so it is flushed here.
    if (Result<void> read = flush(); !read)
        return read.failure();
    return form;
}

FormFile FormFile::converte()
{
    brimoraWindowResources();
    QFile file(QStringLiteral(":/brimora/window/Converte.form"));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure("the window's form is missing from the program");
    const QByteArray text = file.readAll();
    return fromText(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))).value();
}

void FormFile::setBag(const std::string& control, host::PropertyBag bag)
{
    // The order list is only appended to for a new name, so m_order and m_bags hold the same
    // names.
    if (m_bags.count(control) == 0)
        m_order.push_back(control);
    m_bags[control] = std::move(bag);
}

std::string FormFile::toText(std::string_view comment) const
{
    std::string text;
    std::size_t pos = 0;
    // Each comment line gets a "# " prefix; an empty comment writes none.
    while (pos < comment.size()) {
        const std::size_t end = std::min(comment.find('\n', pos), comment.size());
        text += "# ";
        text.append(comment.substr(pos, end - pos));
        text += '\n';
        pos = end + 1;
    }
    for (const std::string& name : m_order) {
        // Sections are separated by a blank line, with none before the first when there is no
        // comment.
        if (!text.empty())
            text += '\n';
        text += '[' + name + "]\n";
        text += withHexColours(m_bags.at(name).toText());
        if (!text.empty() && text.back() != '\n')
            text += '\n';
    }
    return text;
}

const host::PropertyBag& FormFile::bag(const std::string& control) const
{
    const auto it = m_bags.find(control);
    // Asking for a control the form lacks throws a Failure that carries the control's name.
    if (it == m_bags.end())
        throw Failure("the form has no control " + control, control);
    return it->second;
}

} // namespace brimora::window
