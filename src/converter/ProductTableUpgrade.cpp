#include "converter/ProductTableUpgrade.h"

#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"

#include <exception>

namespace brimora::converter {

namespace {

bool codeIsText(dao::Database& db)
{
    try {
        return db.tableDef("Produtos").field("Codigo").type == dao::dbText;
    } catch (const std::exception&) {
        // A type that cannot be read counts as not text: the sequence runs.
        return false;
    }
}

} // namespace

ProductTableUpgrade upgradeProductTable(dao::Database& db)
{
    ProductTableUpgrade result;
    if (codeIsText(db))
        return result;

    // The old engine needed the database closed and reopened between some
    // of these steps; SQLite sees each change at once, and running them in
    // one transaction lets a failure at any step leave the table as it was.
    try {
        dao::Transaction transaction = db.beginTransaction();
        {
            dao::TableDef produtos = db.tableDef("Produtos");
            // No old index is not a failure: the rest of the sequence runs.
            if (produtos.findIndex("ID_CODIGO"))
                produtos.deleteIndex("ID_CODIGO");
        }
        db.execute("ALTER TABLE PRODUTOS ADD COLUMN TXTCODIGO TEXT");
        db.execute("UPDATE PRODUTOS SET TXTCODIGO = CODIGO");
        db.execute("ALTER TABLE PRODUTOS DROP COLUMN CODIGO");
        db.execute("ALTER TABLE PRODUTOS ADD COLUMN CODIGO TEXT");
        db.execute("UPDATE PRODUTOS SET CODIGO = TXTCODIGO");
        db.execute("ALTER TABLE PRODUTOS DROP COLUMN TXTCODIGO");

        dao::TableDef produtos = db.tableDef("Produtos");
        dao::Index index = produtos.createIndex("Id_codigo");
        index.appendField("Codigo");
        index.unique = true;
        produtos.appendIndex(index);
        produtos.refresh();

        transaction.commit();
        result.outcome = ProductTableUpgrade::Outcome::Upgraded;
    } catch (const std::exception& e) {
        result.outcome = ProductTableUpgrade::Outcome::Failed;
        result.error = std::string("A tabela Produtos não pôde ser atualizada e ficou como estava. ") + e.what();
    }
    return result;
}

} // namespace brimora::converter
