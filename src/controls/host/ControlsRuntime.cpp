/*
 * Tracks the single live runtime in a file-level pointer. The constructor claims it and throws if
 * it is already taken. The destructor releases it only when it holds it.
 */
#include "controls/host/ControlsRuntime.h"

#include <stdexcept>

namespace brimora::host {

namespace {
ControlsRuntime* g_current = nullptr;
} // namespace

ControlsRuntime::ControlsRuntime()
{
    if (g_current)
        throw std::logic_error("a ControlsRuntime exists already; the program makes one");
    g_current = this;
}

ControlsRuntime::~ControlsRuntime()
{
    if (g_current == this)
        g_current = nullptr;
}

ControlsRuntime& ControlsRuntime::current()
{
    if (!g_current)
        throw std::logic_error("no ControlsRuntime: the program makes one before it makes a control");
    return *g_current;
}

bool ControlsRuntime::exists()
{
    return g_current != nullptr;
}

void ControlsRuntime::setSystemColor(int index, RgbColor color)
{
    if (index >= 0 && index < kSystemColorCount)
        m_paint.colors[static_cast<std::size_t>(index)] = RgbColor(color.value() & 0x00FFFFFFu);
}

void ControlsRuntime::reset()
{
    // Only the paint environment is replaced; registered controls, the id counter and the host
    // state are kept.
    m_paint = PaintEnvironment{};
}

} // namespace brimora::host
