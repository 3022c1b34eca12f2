// The amount reading of the price lists on arbitrary text: any amount it
// gives must read back the same from its own plain form.

#include "FuzzSupport.h"

#include "converter/PriceList.h"

#include <string_view>

using namespace brimora;
using namespace brimora::converter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::optional<Currency> amount = parseMoney(line);
    if (amount) {
        const std::string plain = amount->toString();
        BRIMORA_FUZZ_CHECK(parseMoney(plain) == amount);
    }
    return 0;
}
