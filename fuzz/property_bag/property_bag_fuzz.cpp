// The text form of a control's stored properties on arbitrary text. What
// reads must write back to a text that reads to the same bag.

#include "FuzzSupport.h"

#include "controls/host/HostError.h"
#include "controls/host/PropertyBag.h"

#include <string_view>

using brimora::host::HostError;
using brimora::host::PropertyBag;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PropertyBag bag;
    try {
        bag = PropertyBag::fromText(text);
    } catch (const HostError&) {
        return 0;
    }
    const std::string written = bag.toText();
    PropertyBag again;
    try {
        again = PropertyBag::fromText(written);
    } catch (const HostError&) {
        BRIMORA_FUZZ_CHECK(!"the bag's own text form was refused");
    }
    BRIMORA_FUZZ_CHECK(again.toText() == written);
    for (const std::string& name : bag.names()) {
        try {
            (void)bag.readInt32(name, 0);
        } catch (const HostError&) {
        }
        try {
            (void)bag.readText(name, "");
        } catch (const HostError&) {
        }
    }
    return 0;
}
