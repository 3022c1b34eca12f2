/*
 * Setters for host-held properties that check the value, store it, and then call the protected
 * hook a host overrides to show the change.
 */
#include "controls/host/HostProperties.h"

#include "controls/host/HostError.h"
#include "platform/raster/Picture.h"

namespace brimora::host {

void HostProperties::setBackColor(OleColor color)
{
    m_backColor = color;
    backColorChanged(color);
}

void HostProperties::setMousePointer(std::int16_t code)
{
    // A bad code throws before anything is stored, so the old pointer stays and no hook runs.
    if (!isKnownMousePointer(code))
        throw HostError("Invalid property value");
    m_mousePointer = code;
    pointerChanged();
}

void HostProperties::setMouseIcon(PicturePtr icon)
{
    // A null picture passes and clears the icon; any other picture must be of the Icon type.
    if (icon && icon->type() != raster::PictureType::Icon)
        throw HostError("Invalid picture");
    m_mouseIcon = std::move(icon);
    // The pointer and the icon share one hook, since either changes the cursor shown.
    pointerChanged();
}

void HostProperties::setAccessKeys(const std::string& keys)
{
    m_accessKeys = keys;
    accessKeysChanged();
}

} // namespace brimora::host
