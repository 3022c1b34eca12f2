/*
 * Turns mouse, keyboard, focus and ambient notifications into the button's pressed look, Value
 * changes and Click, and passes each one to its user event. A press records its mouse button in
 * lastMouseButton, and runClick acts only when that is the left button, so the space bar, arrows,
 * access keys and focus set it before they click. Option buttons of one container form a group
 * kept in that container's window properties: a count and numbered entries holding registry ids,
 * which OptionToggle reads and edits.
 */
#include "controls/button/BotaoXP2.h"

#include "common/NoCase.h"
#include "controls/host/ControlRegistry.h"
#include "controls/host/HostError.h"

#include <string>

namespace brimora::button {

namespace {

// The remembered button after a double click's press: no mouse button at all.
constexpr std::int16_t kNoClickButton = -1;

constexpr std::int16_t kEnter = 13;
constexpr std::int16_t kEscape = 27;

constexpr std::int16_t kVkShift = 16;
constexpr std::int16_t kVkSpace = 32;
constexpr std::int16_t kVkLeft = 37;
constexpr std::int16_t kVkUp = 38;
constexpr std::int16_t kVkRight = 39;
constexpr std::int16_t kVkDown = 40;

// Repeat count 1 and the key's scan code, as the keyboard would send them.
std::intptr_t arrowKeyData(std::int16_t vk)
{
    switch (vk) {
    case kVkLeft: return 0x004B0001;
    case kVkUp: return 0x00480001;
    case kVkRight: return 0x004D0001;
    // Any other key, which for isArrow callers is the down arrow, gets the down arrow's data.
    default: return 0x00500001;
    }
}

bool isArrow(std::int16_t vk)
{
    return vk >= kVkLeft && vk <= kVkDown;
}

std::string objKey(std::int32_t i)
{
    return "bx_Obj" + std::to_string(i);
}

} // namespace

void BotaoXP2::runClick()
{
    // Only a left-button press leads to a click; after a double click's press lastMouseButton
    // holds kNoClickButton, so a click before the release does nothing.
    if (m_model.lastMouseButton != kLeftButton)
        return;
    // In the modes above ModeCommand the click flips Value first, except that a set option button
    // stays set and raises no Click.
    if (m_model.mode > ModeCommand) {
        if (m_model.mode == ModeOption && m_model.value)
            return;
        setValue(!m_model.value);
    }
    if (m_events.Click)
        m_events.Click();
}

void BotaoXP2::mousePress(std::int16_t& button, std::int16_t& shift, float& x, float& y)
{
    m_model.lastMouseButton = button;
    if (button == kLeftButton) {
        m_model.heldDown = true;
        setFlag(Pressed, true);
        m_model.drawingDelayed = false;
        Redraw();
        // Capture keeps the release coming to this button even if the cursor leaves it.
        m_host.setCapture();
    }
    if (m_events.MouseDown)
        m_events.MouseDown(button, shift, x, y);
}

void BotaoXP2::mouseDown(std::int16_t& button, std::int16_t& shift, float& x, float& y)
{
    mousePress(button, shift, x, y);
}

void BotaoXP2::mouseUp(std::int16_t& button, std::int16_t& shift, float& x, float& y)
{
    m_model.heldDown = false;
    if (button == kLeftButton) {
        m_host.releaseCapture();
        setFlag(Pressed, false);
        m_model.drawingDelayed = false;
        if (m_model.mode == ModeCommand)
            Redraw();
    }
    if (m_events.MouseUp)
        m_events.MouseUp(button, shift, x, y);
    // The button is recorded after the event, so runClick sees the button of this release.
    m_model.lastMouseButton = button;
}

void BotaoXP2::click()
{
    runClick();
}

void BotaoXP2::dblClick()
{
    const Point p = m_host.screenToClient(m_host.cursorPos());
    float x = static_cast<float>(p.x);
    float y = static_cast<float>(p.y);
    // The handler gets a copy, so it cannot change the remembered button.
    std::int16_t copy = m_model.lastMouseButton;
    if (m_events.DoubleClick)
        m_events.DoubleClick(copy);
    std::int16_t button = kLeftButton;
    std::int16_t shift = 0;
    if (m_model.lastMouseButton == kLeftButton) {
        mousePress(button, shift, x, y);
        // The release that follows sets it again; until then no click acts.
        m_model.lastMouseButton = kNoClickButton;
    } else if (m_events.MouseDown) {
        m_events.MouseDown(button, shift, x, y);
    }
}

void BotaoXP2::keyDown(std::int16_t& keyCode, std::int16_t& shift)
{
    // While Pressed is set, repeated space key-downs do nothing, so only the first one presses.
    // The press is drawn hovered, and Hovered is cleared again unless the hover timer runs.
    if (keyCode == kVkSpace) {
        if (!m_model.has(Pressed)) {
            m_model.heldDown = true;
            setFlag(Hovered, true);
            setFlag(Pressed, true);
            Redraw();
            if (!m_model.hoverTimerActive)
                setFlag(Hovered, false);
        }
    } else if (isArrow(keyCode)) {
        const std::int16_t vk = keyCode;
        // Arrows are swallowed and reposted to the container as key-downs with keyboard-like data,
        // and KeyDown is not raised for them.
        keyCode = 0;
        m_host.postMessage(m_containerWindow, host::kWmKeyDown, static_cast<std::uintptr_t>(vk), arrowKeyData(vk));
    }
    if (keyCode != 0 && m_events.KeyDown)
        m_events.KeyDown(keyCode, shift);
}

void BotaoXP2::keyPress(std::int16_t& keyAscii)
{
    if (m_events.KeyPress)
        m_events.KeyPress(keyAscii);
}

void BotaoXP2::keyUp(std::int16_t& keyCode, std::int16_t& shift)
{
    m_model.heldDown = false;
    // The shift key's release is never reported.
    if (keyCode == kVkShift) {
        keyCode = 0;
    } else if (keyCode == kVkSpace) {
        if (m_model.has(Pressed)) {
            // Releasing space counts as a left click, so runClick acts.
            m_model.lastMouseButton = kLeftButton;
            setFlag(Pressed, false);
            if (m_model.mode == ModeCommand) {
                Redraw();
            } else {
                // Outside command mode, KeyUp is raised before the click, and the code is cleared
                // so it is not raised again at the end.
                if (m_events.KeyUp)
                    m_events.KeyUp(keyCode, shift);
                keyCode = 0;
            }
            runClick();
        }
    } else if (isArrow(keyCode)) {
        keyCode = 0;
        // An arrow released on an unset option button selects it.
        if (m_model.mode == ModeOption && !m_model.value) {
            m_model.lastMouseButton = kLeftButton;
            runClick();
        }
    }
    if (keyCode != 0 && m_events.KeyUp)
        m_events.KeyUp(keyCode, shift);
}

void BotaoXP2::accessKeyPress(std::int16_t& keyAscii)
{
    const bool enterOrEsc = keyAscii == kEnter || keyAscii == kEscape;
    // Enter and Escape click only command buttons.
    if (enterOrEsc && m_model.mode > ModeCommand)
        return;
    if (!m_model.has(ShowAsDefault) && !enterOrEsc)
        Redraw();
    m_model.lastMouseButton = kLeftButton;
    runClick();
}

void BotaoXP2::gotFocus()
{
    // Focus selects an unset option button only when no member of its group is set.
    if (m_model.mode == ModeOption && !m_model.value && !OptionToggle(GroupAction::AnySelected)) {
        m_model.lastMouseButton = kLeftButton;
        runClick();
    }
}

void BotaoXP2::ambientChanged(std::string_view name)
{
    // A container that cannot answer an ambient query leaves the button as
    // it was; the next change notification tries again.
    try {
        if (equalsNoCase(name, "DisplayAsDefault")) {
            // The default frame shows only when the container asks for it and the focus rectangle
            // is enabled.
            setFlag(ShowAsDefault, m_host.ambientDisplayAsDefault() && m_model.showFocusRect);
            Redraw();
        } else if (equalsNoCase(name, "BackColor")) {
            m_model.ambientBackColor = resolveColor(m_host.ambientBackColor(), m_host.paintEnvironment().colors);
            // Only the shapes after ShapeParallelogram redraw for a new ambient back colour.
            if (m_model.buttonShape > ShapeParallelogram)
                Redraw();
        }
    } catch (const host::HostError&) {
    }
}

void BotaoXP2::oleCompleteDrag(std::int32_t& effect)
{
    // The OLE notifications pass straight to the user's handlers.
    if (m_events.OLECompleteDrag)
        m_events.OLECompleteDrag(effect);
}

void BotaoXP2::oleDragDrop(host::DataObject& data, std::int32_t& effect, std::int16_t& button, std::int16_t& shift,
                           float& x, float& y)
{
    if (m_events.OLEDragDrop)
        m_events.OLEDragDrop(data, effect, button, shift, x, y);
}

void BotaoXP2::oleDragOver(host::DataObject& data, std::int32_t& effect, std::int16_t& button, std::int16_t& shift,
                           float& x, float& y, std::int16_t& state)
{
    if (m_events.OLEDragOver)
        m_events.OLEDragOver(data, effect, button, shift, x, y, state);
}

void BotaoXP2::oleGiveFeedback(std::int32_t& effect, bool& defaultCursors)
{
    if (m_events.OLEGiveFeedback)
        m_events.OLEGiveFeedback(effect, defaultCursors);
}

void BotaoXP2::oleSetData(host::DataObject& data, std::int16_t& dataFormat)
{
    if (m_events.OLESetData)
        m_events.OLESetData(data, dataFormat);
}

void BotaoXP2::oleStartDrag(host::DataObject& data, std::int32_t& allowedEffects)
{
    if (m_events.OLEStartDrag)
        m_events.OLEStartDrag(data, allowedEffects);
}

BotaoXP2* BotaoXP2::groupMember(std::int32_t i) const
{
    // Null when the entry names no registered control or a control of another class.
    return dynamic_cast<BotaoXP2*>(host::ControlRegistry::find(m_host.windowProp(m_containerWindow, objKey(i))));
}

bool BotaoXP2::OptionToggle(std::int16_t action)
{
    // The registry lives in window properties that any code may change, so
    // an entry that names no button ends the operation quietly, as does a
    // window the host no longer knows.
    try {
        const host::WindowHandle c = m_containerWindow;
        const std::int32_t n = m_host.windowProp(c, "bx_OptCount");
        // A set button first clears every other member, whatever the action; gotFocus calls this
        // only for an unset button, so nothing is cleared there.
        if (m_model.value) {
            for (std::int32_t i = 1; i <= n; ++i) {
                BotaoXP2* b = groupMember(i);
                if (!b)
                    return false;
                if (b != this)
                    b->setValue(false);
            }
        }
        switch (static_cast<GroupAction>(action)) {
        case GroupAction::Add:
            // A new member takes place n + 1 and the count grows by one.
            m_host.setWindowProp(c, "bx_OptCount", n + 1);
            m_host.setWindowProp(c, objKey(n + 1), m_registryId);
            break;
        case GroupAction::Remove:
            for (std::int32_t k = 1; k <= n; ++k) {
                const BotaoXP2* b = groupMember(k);
                if (!b)
                    return false;
                if (b == this) {
                    // Only the first entry naming this button is removed.
                    removeGroupEntry(k, n);
                    break;
                }
            }
            break;
        case GroupAction::AnySelected:
            for (std::int32_t i = 1; i <= n; ++i) {
                const BotaoXP2* b = groupMember(i);
                if (!b)
                    return false;
                // AnySelected returns true at the first set member; every other action returns
                // false.
                if (b->m_model.value)
                    return true;
            }
            break;
        // ClearOthers does only the clearing done above.
        case GroupAction::ClearOthers: break;
        }
    } catch (const host::HostError&) {
    }
    return false;
}

// Entry k of n leaves the registry: the later entries move one place down
// and the count shrinks, disappearing with the last member.
void BotaoXP2::removeGroupEntry(std::int32_t k, std::int32_t n)
{
    const host::WindowHandle c = m_containerWindow;
    // Removing entry 2 of 4 copies entry 3 to 2 and entry 4 to 3, deletes entry 4 and sets the
    // count to 3. Removing the only entry deletes the count as well.
    for (std::int32_t i = k; i < n; ++i)
        m_host.setWindowProp(c, objKey(i), m_host.windowProp(c, objKey(i + 1)));
    m_host.removeWindowProp(c, objKey(n));
    if (n - 1 == 0)
        m_host.removeWindowProp(c, "bx_OptCount");
    else
        m_host.setWindowProp(c, "bx_OptCount", n - 1);
}

// A button that is going away takes its entry out of the registry so that
// no "bx_Obj" entry is left naming it. Unlike leaving option mode, this
// clears nobody's Value: the group simply loses a member.
void BotaoXP2::leaveOptionGroupOnDestruction()
{
    try {
        const host::WindowHandle c = m_containerWindow;
        const std::int32_t n = m_host.windowProp(c, "bx_OptCount");
        for (std::int32_t k = 1; k <= n; ++k) {
            // Raw ids are compared, so the entry is found without resolving it to a button.
            if (m_host.windowProp(c, objKey(k)) == m_registryId) {
                removeGroupEntry(k, n);
                return;
            }
        }
    } catch (const host::HostError&) {
        // A button going away cannot report anything; the container's
        // window is usually already gone too.
    }
}

} // namespace brimora::button
