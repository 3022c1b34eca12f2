#pragma once

#include "controls/host/ControlHost.h"
#include "controls/host/HostedControl.h"

#include <cstdint>

namespace brimora::host {

// The rules by which a host hands input to its control, the same for every
// host so that what the in-memory host proves is what the Qt host ships:
// - nothing reaches a control whose Enabled is False (losing the focus
//   excepted, which the control must always hear of);
// - a pointer event reaches the control when the pointer is over its
//   window, when the control holds the mouse capture, or, for moves and
//   releases, while a button pressed on the control is still down;
// - a click follows a release over the control of a press that began on
//   it, but not the release that ends a double click;
// - access keys arrive as the lower-case code of their letter.
// Each method answers whether the control was told.
class InputRouter {
public:
    explicit InputRouter(const ControlHost& host) : m_host(host) {}

    void attach(HostedControl* control);
    HostedControl* control() const { return m_control; }

    // `over`: the pointer is over the control's window, its shape included.
    bool press(std::int16_t button, std::int16_t shift, float x, float y, bool over);
    bool release(std::int16_t button, std::int16_t shift, float x, float y, bool over);
    bool move(std::int16_t buttons, std::int16_t shift, float x, float y, bool over);
    // The second press of a double click, which stands in for its press.
    bool doubleClick(bool over);

    bool keyDown(std::int16_t keyCode, std::int16_t shift);
    bool keyPress(std::int16_t keyAscii);
    bool keyUp(std::int16_t keyCode, std::int16_t shift);
    // A character of the control's access keys, pressed with Alt.
    bool accessKey(char32_t character);
    // Enter (13) or Esc (27) for a control that stands as the window's
    // default or cancel button.
    bool defaultKey(std::int16_t code);

    bool focusIn();
    void focusOut();

    // The control's window can no longer take input (a modal dialog or
    // page came over it): a press begun on the control ends as a release
    // outside it, and a control holding the capture hears a move outside,
    // so that it lets go and puts its pressed and hover looks right.
    void cancelMode();

private:
    bool accepts() const { return m_control && m_host.enabled(); }
    bool captured() const { return m_host.window() != 0 && m_host.captureWindow() == m_host.window(); }

    const ControlHost& m_host;
    HostedControl* m_control = nullptr;
    bool m_pressedHere = false;
    bool m_afterDoubleClick = false;
};

// The code an access key reaches its control with: letters in lower case.
std::int16_t accessKeyCode(char32_t character);

// Whether a character is one of a control's access keys (UTF-8 text),
// without regard to case.
bool isAccessKey(const std::string& keys, char32_t character);

// How an arrow key posted to a container moves the focus among its
// controls: +1 to the next, -1 to the previous, 0 for any other key.
int focusStepForKey(int virtualKey);

} // namespace brimora::host
