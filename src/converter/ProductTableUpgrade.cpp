#include "converter/ProductTableUpgrade.h"

#include "platform/dao/Database.h"

#include <exception>
#include <optional>

namespace brimora::converter {

namespace {

constexpr std::size_t kCodesNamed = 5;

// The text an old numeric code becomes. A floating-point column holds
// 123 as 123.0, whose plain text would no longer match the "123" of the
// next list: whole values keep their digits only.
constexpr const char* kCodeAsText = "CASE WHEN typeof(CODIGO) = 'real' AND CODIGO = CAST(CODIGO AS INTEGER)"
                                    " THEN CAST(CAST(CODIGO AS INTEGER) AS TEXT) ELSE CODIGO END";

bool codeIsText(dao::Database& db)
{
    try {
        return db.tableDef("Produtos").field("Codigo").type == dao::dbText;
    } catch (const dao::Error&) {
        // A type that cannot be read counts as not text: the sequence runs.
        return false;
    }
}

// The code index of a text table when it still tells letter case apart.
std::optional<dao::Index> caseSensitiveCodeIndex(dao::Database& db)
{
    try {
        const dao::TableDef produtos = db.tableDef("Produtos");
        const dao::Index* index = produtos.findIndex("Id_codigo");
        if (index && !index->ignoreCase && index->fields.size() == 1 && !index->primary
            && produtos.findField(index->fields.front()) == &produtos.field("Codigo"))
            return *index;
    } catch (const dao::Error&) {
        // Unreadable here means unreadable for the run too, which says so.
    }
    return std::nullopt;
}

std::vector<std::string> codes(dao::Database& db, const std::string& select)
{
    try {
        return db.texts(select + " LIMIT " + std::to_string(kCodesNamed));
    } catch (const dao::Error&) {
        // Naming them is a courtesy; the failure is reported either way.
        return {};
    }
}

// Codes that collide once compared as the index compares them.
std::vector<std::string> duplicateCodes(dao::Database& db, const std::string& code)
{
    return codes(db, "SELECT min(" + code + ") FROM Produtos WHERE " + code + " IS NOT NULL GROUP BY " + code
                         + " COLLATE NOCASE HAVING count(*) > 1 ORDER BY 1");
}

ProductTableUpgrade failure(dao::Database& db, const std::exception& e, const std::string& code)
{
    ProductTableUpgrade result;
    result.outcome = ProductTableUpgrade::Outcome::Failed;
    result.error = std::string("A tabela Produtos não pôde ser atualizada e ficou como estava. ") + e.what();
    result.duplicates = duplicateCodes(db, code);
    return result;
}

// The declarations other programs read the tables by: amounts that ODBC
// reports as numbers and, in a file, codes that compare as the converter
// compares them. Any other column of the tables stays as it is.
bool redeclareTables(dao::Database& db)
{
    bool changed = false;
    std::vector<dao::ColumnDeclaration> produtos = {{"Codigo", std::nullopt, true}};
    for (const char* amount : {"CustoConcentrado", "CustoDiluido", "PrecoConcentrado", "PrecoDiluido"})
        produtos.push_back({amount, dao::dbCurrency, false});
    changed = db.redeclareColumns("Produtos", produtos) || changed;
    if (db.hasTable("Embalagem"))
        changed = db.redeclareColumns("Embalagem", {{"Lata", dao::dbCurrency, false}, {"Galao", dao::dbCurrency, false}})
                  || changed;
    return changed;
}

} // namespace

ProductTableUpgrade upgradeProductTable(dao::Database& db)
{
    ProductTableUpgrade result;
    const bool codeText = codeIsText(db);
    std::optional<dao::Index> caseSensitive = codeText ? caseSensitiveCodeIndex(db) : std::nullopt;

    // The old engine needed the database closed and reopened between some
    // of these steps; the database sees each change at once, and running them in
    // one transaction lets a failure at any step leave the tables as they were.
    try {
        dao::Transaction transaction = db.beginTransaction();
        bool changed = false;
        if (!codeText) {
            {
                dao::TableDef produtos = db.tableDef("Produtos");
                // No old index is not a failure: the rest of the sequence runs.
                if (produtos.findIndex("ID_CODIGO"))
                    produtos.deleteIndex("ID_CODIGO");
            }
            result.fractionalCodes = codes(db, "SELECT CAST(CODIGO AS TEXT) FROM PRODUTOS WHERE typeof(CODIGO) = 'real'"
                                               " AND CODIGO <> CAST(CODIGO AS INTEGER) ORDER BY rowid");
            db.execute("ALTER TABLE PRODUTOS ADD COLUMN TXTCODIGO TEXT");
            db.execute(std::string("UPDATE PRODUTOS SET TXTCODIGO = ") + kCodeAsText);
            db.execute("ALTER TABLE PRODUTOS DROP COLUMN CODIGO");
            db.execute("ALTER TABLE PRODUTOS ADD COLUMN CODIGO TEXT");
            db.execute("UPDATE PRODUTOS SET CODIGO = TXTCODIGO");
            db.execute("ALTER TABLE PRODUTOS DROP COLUMN TXTCODIGO");

            dao::TableDef produtos = db.tableDef("Produtos");
            dao::Index index = produtos.createIndex("Id_codigo");
            index.appendField("Codigo");
            index.unique = true;
            index.ignoreCase = true;
            produtos.appendIndex(index);
            changed = true;
        } else if (caseSensitive) {
            dao::TableDef produtos = db.tableDef("Produtos");
            produtos.deleteIndex(caseSensitive->name);
            caseSensitive->ignoreCase = true;
            produtos.appendIndex(*caseSensitive);
            changed = true;
        }
        changed = redeclareTables(db) || changed;
        transaction.commit();
        if (changed)
            result.outcome = ProductTableUpgrade::Outcome::Upgraded;
    } catch (const std::exception& e) {
        return failure(db, e, codeText ? std::string("Codigo") : std::string(kCodeAsText));
    }
    return result;
}

} // namespace brimora::converter
