#pragma once

#include <QImage>

#include <string>
#include <utility>
#include <vector>

namespace brimora::app {

// `brimora gallery --tabs-page [--zoom N] OUT.png KEY=VALUE ...`: the tab
// strip's property-pages dialog, open on its `Tabs` page, for a strip
// loaded from those stored keys (a new instance without keys).
int runTabsPageGallery(int argc, char** argv);

// The dialog as an image. Throws std::runtime_error naming a bad key or
// value.
QImage renderTabsPage(const std::vector<std::pair<std::string, std::string>>& properties);

} // namespace brimora::app
