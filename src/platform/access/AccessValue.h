#pragma once

#include "common/Currency.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace brimora::access {

// The column types of the Access format, with the numbers the file uses.
enum class ColumnType : int {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    Guid = 0x0f,
    Numeric = 0x10,
    Complex = 0x12,
};

// What the type is called in messages ("Moeda", "Data/Hora", ...).
std::string_view typeName(ColumnType type);

// An exact decimal: sign, up to 28 digits and their scale.
struct Decimal {
    bool negative = false;
    unsigned __int128 digits = 0;
    int scale = 0;

    // "-1234.5600": every digit of the scale, a point only when there is one.
    std::string toString() const;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

// A date and time of day as Access keeps it, split into the calendar day
// (days from 1899-12-30, negative before it) and the second of that day.
struct DateTime {
    std::int64_t day = 0;
    std::int32_t second = 0;
    // False when the stored value held a fraction of a second, now rounded.
    bool exact = true;

    // "YYYY-MM-DD HH:MM:SS".
    std::string toIso() const;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Bytes kept as they are (OLE objects, binary columns).
struct Blob {
    std::string bytes;
    friend bool operator==(const Blob&, const Blob&) = default;
};

struct Null {
    friend bool operator==(Null, Null) = default;
};

// One value of a row. Text is UTF-8 and may hold NUL characters; a GUID is
// its text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
using Value = std::variant<Null, bool, std::int64_t, double, Currency, Decimal, DateTime, std::string, Blob>;

using Bytes = std::span<const unsigned char>;

// ---- Conversions of raw stored bytes (little-endian, as the file holds them)

// Jet 4 and ACE text: UTF-16LE, or the format's compressed form (a leading
// FF FE, then runs of one-byte characters switched with a zero byte).
std::string unicodeText(Bytes bytes);
// Jet 3 text in its code page (1252 unless the caller knows better).
// Throws std::invalid_argument for a code page the system cannot convert.
std::string codePageText(Bytes bytes, int codePage);

std::int64_t byteValue(Bytes bytes);    // 1 byte, unsigned
std::int64_t integerValue(Bytes bytes); // 2 bytes, signed
std::int64_t longValue(Bytes bytes);    // 4 bytes, signed
Currency currencyValue(Bytes bytes);    // 8 bytes, ten-thousandths
double singleValue(Bytes bytes);        // 4 bytes IEEE
double doubleValue(Bytes bytes);        // 8 bytes IEEE
// 17 bytes: a sign byte, then four 32-bit words, the most significant first.
Decimal decimalValue(Bytes bytes, int scale);
// 8 bytes: a double counting days from 1899-12-30; before that day the
// whole part counts back while the fraction still counts forward into the day.
DateTime dateTimeValue(Bytes bytes);
DateTime dateTimeOfSerial(double serial);
// 16 bytes: the first three groups little-endian, the rest as stored.
std::string guidValue(Bytes bytes);

// The calendar date of a day count from 1899-12-30.
struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};
CivilDate civilDate(std::int64_t day);

} // namespace brimora::access
