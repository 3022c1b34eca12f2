#pragma once

#include <string>
#include <string_view>

namespace brimora {

// Windows-1252, the code page of the paint maker's price lists.
std::string cp1252ToUtf8(std::string_view bytes);
// The same, appended to `out` (whose storage is reused from call to call).
void appendCp1252AsUtf8(std::string& out, std::string_view bytes);

// Characters without a Windows-1252 form become '?', as the platform's
// best-fit conversion does for unmapped characters.
std::string utf8ToCp1252(std::string_view utf8);

// True when the bytes form valid UTF-8 (ASCII included).
bool isValidUtf8(std::string_view bytes);
bool isAscii(std::string_view bytes);

} // namespace brimora
