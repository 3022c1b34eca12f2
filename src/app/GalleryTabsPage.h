#pragma once

#include <QImage>

#include <string>
#include <utility>
#include <vector>

namespace brimora::app {

// `brimora gallery --tabs-page [--page N] [--zoom N] OUT.png KEY=VALUE ...`:
// the tab strip's property-pages dialog, open on its `Tabs` page (or page
// N), for a strip loaded from those stored keys (a new instance without
// keys).
int runTabsPageGallery(int argc, char** argv);

// The dialog, open on page (from 1), as an image. Throws
// std::runtime_error naming a bad key or value.
QImage renderTabsPage(const std::vector<std::pair<std::string, std::string>>& properties, int page = 1);

} // namespace brimora::app
