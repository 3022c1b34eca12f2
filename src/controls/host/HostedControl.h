#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace brimora::host {

class PropertyBag;

// The data of a drag-and-drop notification; the controls pass it on to
// their events without looking inside.
struct DataObject {
    std::map<std::int16_t, std::string> formats;
};

// Windows mouse-button codes and shift-state bits, as hosts deliver them.
inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;
inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

// What a host tells the control it holds: lifecycle, input, focus and
// ambient changes. Every argument is the host's and may be changed by the
// control's handlers, as with events raised by reference. The host sends no
// input notification while the control's Enabled is False.
class HostedControl {
public:
    virtual ~HostedControl() = default;

    // Lifecycle.
    virtual void initNew() = 0;
    virtual void readProperties(const PropertyBag& bag) = 0;
    virtual void writeProperties(PropertyBag& bag) = 0;
    virtual void resize() = 0;
    virtual void paint() {}
    // Called once before the host lets go of the control (Terminate).
    virtual void terminate() = 0;
    // Loads the control again from a bag, in its place, as a designer's
    // undo does: every property together, the host-held ones included, and
    // the control shown as the bag has it. Each control knows what a second
    // load needs of it; by default the bag is read and the control laid
    // out and painted again.
    virtual void reload(const PropertyBag& bag)
    {
        readProperties(bag);
        resize();
    }

    // Input. A control overrides the notifications it needs; the others
    // are ignored.
    virtual void mouseDown(std::int16_t& /*button*/, std::int16_t& /*shift*/, float& /*x*/, float& /*y*/) {}
    virtual void mouseUp(std::int16_t& /*button*/, std::int16_t& /*shift*/, float& /*x*/, float& /*y*/) {}
    virtual void mouseMove(std::int16_t& /*button*/, std::int16_t& /*shift*/, float& /*x*/, float& /*y*/) {}
    virtual void click() {}
    virtual void dblClick() {}
    virtual void keyDown(std::int16_t& /*keyCode*/, std::int16_t& /*shift*/) {}
    virtual void keyPress(std::int16_t& /*keyAscii*/) {}
    virtual void keyUp(std::int16_t& /*keyCode*/, std::int16_t& /*shift*/) {}
    // The control's access key, or 13/27 when it stands as the default or
    // cancel button.
    virtual void accessKeyPress(std::int16_t& /*keyAscii*/) {}
    virtual void gotFocus() {}
    virtual void lostFocus() {}
    virtual void ambientChanged(std::string_view /*name*/) {}

    // Drag and drop on the control's surface.
    virtual void oleCompleteDrag(std::int32_t& /*effect*/) {}
    virtual void oleDragDrop(DataObject& /*data*/, std::int32_t& /*effect*/, std::int16_t& /*button*/,
                             std::int16_t& /*shift*/, float& /*x*/, float& /*y*/)
    {
    }
    virtual void oleDragOver(DataObject& /*data*/, std::int32_t& /*effect*/, std::int16_t& /*button*/,
                             std::int16_t& /*shift*/, float& /*x*/, float& /*y*/, std::int16_t& /*state*/)
    {
    }
    virtual void oleGiveFeedback(std::int32_t& /*effect*/, bool& /*defaultCursors*/) {}
    virtual void oleSetData(DataObject& /*data*/, std::int16_t& /*dataFormat*/) {}
    virtual void oleStartDrag(DataObject& /*data*/, std::int32_t& /*allowedEffects*/) {}

    // Whether the host may make this control its window's default or
    // cancel button (and deliver Enter and Esc to it).
    virtual bool canBeDefault() const { return false; }

    // The text a designer names the control by in what it tells the user
    // (a button's caption); empty for a control without one.
    virtual std::string caption() const { return {}; }

    // How the control paints, which each control says of itself and a host
    // uses to spare work; none changes what is shown.
    //
    // True for a control whose drawing stays on its surface until it draws
    // again: the host shows the last drawing on every expose and sends no
    // paint notification. False: the control repaints on paint().
    virtual bool persistentSurface() const { return false; }
    // The control ends readProperties with a paint at its size: a host may
    // read the bag onto the real surface and send no first resize, which
    // would only paint it all again.
    virtual bool paintsWhenLoaded() const { return false; }
    // The control paints itself again when its window, shown, gives it the
    // focus: a host starting it in a window not yet shown may hold back
    // its first resize (which paints it) until the window first paints.
    virtual bool paintsWhenShown() const { return false; }
    // The control paints every pixel of its surface when it lays itself
    // out: a new surface need not be filled first.
    virtual bool paintsWholeSurface() const { return false; }
};

} // namespace brimora::host
