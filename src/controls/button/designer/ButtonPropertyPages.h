#pragma once

#include "controls/designer/PropertyPagesDialog.h"

#include <array>
#include <memory>
#include <string_view>

namespace brimora::host {
class HostedControl;
}
namespace brimora::button {
class BotaoXP2;
}

namespace brimora::button::designer {

// The pages the button lists, in order.
inline constexpr std::array<std::string_view, 3> kPropertyPages = {"General", "StandardFont", "StandardColor"};

// The property-pages dialog of a button: its own page, the font page on its
// Font and the colour page on its five colours.
std::unique_ptr<brimora::designer::PropertyPagesDialog> makePropertyPages(BotaoXP2& button, QWidget* parent = nullptr);

// The same for any control: null when it is not a BotaoXP2, so that a
// designer can ask each kind's pages in turn without knowing the kinds.
std::unique_ptr<brimora::designer::PropertyPagesDialog> propertyPagesFor(host::HostedControl& control,
                                                                         QWidget* parent = nullptr);

} // namespace brimora::button::designer
