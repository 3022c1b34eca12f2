#pragma once

#include "platform/raster/Font.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brimora::raster {
class Picture;
}

namespace brimora::host {

using PicturePtr = std::shared_ptr<const raster::Picture>;

// The stored properties of one control instance. Names match without
// regard to case; the entries keep the order in which they were first
// written, so a saved bag reads in the order the control wrote it.
//
// Reading converts between kinds the way a form file's loader would: a
// text holding "12" or "0x8000000F" reads as a number, a number reads as a
// Boolean (non-zero is True), a Boolean reads as -1 or 0, a text reads as a
// font of that face name (or of the text form's font payload) and as the
// picture in the file it names. A value that cannot be converted throws
// HostError ("Type mismatch", "Overflow", or why a picture file failed).
class PropertyBag {
public:
    using Value = std::variant<std::string, std::int16_t, std::int32_t, bool, raster::FontDesc, PicturePtr>;

    bool contains(std::string_view name) const;
    const Value* find(std::string_view name) const;
    // Stores a value unconditionally, replacing one of the same name.
    void set(std::string_view name, Value value);
    void remove(std::string_view name);
    void clear() { m_entries.clear(); }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    // Names as first written, in order.
    std::vector<std::string> names() const;

    std::string readText(std::string_view name, const std::string& def) const;
    std::int16_t readInt16(std::string_view name, std::int16_t def) const;
    std::int32_t readInt32(std::string_view name, std::int32_t def) const;
    bool readBool(std::string_view name, bool def) const;
    raster::FontDesc readFont(std::string_view name, const raster::FontDesc& def) const;
    PicturePtr readPicture(std::string_view name, PicturePtr def) const;

    // Writing with a default: a value equal to the default is not written,
    // and an older value under that name is dropped so the bag reads back
    // the default.
    void writeText(std::string_view name, const std::string& value, const std::string& def);
    void writeInt16(std::string_view name, std::int16_t value, std::int16_t def);
    void writeInt32(std::string_view name, std::int32_t value, std::int32_t def);
    void writeBool(std::string_view name, bool value, bool def);
    // Fonts have no default: always written.
    void writeFont(std::string_view name, const raster::FontDesc& value);
    // No picture is the default: none is not written.
    void writePicture(std::string_view name, const PicturePtr& value);
    // Always written (keys without a default).
    void writeInt32(std::string_view name, std::int32_t value) { set(name, value); }
    void writeBool(std::string_view name, bool value) { set(name, value); }

    // One line per entry: `Name = kind payload`, kinds text, i16, i32,
    // bool, font and picture (the picture's file bytes, base64). Lines that are empty or start with '#' are
    // skipped when reading. fromText throws HostError naming the line of a
    // malformed entry.
    std::string toText() const;
    static PropertyBag fromText(std::string_view text);

    // Parses a number as the form file and the gallery's KEY=VALUE pairs
    // write it: decimal with an optional sign, or 0x hex (a 32-bit hex
    // value above 0x7FFFFFFF wraps, as 0x8000000F does).
    static std::optional<std::int64_t> parseNumber(std::string_view text);

private:
    struct Entry {
        std::string name;
        Value value;
    };
    std::vector<Entry>::iterator lookup(std::string_view name);
    std::vector<Entry>::const_iterator lookup(std::string_view name) const;

    std::vector<Entry> m_entries;
};

} // namespace brimora::host
