#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::app {

// A JSON document written in order, with the keys as given: what `--json`
// prints, one document a run. Text that is not valid UTF-8 (a path in
// another code page) keeps its valid parts; each byte that is not gets
// U+FFFD, so the document always parses.
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view text);
    JsonWriter& number(std::int64_t value);
    // A number with a fraction, as few digits as read back the same.
    JsonWriter& decimal(double value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    // A string, or null when there is none.
    JsonWriter& optionalString(const std::optional<std::string>& text);

    // The document with a final line end.
    std::string document() const { return m_out + "\n"; }

private:
    void separate();

    std::string m_out;
    std::vector<bool> m_first; // per open object or array: nothing written in it yet
    bool m_afterKey = false;
};

} // namespace brimora::app
