/*
 * Applies the shared input rules between a host and its attached control, plus helpers for access
 * keys and arrow-key focus steps. Each router method first checks that a control is attached and
 * the host is enabled, then decides from the `over` flag, the mouse capture and its own press
 * state whether to call the control. Two flags carry state across calls: a press that began on the
 * control, and whether that press was the second press of a double click. A host calls attach
 * before routing, and attaching again clears the press state.
 */
#include "controls/host/InputRouter.h"

#include <string>

namespace brimora::host {

namespace {

// The code points of a UTF-8 text; a malformed byte stands for itself.
std::u32string decodeUtf8(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the count of continuation bytes: 0xC0 and up takes 1, 0xE0 takes 2,
        // 0xF0 takes 3.
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // A sequence cut off by the end of the text is taken as a single byte, so the loop never
        // reads past the end.
        if (extra && i + static_cast<std::size_t>(extra) >= text.size())
            extra = 0;
        // The lead keeps only its payload bits. For "é" (C3 A9), 0xC3 & 0x1F gives 0x03, and (0x03
        // << 6) | 0x29 gives 0xE9.
        char32_t c = extra ? lead & (0x3F >> extra) : lead;
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (b & 0x3F);
        }
        // A bad continuation byte drops the whole sequence: only the lead is emitted, and the scan
        // goes on at the very next byte.
        if (!ok) {
            c = lead;
            extra = 0;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace

std::int16_t accessKeyCode(char32_t c)
{
    // ASCII and Latin-1 capitals (the multiplication sign is not one).
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        c += 0x20;
    // Capitals move up by 0x20, so 'A' (0x41) gives 0x61 and 0xC9 gives 0xE9; everything else
    // passes through unchanged.
    return static_cast<std::int16_t>(c);
}

bool isAccessKey(const std::string& keys, char32_t character)
{
    // Both sides go through accessKeyCode, so "a" in the keys matches a pressed 'A'.
    const std::int16_t wanted = accessKeyCode(character);
    for (char32_t k : decodeUtf8(keys))
        if (accessKeyCode(k) == wanted)
            return true;
    return false;
}

int focusStepForKey(int vk)
{
    // These are the Windows virtual-key codes of the arrow keys.
    switch (vk) {
    case 37: // left
    case 38: // up
        return -1;
    case 39: // right
    case 40: // down
        return 1;
    default: return 0;
    }
}

void InputRouter::attach(HostedControl* control)
{
    // Clearing both flags keeps a press begun on a previous control from producing a click on this
    // one.
    m_control = control;
    m_pressedHere = false;
    m_afterDoubleClick = false;
}

bool InputRouter::press(std::int16_t button, std::int16_t shift, float x, float y, bool over)
{
    // A press needs the pointer over the window or the capture. Being still pressed is not enough
    // here, unlike for release and move.
    if (!accepts() || !(over || captured()))
        return false;
    m_pressedHere = true;
    m_afterDoubleClick = false;
    m_control->mouseDown(button, shift, x, y);
    return true;
}

bool InputRouter::release(std::int16_t button, std::int16_t shift, float x, float y, bool over)
{
    if (!accepts() || !(over || captured() || m_pressedHere))
        return false;
    // The click decision is taken before the flags are cleared, and requires the release to be
    // over the control.
    const bool clicks = m_pressedHere && over && !m_afterDoubleClick;
    // The flags are reset before MouseUp runs, so a handler that presses again starts from clean
    // state.
    m_pressedHere = false;
    m_afterDoubleClick = false;
    m_control->mouseUp(button, shift, x, y);
    // The control's MouseUp handler may have left the host.
    if (clicks && m_control)
        m_control->click();
    return true;
}

bool InputRouter::move(std::int16_t buttons, std::int16_t shift, float x, float y, bool over)
{
    // A drag that leaves the window keeps reaching the control while it was pressed here and a
    // button is still reported down.
    if (!accepts() || !(over || captured() || (m_pressedHere && buttons != 0)))
        return false;
    m_control->mouseMove(buttons, shift, x, y);
    return true;
}

bool InputRouter::doubleClick(bool over)
{
    if (!accepts() || !(over || captured()))
        return false;
    // The double click counts as a press here, so the release that follows reaches the control but
    // gives no Click.
    m_pressedHere = true;
    m_afterDoubleClick = true;
    m_control->dblClick();
    return true;
}

bool InputRouter::keyDown(std::int16_t keyCode, std::int16_t shift)
{
    if (!accepts())
        return false;
    m_control->keyDown(keyCode, shift);
    return true;
}

bool InputRouter::keyPress(std::int16_t keyAscii)
{
    if (!accepts())
        return false;
    m_control->keyPress(keyAscii);
    return true;
}

bool InputRouter::keyUp(std::int16_t keyCode, std::int16_t shift)
{
    if (!accepts())
        return false;
    m_control->keyUp(keyCode, shift);
    return true;
}

bool InputRouter::accessKey(char32_t character)
{
    // The character must be one of the host's access keys. The control receives its lower-case
    // code, not the raw character.
    if (!accepts() || !isAccessKey(m_host.accessKeys(), character))
        return false;
    std::int16_t code = accessKeyCode(character);
    m_control->accessKeyPress(code);
    return true;
}

bool InputRouter::defaultKey(std::int16_t code)
{
    // Enter and Esc reach only a control that allows itself to be a default or cancel button.
    if (!accepts() || !m_control->canBeDefault())
        return false;
    m_control->accessKeyPress(code);
    return true;
}

bool InputRouter::focusIn()
{
    if (!accepts())
        return false;
    m_control->gotFocus();
    return true;
}

void InputRouter::focusOut()
{
    // Losing the focus skips the Enabled check, so a control disabled while focused still hears of
    // it.
    if (m_control)
        m_control->lostFocus();
}

void InputRouter::cancelMode()
{
    if (!m_control)
        return;
    // The release is sent as not over the control at (-1, -1), so it ends the press with no Click.
    if (m_pressedHere)
        release(kLeftButton, 0, -1.0f, -1.0f, false);
    // The move is likewise outside with no buttons, so a control holding the capture can drop its
    // hover look.
    if (captured())
        move(0, 0, -1.0f, -1.0f, false);
}

} // namespace brimora::host
