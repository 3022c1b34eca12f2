#pragma once

#include "controls/host/MemoryHost.h"
#include "controls/host/PropertyBag.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "platform/raster/Bitmap.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace brimora::tabstrip::testing {

using Log = std::vector<std::string>;

// An in-memory host that writes what the control asks of it into the same
// log as the control's events, so their order can be checked: "report:Key"
// for a change report and "paint" for the refresh that ends every paint.
class RecordingHost : public host::MemoryHost {
public:
    RecordingHost(host::MemoryDesktop& desk, const Rect& rect, Log& log) : MemoryHost(desk, rect), m_log(log) {}
    void propertyChanged(std::string_view key) override
    {
        m_log.push_back("report:" + std::string(key));
        MemoryHost::propertyChanged(key);
    }
    void refresh() override
    {
        m_log.push_back("paint");
        MemoryHost::refresh();
    }

private:
    Log& m_log;
};

// A tab strip at (100, 100) of the given size in a recording host, with
// every event logged as "Name(args)". Nothing is logged from the set-up.
struct HostedStrip {
    explicit HostedStrip(int width = 367, int height = 230)
        : host(std::make_unique<RecordingHost>(desk, Rect{100, 100, 100 + width, 100 + height}, log))
    {
        strip = std::make_unique<xpTarvelTab>(*host);
        host->attach(strip.get());
        wire();
    }
    ~HostedStrip()
    {
        host->attach(nullptr);
        strip.reset();
        host.reset();
    }

    // A new instance, sized (which paints).
    HostedStrip& fresh()
    {
        strip->initNew();
        strip->resize();
        clear();
        return *this;
    }
    // Loaded from a bag, then sized, as a host starts a saved control.
    HostedStrip& load(const host::PropertyBag& bag)
    {
        strip->readProperties(bag);
        strip->resize();
        clear();
        return *this;
    }
    void clear()
    {
        log.clear();
        host->clearReports();
    }

    void wire()
    {
        auto& e = strip->events();
        e.TabPressed = [this](std::int16_t& previous) {
            log.push_back("TabPressed(" + std::to_string(previous)
                          + ") selected=" + std::to_string(strip->SelectedTab()));
        };
        auto mouse = [this](const char* name) {
            return [this, name](std::int16_t& b, std::int16_t& s, float& x, float& y) {
                std::ostringstream o;
                o << name << '(' << b << ',' << s << ',' << x << ',' << y << ')';
                log.push_back(o.str());
            };
        };
        e.MouseIn = mouse("MouseIn");
        e.MouseOut = mouse("MouseOut");
        e.MouseDown = mouse("MouseDown");
        e.MouseUp = mouse("MouseUp");
    }

    // The log without the given entries.
    Log without(const std::string& prefix) const
    {
        Log out;
        for (const auto& s : log)
            if (s.rfind(prefix, 0) != 0)
                out.push_back(s);
        return out;
    }
    int count(const std::string& entry) const
    {
        int n = 0;
        for (const auto& s : log)
            n += s == entry;
        return n;
    }

    const raster::Bitmap& pixels() const { return host->surfaceBitmap(); }
    RgbColor at(int x, int y) const { return pixels().pixel(x, y); }

    host::MemoryDesktop desk;
    Log log;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<xpTarvelTab> strip;
};

// The window's strip: two tabs of 80 pixels, 22 high, white, as the
// converter window stores it.
inline host::PropertyBag windowBag(std::int32_t selected = 1)
{
    host::PropertyBag bag;
    bag.set("TabHeight", std::int32_t{22});
    bag.set("BackColor", std::int32_t{0x00FFFFFF});
    bag.set("ForeColorActive", std::int32_t{0x00985038});
    bag.set("FrameColor", std::int32_t{0x00A0A098});
    bag.set("SelectedTab", selected);
    bag.set("NumberOfTabs", std::int32_t{2});
    bag.set("TabWidth1", std::int32_t{80});
    bag.set("TabText1", std::string("I&mportação"));
    bag.set("TabWidth2", std::int32_t{80});
    bag.set("TabText2", std::string("&Embalagens"));
    return bag;
}

using brimora::testing::keepImageOnFailure;
using brimora::testing::samePicture;

} // namespace brimora::tabstrip::testing
