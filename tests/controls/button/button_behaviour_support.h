/*
 * Test fixture that builds a BotaoXP2 inside a MemoryHost on a caller-owned MemoryDesktop. The
 * constructor sets design mode, creates and attaches the button, installs logging handlers for
 * every event, then either loads properties from a bag or initialises and resizes a new button.
 * Host reports and the log are cleared last, so tests see only what their own calls cause.
 * events() gives the log without MouseMove lines.
 */
#pragma once

#include "controls/button/BotaoXP2.h"
#include "controls/host/HostError.h"
#include "controls/host/MemoryHost.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace brimora::button::testing {

// A button in a test host on an in-memory desktop, with every event
// written to a log as "Name(args)".
struct HostedButton {
    // The default rect spans 100..191 by 100..121 on the desktop, a 91×21 button; container 0 is
    // passed on to MemoryHost as given.
    HostedButton(host::MemoryDesktop& desk, bool design = false, Rect rect = {100, 100, 191, 121},
                 host::WindowHandle container = 0, bool load = false, const host::PropertyBag& bag = {})
        : host(std::make_unique<host::MemoryHost>(desk, rect, container))
    {
        // Design mode is set before the button exists, so it is already in place when initNew or
        // readProperties runs.
        host->setDesignMode(design);
        button = std::make_unique<BotaoXP2>(*host);
        host->attach(button.get());
        // Handlers are wired before loading so events raised during set-up reach the log; the log
        // is cleared afterwards anyway.
        wire();
        if (load)
            button->readProperties(bag);
        else {
            button->initNew();
            button->resize();
        }
        host->clearReports();
        log.clear();
    }
    // The button is released before the host it was constructed on, so its teardown still finds a
    // live host and desktop.
    ~HostedButton()
    {
        button.reset();
        host.reset();
    }

    void wire()
    {
        auto& e = button->events();
        // Returns one handler per name; all four arguments arrive by reference and are logged as
        // Name(button,shift,x,y), with whole floats printed without decimals, e.g.
        // MouseDown(1,0,10,5).
        auto mouse = [this](const char* name) {
            return [this, name](std::int16_t& b, std::int16_t& s, float& x, float& y) {
                std::ostringstream o;
                o << name << '(' << b << ',' << s << ',' << x << ',' << y << ')';
                log.push_back(o.str());
            };
        };
        e.MouseDown = mouse("MouseDown");
        e.MouseUp = mouse("MouseUp");
        e.MouseMove = mouse("MouseMove");
        // Only the key code is logged, so the shift state of key events never appears in
        // expectations.
        e.KeyDown = [this](std::int16_t& k, std::int16_t&) { log.push_back("KeyDown(" + std::to_string(k) + ")"); };
        e.KeyUp = [this](std::int16_t& k, std::int16_t&) { log.push_back("KeyUp(" + std::to_string(k) + ")"); };
        e.KeyPress = [this](std::int16_t& k) { log.push_back("KeyPress(" + std::to_string(k) + ")"); };
        e.MouseOnButton = [this](bool& on) { log.push_back(on ? "MouseOnButton(True)" : "MouseOnButton(False)"); };
        e.Click = [this] { log.push_back("Click"); };
        e.DoubleClick = [this](std::int16_t& b) { log.push_back("DoubleClick(" + std::to_string(b) + ")"); };
    }

    // Events only, without mouse moves.
    std::vector<std::string> events() const
    {
        std::vector<std::string> out;
        // rfind with position 0 matches only entries that start with "MouseMove".
        for (const auto& s : log)
            if (s.rfind("MouseMove", 0) != 0)
                out.push_back(s);
        return out;
    }

    std::unique_ptr<host::MemoryHost> host;
    std::unique_ptr<BotaoXP2> button;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

} // namespace brimora::button::testing
