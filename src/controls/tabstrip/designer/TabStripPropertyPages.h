#pragma once

#include "controls/designer/PropertyPagesDialog.h"

#include <array>
#include <memory>
#include <string_view>

namespace brimora::host {
class HostedControl;
}
namespace brimora::tabstrip {
class xpTarvelTab;
}

namespace brimora::tabstrip::designer {

using brimora::designer::PropertyPagesDialog;

// The pages the strip lists, in order.
inline constexpr std::array<std::string_view, 3> kPropertyPages = {"Tabs", "StandardFont", "StandardColor"};

// The property-pages dialog of a strip: `Tabs` bound to it, the font page on
// its Font and the colour page on its six colours.
std::unique_ptr<PropertyPagesDialog> makePropertyPages(xpTarvelTab& strip, QWidget* parent = nullptr);

// The same for any control: null when it is not a xpTarvelTab, so that a
// designer can ask each kind's pages in turn without knowing the kinds.
std::unique_ptr<brimora::designer::PropertyPagesDialog> propertyPagesFor(host::HostedControl& control,
                                                                         QWidget* parent = nullptr);

} // namespace brimora::tabstrip::designer
