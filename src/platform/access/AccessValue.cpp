/*
 * Turns the raw bytes of Access column values into C++ values and UTF-8 text, and gives Portuguese
 * display names for column types. Fixed-width numbers go through littleEndian, which throws
 * std::invalid_argument when given too few bytes. Dates go from a serial day count to a day plus a
 * second of day, and from there to a civil date. Text is decoded either as Access's compressed or
 * plain UTF-16 or through a code page.
 */
#include "platform/access/AccessValue.h"

#include "common/CodePage.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <iconv.h>

namespace brimora::access {

namespace {

// Reads the first size bytes, least significant first, by walking down from the last one; extra
// bytes are ignored. For example, 34 12 with size 2 gives 0x1234.
std::uint64_t littleEndian(Bytes bytes, std::size_t size)
{
    if (bytes.size() < size)
        throw std::invalid_argument("valor curto demais: " + std::to_string(bytes.size()) + " bytes de "
                                    + std::to_string(size));
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

void appendUtf8(std::string& out, char32_t cp)
{
    // Writes one to four bytes depending on the range: U+00E9 becomes C3 A9 and U+20AC becomes E2
    // 82 AC.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(const std::u16string& units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A high surrogate followed by a low one forms a single code point. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

} // namespace

std::string_view typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean: return "Sim/Não";
    case ColumnType::Byte: return "Byte";
    case ColumnType::Integer: return "Inteiro";
    case ColumnType::Long: return "Inteiro Longo";
    case ColumnType::Currency: return "Moeda";
    case ColumnType::Single: return "Simples";
    case ColumnType::Double: return "Duplo";
    case ColumnType::DateTime: return "Data/Hora";
    case ColumnType::Binary: return "Binário";
    case ColumnType::Text: return "Texto";
    case ColumnType::Ole: return "Objeto OLE";
    case ColumnType::Memo: return "Memorando";
    case ColumnType::Guid: return "Código de replicação";
    case ColumnType::Numeric: return "Decimal";
    case ColumnType::Complex: return "Anexo ou valores múltiplos";
    }
    // This is reached only for a value outside the enumeration.
    return "desconhecido";
}

std::string Decimal::toString() const
{
    std::string digitsText;
    unsigned __int128 rest = digits;
    // A do/while is used so that zero still yields "0".
    do {
        digitsText.insert(digitsText.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
        rest /= 10;
    } while (rest != 0);
    if (scale > 0) {
        // Pads with zeros so at least one digit stays before the point. Digits 5 with scale 3
        // become "0005" and then "0.005"; digits 12345 with scale 2 give "123.45".
        if (digitsText.size() <= static_cast<std::size_t>(scale))
            digitsText.insert(0, static_cast<std::size_t>(scale) + 1 - digitsText.size(), '0');
        digitsText.insert(digitsText.size() - static_cast<std::size_t>(scale), ".");
    }
    // No sign is printed for zero, so a negative zero comes out as "0".
    return negative && digits != 0 ? "-" + digitsText : digitsText;
}

CivilDate civilDate(std::int64_t day)
{
    // Days from 1970-01-01, then the proleptic Gregorian calendar's
    // eras of 400 years (146097 days).
    const std::int64_t z = day - 25569 + 719468;
    // This is floor division for negative z, so days before an era's start fall in the previous
    // era.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Traced for day 25569: z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10. That gives
    // month 1, day 1 and year 369 + 1600 + 1 = 1970. Day 0 gives 1899-12-30.
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

std::string DateTime::toIso() const
{
    const CivilDate date = civilDate(day);
    char text[64];
    // second is a second of the day (0..86399) and is split into hours, minutes and seconds, so
    // 45296 prints as 12:34:56.
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(date.year), date.month,
                  date.day, second / 3600, second / 60 % 60, second % 60);
    return text;
}

std::string unicodeText(Bytes bytes)
{
    std::u16string units;
    // A leading FF FE marks compressed text. It starts with one byte per character, and each zero
    // byte switches between that mode and two-byte little-endian units. For example, FF FE 41 42
    // 00 3A 04 gives "AB" followed by U+043A.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bool compressed = true;
        std::size_t i = 2;
        while (i < bytes.size()) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units.push_back(bytes[i]);
                ++i;
            } else if (i + 1 < bytes.size()) {
                units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
                i += 2;
            } else {
                // An odd byte left over in two-byte mode is dropped.
                break;
            }
        }
    } else {
        units.reserve(bytes.size() / 2);
        // This is plain UTF-16LE; a trailing odd byte is ignored.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return utf16ToUtf8(units);
}

std::string codePageText(Bytes bytes, int codePage)
{
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Code page 1252 is converted without iconv. Any other number is looked up in iconv as "CP"
    // plus the number, for example "CP437".
    if (codePage == 1252)
        return cp1252ToUtf8(raw);
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = ::iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::invalid_argument("a página de código " + std::to_string(codePage) + " não é conhecida");
    // Leaves room for 4 output bytes per input byte, plus 4.
    std::string out(raw.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(raw.data());
    std::size_t inLeft = raw.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        // A return other than -1 means all remaining input was converted.
        if (::iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1))
            break;
        // Other errors, such as a full output buffer, end the conversion and keep what has been
        // written so far.
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // A byte the code page leaves undefined: the replacement character.
        const char replacement[] = "\xEF\xBF\xBD";
        if (outLeft < 3)
            break;
        std::memcpy(dst, replacement, 3);
        dst += 3;
        outLeft -= 3;
        // Exactly one input byte is skipped per invalid or incomplete sequence, so a run of n such
        // bytes yields n replacement characters.
        ++in;
        --inLeft;
    }
    ::iconv_close(cd);
    // outLeft is the space iconv did not use, so trimming it leaves only the converted text.
    out.resize(out.size() - outLeft);
    return out;
}

std::int64_t byteValue(Bytes bytes)
{
    // The result is unsigned, in the range 0..255.
    return static_cast<std::int64_t>(littleEndian(bytes, 1));
}

std::int64_t integerValue(Bytes bytes)
{
    // The value is sign-extended through int16, so FF FF gives -1, not 65535.
    return static_cast<std::int16_t>(littleEndian(bytes, 2));
}

std::int64_t longValue(Bytes bytes)
{
    return static_cast<std::int32_t>(littleEndian(bytes, 4));
}

Currency currencyValue(Bytes bytes)
{
    // The eight bytes go to Currency::fromRaw as a signed 64-bit raw value.
    return Currency::fromRaw(static_cast<std::int64_t>(littleEndian(bytes, 8)));
}

double singleValue(Bytes bytes)
{
    // The bits are read as a float and widened to double, which keeps the float's rounding error.
    return std::bit_cast<float>(static_cast<std::uint32_t>(littleEndian(bytes, 4)));
}

double doubleValue(Bytes bytes)
{
    return std::bit_cast<double>(littleEndian(bytes, 8));
}

Decimal decimalValue(Bytes bytes, int scale)
{
    if (bytes.size() < 17)
        throw std::invalid_argument("valor decimal curto demais: " + std::to_string(bytes.size()) + " bytes de 17");
    Decimal value;
    // Byte 0 carries only the sign, in its top bit. Bytes 1..16 hold four 32-bit words, each
    // little-endian, with the first word the most significant; they are shifted into digits in
    // that order.
    value.negative = (bytes[0] & 0x80) != 0;
    for (std::size_t word = 0; word < 4; ++word)
        value.digits = (value.digits << 32) | littleEndian(bytes.subspan(1 + 4 * word, 4), 4);
    value.scale = scale;
    return value;
}

DateTime dateTimeOfSerial(double serial)
{
    // NaN, infinities and serials beyond 1e8 days in either direction are rejected before any
    // integer conversion.
    if (!std::isfinite(serial) || std::fabs(serial) > 1e8)
        throw std::invalid_argument("data fora do intervalo");
    DateTime value;
    const double whole = std::trunc(serial);
    // Whole days truncate toward zero and the fraction is taken as positive. So -1.25 gives day -1
    // at 06:00:00, and 2.5 gives day 2 at 12:00:00.
    const double seconds = std::fabs(serial - whole) * 86400.0;
    double rounded = std::nearbyint(seconds);
    // exact is true when the fraction lands within a millisecond of a whole second.
    value.exact = std::fabs(seconds - rounded) < 0.001;
    value.day = static_cast<std::int64_t>(whole);
    // For example, 0.9999999999 gives 86399.99999 seconds, which rounds to 86400, so the result is
    // day 1 at 00:00:00.
    if (rounded >= 86400.0) {
        // The last instant of a day rounds up into the next calendar day.
        rounded -= 86400.0;
        ++value.day;
    }
    value.second = static_cast<std::int32_t>(rounded);
    return value;
}

DateTime dateTimeValue(Bytes bytes)
{
    return dateTimeOfSerial(doubleValue(bytes));
}

std::string guidValue(Bytes bytes)
{
    if (bytes.size() < 16)
        throw std::invalid_argument("código de replicação curto demais");
    // The first three groups are little-endian numbers, and the last eight bytes are printed in
    // stored order, upper-case, inside braces. That makes 38 characters, which fit the 40-byte
    // buffer.
    const std::uint64_t a = littleEndian(bytes.subspan(0, 4), 4);
    const std::uint64_t b = littleEndian(bytes.subspan(4, 2), 2);
    const std::uint64_t c = littleEndian(bytes.subspan(6, 2), 2);
    char text[40];
    std::snprintf(text, sizeof text, "{%08llX-%04llX-%04llX-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long long>(a), static_cast<unsigned long long>(b),
                  static_cast<unsigned long long>(c), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13],
                  bytes[14], bytes[15]);
    return text;
}

} // namespace brimora::access
