#pragma once

#include "controls/host/PropertyBag.h"

#include <map>
#include <string>
#include <string_view>

namespace brimora::window {

// The stored properties of the window's controls: one property bag per
// control, each under a "[Name]" line, in the bag's own text form.
class FormFile {
public:
    // Throws host::HostError naming the control of a malformed bag.
    static FormFile fromText(std::string_view text);
    // The form shipped with the program.
    static FormFile converte();

    const host::PropertyBag& bag(const std::string& control) const;
    bool contains(const std::string& control) const { return m_bags.count(control) != 0; }

private:
    std::map<std::string, host::PropertyBag> m_bags;
};

} // namespace brimora::window
