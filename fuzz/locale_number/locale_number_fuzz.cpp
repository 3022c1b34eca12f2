// Numbers as the user types them, under locales that differ in their
// separators. The first byte picks the locale. An amount that reads must
// read back the same from the form the program shows it in, and the
// standard format of any number must read back under its locale.

#include "FuzzSupport.h"

#include "converter/LocaleNumbers.h"

#include <array>
#include <cmath>
#include <string_view>

using namespace brimora;
using namespace brimora::converter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::array locales = {
        NumberLocale::forName("pt_BR.UTF-8"), NumberLocale::forName("en_US.UTF-8"),
        NumberLocale::forName("fr_FR.UTF-8"), NumberLocale::forName("de_CH.UTF-8"),
        NumberLocale::forName("pt_PT.UTF-8"), NumberLocale::forName("C"),
    };
    if (size == 0)
        return 0;
    const NumberLocale& locale = locales[data[0] % locales.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (const std::optional<Currency> amount = parseLocaleCurrency(text, locale))
        BRIMORA_FUZZ_CHECK(parseLocaleCurrency(formatAmount(*amount, locale), locale) == amount);

    const std::optional<double> number = parseLocaleNumber(text, locale);
    if (number && std::fabs(*number) < 1e15) {
        const std::string shown = formatStandard(*number, locale);
        BRIMORA_FUZZ_CHECK(parseLocaleNumber(shown, locale).has_value());
        (void)roundStandard(*number);
    }
    return 0;
}
