#include "controls/tabstrip/xpTarvelTab.h"

#include "controls/host/HostError.h"
#include "controls/tabstrip/TabStripPainter.h"

#include <algorithm>
#include <utility>

namespace brimora::tabstrip {

xpTarvelTab::xpTarvelTab(host::ControlHost& host) : m_host(host) {}

xpTarvelTab::~xpTarvelTab() = default;

// ---- Control-wide properties --------------------------------------------------

void xpTarvelTab::setAlignment(std::int32_t value)
{
    m_model.alignment = value;
    report(keys::kAlignment);
    DrawTab();
}

void xpTarvelTab::setTabHeight(std::int32_t value)
{
    m_model.tabHeight = value;
    report(keys::kTabHeight);
    DrawTab();
}

void xpTarvelTab::setBackColor(OleColor value)
{
    // The surface's background too: a strip aligned so that it paints
    // nothing shows this colour, not what the surface held.
    m_model.backColor = value;
    m_host.setBackColor(value);
    report(keys::kBackColor);
    DrawTab();
}

void xpTarvelTab::setForeColor(OleColor value)
{
    m_model.foreColor = value;
    m_host.setForeColor(value);
    report(keys::kForeColor);
    DrawTab();
}

void xpTarvelTab::setForeColorActive(OleColor value)
{
    m_model.foreColorActive = value;
    report(keys::kForeColorActive);
    DrawTab();
}

void xpTarvelTab::setForeColorHot(OleColor value)
{
    // Only stored: the hot caption takes the colour at the next repaint.
    m_model.foreColorHot = value;
    report(keys::kForeColorHot);
}

void xpTarvelTab::setFrameColor(OleColor value)
{
    m_model.frameColor = value;
    report(keys::kFrameColor);
    DrawTab();
}

void xpTarvelTab::setMaskColor(OleColor value)
{
    m_model.maskColor = value;
    report(keys::kMaskColor);
    DrawTab();
}

void xpTarvelTab::setFont(const raster::FontDesc& value)
{
    m_host.setFont(value);
    report(keys::kFont);
    DrawTab();
}

void xpTarvelTab::setSelectedTab(std::int32_t value)
{
    m_model.selectedTab = value;
    // The handler gets a copy: what it does to the argument is forgotten.
    std::int16_t previous = m_model.lastSelectedTab;
    if (m_events.TabPressed)
        m_events.TabPressed(previous);
    m_model.lastSelectedTab = static_cast<std::int16_t>(value);
    report(keys::kSelectedTab);
    DrawTab();
}

// ---- Per-tab properties --------------------------------------------------------

cTabs& xpTarvelTab::record(std::int32_t index)
{
    return const_cast<cTabs&>(std::as_const(*this).record(index));
}

const cTabs& xpTarvelTab::record(std::int32_t index) const
{
    if (index < 1 || static_cast<std::size_t>(index) > m_model.records.size())
        throw host::HostError("Subscript out of range");
    return m_model.records[static_cast<std::size_t>(index - 1)];
}

std::string xpTarvelTab::TabCaption(std::int32_t index) const
{
    return record(index).TabCaption;
}

void xpTarvelTab::setTabCaption(std::int32_t index, const std::string& caption)
{
    record(index).TabCaption = caption;
    SetTabAccessKeys();
    DrawTab();
    report(keys::kTabCaption);
}

std::int32_t xpTarvelTab::TabWidth(std::int32_t index) const
{
    return record(index).TabWidth;
}

void xpTarvelTab::setTabWidth(std::int32_t index, std::int32_t width)
{
    record(index).TabWidth = width;
    DrawTab();
    report(keys::kTabWidth);
}

PicturePtr xpTarvelTab::TabPicture(std::int32_t index) const
{
    return record(index).TabIcon();
}

void xpTarvelTab::setTabPicture(std::int32_t index, PicturePtr picture)
{
    record(index).TabPicture = std::move(picture);
    DrawTab();
    report(keys::kTabPicture);
}

// ---- Tabs -----------------------------------------------------------------------

std::int32_t xpTarvelTab::AddTab(std::int32_t& tabWidth, std::string& tabText, PicturePtr& tabPicture)
{
    ++m_model.numberOfTabs;
    // Records left over from deletions are reused, never dropped.
    const auto count = static_cast<std::size_t>(m_model.numberOfTabs);
    if (m_model.records.size() < count)
        m_model.records.resize(count);
    cTabs& added = record(m_model.numberOfTabs);
    added.TabWidth = tabWidth;
    if (!tabText.empty()) {
        added.TabCaption = tabText;
        SetTabAccessKeys();
    } else {
        tabText = "Tab" + std::to_string(m_model.numberOfTabs);
        added.TabCaption = tabText;
    }
    added.TabPicture = tabPicture;
    report(keys::kNumberOfTabs);
    DrawTab();
    return m_model.numberOfTabs;
}

void xpTarvelTab::DeleteTab()
{
    if (m_model.numberOfTabs > 1) {
        --m_model.numberOfTabs;
        // The host must hear of it: it shows the panel of the selected tab.
        if (m_model.selectedTab > m_model.numberOfTabs)
            setSelectedTab(m_model.numberOfTabs);
    }
    SetTabAccessKeys();
    report(keys::kNumberOfTabs);
    DrawTab();
}

void xpTarvelTab::SetTabAccessKeys()
{
    std::string list;
    for (std::int32_t i = 1; i <= m_model.numberOfTabs; ++i) {
        const std::int32_t key = ExtractAccessKey(record(i).TabCaption);
        if (key == 0)
            continue;
        list += accessKeyText(key);
    }
    m_model.accessKeyList = list;
    m_host.setAccessKeys(list);
}

std::int32_t xpTarvelTab::GetTabAccessKey(std::int16_t key) const
{
    for (std::int32_t i = 1; i <= m_model.numberOfTabs; ++i)
        if (ExtractAccessKey(record(i).TabCaption) == key)
            return i;
    return 0;
}

// ---- Painting -------------------------------------------------------------------

void xpTarvelTab::DrawTab()
{
    if (!paintsAlongTop(m_model.alignment))
        return;
    const TabStripSnapshot snapshot = TabStripSnapshot::of(m_model, m_host.font(), m_host.scaleWidth(),
                                                           m_host.scaleHeight(), m_host.paintEnvironment());
    // A paint that finds no tab chosen yet, or one that is gone, shows the
    // nearest tab and keeps it, without an event. While stored properties
    // are read the count of tabs is still the old one, so only "none
    // chosen" is settled then.
    if (snapshot.selected != 0 && (!m_readingProperties || m_model.selectedTab == 0))
        m_model.selectedTab = snapshot.selected;
    TabStripLayout painted = DrawTabTop(m_host.surface(), snapshot);
    const auto n = static_cast<std::size_t>(snapshot.tabs.size());
    for (std::size_t i = 0; i < n; ++i) {
        cTabs& r = m_model.records[i];
        r.TabLeft = painted.outline(static_cast<std::int32_t>(i + 1)).left;
        r.TabTop = TabStripLayout::kTop;
        r.TabHeight = m_model.tabHeight;
    }
    // A paint without tabs leaves the last rectangles as they were.
    if (n == 0)
        m_layout.body = painted.body;
    else
        m_layout = std::move(painted);
    m_host.refresh();
}

} // namespace brimora::tabstrip
