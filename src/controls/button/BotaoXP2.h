#pragma once

#include "controls/button/ButtonModel.h"
#include "controls/host/ControlHost.h"
#include "controls/host/HostedControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace brimora::button {

class ButtonPainter;
enum class Resource;

// The button's events. Every argument is passed by reference: a handler may
// change it, and where the button reads it back afterwards (the Button of
// MouseUp, for one) the change counts.
struct ButtonEvents {
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)> MouseDown;
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)> MouseUp;
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)> MouseMove;
    std::function<void(std::int16_t& KeyCode, std::int16_t& Shift)> KeyDown;
    std::function<void(std::int16_t& KeyAscii)> KeyPress;
    std::function<void(std::int16_t& KeyCode, std::int16_t& Shift)> KeyUp;
    std::function<void(bool& OnButton)> MouseOnButton;
    std::function<void()> Click;
    std::function<void(std::int16_t& Button)> DoubleClick;
    std::function<void(std::int32_t& Effect)> OLECompleteDrag;
    std::function<void(host::DataObject& Data, std::int32_t& Effect, std::int16_t& Button, std::int16_t& Shift,
                       float& X, float& Y)>
        OLEDragDrop;
    std::function<void(host::DataObject& Data, std::int32_t& Effect, std::int16_t& Button, std::int16_t& Shift,
                       float& X, float& Y, std::int16_t& State)>
        OLEDragOver;
    std::function<void(std::int32_t& Effect, bool& DefaultCursors)> OLEGiveFeedback;
    std::function<void(host::DataObject& Data, std::int16_t& DataFormat)> OLESetData;
    std::function<void(host::DataObject& Data, std::int32_t& AllowedEffects)> OLEStartDrag;
};

// The owner-drawn push button `Brimora.BotaoXP2`: a command button, check
// box or option button with shaped outlines, gradient faces and hover
// colours. It lives in a ControlHost, which must outlive it.
class BotaoXP2 final : public host::HostedControl {
public:
    static constexpr const char* kTypeName = "Brimora.BotaoXP2";
    static constexpr std::uintptr_t kHoverTimerId = 237;
    static constexpr int kHoverIntervalMs = 50;

    explicit BotaoXP2(host::ControlHost& host);
    ~BotaoXP2() override;
    BotaoXP2(const BotaoXP2&) = delete;
    BotaoXP2& operator=(const BotaoXP2&) = delete;

    ButtonEvents& events() { return m_events; }

    // Properties, in the order of the button's interface.
    std::int32_t ButtonStyle() const { return m_model.buttonStyle; }
    void setButtonStyle(std::int32_t style);
    std::int32_t Mode() const { return m_model.mode; }
    void setMode(std::int32_t mode);
    bool Value() const { return m_model.value; }
    void setValue(bool value);
    const std::string& Caption() const { return m_model.caption; }
    void setCaption(const std::string& caption);
    std::int32_t CaptionAlign() const { return m_model.captionAlign; }
    void setCaptionAlign(std::int32_t align);
    std::int32_t CaptionStyle() const { return m_model.captionStyle; }
    void setCaptionStyle(std::int32_t style);
    std::int32_t ButtonShape() const { return m_model.buttonShape; }
    void setButtonShape(std::int32_t shape);
    host::PicturePtr Picture() const { return m_model.picture; }
    void setPicture(host::PicturePtr picture);
    std::int32_t PictureAlign() const { return m_model.pictureAlign; }
    void setPictureAlign(std::int32_t align);
    bool Enabled() const;
    void setEnabled(bool enabled);
    bool ShowFocusRect() const { return m_model.showFocusRect; }
    void setShowFocusRect(bool show);
    // Makes PicturePixelSize 16 first when it is still 0.
    std::int32_t PictureSize();
    void setPictureSize(std::int32_t size);
    std::int32_t MousePointer() const;
    // Throws the host's HostError for a code the host does not know.
    void setMousePointer(std::int32_t pointer);
    host::PicturePtr MouseIcon() const;
    void setMouseIcon(host::PicturePtr icon);
    raster::FontDesc Font() const;
    void setFont(const raster::FontDesc& font);
    std::int32_t FontStyle() const;
    void setFontStyle(std::int32_t style);
    OleColor ForeColor() const;
    void setForeColor(OleColor color);
    OleColor BackColor() const { return m_model.backColor; }
    void setBackColor(OleColor color);
    OleColor GradientColor() const { return m_model.gradientColor; }
    void setGradientColor(OleColor color);
    std::int32_t GradientMode() const { return m_model.gradientMode; }
    void setGradientMode(std::int32_t mode);
    bool ResetDefaultColors() const { return false; }
    void setResetDefaultColors(bool reset);
    std::int32_t HoverColorLocks() const { return m_model.hoverColorLocks; }
    void setHoverColorLocks(std::int32_t locks);
    OleColor HoverForeColor() const { return m_model.hoverForeColor; }
    void setHoverForeColor(OleColor color);
    OleColor HoverBackColor() const { return m_model.hoverBackColor; }
    void setHoverBackColor(OleColor color);
    raster::DeviceContext* hdc() const { return &m_host.surface(); }
    host::WindowHandle hwnd() const { return m_host.window(); }

    // Methods.
    void Refresh();
    void DelayDrawing(bool delay);

    // Host notifications.
    void initNew() override;
    void readProperties(const host::PropertyBag& bag) override;
    // A load paints the button, and an option button joins its group on
    // every load: it leaves the group first so as not to be there twice.
    void reload(const host::PropertyBag& bag) override;
    void writeProperties(host::PropertyBag& bag) override;
    void resize() override;
    void paint() override;
    void terminate() override;
    void mouseDown(std::int16_t& button, std::int16_t& shift, float& x, float& y) override;
    void mouseUp(std::int16_t& button, std::int16_t& shift, float& x, float& y) override;
    void mouseMove(std::int16_t& button, std::int16_t& shift, float& x, float& y) override;
    void click() override;
    void dblClick() override;
    void keyDown(std::int16_t& keyCode, std::int16_t& shift) override;
    void keyPress(std::int16_t& keyAscii) override;
    void keyUp(std::int16_t& keyCode, std::int16_t& shift) override;
    void accessKeyPress(std::int16_t& keyAscii) override;
    void gotFocus() override;
    void ambientChanged(std::string_view name) override;
    void oleCompleteDrag(std::int32_t& effect) override;
    void oleDragDrop(host::DataObject& data, std::int32_t& effect, std::int16_t& button, std::int16_t& shift, float& x,
                     float& y) override;
    void oleDragOver(host::DataObject& data, std::int32_t& effect, std::int16_t& button, std::int16_t& shift, float& x,
                     float& y, std::int16_t& state) override;
    void oleGiveFeedback(std::int32_t& effect, bool& defaultCursors) override;
    void oleSetData(host::DataObject& data, std::int16_t& dataFormat) override;
    void oleStartDrag(host::DataObject& data, std::int32_t& allowedEffects) override;
    bool canBeDefault() const override { return true; }
    std::string caption() const override { return m_model.caption; }
    // The button lays itself out and paints all of its surface as it
    // finishes reading its bag.
    bool paintsWhenLoaded() const override { return true; }
    bool paintsWholeSurface() const override { return true; }

    // For the hover timer's callback: ends hovering when the window under
    // the cursor is no longer this button's.
    void CheckMouseLeave(std::int32_t timerId);

    // What OptionToggle is asked to do with this button's option group; the
    // numbers are the actions its callers pass.
    enum class GroupAction : std::int16_t { Add = 1, Remove = -1, ClearOthers = 0, AnySelected = 2 };
    // Answers true only for AnySelected when a button of the group is
    // selected; an action number outside GroupAction does nothing more
    // than clearing the others of a selected button.
    bool OptionToggle(std::int16_t action);
    bool OptionToggle(GroupAction action) { return OptionToggle(static_cast<std::int16_t>(action)); }

    // The id under which window properties refer to this button.
    std::int32_t registryId() const { return m_registryId; }
    const ButtonModel& model() const { return m_model; }
    host::WindowHandle ContainerWindow() const { return m_containerWindow; }
    ButtonPainter& painter() { return *m_painter; }
    const ButtonPainter& painter() const { return *m_painter; }
    host::ControlHost& host() { return m_host; }

private:
    void Redraw();
    void mirrorHostValues();
    void setFlag(StateFlag f, bool on);
    void report(std::string_view key) { m_host.propertyChanged(key); }
    void designMessage(const std::string& text, const std::string& title = {});
    bool designMode() const { return m_host.designMode(); }
    bool picturePresent() const;
    void runClick();
    void mousePress(std::int16_t& button, std::int16_t& shift, float& x, float& y);
    void applyAccessKey(const std::string& caption);
    void leaveOptionGroupOnDestruction();
    void removeGroupEntry(std::int32_t k, std::int32_t n);
    // Button i of the container's option group, or null when the entry
    // names no button.
    BotaoXP2* groupMember(std::int32_t i) const;
    void stopHoverTimer();

    // What the painter does, with what it hands back given to the host.
    void prepareResources(Resource what);
    void buildOutline();
    void rebuildSurface();
    void layoutContent();

    host::ControlHost& m_host;
    ButtonModel m_model;
    ButtonEvents m_events;
    std::unique_ptr<ButtonPainter> m_painter;
    host::WindowHandle m_containerWindow = 0;
    std::int32_t m_registryId = 0;
    bool m_terminated = false;
};

// The hover timer's callback of the button module: finds the button through
// the window properties of the window it ticks for and lets it check
// whether the pointer left. `platform` answers the window-property reads.
void HoverTimerProc(host::ControlHost& platform, host::WindowHandle window, std::uint32_t message,
                    std::uintptr_t timerId, std::uint32_t time);

} // namespace brimora::button
