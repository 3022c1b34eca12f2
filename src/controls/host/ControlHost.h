#pragma once

#include "controls/host/HostProperties.h"
#include "controls/host/HostServices.h"

namespace brimora::host {

// Everything a control needs of the window or designer holding it: each
// service of HostServices.h and the shared host-held properties. One host
// serves one control instance; the window-level services (timers, window
// properties, cursor, posting) act on whatever window handle they are
// given.
class ControlHost : public ControlAmbient,
                    public ControlSurface,
                    public HostProperties,
                    public ControlInput,
                    public ControlTimers,
                    public ControlDialogs {
protected:
    // Until a control sets its own, the surface's colour is the ambient one.
    OleColor unsetBackColor() const override { return ambientBackColor(); }
    // Setting the colour clears the surface to it.
    void backColorChanged(OleColor color) override
    {
        if (const auto& bitmap = surface().bitmap())
            bitmap->fill(resolveColor(color, paintEnvironment().colors));
    }
};

} // namespace brimora::host
