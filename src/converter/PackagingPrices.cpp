#include "converter/PackagingPrices.h"

#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"

#include <exception>

namespace brimora::converter {

namespace {

std::optional<Currency> readAmount(const dao::Recordset& embalagem, const char* column, std::string& error)
{
    try {
        if (std::holds_alternative<dao::Null>(embalagem.get(column)))
            return std::nullopt;
        return embalagem.getCurrency(column);
    } catch (const std::exception& e) {
        if (error.empty())
            error = e.what();
        return std::nullopt;
    }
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
            prices.lata = readAmount(embalagem, "Lata", prices.error);
            prices.galao = readAmount(embalagem, "Galao", prices.error);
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

PackagingSave savePackagingPrices(const std::filesystem::path& dbPath, Currency lata, Currency galao)
{
    return savePackagingPrices(dao::Location::file(dbPath), lata, galao);
}

PackagingSave savePackagingPrices(const dao::Location& database, Currency lata, Currency galao)
{
    return savePackagingPrices(database, PackagingUpdate{lata, galao, std::nullopt, std::nullopt});
}

PackagingSave savePackagingPrices(const dao::Location& database, const PackagingUpdate& update,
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
            std::string error;
            auto stored = [&](const char* column) {
                if (empty)
                    return std::optional<Currency>{};
                std::optional<Currency> amount = readAmount(embalagem, column, error);
                if (!error.empty())
                    throw dao::Error(dao::Error::Kind::Usage,
                                     std::string("o valor gravado de ") + column + " não pôde ser lido: " + error);
                return amount;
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
        result.ok = true;
    } catch (const std::exception& e) {
        result.lataKept = result.galaoKept = false;
        result.error = std::string("Os preços das embalagens não foram gravados. ") + e.what();
    }
    return result;
}

} // namespace brimora::converter
