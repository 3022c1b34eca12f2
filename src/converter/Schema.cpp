#include "converter/Schema.h"

#include "platform/dao/Database.h"

#include <system_error>

namespace brimora::converter {

namespace {

void createTables(dao::Database& db)
{
    // The declarations come from the database layer, so that every engine
    // gets the form its other programs read as text and numbers: amounts
    // exact to the ten-thousandth that ODBC reports as numbers, and (in a
    // file) codes that compare without regard to letter case, as the
    // converter compares them.
    const std::string text = db.columnType(dao::dbText);
    const std::string code = db.columnType(dao::dbText, true);
    const std::string amount = db.columnType(dao::dbCurrency);
    dao::Transaction transaction = db.beginTransaction();
    db.execute("CREATE TABLE Produtos (Codigo " + code + ", Descricao " + text + ", Grupo " + text + ", Ano " + text
               + ", GrupoPreco " + text + ", CodigoUniversal " + text + ", Marca " + text + ", Origem " + text
               + ", CustoConcentrado " + amount + ", CustoDiluido " + amount + ", PrecoConcentrado " + amount
               + ", PrecoDiluido " + amount + ")");
    db.execute("CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo COLLATE NOCASE)");
    db.execute("CREATE TABLE Embalagem (Lata " + amount + ", Galao " + amount + ")");
    transaction.commit();
}

} // namespace

void createDatabase(const dao::Location& location)
{
    dao::Database db = dao::Database::create(location);
    try {
        // A new file has no tables yet; a server's schema may have them.
        for (const char* table : {"Produtos", "Embalagem"})
            if (db.hasTable(table))
                throw dao::Error(dao::Error::Kind::AlreadyExists,
                                 std::string("A tabela ") + table + " já existe em " + location.display()
                                     + "; nada foi alterado.",
                                 0, table);
        createTables(db);
    } catch (...) {
        db.undoCreate();
        throw;
    }
}

void createDatabase(const std::filesystem::path& path)
{
    createDatabase(dao::Location::file(path));
}

} // namespace brimora::converter
