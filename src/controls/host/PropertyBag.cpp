/*
 * Keeps named values in the order they were first set, with names matched without regard to case,
 * and converts between the stored kinds when they are read: text, 16- and 32-bit integers,
 * booleans, fonts and pictures. Readers return the caller's default when a name is absent, and
 * throw HostError with "Type mismatch" or "Overflow" when a value cannot become the asked type.
 * Writers remove an entry whose value equals the default, so only changed values are kept. toText
 * and fromText turn the whole bag into lines of the form "name = kind payload" and back.
 */
#include "controls/host/PropertyBag.h"

#include "common/NoCase.h"
#include "controls/host/HostError.h"
#include "platform/raster/Picture.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <sstream>

namespace brimora::host {

namespace {

// Every failed conversion throws this one message, so callers cannot tell which kind was found.
[[noreturn]] void typeMismatch()
{
    throw HostError("Type mismatch");
}

// Text goes through parseNumber first and only then through the words True (-1) and False (0),
// matched without regard to case; so "0x10" gives 16 and "true" gives -1. A bool gives -1 or 0,
// and fonts and pictures are a mismatch.
std::int64_t asNumber(const PropertyBag::Value& v)
{
    if (auto* s = std::get_if<std::string>(&v)) {
        auto n = PropertyBag::parseNumber(*s);
        if (!n) {
            if (equalsNoCase(*s, "True"))
                return -1;
            if (equalsNoCase(*s, "False"))
                return 0;
            typeMismatch();
        }
        return *n;
    }
    if (auto* i = std::get_if<std::int16_t>(&v))
        return *i;
    if (auto* i = std::get_if<std::int32_t>(&v))
        return *i;
    if (auto* b = std::get_if<bool>(&v))
        return *b ? -1 : 0;
    typeMismatch();
}

// Out-of-range values throw instead of wrapping: 40000 read as std::int16_t throws "Overflow".
template <typename Int>
Int narrow(std::int64_t n)
{
    if (n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max())
        throw HostError("Overflow");
    return static_cast<Int>(n);
}

// Produces the quoted form that unquote reads back. Quote and backslash are escaped, newline,
// return and tab get letter escapes, and other control bytes and DEL become \xHH. Bytes of 0x80
// and above are copied unchanged, so UTF-8 text passes through.
std::string quote(std::string_view s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

// Reads a quoted text at the start of `in`, advancing past it.
std::optional<std::string> unquote(std::string_view& in)
{
    // `in` is advanced only on success; every failing path returns nullopt with `in` untouched.
    if (in.empty() || in.front() != '"')
        return std::nullopt;
    std::string out;
    std::size_t i = 1;
    while (i < in.size()) {
        char c = in[i++];
        if (c == '"') {
            in.remove_prefix(i);
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape and is rejected.
        if (i >= in.size())
            return std::nullopt;
        char e = in[i++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        // Exactly two hex digits are required: from_chars must consume both. "\x4" followed by the
        // closing quote fails because only one digit is read.
        case 'x': {
            if (i + 2 > in.size())
                return std::nullopt;
            unsigned v = 0;
            auto r = std::from_chars(in.data() + i, in.data() + i + 2, v, 16);
            if (r.ptr != in.data() + i + 2)
                return std::nullopt;
            out += static_cast<char>(v);
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    // Input ended before a closing quote.
    return std::nullopt;
}

std::string_view trim(std::string_view s)
{
    // The cast to unsigned char keeps isspace defined for bytes above 0x7F.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string formatPoints(double points)
{
    char buf[32];
    // Four significant digits: 8.25 stays "8.25", but 12.375 is written as "12.38".
    std::snprintf(buf, sizeof buf, "%.4g", points);
    return buf;
}

} // namespace

std::optional<std::int64_t> PropertyBag::parseNumber(std::string_view text)
{
    // Takes surrounding spaces, an optional sign, and then decimal digits or 0x/0X hex. Anything
    // left after the digits makes the result nullopt.
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t v = 0;
    // The size test needs at least one digit after the prefix. "0x" alone is read as decimal,
    // where the x is left over and fails.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    auto r = std::from_chars(first, last, v, hex ? 16 : 10);
    if (r.ec != std::errc() || r.ptr != last)
        return std::nullopt;
    std::int64_t n;
    if (hex) {
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
        // Hex is limited to 32 bits and read as a signed 32-bit pattern: "0xFFFFFFFF" gives -1 and
        // "0x80000000" gives -2147483648.
        n = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    } else {
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        n = static_cast<std::int64_t>(v);
    }
    // The sign is applied after the hex reinterpretation, so "-0xFFFFFFFF" gives 1.
    return negative ? -n : n;
}

std::vector<PropertyBag::Entry>::iterator PropertyBag::lookup(std::string_view name)
{
    // Linear search, first match wins. set never adds a second spelling of an existing name, so
    // there is at most one match.
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return equalsNoCase(e.name, name); });
}

std::vector<PropertyBag::Entry>::const_iterator PropertyBag::lookup(std::string_view name) const
{
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return equalsNoCase(e.name, name); });
}

bool PropertyBag::contains(std::string_view name) const
{
    return lookup(name) != m_entries.end();
}

const PropertyBag::Value* PropertyBag::find(std::string_view name) const
{
    auto it = lookup(name);
    return it == m_entries.end() ? nullptr : &it->value;
}

void PropertyBag::set(std::string_view name, Value value)
{
    // An existing entry keeps its position and its first spelling and only takes the new value.
    // New names go at the end, which fixes the order toText writes.
    auto it = lookup(name);
    if (it != m_entries.end())
        it->value = std::move(value);
    else
        m_entries.push_back({std::string(name), std::move(value)});
}

void PropertyBag::remove(std::string_view name)
{
    auto it = lookup(name);
    if (it != m_entries.end())
        m_entries.erase(it);
}

std::vector<std::string> PropertyBag::names() const
{
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries)
        out.push_back(e.name);
    return out;
}

std::string PropertyBag::readText(std::string_view name, const std::string& def) const
{
    const Value* v = find(name);
    if (!v)
        return def;
    // Integers come back in decimal and booleans as "True"/"False". A font yields only its face
    // name, and a picture is a mismatch.
    if (auto* s = std::get_if<std::string>(v))
        return *s;
    if (auto* b = std::get_if<bool>(v))
        return *b ? "True" : "False";
    if (std::holds_alternative<std::int16_t>(*v) || std::holds_alternative<std::int32_t>(*v))
        return std::to_string(asNumber(*v));
    if (auto* f = std::get_if<raster::FontDesc>(v))
        return f->name;
    typeMismatch();
}

std::int16_t PropertyBag::readInt16(std::string_view name, std::int16_t def) const
{
    const Value* v = find(name);
    // Text is accepted too: "True" reads as -1, and "40000" throws "Overflow".
    return v ? narrow<std::int16_t>(asNumber(*v)) : def;
}

std::int32_t PropertyBag::readInt32(std::string_view name, std::int32_t def) const
{
    const Value* v = find(name);
    if (!v)
        return def;
    // Colours are written as unsigned hex more often than not.
    std::int64_t n = asNumber(*v);
    // This covers decimal text above the signed range; hex text was already wrapped by
    // parseNumber. For example, "4278190080" (0xFF000000) reads as -16777216.
    if (n > std::numeric_limits<std::int32_t>::max() && n <= 0xFFFFFFFFll)
        n = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    return narrow<std::int32_t>(n);
}

bool PropertyBag::readBool(std::string_view name, bool def) const
{
    const Value* v = find(name);
    // Any nonzero number is true. "0" and "False" are false, while text such as "yes" throws a
    // mismatch.
    return v ? asNumber(*v) != 0 : def;
}

raster::FontDesc PropertyBag::readFont(std::string_view name, const raster::FontDesc& def) const
{
    const Value* v = find(name);
    if (!v)
        return def;
    if (auto* f = std::get_if<raster::FontDesc>(v))
        return *f;
    // Unlike fromText, every field after the quoted face is optional. The size comes first, then a
    // weight that also sets bold when it is 600 or more, then four 0/1 flags that override that
    // bold. "\"Arial\" 10 700" gives Arial at 10 points, weight 700, bold, with italic and the
    // other fields taken from def.
    if (auto* s = std::get_if<std::string>(v)) {
        // A font typed as text: a bare face name, or the text form's payload.
        std::string_view text = trim(*s);
        // Starts from def, so fields the text omits keep the caller's values.
        raster::FontDesc f = def;
        if (text.empty())
            typeMismatch();
        if (text.front() != '"') {
            f.name = std::string(text);
            return f;
        }
        auto face = unquote(text);
        if (!face)
            typeMismatch();
        f.name = *face;
        std::istringstream in{std::string(text)};
        double points = 0;
        if (in >> points)
            f.pointSize = points;
        int weight = 0;
        if (in >> weight) {
            f.weight = weight;
            f.bold = weight >= 600;
        }
        std::string flags;
        if (in >> flags) {
            if (flags.size() != 4 || flags.find_first_not_of("01") != std::string::npos)
                typeMismatch();
            f.bold = flags[0] == '1';
            f.italic = flags[1] == '1';
            f.underline = flags[2] == '1';
            f.strikethrough = flags[3] == '1';
        }
        return f;
    }
    typeMismatch();
}

PicturePtr PropertyBag::readPicture(std::string_view name, PicturePtr def) const
{
    const Value* v = find(name);
    if (!v)
        return def;
    if (auto* p = std::get_if<PicturePtr>(v))
        return *p;
    if (auto* s = std::get_if<std::string>(v)) {
        // A picture typed as text names its file.
        if (s->empty())
            return nullptr;
        auto loaded = raster::Picture::loadFile(*s);
        // The load failure's reason is carried into the HostError message together with the file
        // name.
        if (!loaded)
            throw HostError("Cannot load the picture \"" + *s + "\": " + loaded.failure().why());
        return *loaded;
    }
    typeMismatch();
}

void PropertyBag::writeText(std::string_view name, const std::string& value, const std::string& def)
{
    // Writing the default removes the entry, so reading back with the same default restores the
    // value.
    if (value == def)
        remove(name);
    else
        set(name, value);
}

void PropertyBag::writeInt16(std::string_view name, std::int16_t value, std::int16_t def)
{
    if (value == def)
        remove(name);
    else
        set(name, value);
}

void PropertyBag::writeInt32(std::string_view name, std::int32_t value, std::int32_t def)
{
    if (value == def)
        remove(name);
    else
        set(name, value);
}

void PropertyBag::writeBool(std::string_view name, bool value, bool def)
{
    if (value == def)
        remove(name);
    else
        set(name, value);
}

// Fonts are always stored; there is no default to compare with.
void PropertyBag::writeFont(std::string_view name, const raster::FontDesc& value)
{
    set(name, value);
}

void PropertyBag::writePicture(std::string_view name, const PicturePtr& value)
{
    // A null picture removes the entry, so a later readPicture returns the caller's default, not
    // null.
    if (!value)
        remove(name);
    else
        set(name, value);
}

std::string PropertyBag::toText() const
{
    // Writes one line per entry in stored order. Text is quoted, and a picture is the base64 of
    // its saveMemory bytes or "none".
    std::ostringstream out;
    for (const auto& e : m_entries) {
        out << e.name << " = ";
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    out << "text " << quote(v);
                } else if constexpr (std::is_same_v<T, std::int16_t>) {
                    out << "i16 " << v;
                } else if constexpr (std::is_same_v<T, std::int32_t>) {
                    out << "i32 " << v;
                } else if constexpr (std::is_same_v<T, bool>) {
                    out << "bool " << (v ? "True" : "False");
                } else if constexpr (std::is_same_v<T, raster::FontDesc>) {
                    // The four flags stream as 1/0 digits, in the order bold, italic, underline,
                    // strikethrough, which is the layout fromText and readFont expect.
                    out << "font " << quote(v.name) << ' ' << formatPoints(v.pointSize) << ' ' << v.weight << ' '
                        << v.bold << v.italic << v.underline << v.strikethrough;
                } else {
                    // The last remaining alternative is the picture pointer.
                    if (!v) {
                        out << "picture none";
                    } else {
                        auto bytes = v->saveMemory();
                        QByteArray raw(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size()));
                        out << "picture " << raw.toBase64().toStdString();
                    }
                }
            },
            e.value);
        out << '\n';
    }
    return out.str();
}

// Lines are split on '\n' and trimmed, and blank lines and lines starting with '#' are skipped.
// Any malformed line throws a HostError with its 1-based number, counting skipped lines. A name
// repeated in any case overwrites the earlier value but keeps the first position.
PropertyBag PropertyBag::fromText(std::string_view text)
{
    PropertyBag bag;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        line = trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        auto bad = [&]() -> HostError {
            return HostError("Property bag line " + std::to_string(lineNo) + ": cannot read \"" + std::string(line)
                             + "\"");
        };
        auto eq = line.find('=');
        if (eq == std::string_view::npos)
            throw bad();
        std::string_view name = trim(line.substr(0, eq));
        std::string_view rest = trim(line.substr(eq + 1));
        auto sp = rest.find(' ');
        std::string_view kind = rest.substr(0, sp);
        // With no space after the kind the payload is empty, so "x = text" fails when the quote is
        // read.
        std::string_view payload = sp == std::string_view::npos ? std::string_view{} : trim(rest.substr(sp + 1));
        if (name.empty())
            throw bad();
        if (kind == "text") {
            auto s = unquote(payload);
            // Nothing may follow the closing quote.
            if (!s || !trim(payload).empty())
                throw bad();
            bag.set(name, *s);
        } else if (kind == "i16" || kind == "i32") {
            auto n = parseNumber(payload);
            if (!n)
                throw bad();
            if (kind == "i16") {
                // Hex text is range-checked after parseNumber's 32-bit reinterpretation, so "i32
                // 0xFFFFFFFF" is accepted as -1, while "i16 0xFFFF" is 65535 and is rejected.
                if (*n < -32768 || *n > 32767)
                    throw bad();
                bag.set(name, static_cast<std::int16_t>(*n));
            } else {
                if (*n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())
                    throw bad();
                bag.set(name, static_cast<std::int32_t>(*n));
            }
        } else if (kind == "bool") {
            // Only the exact words True and False are accepted here, unlike the case-insensitive
            // reading in asNumber.
            if (payload == "True")
                bag.set(name, true);
            else if (payload == "False")
                bag.set(name, false);
            else
                throw bad();
        } else if (kind == "font") {
            raster::FontDesc f;
            auto s = unquote(payload);
            if (!s)
                throw bad();
            f.name = *s;
            std::istringstream in{std::string(payload)};
            std::string flags;
            // Size, weight and a four-digit 0/1 flag string are all required here, unlike in
            // readFont.
            if (!(in >> f.pointSize >> f.weight >> flags) || flags.size() != 4
                || flags.find_first_not_of("01") != std::string::npos)
                throw bad();
            f.bold = flags[0] == '1';
            f.italic = flags[1] == '1';
            f.underline = flags[2] == '1';
            f.strikethrough = flags[3] == '1';
            bag.set(name, f);
        } else if (kind == "picture") {
            if (payload == "none") {
                // "none" stores a present entry holding a null picture, which readPicture returns
                // as null rather than the default.
                bag.set(name, PicturePtr{});
            } else {
                QByteArray raw =
                    QByteArray::fromBase64(QByteArray(payload.data(), static_cast<qsizetype>(payload.size())));
                auto loaded = raster::Picture::loadMemory(std::span<const std::uint8_t>(
                    reinterpret_cast<const std::uint8_t*>(raw.constData()), static_cast<std::size_t>(raw.size())));
                // Payload bytes that do not load as a picture make the line unreadable.
                if (!loaded)
                    throw bad();
                bag.set(name, *loaded);
            }
        } else {
            // An unknown kind word rejects the line.
            throw bad();
        }
    }
    return bag;
}

} // namespace brimora::host
