#pragma once

#include "controls/host/ControlHost.h"
#include "controls/host/HostedControl.h"
#include "controls/tabstrip/TabStripLayout.h"
#include "controls/tabstrip/TabStripModel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brimora::tabstrip {

// The strip's events, raised synchronously. Every argument is passed by
// reference; the strip reads none of them back.
struct TabStripEvents {
    using MouseEvent = std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)>;
    std::function<void(std::int16_t& PreviousTab)> TabPressed;
    MouseEvent MouseIn;
    MouseEvent MouseOut;
    MouseEvent MouseDown;
    MouseEvent MouseUp;
};

// The tab strip `Brimora.xpTarvelTab`: a row of tabs along the top edge
// over a framed body on which the host places its panels. It paints onto
// the host's persistent surface after every change and needs no paint
// notification. It lives in a ControlHost, which must outlive it.
class xpTarvelTab final : public host::HostedControl {
public:
    static constexpr const char* kTypeName = "Brimora.xpTarvelTab";

    explicit xpTarvelTab(host::ControlHost& host);
    ~xpTarvelTab() override;
    xpTarvelTab(const xpTarvelTab&) = delete;
    xpTarvelTab& operator=(const xpTarvelTab&) = delete;

    TabStripEvents& events() { return m_events; }

    // Control-wide properties. Each setter stores, tells the host where the
    // surface takes the value, reports the stored key and repaints, in that
    // order; ForeColorHot does not repaint.
    std::int32_t Alignment() const { return m_model.alignment; }
    void setAlignment(std::int32_t value);
    std::int32_t TabHeight() const { return m_model.tabHeight; }
    void setTabHeight(std::int32_t value);
    OleColor BackColor() const { return m_model.backColor; }
    void setBackColor(OleColor value);
    OleColor ForeColor() const { return m_model.foreColor; }
    void setForeColor(OleColor value);
    OleColor ForeColorActive() const { return m_model.foreColorActive; }
    void setForeColorActive(OleColor value);
    OleColor ForeColorHot() const { return m_model.foreColorHot; }
    void setForeColorHot(OleColor value);
    OleColor FrameColor() const { return m_model.frameColor; }
    void setFrameColor(OleColor value);
    OleColor MaskColor() const { return m_model.maskColor; }
    void setMaskColor(OleColor value);
    raster::FontDesc Font() const { return m_host.font(); }
    void setFont(const raster::FontDesc& value);
    std::int32_t SelectedTab() const { return m_model.selectedTab; }
    // Raises TabPressed with the previous selection, also when the value is
    // the current one.
    void setSelectedTab(std::int32_t value);
    std::int32_t NumberOfTabs() const { return m_model.numberOfTabs; }

    // Per-tab properties, 1-based. Records left over after DeleteTab still
    // answer; an index outside the records throws the host's HostError
    // ("Subscript out of range").
    std::string TabCaption(std::int32_t index) const;
    void setTabCaption(std::int32_t index, const std::string& caption);
    std::int32_t TabWidth(std::int32_t index) const;
    void setTabWidth(std::int32_t index, std::int32_t width);
    PicturePtr TabPicture(std::int32_t index) const;
    void setTabPicture(std::int32_t index, PicturePtr picture);

    // Adds a tab at the end and returns the new NumberOfTabs. An empty
    // caption becomes "Tab" and the new count, handed back in tabText.
    std::int32_t AddTab(std::int32_t& tabWidth, std::string& tabText, PicturePtr& tabPicture);
    // Removes the last tab unless it is the only one. A selection that
    // pointed at the removed tab moves to the new last one.
    void DeleteTab();
    // Gives the host the access keys of all captions, in tab order.
    void SetTabAccessKeys();
    // The first tab whose access key has this character code, 0 for none.
    std::int32_t GetTabAccessKey(std::int16_t key) const;
    // Repaints the whole control (nothing for an unknown Alignment).
    void DrawTab();

    // Host notifications.
    void initNew() override;
    void readProperties(const host::PropertyBag& bag) override;
    void writeProperties(host::PropertyBag& bag) override;
    void resize() override;
    void terminate() override;
    void mouseDown(std::int16_t& button, std::int16_t& shift, float& x, float& y) override;
    void mouseUp(std::int16_t& button, std::int16_t& shift, float& x, float& y) override;
    void mouseMove(std::int16_t& button, std::int16_t& shift, float& x, float& y) override;
    void keyDown(std::int16_t& keyCode, std::int16_t& shift) override;
    void accessKeyPress(std::int16_t& keyAscii) override;
    void gotFocus() override;
    void lostFocus() override;
    // What the last paint drew stays on the surface; the host shows it on
    // every expose.
    bool persistentSurface() const override { return true; }
    // Every pixel of the surface is painted; at run time the window, once
    // shown, gives the strip the focus, on which it paints again.
    bool paintsWholeSurface() const override { return true; }
    bool paintsWhenShown() const override { return !m_host.designMode(); }

    // State the mouse logic and the tests read.
    const TabStripModel& model() const { return m_model; }
    // The tab rectangles and body as last painted.
    const TabStripLayout& layout() const { return m_layout; }
    std::int32_t HotTab() const { return m_model.hotTab; }
    const std::string& AccessKeyList() const { return m_model.accessKeyList; }
    host::ControlHost& host() { return m_host; }

private:
    cTabs& record(std::int32_t index);
    const cTabs& record(std::int32_t index) const;
    void report(std::string_view key) { m_host.propertyChanged(key); }
    // Takes the capture while the pointer is over the window and lets it go
    // once it is not; true while it is over.
    bool TrackMouseCapture();

    host::ControlHost& m_host;
    TabStripModel m_model;
    TabStripLayout m_layout;
    TabStripEvents m_events;
    bool m_readingProperties = false;
};

} // namespace brimora::tabstrip
