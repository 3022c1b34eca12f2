#pragma once

#include "common/Failure.h"
#include "converter/PriceList.h"
#include "platform/dao/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brimora::dao {
class Database;
}

namespace brimora::converter {

// The columns of `Produtos` an import writes, in the order a row's values
// are handed around.
enum class ProductColumn : std::size_t {
    Codigo,
    Descricao,
    Grupo,
    Ano,
    GrupoPreco,
    CodigoUniversal,
    Marca,
    CustoConcentrado,
    CustoDiluido,
    PrecoConcentrado,
    PrecoDiluido,
    Origem,
};
inline constexpr std::size_t kProductColumnCount = 12;
inline constexpr std::array<std::string_view, kProductColumnCount> kProductColumnNames = {
    "Codigo",       "Descricao",        "Grupo",        "Ano",
    "GrupoPreco",   "CodigoUniversal",  "Marca",        "CustoConcentrado",
    "CustoDiluido", "PrecoConcentrado", "PrecoDiluido", "Origem"};

// A stored row's values in ProductColumn order, as the table held them: a
// NULL, or a column the table lacks, is dao::Null.
using ProductValues = std::array<dao::Value, kProductColumnCount>;

// What storing one record did to the table.
struct StoreOutcome {
    enum class Kind { Inserted, Updated, NotStored };
    Kind kind = Kind::NotStored;
    // Updated: the values the row held just before this record replaced
    // them (for a code met earlier in the same run, the values that
    // earlier record stored); none when the store tells instead that the
    // row already held every value of the record. Held apart: most
    // outcomes have none, and a batch's outcomes with room for them
    // inline took 1.8 MB of a server import's peak memory.
    std::unique_ptr<const ProductValues> before;
    bool unchanged = false;
    // NotStored: why; only that record is lost.
    std::optional<Failure> failure;
};

// Where an import stores its records: `Produtos` of one database, inside
// the run's one transaction. Records are found by code without regard to
// ASCII letter case; a batch is stored in its order, so a code met twice
// updates the row its first record made and counts as an update.
class ProductStore {
public:
    virtual ~ProductStore() = default;

    // One outcome per record, in the batch's order.
    virtual std::vector<StoreOutcome> store(std::span<const RegistroProduto> batch) = 0;

    // Empties the table before a run that asked for it, handing every row
    // it removes to `removed` (one at a time: a large table is never held
    // whole). Returns how many rows went.
    virtual std::int64_t wipe(const std::function<void(const ProductValues&)>& removed) = 0;

    // True once a failure has left the database unable to take more rows
    // in this run (the connection is gone, the disk is full, the
    // transaction was undone): store() stops at the record that met it,
    // and the records after it in its batch come back NotStored without a
    // failure of their own.
    virtual bool lost() const { return false; }

    // How many records a call to store() is best given at once.
    virtual std::size_t preferredBatch() const { return 1024; }

    // The columns the table lacks: every record is stored without them.
    virtual std::vector<ProductColumn> missingColumns() const { return {}; }
};

struct ProductStoreOptions {
    // Where a wipe keeps the rows it removes, on an engine that keeps such
    // copies as tables beside the table (a server); replaced by each wipe.
    // Empty: the rows are only removed.
    std::string_view keepWipedRowsIn;
};

// `Produtos` of an open database, written by the code index "Id_codigo",
// whichever engine holds it. Throws dao::Error when the table cannot take
// records (no such table, no code index, no `Codigo` column).
std::unique_ptr<ProductStore> openProductStore(dao::Database& database, ProductStoreOptions options = {});

} // namespace brimora::converter
