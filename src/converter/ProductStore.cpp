/*
 * Adapts the database's keyed store of the Produtos table, keyed through the Id_codigo index, to
 * the ProductStore interface. store flattens a batch into one row-major vector of value views,
 * twelve per record in column order with Linha13 left out, lets the keyed store write it and
 * translates each outcome. It keeps a copy of a row's previous values only for updates that
 * changed the row. wipe hands removal of all rows to the keyed store, with an optional per-row
 * callback and the keepWipedRowsIn option. openProductStore builds the store and refuses a table
 * without a Codigo column.
 */
#include "converter/ProductStore.h"

#include "platform/dao/Database.h"
#include "platform/dao/KeyedStore.h"

#include <memory>
#include <utility>

namespace brimora::converter {

namespace {

constexpr std::string_view kTable = "Produtos";
constexpr std::string_view kCodeIndex = "Id_codigo";

// A record's values as the store takes them, in ProductColumn order.
void appendCells(std::vector<dao::ValueView>& cells, const RegistroProduto& r)
{
    // The order must match kProductColumnNames, which openProductStore hands to the keyed store.
    // The views point into the record's strings, so the batch must outlive the store call.
    cells.insert(cells.end(), {
                                  dao::ValueView{std::string_view(r.Codigo)},
                                  dao::ValueView{std::string_view(r.Descricao)},
                                  dao::ValueView{std::string_view(r.Grupo)},
                                  dao::ValueView{std::string_view(r.Ano)},
                                  dao::ValueView{std::string_view(r.GrupoPreco)},
                                  dao::ValueView{std::string_view(r.CodigoUniversal)},
                                  dao::ValueView{std::string_view(r.Marca)},
                                  dao::ValueView{r.CustoConcentrado},
                                  dao::ValueView{r.CustoDiluido},
                                  dao::ValueView{r.PrecoConcentrado},
                                  dao::ValueView{r.PrecoDiluido},
                                  dao::ValueView{std::string_view(r.Origem)},
                              });
}

// Copies at most kProductColumnCount values; columns past the row's size keep their default.
ProductValues productValues(std::span<const dao::Value> values)
{
    ProductValues out;
    for (std::size_t c = 0; c < kProductColumnCount && c < values.size(); ++c)
        out[c] = values[c];
    return out;
}

ProductValues productValues(std::vector<dao::Value>&& values)
{
    ProductValues out;
    for (std::size_t c = 0; c < kProductColumnCount && c < values.size(); ++c)
        out[c] = std::move(values[c]);
    return out;
}

// The store over the engine's own keyed store of the table.
class TableProductStore final : public ProductStore {
public:
    TableProductStore(std::unique_ptr<dao::KeyedStore> keyed, std::string keepWipedRowsIn)
        : m_keyed(std::move(keyed))
        , m_keepWipedRowsIn(std::move(keepWipedRowsIn))
    {
    }

    std::vector<StoreOutcome> store(std::span<const RegistroProduto> batch) override
    {
        // m_cells and m_outcomes are kept between calls, so their capacity is reused batch after
        // batch.
        m_cells.clear();
        m_cells.reserve(batch.size() * kProductColumnCount);
        for (const RegistroProduto& record : batch)
            appendCells(m_cells, record);
        m_outcomes.resize(batch.size());
        m_keyed->store(m_cells, m_outcomes);
        std::vector<StoreOutcome> out(batch.size());
        for (std::size_t k = 0; k < batch.size(); ++k) {
            dao::KeyedOutcome& from = m_outcomes[k];
            StoreOutcome& to = out[k];
            switch (from.kind) {
            case dao::KeyedOutcome::Kind::Inserted: to.kind = StoreOutcome::Kind::Inserted; break;
            case dao::KeyedOutcome::Kind::Updated:
                to.kind = StoreOutcome::Kind::Updated;
                to.unchanged = from.unchanged;
                // The previous values are kept only when the update changed the row, and they are
                // moved out of the keyed outcome.
                if (!from.unchanged)
                    to.before = std::make_unique<const ProductValues>(productValues(std::move(from.before)));
                break;
            case dao::KeyedOutcome::Kind::NotStored:
                to.kind = StoreOutcome::Kind::NotStored;
                // A not-stored outcome may come without a failure; to.failure then stays at its
                // default.
                if (from.failure)
                    to.failure = std::move(*from.failure);
                break;
            }
        }
        return out;
    }

    std::int64_t wipe(const std::function<void(const ProductValues&)>& removed) override
    {
        dao::KeyedStore::RowCallback each;
        // With no callback, the keyed store gets an empty one.
        if (removed)
            each = [&](std::span<const dao::Value> row) { removed(productValues(row)); };
        return m_keyed->removeAll(each, m_keepWipedRowsIn);
    }

    bool lost() const override { return m_keyed->lost(); }
    std::size_t preferredBatch() const override { return m_keyed->preferredBatch(); }

    // present is indexed in ProductColumn order, so the position of each false entry names the
    // missing column.
    std::vector<ProductColumn> missingColumns() const override
    {
        std::vector<ProductColumn> missing;
        const std::vector<bool>& present = m_keyed->present();
        for (std::size_t c = 0; c < present.size(); ++c)
            if (!present[c])
                missing.push_back(static_cast<ProductColumn>(c));
        return missing;
    }

private:
    std::unique_ptr<dao::KeyedStore> m_keyed;
    std::string m_keepWipedRowsIn;
    std::vector<dao::ValueView> m_cells;
    std::vector<dao::KeyedOutcome> m_outcomes;
};

} // namespace

std::unique_ptr<ProductStore> openProductStore(dao::Database& database, ProductStoreOptions options)
{
    // The names are passed in ProductColumn order, the same order appendCells and productValues
    // use.
    std::vector<std::string> columns(kProductColumnNames.begin(), kProductColumnNames.end());
    std::unique_ptr<dao::KeyedStore> keyed = database.keyedStore(kTable, kCodeIndex, columns);
    // A table without the Codigo column is refused with a NotFound error. Any other missing column
    // is reported through missingColumns instead.
    if (!keyed->present()[static_cast<std::size_t>(ProductColumn::Codigo)])
        throw dao::Error(dao::Error::Kind::NotFound, "a tabela Produtos não tem a coluna Codigo");
    // The option's text is copied, so the store does not depend on the caller's options after
    // this.
    return std::make_unique<TableProductStore>(std::move(keyed), std::string(options.keepWipedRowsIn));
}

} // namespace brimora::converter
