#include "converter/PackagingPrices.h"

#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"

#include <exception>

namespace brimora::converter {

namespace {

// The amount of a column of the current row: none for NULL, or why it
// could not be read.
Result<std::optional<Currency>> readAmount(const dao::Recordset& embalagem, const char* column)
{
    try {
        if (std::holds_alternative<dao::Null>(embalagem.get(column)))
            return std::optional<Currency>{};
        return std::optional<Currency>{embalagem.getCurrency(column)};
    } catch (const std::exception& e) {
        return Failure(e.what(), column);
    }
}

// The amount, or none when it could not be read; the first failure is kept
// in `error`.
std::optional<Currency> amountOrNote(const dao::Recordset& embalagem, const char* column, std::string& error)
{
    Result<std::optional<Currency>> amount = readAmount(embalagem, column);
    if (amount)
        return *amount;
    if (error.empty())
        error = amount.failure().why();
    return std::nullopt;
}

} // namespace

PackagingPrices loadPackagingPrices(const std::filesystem::path& dbPath)
{
    return loadPackagingPrices(dao::Location::file(dbPath));
}

PackagingPrices loadPackagingPrices(const dao::Location& database)
{
    PackagingPrices prices;
    try {
        dao::Database db = dao::Database::open(database);
        dao::Recordset embalagem = db.openRecordset("Embalagem", dao::dbOpenTable);
        if (!embalagem.eof()) {
            // Each amount on its own: one that cannot be read leaves the other.
            prices.lata = amountOrNote(embalagem, "Lata", prices.error);
            prices.galao = amountOrNote(embalagem, "Galao", prices.error);
        }
    } catch (const std::exception& e) {
        prices.error = e.what();
    }
    return prices;
}

std::string keptMessage(const PackagingSave& save, const NumberLocale& locale)
{
    std::string text;
    auto say = [&](bool kept, const char* what, Currency stored) {
        if (kept)
            text += std::string(text.empty() ? "" : "\n") + what
                    + " foi alterado por outro programa depois de mostrado e não foi mudado aqui: ficou o valor "
                      "gravado, "
                    + formatAmount(stored, locale) + ".";
    };
    say(save.lataKept, "O preço da lata", save.lata);
    say(save.galaoKept, "O preço do galão", save.galao);
    return text;
}

Result<PackagingSave> savePackagingPrices(const std::filesystem::path& dbPath, Currency lata, Currency galao)
{
    return savePackagingPrices(dao::Location::file(dbPath), lata, galao);
}

Result<PackagingSave> savePackagingPrices(const dao::Location& database, Currency lata, Currency galao)
{
    return savePackagingPrices(database, PackagingUpdate{lata, galao, std::nullopt, std::nullopt});
}

Result<PackagingSave> savePackagingPrices(const dao::Location& database, const PackagingUpdate& update,
                                          const PackagingWait& wait)
{
    PackagingSave result;
    try {
        dao::OpenOptions options;
        if (wait)
            options.onBusy = [&wait](const dao::BusyWait& busy) {
                return wait(busy.waited.count() / 1000, busy.holders);
            };
        dao::Database db = dao::Database::open(database, options);
        // The amounts kept are read under the save's own write lock: no
        // other program can change them between the read and the write.
        dao::Transaction transaction = db.beginTransaction();
        // Other programs are told to read "the first row" in that order:
        // it holds from the first save on, an empty table's too.
        db.keepOrder("Embalagem");
        db.lockRows("Embalagem");
        {
            dao::Recordset embalagem = db.openRecordset("Embalagem", dao::dbOpenTable);
            const bool empty = embalagem.eof();
            auto stored = [&](const char* column) {
                if (empty)
                    return std::optional<Currency>{};
                Result<std::optional<Currency>> amount = readAmount(embalagem, column);
                if (!amount)
                    throw dao::Error(dao::Error::Kind::Usage, std::string("o valor gravado de ") + column
                                                                  + " não pôde ser lido: " + amount.failure().why());
                return *amount;
            };
            auto settle = [&](const char* column, const std::optional<Currency>& wanted,
                              const std::optional<Currency>& shown, bool& kept) {
                if (wanted)
                    return *wanted;
                const std::optional<Currency> now = stored(column);
                kept = shown && now && *now != *shown;
                return now.value_or(shown.value_or(Currency{}));
            };
            result.lata = settle("Lata", update.lata, update.shownLata, result.lataKept);
            result.galao = settle("Galao", update.galao, update.shownGalao, result.galaoKept);
            if (empty)
                embalagem.addNew();
            else
                embalagem.edit();
            embalagem.setCurrency("Lata", result.lata);
            embalagem.setCurrency("Galao", result.galao);
            embalagem.update(dao::dbUpdateRegular);
        }
        transaction.commit();
    } catch (const std::exception& e) {
        return Failure(std::string("Os preços das embalagens não foram gravados. ") + e.what(), database.display());
    }
    return result;
}

} // namespace brimora::converter
