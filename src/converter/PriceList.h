#pragma once

#include "common/Currency.h"
#include "converter/PriceListFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brimora::converter {

// The product record that both price-list readers fill and the import run
// writes; each field is named after the `Produtos` column it fills.
struct RegistroProduto {
    std::string Codigo;
    std::string Descricao;
    std::string Grupo;
    std::string Ano;
    std::string GrupoPreco;
    std::string CodigoUniversal;
    std::string Marca;
    Currency CustoConcentrado;
    Currency CustoDiluido;
    Currency PrecoConcentrado;
    Currency PrecoDiluido;
    std::string Origem;
    std::string Linha13; // held, never stored
};

// The decimal digits of the text, in order.
std::string Somente_Digitos(std::string_view text);

// Removes leading and trailing space characters only; tabs stay.
std::string_view trimSpaces(std::string_view text);

// The product code of a product list line: digits only, one leading "0" gone.
std::string productCode(std::string_view line);

// Reads an amount as the price lists write it: commas become points, blanks
// (space, tab, line feed) are skipped wherever they stand, then an optional
// sign, digits, at most one decimal point and an optional exponent (E or D)
// are taken up to the first character that cannot continue the number. No
// number gives 0. The decimal text is converted exactly, rounded to four
// decimals with ties to even. Empty when the amount does not fit a currency.
std::optional<Currency> parseMoney(std::string_view line);

// How reading one record ended.
struct RecordRead {
    enum class Status {
        Ok,
        NoRecord,    // the file had no more lines, or only blank ones
        CutShort,    // the file ended inside the record
        BadAmount,   // an amount out of the currency range
        LineTooLong, // a line longer than the reader keeps
        NotText,     // a line holding NUL bytes
        ReadError,   // the file could not be read
    };
    Status status = Status::Ok;
    int line = 0;               // the record's line that failed (1-based)
    std::uint64_t fileLine = 0; // that line's number in the file
    std::string detail;

    bool ok() const { return status == Status::Ok; }
};

// Lines per record of the two lists.
inline constexpr int kProductLines = 13;
inline constexpr int kComponentLines = 4;

// Reads the next 13 lines of a product list into the record (`Carrega_Registro`).
// With `programaWindows` lines 9 and 10 swap: line 9 is the concentrated price
// and line 10 the diluted cost. A record that fails is not meant to be stored:
// all of its lines are still read, so the next record starts where it should,
// and `record` keeps the last good record whole.
// The lines are read into `scratch` and handed over by a swap. A caller that
// reads a whole list passes the same scratch record every time, so the texts'
// storage is reused record after record instead of allocated anew.
RecordRead Carrega_Registro(PriceListFile& file, RegistroProduto& record, bool programaWindows,
                            RegistroProduto& scratch);
// The same with a scratch record of its own.
RecordRead Carrega_Registro(PriceListFile& file, RegistroProduto& record, bool programaWindows);

// Reads the next 4 lines of a component list: code (trimmed only), a line that
// is discarded, the description and the concentrated price. Touches no other
// field of the record; `scratch` as for Carrega_Registro.
RecordRead readComponentRecord(PriceListFile& file, RegistroProduto& record, RegistroProduto& scratch);
RecordRead readComponentRecord(PriceListFile& file, RegistroProduto& record);

// Portuguese text for a failed record read, e.g. "o arquivo termina no meio do
// registro (linha 7 de 13)".
std::string describe(const RecordRead& read, int linesPerRecord);

} // namespace brimora::converter
