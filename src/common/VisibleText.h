#pragma once

#include <string>
#include <string_view>

namespace brimora {

// The text with every control character written out as an escape, so that
// text that came from a file can be shown on a terminal or in a message
// without acting on it: C0 controls and DEL as "\x1B", C1 controls (UTF-8
// U+0080 to U+009F) as "\u009B", and a backslash that starts such a form
// doubled, so that the escape cannot be forged. Everything else unchanged.
std::string visibleText(std::string_view text);

} // namespace brimora
