#include "converter/Schema.h"

#include "platform/dao/Database.h"

#include <system_error>

namespace brimora::converter {

namespace {

void createTables(dao::Database& db)
{
    dao::Transaction transaction = db.beginTransaction();
    db.execute("CREATE TABLE Produtos ("
               "Codigo TEXT, Descricao TEXT, Grupo TEXT, Ano TEXT, GrupoPreco TEXT, "
               "CodigoUniversal TEXT, Marca TEXT, Origem TEXT, "
               "CustoConcentrado CURRENCY, CustoDiluido CURRENCY, "
               "PrecoConcentrado CURRENCY, PrecoDiluido CURRENCY)");
    db.execute("CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo COLLATE NOCASE)");
    db.execute("CREATE TABLE Embalagem (Lata CURRENCY, Galao CURRENCY)");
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
