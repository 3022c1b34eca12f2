/*
 * Handles the strip's host calls for creating, saving, loading, resizing and tearing down. initNew
 * gives a new strip one tab and the default colours. writeProperties stores the control-wide
 * values, then each tab's width, caption and picture under keys built from its 1-based index.
 * readProperties reads the same layout back, passing control-wide values through the public
 * setters so each is reported and repainted. While it runs, m_readingProperties is set, and each
 * read is wrapped so that one unreadable value does not stop the rest.
 */
#include "controls/tabstrip/xpTarvelTab.h"

#include "controls/host/HostError.h"
#include "controls/host/PropertyBag.h"

namespace brimora::tabstrip {

namespace {

// A load goes on past a value it cannot read; that value keeps what it had.
template <typename Step>
void tryStep(Step step)
{
    // Only the host's HostError is absorbed; an exception of any other type still leaves the load.
    try {
        step();
    } catch (const host::HostError&) {
    }
}

} // namespace

void xpTarvelTab::initNew()
{
    // AddTab takes its arguments by reference and may write a caption back, so they are plain
    // locals; the empty caption makes AddTab name the tab "Tab" plus the new count.
    std::int32_t width = defaults::kNewTabWidth;
    std::string caption;
    PicturePtr picture;
    AddTab(width, caption, picture);
    // The rest is set up quietly: a new instance has nothing to report.
    m_model.tabHeight = defaults::kNewTabHeight;
    // Does what setBackColor does, taking the value from the parent, but without its report and
    // repaint.
    m_model.backColor = m_host.parentBackColor();
    m_host.setBackColor(m_model.backColor);
    m_model.foreColor = defaults::kForeColor;
    m_host.setForeColor(defaults::kForeColor);
    m_model.foreColorActive = defaults::kForeColorActive;
    m_model.foreColorHot = defaults::kForeColorHot;
    m_model.frameColor = defaults::kFrameColor;
    m_model.maskColor = defaults::kMaskColor;
    m_host.setFont(m_host.ambientFont());
}

void xpTarvelTab::writeProperties(host::PropertyBag& bag)
{
    // Keys and order mirror readProperties, which reads each key back with its own default.
    bag.writeInt32(keys::kAlignment, m_model.alignment);
    bag.writeInt32(keys::kTabHeight, m_model.tabHeight);
    // Colours go through storedColor here and come back through colorFromStored on load.
    bag.writeInt32(keys::kBackColor, storedColor(m_model.backColor));
    bag.writeInt32(keys::kForeColor, storedColor(m_model.foreColor));
    bag.writeInt32(keys::kForeColorActive, storedColor(m_model.foreColorActive));
    bag.writeInt32(keys::kForeColorHot, storedColor(m_model.foreColorHot));
    bag.writeInt32(keys::kFrameColor, storedColor(m_model.frameColor));
    bag.writeInt32(keys::kMaskColor, storedColor(m_model.maskColor));
    bag.writeInt32(keys::kSelectedTab, m_model.selectedTab);
    bag.writeFont(keys::kFont, m_host.font());
    // The count goes before the per-tab entries, and only the first numberOfTabs records are
    // written, so records kept after DeleteTab are not stored.
    bag.writeInt32(keys::kNumberOfTabs, m_model.numberOfTabs);
    for (std::int32_t i = 1; i <= m_model.numberOfTabs; ++i) {
        const cTabs& r = record(i);
        bag.writeInt32(keys::perTab(keys::kTabWidth, i), r.TabWidth);
        bag.set(keys::perTab(keys::kTabText, i), r.TabCaption);
        bag.writePicture(keys::perTab(keys::kTabPicture, i), r.TabPicture);
    }
}

void xpTarvelTab::readProperties(const host::PropertyBag& bag)
{
    // Sets m_readingProperties for the whole load and clears it on every exit, including an
    // exception that escapes, so DrawTab knows the tab count may still be the old one.
    struct Reading {
        bool& flag;
        explicit Reading(bool& f) : flag(f) { flag = true; }
        ~Reading() { flag = false; }
    } reading(m_readingProperties);
    using Setter = void (xpTarvelTab::*)(std::int32_t);
    // The default is used when the key is absent; a failed read or setter leaves the property as
    // it was.
    const auto apply = [&](std::string_view key, Setter set, std::int32_t def) {
        tryStep([&] { (this->*set)(bag.readInt32(key, def)); });
    };
    const auto applyColor = [&](std::string_view key, void (xpTarvelTab::*set)(OleColor), OleColor def) {
        tryStep([&] { (this->*set)(colorFromStored(bag.readInt32(key, storedColor(def)))); });
    };
    // Alignment defaults to its current value, so a bag without it keeps it, yet it is still
    // reported and repainted.
    apply(keys::kAlignment, &xpTarvelTab::setAlignment, m_model.alignment);
    apply(keys::kTabHeight, &xpTarvelTab::setTabHeight, defaults::kReadTabHeight);
    applyColor(keys::kBackColor, &xpTarvelTab::setBackColor, defaults::kReadBackColor);
    applyColor(keys::kForeColor, &xpTarvelTab::setForeColor, defaults::kForeColor);
    applyColor(keys::kForeColorActive, &xpTarvelTab::setForeColorActive, defaults::kForeColorActive);
    applyColor(keys::kForeColorHot, &xpTarvelTab::setForeColorHot, defaults::kForeColorHot);
    applyColor(keys::kFrameColor, &xpTarvelTab::setFrameColor, defaults::kFrameColor);
    applyColor(keys::kMaskColor, &xpTarvelTab::setMaskColor, defaults::kMaskColor);
    // Applied before the tab count and records are read, so its repaint still sees the old
    // records.
    apply(keys::kSelectedTab, &xpTarvelTab::setSelectedTab, defaults::kReadSelectedTab);

    tryStep([&] { m_host.setFont(bag.readFont(keys::kFont, m_host.font())); });
    tryStep([&] {
        // A count below 0 or above kMaxStoredTabs throws inside tryStep, e.g. -1 keeps both the
        // old count and the old records.
        const std::int32_t count = bag.readInt32(keys::kNumberOfTabs, 0);
        if (count < 0 || count > kMaxStoredTabs)
            throw host::HostError("Invalid property value");
        m_model.numberOfTabs = count;
        // All records are replaced with empty ones, so a per-tab read that fails below leaves that
        // field empty rather than keeping an old value.
        m_model.records.assign(static_cast<std::size_t>(std::max(count, 0)), cTabs{});
    });
    // Runs over whichever count stands now: the one just read, or the old one if that read failed.
    for (std::int32_t i = 1; i <= m_model.numberOfTabs; ++i) {
        cTabs& r = record(i);
        tryStep([&] { r.TabWidth = bag.readInt32(keys::perTab(keys::kTabWidth, i), 0); });
        tryStep([&] { r.TabCaption = bag.readText(keys::perTab(keys::kTabText, i), ""); });
        tryStep([&] { r.TabPicture = bag.readPicture(keys::perTab(keys::kTabPicture, i), nullptr); });
    }
    // Access keys are rebuilt once from the loaded captions instead of once for each caption.
    tryStep([&] { SetTabAccessKeys(); });
    // No repaint: the host's first resize paints.
}

void xpTarvelTab::resize()
{
    DrawTab();
}

void xpTarvelTab::terminate()
{
    m_model.records.clear();
    m_layout = {};
}

} // namespace brimora::tabstrip
