#include "platform/dao/Error.h"
#include "platform/dao/Types.h"

#include "common/NoCase.h"

#include <cctype>
#include <string>

namespace brimora::dao {

namespace {

// The subject is added only where the message does not already name it, so
// a missing file is not named twice in one line.
std::string withSubject(const std::string& message, const std::string& subject)
{
    if (subject.empty() || message.find(subject) != std::string::npos)
        return message;
    return message + " [" + subject + "]";
}


std::string upperWord(std::string_view text)
{
    std::string out;
    for (char c : text)
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

} // namespace

Error::Error(Kind kind, const std::string& message, int sqliteCode, std::string subject)
    : Failure(withSubject(message, subject), subject)
    , m_kind(kind)
    , m_sqliteCode(sqliteCode)
{
}

namespace {

// "(19,4)" after the type's name, blanks allowed around each part, and
// nothing but blanks after it.
bool isCurrencyPrecision(std::string_view rest)
{
    std::size_t i = 0;
    auto blanks = [&] {
        while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i])))
            ++i;
    };
    auto take = [&](std::string_view expected) {
        blanks();
        if (rest.substr(i, expected.size()) != expected)
            return false;
        i += expected.size();
        return true;
    };
    if (!(take("(") && take("19") && take(",") && take("4") && take(")")))
        return false;
    blanks();
    return i == rest.size();
}

} // namespace

std::string fileColumnType(int fieldType, bool ignoreCase, int precision, int scale)
{
    switch (fieldType) {
    case dbText: return ignoreCase ? "TEXT COLLATE NOCASE" : "TEXT";
    case dbMemo: return ignoreCase ? "LONGTEXT COLLATE NOCASE" : "LONGTEXT";
    case dbLong: return "INTEGER";
    case dbInteger: return "SMALLINT";
    case dbByte: return "TINYINT";
    case dbBoolean: return "BOOLEAN";
    case dbCurrency: return std::string(kCurrencyDeclaration);
    // The first word names the type for fieldTypeOf; FLOAT gives it SQLite's
    // REAL affinity, so that 2.0 stays a real and is not made an integer.
    case dbSingle: return "SINGLE FLOAT";
    case dbDouble: return "DOUBLE";
    case dbDate: return "DATETIME";
    case dbBinary: return "VARBINARY";
    case dbLongBinary: return "BLOB";
    // NUMERIC affinity keeps a decimal of up to 15 digits as a number, as
    // exactly as it was written (SQLite keeps 15 significant digits when it
    // turns text into a number). A longer one would lose digits that way:
    // TEXT affinity keeps it as its text.
    case dbDecimal:
        if (precision > 0 && precision <= 15)
            return "DECIMAL(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
        if (precision > 0)
            return "DECIMAL TEXT(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
        return "NUMERIC";
    default:
        throw Error(Error::Kind::Usage, "Tipo de campo desconhecido: " + std::to_string(fieldType) + ".");
    }
}

int fieldTypeOf(std::string_view declaredType)
{
    const std::string upper = upperWord(declaredType);
    std::size_t start = 0;
    while (start < upper.size() && std::isspace(static_cast<unsigned char>(upper[start])))
        ++start;
    std::size_t end = start;
    while (end < upper.size() && (std::isalnum(static_cast<unsigned char>(upper[end])) || upper[end] == '_'))
        ++end;
    const std::string word = upper.substr(start, end - start);

    // An amount column is declared NUMERIC(19,4), the exact form the ODBC
    // drivers report as a number; any other NUMERIC or DECIMAL stays a
    // decimal of its own, not taken for money.
    if (word == "NUMERIC" && isCurrencyPrecision(std::string_view(upper).substr(end)))
        return dbCurrency;

    struct Name {
        const char* name;
        int type;
    };
    static constexpr Name names[] = {
        {"TEXT", dbText},
        {"CHAR", dbText},
        {"VARCHAR", dbText},
        {"NVARCHAR", dbText},
        {"NCHAR", dbText},
        {"CHARACTER", dbText},
        {"STRING", dbText},
        {"MEMO", dbText},
        {"LONGTEXT", dbMemo},
        {"CLOB", dbMemo},
        {"CURRENCY", dbCurrency},
        {"MONEY", dbCurrency},
        {"INTEGER", dbLong},
        {"INT", dbLong},
        {"LONG", dbLong},
        {"BIGINT", dbLong},
        {"COUNTER", dbLong},
        {"AUTOINCREMENT", dbLong},
        {"SMALLINT", dbInteger},
        {"SHORT", dbInteger},
        {"BYTE", dbByte},
        {"TINYINT", dbByte},
        {"BIT", dbBoolean},
        {"BOOLEAN", dbBoolean},
        {"YESNO", dbBoolean},
        {"LOGICAL", dbBoolean},
        {"SINGLE", dbSingle},
        {"REAL", dbDouble},
        {"DOUBLE", dbDouble},
        {"FLOAT", dbDouble},
        {"DATE", dbDate},
        {"DATETIME", dbDate},
        {"TIME", dbDate},
        {"TIMESTAMP", dbDate},
        {"BINARY", dbBinary},
        {"VARBINARY", dbBinary},
        {"BLOB", dbLongBinary},
        {"LONGBINARY", dbLongBinary},
        {"OLEOBJECT", dbLongBinary},
        {"DECIMAL", dbDecimal},
        {"NUMERIC", dbDecimal},
    };
    for (const Name& n : names)
        if (word == n.name)
            return n.type;

    // SQLite's own affinity rules for anything else.
    if (upper.find("INT") != std::string::npos)
        return dbLong;
    if (upper.find("CHAR") != std::string::npos || upper.find("CLOB") != std::string::npos
        || upper.find("TEXT") != std::string::npos)
        return dbText;
    if (upper.find("BLOB") != std::string::npos || word.empty())
        return dbLongBinary;
    if (upper.find("REAL") != std::string::npos || upper.find("FLOA") != std::string::npos
        || upper.find("DOUB") != std::string::npos)
        return dbDouble;
    return dbDecimal;
}

// ---- Statement

} // namespace brimora::dao
