#pragma once

#include "controls/host/HostedControl.h"

#include <cstdint>
#include <string_view>

namespace brimora::testing {

// A control that does nothing, for tests of what the host side keeps
// about controls (their registry, their ids) rather than of a control.
struct NullControl : host::HostedControl {
    void initNew() override {}
    void readProperties(const host::PropertyBag&) override {}
    void writeProperties(host::PropertyBag&) override {}
    void resize() override {}
    void paint() override {}
    void terminate() override {}
    void mouseDown(std::int16_t&, std::int16_t&, float&, float&) override {}
    void mouseUp(std::int16_t&, std::int16_t&, float&, float&) override {}
    void mouseMove(std::int16_t&, std::int16_t&, float&, float&) override {}
    void click() override {}
    void dblClick() override {}
    void keyDown(std::int16_t&, std::int16_t&) override {}
    void keyPress(std::int16_t&) override {}
    void keyUp(std::int16_t&, std::int16_t&) override {}
    void accessKeyPress(std::int16_t&) override {}
    void ambientChanged(std::string_view) override {}
};

} // namespace brimora::testing
