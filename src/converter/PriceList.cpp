/*
 * Turns the lines of a price list into product records. readRecord pulls a fixed number of lines
 * from a PriceListFile through readRecordLine and hands each line to a per-list callback that
 * stores it in a RegistroProduto. Only the first failure is noted in a RecordRead; the record's
 * remaining lines are still consumed but no longer stored. Amounts go through parseMoney, which
 * tries an exact integer reading of the common form before the general one. The public readers
 * fill a scratch record and move it into the caller's record only when the read is Ok, and
 * describe renders a RecordRead as Portuguese text.
 */
#include "converter/PriceList.h"

#include <array>
#include <utility>

namespace brimora::converter {

// Keeps the characters '0' to '9' and drops everything else, so "01-234 A" gives "01234". Text
// with no digit gives an empty string.
std::string Somente_Digitos(std::string_view text)
{
    std::string digits;
    for (const char ch : text) {
        if (ch >= '0' && ch <= '9')
            digits += ch;
    }
    return digits;
}

std::string_view trimSpaces(std::string_view text)
{
    // The result is a view into `text`, so it must not outlive the caller's string. Empty or
    // all-space text gives an empty view; "  ab  " gives first 2, last 3 and the view "ab".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string productCode(std::string_view line)
{
    std::string code = Somente_Digitos(line);
    // Only one zero goes: "0012" becomes "012", and "0" becomes an empty code.
    if (!code.empty() && code.front() == '0')
        code.erase(0, 1);
    return code;
}

namespace {

bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n';
}

// 2^63 ten-thousandths, the magnitude of the most negative currency.
constexpr std::uint64_t kNegativeLimit = 9223372036854775808ull;
// The largest positive raw value, 2^63 - 1 ten-thousandths; parseAnyAmount picks this limit or the
// negative one by sign.
constexpr std::uint64_t kPositiveLimit = kNegativeLimit - 1;

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// The form nearly every amount of a list takes ("1234,56": a sign, at most
// 14 digits, a comma or point and at most 4 decimals, nothing else) is exact
// in integers, without the general reading. Empty for any other text.
std::optional<Currency> parsePlainAmount(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++i;
    const std::size_t first = i;
    std::int64_t units = 0;
    // At most 14 integer digits are taken, so units * 10000 + 9999 stays below 10^18 and cannot
    // overflow. A 15th digit stops the loop, and the end check below then sends the text to the
    // general reader.
    for (; i < text.size() && isDigit(text[i]) && i - first < 14; ++i)
        units = units * 10 + (text[i] - '0');
    // No integer digit (empty text, a lone sign, ",5", a leading blank) is not the plain form.
    if (i == first)
        return std::nullopt;
    std::int64_t fraction = 0;
    int decimals = 0;
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
        // A fifth decimal stops the loop and fails the end check; a separator with no decimals, as
        // in "12,", reads as 12.
        for (++i; i < text.size() && isDigit(text[i]) && decimals < 4; ++i, ++decimals)
            fraction = fraction * 10 + (text[i] - '0');
    }
    // Anything left over (a blank, an exponent, a second separator) means the text is not plain.
    if (i != text.size())
        return std::nullopt;
    // Scales the decimals read to four places: "1,5" gives fraction 5 with one decimal, then 5000.
    for (; decimals < 4; ++decimals)
        fraction *= 10;
    // "1234,56" gives units 1234 and fraction 5600, so raw 12345600.
    const std::int64_t raw = units * 10000 + fraction;
    return Currency::fromRaw(negative ? -raw : raw);
}

// Any other text, character by character; out of line, so that the
// common case above does not pay for this one's frame.
[[gnu::noinline]] std::optional<Currency> parseAnyAmount(std::string_view line)
{
    std::size_t i = 0;
    // Skips blanks before each character it looks at and reports a comma as a point, without
    // consuming the character, so "1 234,5" reads as 1234.5. It returns NUL at the end of the
    // text.
    auto peek = [&]() -> char {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            return '\0';
        return line[i] == ',' ? '.' : line[i];
    };

    bool negative = false;
    char ch = peek();
    if (ch == '+' || ch == '-') {
        negative = ch == '-';
        ++i;
        ch = peek();
    }

    // Significant digits, without leading zeros, and where the point stands.
    std::string digits;
    std::int64_t pointShift = 0; // digits seen after the point
    bool seenPoint = false;
    for (;;) {
        ch = peek();
        if (ch >= '0' && ch <= '9') {
            // Leading zeros are dropped but still counted after the point: "0.05" keeps digits "5"
            // with pointShift 2.
            if (!(digits.empty() && ch == '0'))
                digits += ch;
            if (seenPoint)
                ++pointShift;
            ++i;
        } else if (ch == '.' && !seenPoint) {
            seenPoint = true;
            ++i;
        } else {
            break;
        }
    }
    std::int64_t exponent = 0;
    // D is an exponent letter as well as E, so "1,5D2" reads as 150.
    if (ch == 'E' || ch == 'e' || ch == 'D' || ch == 'd') {
        const std::size_t save = i;
        ++i;
        bool expNegative = false;
        char sign = peek();
        if (sign == '+' || sign == '-') {
            expNegative = sign == '-';
            ++i;
        }
        bool any = false;
        for (char d = peek(); d >= '0' && d <= '9'; d = peek()) {
            any = true;
            // The exponent stops growing once it reaches 100000, which keeps it and the shift far
            // from overflow. An exponent that large ends in the range failure or in zero below.
            if (exponent < 100000)
                exponent = exponent * 10 + (d - '0');
            ++i;
        }
        if (!any)
            i = save; // "5E" reads as 5
        if (expNegative)
            exponent = -exponent;
    }

    // No significant digit gives zero whatever the sign or exponent: "", "abc", "-0,000" and "0E9"
    // all read as 0.
    if (digits.empty())
        return Currency{};

    // value * 10^4 = digits * 10^shift
    const std::int64_t shift = exponent - pointShift + 4;
    std::uint64_t magnitude = 0;
    if (shift >= 0) {
        // Nineteen decimal digits always fit in 64 unsigned bits, so these loops cannot overflow;
        // the sign limit is checked at the end.
        if (static_cast<std::int64_t>(digits.size()) + shift > 19)
            return std::nullopt;
        for (const char d : digits)
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(d - '0');
        for (std::int64_t k = 0; k < shift; ++k)
            magnitude *= 10;
    } else {
        const std::int64_t drop = -shift;
        const std::int64_t keep = static_cast<std::int64_t>(digits.size()) - drop;
        // More than 20 kept digits cannot fit. Twenty may fit, and the loop below checks each step
        // for overflow.
        if (keep > 20)
            return std::nullopt;
        // For "0,000001": digits "1", shift -2 and keep -1, so zero.
        if (keep < 0)
            return Currency{}; // below half a ten-thousandth
        for (std::int64_t k = 0; k < keep; ++k) {
            const auto d = static_cast<std::uint64_t>(digits[static_cast<std::size_t>(k)] - '0');
            if (magnitude > (UINT64_MAX - d) / 10)
                return std::nullopt;
            magnitude = magnitude * 10 + d;
        }
        // keep is below digits.size() here because at least one digit is dropped, so the first
        // dropped digit exists.
        const int firstDropped = digits[static_cast<std::size_t>(keep)] - '0';
        bool restNonZero = false;
        for (std::size_t k = static_cast<std::size_t>(keep) + 1; k < digits.size() && !restNonZero; ++k)
            restNonZero = digits[k] != '0';
        // Ties go to even. "0.00015" keeps 1 and drops a lone 5; 1 is odd, so the result is 2.
        // "0.00005" keeps nothing (magnitude 0, even) and gives 0, while "0.000051" gives 1.
        const bool roundUp = firstDropped > 5 || (firstDropped == 5 && (restNonZero || (magnitude & 1u)));
        if (roundUp)
            ++magnitude;
    }
    if (magnitude > (negative ? kNegativeLimit : kPositiveLimit))
        return std::nullopt;
    const std::int64_t raw =
        negative ? static_cast<std::int64_t>(~magnitude + 1u) : static_cast<std::int64_t>(magnitude);
    return Currency::fromRaw(raw);
}

} // namespace

std::optional<Currency> parseMoney(std::string_view line)
{
    // Text such as "1234,56" is settled by the integer path. Anything it rejects, including text
    // with blanks, goes to the general reader.
    if (auto plain = parsePlainAmount(line))
        return plain;
    return parseAnyAmount(line);
}

namespace {

using Status = RecordRead::Status;

// Reads one line of a record; false on failure, with `result` filled.
bool readRecordLine(PriceListFile& file, PriceListFile::LineView& line, int index, RecordRead& result)
{
    // nextLine fails at the end of the file or on a read error; error() tells the two apart.
    if (!file.nextLine(line)) {
        if (!result.ok())
            return false; // the first failure of the record is the one to tell
        if (!file.error().empty()) {
            result.status = Status::ReadError;
            result.detail = file.error();
        } else {
            // A record missing its first line is the normal end of the list; a record missing a
            // later line was cut short.
            result.status = index == 1 ? Status::NoRecord : Status::CutShort;
        }
        result.line = index;
        // The missing line would have been the one after the last line read.
        result.fileLine = file.lineNumber() + 1;
        return false;
    }
    // NUL is reported before length when a line has both. A failing line still returns true, so
    // the record's remaining lines are read.
    if (result.ok()) {
        if (line.hasNul) {
            result.status = Status::NotText;
        } else if (line.truncated) {
            result.status = Status::LineTooLong;
        }
        if (!result.ok()) {
            result.line = index;
            result.fileLine = file.lineNumber();
        }
    }
    return true;
}

void setMoney(Currency& field, std::string_view text, int index, const PriceListFile& file, RecordRead& result)
{
    // On failure the field keeps its previous value. Only the record's first failure is recorded,
    // with at most the first 60 bytes of the text as detail.
    const auto amount = parseMoney(text);
    if (amount) {
        field = *amount;
    } else if (result.ok()) {
        result.status = Status::BadAmount;
        result.line = index;
        result.fileLine = file.lineNumber();
        result.detail = std::string(text.substr(0, 60));
    }
}

// Reads all lines of a record, whatever failed, so that the next record
// stays in step; `apply` stores line i into the record.
template <typename Apply>
RecordRead readRecord(PriceListFile& file, int lines, Apply apply)
{
    RecordRead result;
    PriceListFile::LineView line;
    // Stays true while every line so far is empty or spaces only; a tab makes a line non-blank.
    bool allBlank = true;
    for (int index = 1; index <= lines; ++index) {
        if (!readRecordLine(file, line, index, result)) {
            // Blank lines at the very end of a file are not a record.
            if (result.status == Status::CutShort && allBlank)
                result.status = Status::NoRecord;
            return result;
        }
        if (allBlank && !trimSpaces(line.text).empty())
            allBlank = false;
        // After the first failure, the remaining lines are read but not stored.
        if (result.ok())
            apply(index, line.text, result);
    }
    return result;
}

} // namespace

namespace {

// The lines go straight into `into`, which a failed read leaves partly
// filled: the public readers hand a record over only when it is whole.
RecordRead readProductLines(PriceListFile& file, RegistroProduto& into, bool programaWindows)
{
    // The line text views the file's buffer and is good only until the next read, so each case
    // copies it into the record's string at once.
    return readRecord(file, kProductLines, [&](int index, std::string_view text, RecordRead& status) {
        switch (index) {
        case 1: into.Codigo = productCode(text); break;
        case 2: into.Descricao = trimSpaces(text); break;
        case 3: into.Grupo = trimSpaces(text); break;
        case 4: into.Ano = trimSpaces(text); break;
        case 5: into.GrupoPreco = trimSpaces(text); break;
        case 6: into.CodigoUniversal = trimSpaces(text); break;
        case 7: into.Marca = trimSpaces(text); break;
        case 8: setMoney(into.CustoConcentrado, text, index, file, status); break;
        case 9: setMoney(programaWindows ? into.PrecoConcentrado : into.CustoDiluido, text, index, file, status); break;
        case 10:
            setMoney(programaWindows ? into.CustoDiluido : into.PrecoConcentrado, text, index, file, status);
            break;
        case 11: setMoney(into.PrecoDiluido, text, index, file, status); break;
        case 12: into.Origem = text; break;
        case 13: into.Linha13 = text; break;
        }
    });
}

RecordRead readComponentLines(PriceListFile& file, RegistroProduto& into)
{
    return readRecord(file, kComponentLines, [&](int index, std::string_view text, RecordRead& status) {
        switch (index) {
        // Unlike in the product list, the code is only trimmed, not reduced to digits.
        case 1: into.Codigo = trimSpaces(text); break;
        case 2: break;
        case 3: into.Descricao = trimSpaces(text); break;
        case 4: setMoney(into.PrecoConcentrado, text, index, file, status); break;
        }
    });
}

} // namespace

RecordRead Carrega_Registro(PriceListFile& file, RegistroProduto& record, bool programaWindows,
                            RegistroProduto& scratch)
{
    // On success the swap hands the new record over and leaves the old one's strings in scratch,
    // where the next read overwrites them. Every field is fresh on success, because an amount that
    // fails to parse keeps the read from being Ok.
    RecordRead result = readProductLines(file, scratch, programaWindows);
    if (result.ok())
        std::swap(record, scratch);
    return result;
}

RecordRead Carrega_Registro(PriceListFile& file, RegistroProduto& record, bool programaWindows)
{
    RegistroProduto scratch;
    // The local scratch means each call allocates the record's strings anew.
    return Carrega_Registro(file, record, programaWindows, scratch);
}

RecordRead readComponentRecord(PriceListFile& file, RegistroProduto& record, RegistroProduto& scratch)
{
    RecordRead result = readComponentLines(file, scratch);
    if (result.ok()) {
        // Only the three fields the component list holds are handed over; the rest of record stays
        // as it was.
        std::swap(record.Codigo, scratch.Codigo);
        std::swap(record.Descricao, scratch.Descricao);
        record.PrecoConcentrado = scratch.PrecoConcentrado;
    }
    return result;
}

RecordRead readComponentRecord(PriceListFile& file, RegistroProduto& record)
{
    RegistroProduto scratch;
    return readComponentRecord(file, record, scratch);
}

std::string describe(const RecordRead& read, int linesPerRecord)
{
    // Gives, for example, "linha 7 de 13 do registro, linha 42 do arquivo". It is built for every
    // status, though Ok and NoRecord do not use it.
    const std::string where = "linha " + std::to_string(read.line) + " de " + std::to_string(linesPerRecord)
                              + " do registro, linha " + std::to_string(read.fileLine) + " do arquivo";
    switch (read.status) {
    case Status::Ok: return {};
    case Status::NoRecord: return "fim do arquivo";
    case Status::CutShort: return "o arquivo termina no meio do registro (faltou a " + where + ")";
    case Status::BadAmount: return "valor fora da faixa permitida \"" + read.detail + "\" (" + where + ")";
    case Status::LineTooLong:
        return "linha longa demais, com mais de " + std::to_string(PriceListFile::kMaxLineBytes) + " caracteres ("
               + where + ")";
    case Status::NotText: return "linha com bytes nulos, não é texto (" + where + ")";
    case Status::ReadError: return read.detail + " (" + where + ")";
    }
    return {};
}

} // namespace brimora::converter
