#pragma once

#include "common/Currency.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace brimora::dao {

// Field types with the numbers DAO gives them.
inline constexpr int dbBoolean = 1;
inline constexpr int dbByte = 2;
inline constexpr int dbInteger = 3;
inline constexpr int dbLong = 4;
inline constexpr int dbCurrency = 5;
inline constexpr int dbSingle = 6;
inline constexpr int dbDouble = 7;
inline constexpr int dbDate = 8;
inline constexpr int dbBinary = 9;
inline constexpr int dbText = 10;
inline constexpr int dbLongBinary = 11;
inline constexpr int dbMemo = 12;
inline constexpr int dbDecimal = 20;

// Recordset types and update types.
inline constexpr int dbOpenTable = 1;
inline constexpr int dbUpdateRegular = 1;

// The DAO field type of a declared SQL column type: TEXT, CHAR, VARCHAR,
// MEMO are dbText; CURRENCY, MONEY dbCurrency; INTEGER, LONG dbLong; REAL,
// DOUBLE, FLOAT dbDouble; others by their name or SQLite's affinity rules.
// NUMERIC(19,4) alone is dbCurrency; other NUMERIC and DECIMAL dbDecimal.
int fieldTypeOf(std::string_view declaredType);

// How an amount column is declared in a file: SQLite keeps it with NUMERIC
// affinity (whole amounts as integers, others as reals), and the ODBC
// drivers report it as a number, which CURRENCY or MONEY are not.
inline constexpr std::string_view kCurrencyDeclaration = "NUMERIC(19,4)";

// The declaration a column of a field type gets in a file, which
// fieldTypeOf() reads back as the same type (dbByte and dbInteger aside,
// both whole numbers). `ignoreCase` gives a text column the collation
// that compares ASCII letters without case; a decimal of a known
// `precision` and `scale` is declared with them. Throws Usage for an
// unknown type. Database::columnType() gives the one for the engine at hand.
std::string fileColumnType(int fieldType, bool ignoreCase = false, int precision = 0, int scale = 0);

// How both engines keep a field's value, whatever its exact DAO type.
enum class Family { Text, Integer, Currency, Real, Other };

constexpr Family familyOf(int type)
{
    switch (type) {
    case dbText:
    case dbMemo: return Family::Text;
    case dbLong:
    case dbInteger:
    case dbByte: return Family::Integer;
    case dbCurrency: return Family::Currency;
    case dbDouble:
    case dbSingle: return Family::Real;
    default: return Family::Other;
    }
}

struct Null {
    friend bool operator==(Null, Null) = default;
};

// A field value as it passes between the converter and the database.
using Value = std::variant<Null, std::string, std::int64_t, double, Currency>;

} // namespace brimora::dao
