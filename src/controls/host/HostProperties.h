#pragma once

#include "common/OleColor.h"
#include "controls/host/PropertyBag.h"
#include "platform/raster/Font.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::host {

// Pointer codes a host knows: the standard pointers 0 to 15, and the
// control's own MouseIcon.
inline constexpr std::int16_t kCustomMousePointer = 99;
constexpr bool isKnownMousePointer(std::int16_t code)
{
    return (code >= 0 && code <= 15) || code == kCustomMousePointer;
}

// The properties a host holds for its control, with their checks, kept
// once for every host: a host only hears, through the hooks, of what it
// must show (a colour on its surface, a pointer, access keys).
class HostProperties {
public:
    virtual ~HostProperties() = default;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    raster::FontDesc font() const { return m_font; }
    void setFont(const raster::FontDesc& font) { m_font = font; }
    OleColor foreColor() const { return m_foreColor; }
    void setForeColor(OleColor color) { m_foreColor = color; }
    // The surface's background colour: setting it clears the surface to
    // it, and a surface made anew at another size starts in it. Until a
    // control sets one, a new surface's pixels are the host's matter and
    // the colour reads as the ambient back colour.
    OleColor backColor() const { return m_backColor.value_or(unsetBackColor()); }
    void setBackColor(OleColor color);
    // The colour a control set, none before it sets one.
    const std::optional<OleColor>& heldBackColor() const { return m_backColor; }
    std::int16_t mousePointer() const { return m_mousePointer; }
    // Throws HostError ("Invalid property value") for a code that is not
    // isKnownMousePointer.
    void setMousePointer(std::int16_t code);
    PicturePtr mouseIcon() const { return m_mouseIcon; }
    // Throws HostError for a picture that is neither an icon nor a cursor.
    void setMouseIcon(PicturePtr icon);
    // The characters whose Alt-combinations reach the control as access
    // keys; empty clears them.
    std::string accessKeys() const { return m_accessKeys; }
    void setAccessKeys(const std::string& keys);

    // The control names a stored key that changed; the design is dirty.
    // Hosts that tell others of it extend this.
    virtual void propertyChanged(std::string_view key) { m_reports.emplace_back(key); }
    // The keys reported, in order.
    const std::vector<std::string>& reports() const { return m_reports; }
    void clearReports() { m_reports.clear(); }

protected:
    virtual OleColor unsetBackColor() const = 0;
    virtual void backColorChanged(OleColor) {}
    virtual void pointerChanged() {}
    virtual void accessKeysChanged() {}

private:
    bool m_enabled = true;
    raster::FontDesc m_font;
    OleColor m_foreColor = kSysButtonText;
    std::optional<OleColor> m_backColor;
    std::int16_t m_mousePointer = 0;
    PicturePtr m_mouseIcon;
    std::string m_accessKeys;
    std::vector<std::string> m_reports;
};

} // namespace brimora::host
