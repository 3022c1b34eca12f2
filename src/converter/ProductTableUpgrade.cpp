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

ProductTableUpgrade makeCodeIndexCaseBlind(dao::Database& db, dao::Index index)
{
    ProductTableUpgrade result;
    try {
        dao::Transaction transaction = db.beginTransaction();
        dao::TableDef produtos = db.tableDef("Produtos");
        produtos.deleteIndex(index.name);
        index.ignoreCase = true;
        produtos.appendIndex(index);
        transaction.commit();
        result.outcome = ProductTableUpgrade::Outcome::Upgraded;
    } catch (const std::exception& e) {
        return failure(db, e, "Codigo");
    }
    return result;
}

} // namespace

ProductTableUpgrade upgradeProductTable(dao::Database& db)
{
    ProductTableUpgrade result;
    if (codeIsText(db)) {
        if (auto index = caseSensitiveCodeIndex(db))
            return makeCodeIndexCaseBlind(db, std::move(*index));
        return result;
    }

    // The old engine needed the database closed and reopened between some
    // of these steps; the database sees each change at once, and running them in
    // one transaction lets a failure at any step leave the table as it was.
    try {
        dao::Transaction transaction = db.beginTransaction();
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
        produtos.refresh();

        transaction.commit();
        result.outcome = ProductTableUpgrade::Outcome::Upgraded;
    } catch (const std::exception& e) {
        return failure(db, e, kCodeAsText);
    }
    return result;
}

} // namespace brimora::converter
