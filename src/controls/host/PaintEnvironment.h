#pragma once

#include "common/OleColor.h"
#include "platform/raster/Screen.h"

namespace brimora::host {

// The screen and the system colours a paint is made for. The host hands
// them to the control when it paints; painters draw from them and read no
// process-wide state, so a test paints on any screen by handing another.
struct PaintEnvironment {
    raster::ScreenMetrics screen;
    SystemColors colors = classicSystemColors();
};

} // namespace brimora::host
