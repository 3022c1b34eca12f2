/*
 * Builds JSON text into one string through chained calls. Each begin call pushes an entry onto
 * m_first and each end call pops it. separate writes a comma before every value except the first
 * in its container. A key sets m_afterKey, so its value follows the colon with no comma. Callers
 * must pair each begin with its end and give every object member a key first.
 */
#include "app/JsonWriter.h"

#include <charconv>
#include <cmath>

#include <cstdio>

namespace brimora::app {

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // For example, E0 80 is refused because E0 needs A0 to BF next, ED A0 because it would encode
    // a surrogate, and F4 90 because it lies beyond U+10FFFF. C0 and C1 never start a sequence.
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused too.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

void JsonWriter::separate()
{
    // The value right after a key takes no comma, and the flag is spent on it.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // At top level the stack is empty, so nothing is written between top-level values.
    if (!m_first.empty()) {
        if (!m_first.back())
            m_out += ',';
        m_first.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject()
{
    separate();
    m_out += '{';
    m_first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    m_out += '}';
    m_first.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    separate();
    m_out += '[';
    m_first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    m_out += ']';
    m_first.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    // The key goes through string, which also writes the comma that separates it from the previous
    // member.
    string(name);
    m_out += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text)
{
    separate();
    m_out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    m_out += escaped;
                } else {
                    m_out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        if (const std::size_t length = sequenceLength(text, i)) {
            m_out.append(text.substr(i, length));
            i += length;
        } else {
            m_out += "\\ufffd";
            ++i;
        }
    }
    m_out += '"';
    return *this;
}

JsonWriter& JsonWriter::number(std::int64_t value)
{
    separate();
    m_out += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::decimal(double value)
{
    separate();
    // JSON has no NaN or infinity, so those values are written as null.
    if (!std::isfinite(value)) {
        m_out += "null";
        return *this;
    }
    // The shortest text that reads back as the same number, written out
    // in full where that is no longer ("50", not "5e+01").
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value)
{
    separate();
    m_out += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null()
{
    separate();
    m_out += "null";
    return *this;
}

JsonWriter& JsonWriter::optionalString(const std::optional<std::string>& text)
{
    return text ? string(*text) : null();
}

} // namespace brimora::app
