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
    if (location.isFile()) {
        createDatabase(location.path());
        return;
    }
    dao::Database db = dao::Database::open(location);
    for (const char* table : {"Produtos", "Embalagem"})
        if (db.hasTable(table))
            throw dao::Error(dao::Error::Kind::AlreadyExists,
                             std::string("A tabela ") + table + " já existe em " + location.display()
                                 + "; nada foi alterado.",
                             0, table);
    createTables(db);
}

void createDatabase(const std::filesystem::path& path)
{
    dao::Database db = dao::Database::create(path);
    try {
        createTables(db);
    } catch (...) {
        db.close();
        std::error_code ec;
        std::filesystem::remove(path, ec);
        throw;
    }
}

} // namespace brimora::converter
