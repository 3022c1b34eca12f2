#pragma once

#include <string>
#include <string_view>

namespace brimora::converter {

// A path as a text box shows it: the path itself when it is UTF-8 text,
// and otherwise with every byte that is not (and every control character)
// written as "\xFF", so that nothing is silently swapped for U+FFFD.
std::string pathForDisplay(std::string_view bytes);

// The bytes of a path that a text box shows. A file system name need not be
// text: while the box still shows what it was given, the path is the bytes
// it was given, so the very file they name is opened; text the user typed
// is the path as typed.
class PathText {
public:
    void load(std::string bytes);
    const std::string& shown() const { return m_shown; }
    std::string path(std::string_view boxText) const;

private:
    std::string m_bytes;
    std::string m_shown;
};

} // namespace brimora::converter
