#include "converter/Schema.h"

#include "platform/dao/Database.h"

#include <system_error>

namespace brimora::converter {

void createDatabase(const std::filesystem::path& path)
{
    dao::Database db = dao::Database::create(path);
    try {
        dao::Transaction transaction = db.beginTransaction();
        db.execute("CREATE TABLE Produtos ("
                   "Codigo TEXT, Descricao TEXT, Grupo TEXT, Ano TEXT, GrupoPreco TEXT, "
                   "CodigoUniversal TEXT, Marca TEXT, Origem TEXT, "
                   "CustoConcentrado CURRENCY, CustoDiluido CURRENCY, "
                   "PrecoConcentrado CURRENCY, PrecoDiluido CURRENCY)");
        db.execute("CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo COLLATE NOCASE)");
        db.execute("CREATE TABLE Embalagem (Lata CURRENCY, Galao CURRENCY)");
        transaction.commit();
    } catch (...) {
        db.close();
        std::error_code ec;
        std::filesystem::remove(path, ec);
        throw;
    }
}

} // namespace brimora::converter
