#include "controls/tabstrip/xpTarvelTab.h"

#include "common/Rounding.h"

namespace brimora::tabstrip {

// ---- Keyboard and access keys -----------------------------------------------------

void xpTarvelTab::keyDown(std::int16_t& keyCode, std::int16_t&)
{
    const std::int32_t selected = m_model.selectedTab;
    switch (keyCode) {
    case KeyLeft:
    case KeyUp:
        // At either end the same tab is chosen again, so the host hears it.
        setSelectedTab(selected == 1 ? 1 : selected - 1);
        break;
    case KeyRight:
    case KeyDown: setSelectedTab(selected == m_model.numberOfTabs ? m_model.numberOfTabs : selected + 1); break;
    default: break;
    }
}

void xpTarvelTab::accessKeyPress(std::int16_t& keyAscii)
{
    // An unmatched code selects 0, which the next paint shows as tab 1.
    setSelectedTab(GetTabAccessKey(keyAscii));
}

// ---- Mouse -------------------------------------------------------------------------

void xpTarvelTab::mouseDown(std::int16_t& button, std::int16_t& shift, float& x, float& y)
{
    const std::int32_t hit = m_layout.tabAt(roundToInt(x), roundToInt(y), m_model.numberOfTabs);
    if (hit != 0) {
        setSelectedTab(hit);
        return;
    }
    if (m_events.MouseDown)
        m_events.MouseDown(button, shift, x, y);
}

void xpTarvelTab::mouseUp(std::int16_t& button, std::int16_t& shift, float& x, float& y)
{
    if (m_events.MouseUp)
        m_events.MouseUp(button, shift, x, y);
}

bool xpTarvelTab::TrackMouseCapture()
{
    const host::WindowHandle self = m_host.window();
    const bool over = m_host.windowFromPoint(m_host.cursorPos()) == self;
    const bool holds = m_host.captureWindow() == self;
    if (over && !holds)
        m_host.setCapture();
    else if (!over && holds)
        m_host.releaseCapture();
    return over;
}

// Repaints only when what the pointer marks changes: the hot tab, entering
// the body, leaving the control.
void xpTarvelTab::mouseMove(std::int16_t& button, std::int16_t& shift, float& x, float& y)
{
    if (!TrackMouseCapture()) {
        if (m_events.MouseOut)
            m_events.MouseOut(button, shift, x, y);
        m_model.hotTab = 0;
        DrawTab();
        return;
    }
    if (m_events.MouseIn)
        m_events.MouseIn(button, shift, x, y);
    const int px = roundToInt(x);
    const int py = roundToInt(y);
    if (m_layout.body.contains(px, py)) {
        m_model.hotTab = 0;
        if (!m_model.mouseInBody) {
            m_model.mouseInBody = true;
            DrawTab();
            return;
        }
    }
    // Over a gap between tabs, or right of the last one, the hot tab stays.
    const std::int32_t hit = m_layout.tabAt(px, py, m_model.numberOfTabs);
    if (hit != 0 && hit != m_model.hotTab) {
        m_model.hotTab = hit;
        m_model.mouseInBody = false;
        DrawTab();
    }
}

// ---- Focus -------------------------------------------------------------------------

void xpTarvelTab::gotFocus()
{
    m_model.hasFocus = true;
    DrawTab();
}

void xpTarvelTab::lostFocus()
{
    m_model.hasFocus = false;
    DrawTab();
}

} // namespace brimora::tabstrip
