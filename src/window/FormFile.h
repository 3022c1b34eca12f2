#pragma once

#include "common/Failure.h"
#include "controls/host/PropertyBag.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::window {

// The stored properties of the window's controls: one property bag per
// control, each under a "[Name]" line, in the bag's own text form.
class FormFile {
public:
    // The form in `text`, or the failure of its first malformed bag, which
    // names the control ("Dois: ...") and has it as its subject.
    static Result<FormFile> fromText(std::string_view text);
    // The form shipped with the program. Throws Failure when the program
    // was built without it or with one that does not read.
    static FormFile converte();

    // Throws Failure for a control the form does not hold (see contains()).
    const host::PropertyBag& bag(const std::string& control) const;
    bool contains(const std::string& control) const { return m_bags.count(control) != 0; }
    // Replaces a control's bag, or adds it after the others.
    void setBag(const std::string& control, host::PropertyBag bag);
    // The controls in the order the file lists them.
    const std::vector<std::string>& controls() const { return m_order; }

    // The file's text: the comment lines, then each bag under its "[Name]"
    // line in the order of controls(), so a saved form diffs line by line
    // against the one it came from.
    std::string toText(std::string_view comment = {}) const;

private:
    std::map<std::string, host::PropertyBag> m_bags;
    std::vector<std::string> m_order;
};

} // namespace brimora::window
