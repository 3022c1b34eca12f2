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

PackagingSave savePackagingPrices(const std::filesystem::path& dbPath, Currency lata, Currency galao)
{
    return savePackagingPrices(dao::Location::file(dbPath), lata, galao);
}

PackagingSave savePackagingPrices(const dao::Location& database, Currency lata, Currency galao)
{
    PackagingSave result;
    try {
        dao::Database db = dao::Database::open(database);
        dao::Transaction transaction = db.beginTransaction();
        {
            dao::Recordset embalagem = db.openRecordset("Embalagem", dao::dbOpenTable);
            if (embalagem.eof())
                embalagem.addNew();
            else
                embalagem.edit();
            embalagem.setCurrency("Lata", lata);
            embalagem.setCurrency("Galao", galao);
            embalagem.update(dao::dbUpdateRegular);
        }
        transaction.commit();
        result.ok = true;
    } catch (const std::exception& e) {
        result.error = std::string("Os preços das embalagens não foram gravados. ") + e.what();
    }
    return result;
}

} // namespace brimora::converter
