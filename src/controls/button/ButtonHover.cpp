/*
 * Tracks the mouse entering and leaving a button. The first move inside the client area marks the
 * button hovered and starts a repeating timer. Each tick calls CheckMouseLeave, which ends
 * hovering once the cursor is over another window. The timer callback is a free function, so it
 * finds the button through properties set on the button's own window: its registry id and the
 * timer id. stopHoverTimer ends the timer without raising the leave notifications.
 */
#include "controls/button/BotaoXP2.h"

#include "controls/host/ControlRegistry.h"
#include "controls/host/HostError.h"

namespace brimora::button {

void HoverTimerProc(host::ControlHost& platform, host::WindowHandle window, std::uint32_t, std::uintptr_t,
                    std::uint32_t)
{
    // A property that names no registered button of this class makes the tick do nothing.
    auto* button = dynamic_cast<BotaoXP2*>(host::ControlRegistry::find(platform.windowProp(window, "bx_ClassID")));
    if (!button)
        return;
    button->CheckMouseLeave(platform.windowProp(window, "bx_TimerID"));
}

void BotaoXP2::mouseMove(std::int16_t& button, std::int16_t& shift, float& x, float& y)
{
    // Hovering starts only on a move while no timer runs, so later moves inside the button skip
    // this block.
    if (!m_model.hoverTimerActive && !(x < 0 || y < 0 || x > m_host.scaleWidth() || y > m_host.scaleHeight())) {
        // A host that refuses the window properties or the timer leaves the
        // button unhovered; the move itself is still raised below.
        try {
            setFlag(Hovered, true);
            bool onButton = true;
            if (m_events.MouseOnButton)
                m_events.MouseOnButton(onButton);
            const host::WindowHandle w = m_host.window();
            m_host.setWindowProp(w, "bx_ClassID", m_registryId);
            m_host.setWindowProp(w, "bx_TimerID", static_cast<std::int32_t>(kHoverTimerId));
            host::ControlHost& platform = m_host;
            m_host.setTimer(w, kHoverTimerId, kHoverIntervalMs,
                            [&platform](host::WindowHandle window, std::uint32_t message, std::uintptr_t id,
                                        std::uint32_t time) { HoverTimerProc(platform, window, message, id, time); });
            // The timer flag is set only after setTimer returns, so a failure leaves it clear and
            // the next move tries again.
            m_model.hoverTimerActive = true;
            m_model.drawingDelayed = false;
            if (button == kLeftButton)
                m_model.heldDown = true;
            Redraw();
        } catch (const host::HostError&) {
        }
    }
    if (m_events.MouseMove)
        m_events.MouseMove(button, shift, x, y);
}

void BotaoXP2::CheckMouseLeave(std::int32_t timerId)
{
    const host::WindowHandle w = m_host.window();
    // While the cursor is still over this window, hovering goes on until a later tick.
    if (m_host.windowFromPoint(m_host.cursorPos()) == w)
        return;
    m_host.killTimer(w, static_cast<std::uintptr_t>(timerId));
    setFlag(Hovered, false);
    m_model.hoverTimerActive = false;
    m_model.drawingDelayed = false;
    bool onButton = false;
    if (m_events.MouseOnButton)
        m_events.MouseOnButton(onButton);
    m_model.heldDown = false;
    Redraw();
}

void BotaoXP2::stopHoverTimer()
{
    if (!m_model.hoverTimerActive)
        return;
    m_host.killTimer(m_host.window(), kHoverTimerId);
    m_model.hoverTimerActive = false;
}

} // namespace brimora::button
