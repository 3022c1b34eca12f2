// Storing records by code through the store of each engine: what each
// record did, the values it replaced, and what a wipe removed.

#include "converter/ProductStore.h"
#include "platform/dao/Database.h"
#include "support/EngineStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace brimora;
using namespace brimora::converter;
using brimora::testing::Engine;
using brimora::testing::engineName;
using brimora::testing::Store;
using Kind = StoreOutcome::Kind;

namespace {

// Written in the system's words; the server's dialect takes them too.
constexpr const char* kColumns =
    "Grupo TEXT, Ano TEXT, GrupoPreco TEXT, CodigoUniversal TEXT, Marca TEXT, Origem TEXT,"
    " CustoConcentrado CURRENCY, CustoDiluido CURRENCY, PrecoConcentrado CURRENCY, PrecoDiluido CURRENCY";
constexpr const char* kCodeIndex = "CREATE UNIQUE INDEX Id_codigo ON Produtos (Codigo COLLATE NOCASE)";

RegistroProduto record(std::string codigo, std::string descricao, std::int64_t preco = 1)
{
    RegistroProduto r;
    r.Codigo = std::move(codigo);
    r.Descricao = std::move(descricao);
    r.Grupo = "G";
    r.Ano = "2024";
    r.Origem = "Nacional";
    r.PrecoConcentrado = Currency::fromUnits(preco);
    r.CustoDiluido = Currency::fromRaw(12345); // 1.2345
    return r;
}

// Code, description and price of the values a row held.
std::string described(const ProductValues& values)
{
    auto text = [](const dao::Value& v) -> std::string {
        if (const auto* s = std::get_if<std::string>(&v))
            return *s;
        if (const auto* c = std::get_if<Currency>(&v))
            return c->toString();
        if (std::holds_alternative<dao::Null>(v))
            return "NULL";
        return "?";
    };
    return text(values[0]) + "|" + text(values[1]) + "|" + text(values[9]) + "|" + text(values[8]);
}

class ProductStoreTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        store = std::make_unique<Store>(GetParam());
        if (!store->available())
            GTEST_SKIP() << "PostgreSQL test server unavailable: " << store->why;
    }

    void create(const std::string& produtos, const std::vector<std::string>& more = {})
    {
        dao::Database db = store->isServer() ? dao::Database::open(store->location)
                                             : dao::Database::create(store->location.path());
        db.execute(produtos);
        for (const std::string& sql : more)
            db.execute(sql);
    }

    // The codes and descriptions in the order the rows lie in the table.
    std::vector<std::string> stored()
    {
        return store->rows(std::string("SELECT Codigo, Descricao FROM Produtos ORDER BY ")
                           + (store->isServer() ? "ctid" : "rowid"));
    }

    std::unique_ptr<Store> store;
};

// The code index as the shop's table may have it: unique, as created
// here, or not (a server then stores without ON CONFLICT).
class ProductStoreByIndexTest : public ProductStoreTest {
protected:
    void expectStoresByCode(const char* codeIndex);
};

TEST_P(ProductStoreByIndexTest, TellsWhatEachRecordDidAndTheValuesItReplaced)
{
    expectStoresByCode(kCodeIndex);
}

TEST_P(ProductStoreByIndexTest, ANonUniqueCodeIndexStoresTheSame)
{
    expectStoresByCode("CREATE INDEX Id_codigo ON Produtos (Codigo COLLATE NOCASE)");
}

void ProductStoreByIndexTest::expectStoresByCode(const char* codeIndex)
{
    create(std::string("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT, ") + kColumns + ")",
           {codeIndex, "INSERT INTO Produtos (Codigo, Descricao, PrecoConcentrado) VALUES ('ab-12', 'Antigo', 7.5)"});
    dao::Database db = dao::Database::open(store->location);
    dao::Transaction transaction = db.beginTransaction();
    const std::unique_ptr<ProductStore> products = openProductStore(db);
    EXPECT_TRUE(products->missingColumns().empty());

    const std::vector<RegistroProduto> first = {record("AB-12", "Revisto", 2), record("N1", "Novo", 3),
                                                record("n1", "Novo outra vez", 4), record("N2", "Outro", 5),
                                                record("N1", "Terceira", 6)};
    const std::vector<StoreOutcome> a = products->store(first);
    ASSERT_EQ(a.size(), first.size());
    const struct {
        Kind kind;
        const char* before; // code|description|price|diluted cost
    } expected[] = {
        {Kind::Updated, "ab-12|Antigo|7.5|NULL"},
        {Kind::Inserted, ""},
        // a code met again within one batch updates the row its first record made
        {Kind::Updated, "N1|Novo|3.0|1.2345"},
        {Kind::Inserted, ""},
        {Kind::Updated, "n1|Novo outra vez|4.0|1.2345"},
    };
    for (std::size_t k = 0; k < first.size(); ++k) {
        SCOPED_TRACE("record " + std::to_string(k + 1));
        EXPECT_EQ(a[k].kind, expected[k].kind);
        EXPECT_FALSE(a[k].failure.has_value());
        ASSERT_EQ(a[k].before != nullptr, expected[k].kind == Kind::Updated);
        if (a[k].before) {
            EXPECT_EQ(described(*a[k].before), expected[k].before);
        }
    }

    // And in a later batch, the row the earlier one left.
    const std::vector<RegistroProduto> second = {record("n2", "Última", 8)};
    const std::vector<StoreOutcome> b = products->store(second);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].kind, Kind::Updated);
    ASSERT_TRUE(b[0].before);
    EXPECT_EQ(described(*b[0].before), "N2|Outro|5.0|1.2345");
    EXPECT_FALSE(b[0].unchanged);

    // A record the row already matches is an update too: the store either
    // gives back the values, which are the record's, or says they were.
    const std::vector<RegistroProduto> again = {record("n2", "Última", 8)};
    const std::vector<StoreOutcome> c = products->store(again);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].kind, Kind::Updated);
    if (c[0].unchanged) {
        EXPECT_FALSE(c[0].before);
    } else {
        ASSERT_TRUE(c[0].before);
        EXPECT_EQ(described(*c[0].before), "n2|Última|8.0|1.2345");
    }
    transaction.commit();

    // One row per code, in the order the records came, each with its last
    // record's code as written.
    EXPECT_EQ(stored(), (std::vector<std::string>{"AB-12|Revisto", "N1|Terceira", "n2|Última"}));
}

TEST_P(ProductStoreTest, ARecordTheTableRefusesLosesOnlyItself)
{
    create(std::string("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT CHECK (Descricao <> 'RECUSADO'), ")
               + "Ano INTEGER, Grupo TEXT, GrupoPreco TEXT, CodigoUniversal TEXT, Marca TEXT, Origem TEXT,"
                 " CustoConcentrado CURRENCY, CustoDiluido CURRENCY, PrecoConcentrado CURRENCY,"
                 " PrecoDiluido CURRENCY)",
           {kCodeIndex});
    dao::Database db = dao::Database::open(store->location);
    dao::Transaction transaction = db.beginTransaction();
    const std::unique_ptr<ProductStore> products = openProductStore(db);

    std::vector<RegistroProduto> batch;
    for (int k = 1; k <= 11; ++k)
        batch.push_back(record(std::to_string(k), "R" + std::to_string(k)));
    batch[2].Descricao = "RECUSADO";  // the table's rule refuses it
    batch[6].Ano = "dois mil";        // not a number for a number column
    batch[9].Descricao = "RECUSADO";  // refused, and a code met again below
    batch[10].Codigo = "10";
    const std::vector<StoreOutcome> outcomes = products->store(batch);
    ASSERT_EQ(outcomes.size(), batch.size());
    for (std::size_t k = 0; k < batch.size(); ++k) {
        SCOPED_TRACE("record " + std::to_string(k + 1));
        if (k == 2 || k == 6 || k == 9) {
            EXPECT_EQ(outcomes[k].kind, Kind::NotStored);
            ASSERT_TRUE(outcomes[k].failure.has_value());
            if (k == 6) {
                EXPECT_NE(outcomes[k].failure->why().find("\"dois mil\" não é um número"), std::string::npos)
                    << outcomes[k].failure->why();
            }
        } else {
            // The last record's code was refused before: it is new.
            EXPECT_EQ(outcomes[k].kind, Kind::Inserted) << (outcomes[k].failure ? outcomes[k].failure->why() : "");
        }
    }
    EXPECT_FALSE(products->lost());
    transaction.commit();
    EXPECT_EQ(stored(), (std::vector<std::string>{"1|R1", "2|R2", "4|R4", "5|R5", "6|R6", "8|R8", "9|R9", "10|R11"}));
}

TEST_P(ProductStoreTest, WipeHandsOverEveryRowAndAMissingColumnIsLeftOut)
{
    // No Grupo column: rows are stored without it, and it reads as NULL.
    create("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT, PrecoConcentrado CURRENCY)",
           {kCodeIndex, "INSERT INTO Produtos (Codigo, Descricao, PrecoConcentrado) VALUES ('A', 'Um', 1.25)",
            "INSERT INTO Produtos (Codigo, Descricao, PrecoConcentrado) VALUES ('B', 'Dois', NULL)"});
    dao::Database db = dao::Database::open(store->location);
    dao::Transaction transaction = db.beginTransaction();
    ProductStoreOptions options;
    options.keepWipedRowsIn = "Produtos_bak";
    const std::unique_ptr<ProductStore> products = openProductStore(db, options);
    const std::vector<ProductColumn> missing = products->missingColumns();
    EXPECT_EQ(missing.size(), 9u);
    EXPECT_EQ(missing.front(), ProductColumn::Grupo);

    std::vector<std::string> removed;
    EXPECT_EQ(products->wipe([&](const ProductValues& row) {
        EXPECT_TRUE(std::holds_alternative<dao::Null>(row[static_cast<std::size_t>(ProductColumn::Grupo)]));
        removed.push_back(described(row));
    }),
              2);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"A|Um|1.25|NULL", "B|Dois|NULL|NULL"}));

    const std::vector<StoreOutcome> outcomes = products->store(std::vector<RegistroProduto>{record("a", "Novo")});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Inserted);
    transaction.commit();
    EXPECT_EQ(stored(), std::vector<std::string>{"a|Novo"});
    // A server keeps what it removed beside the table; a file's copy is
    // the run's own business (a copy of the whole file).
    if (store->isServer()) {
        EXPECT_EQ(store->rows("SELECT Codigo FROM Produtos_bak ORDER BY Codigo"), (std::vector<std::string>{"A", "B"}));
    }
}

// A table that starts empty, batch after batch: a code met again in a later
// batch, or one the table gained meanwhile, is still an update of that row,
// and a refused record still loses only itself, whichever way the engine
// takes batches that bring only new codes.
TEST_P(ProductStoreTest, LaterBatchesFindWhatEarlierOnesAdded)
{
    create(std::string("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT CHECK (Descricao <> 'RECUSADO'), ")
               + kColumns + ")",
           {kCodeIndex});
    dao::Database db = dao::Database::open(store->location);
    dao::Transaction transaction = db.beginTransaction();
    const std::unique_ptr<ProductStore> products = openProductStore(db);

    const struct Step {
        std::vector<RegistroProduto> batch;
        std::vector<const char*> expected; // per record: "+" inserted, "-" refused, else what it replaced
        const char* addedAfter;            // a row the table gains after the batch, or none
    } steps[] = {
        {{record("A", "Um", 1), record("B", "Dois", 2)}, {"+", "+"}, nullptr},
        {{record("C", "Três", 3), record("b", "Dois outra vez", 4)}, {"+", "B|Dois|2.0|1.2345"}, nullptr},
        {{record("D", "Quatro", 5)}, {"+"}, "X"},
        {{record("E", "Cinco", 6), record("x", "Xis", 7)}, {"+", "X|Posto|9.5|NULL"}, nullptr},
        {{record("F", "Seis", 8)}, {"+"}, nullptr},
        {{record("G", "RECUSADO", 9), record("H", "Oito", 10), record("I", "Nove", 11)}, {"-", "+", "+"}, nullptr},
        {{record("J", "Dez", 12)}, {"+"}, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("batch starting with " + step.batch.front().Codigo);
        const std::vector<StoreOutcome> outcomes = products->store(step.batch);
        ASSERT_EQ(outcomes.size(), step.expected.size());
        for (std::size_t k = 0; k < outcomes.size(); ++k) {
            const std::string expected = step.expected[k];
            if (expected == "+") {
                EXPECT_EQ(outcomes[k].kind, Kind::Inserted) << k;
            } else if (expected == "-") {
                EXPECT_EQ(outcomes[k].kind, Kind::NotStored) << k;
                EXPECT_TRUE(outcomes[k].failure.has_value()) << k;
            } else {
                EXPECT_EQ(outcomes[k].kind, Kind::Updated) << k;
                ASSERT_TRUE(outcomes[k].before) << k;
                EXPECT_EQ(described(*outcomes[k].before), expected);
            }
        }
        if (step.addedAfter) {
            db.execute(std::string("INSERT INTO Produtos (Codigo, Descricao, PrecoConcentrado) VALUES ('")
                       + step.addedAfter + "', 'Posto', 9.5)");
        }
    }
    EXPECT_FALSE(products->lost());
    transaction.commit();
    EXPECT_EQ(store->rows("SELECT Codigo, Descricao FROM Produtos ORDER BY lower(Codigo)"),
              (std::vector<std::string>{"A|Um", "b|Dois outra vez", "C|Três", "D|Quatro", "E|Cinco", "F|Seis",
                                        "H|Oito", "I|Nove", "J|Dez", "x|Xis"}));
}

// New rows go in in the list's order, not the codes' order.
TEST_P(ProductStoreTest, NewRowsLieInTheListsOrder)
{
    create(std::string("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT, ") + kColumns + ")", {kCodeIndex});
    dao::Database db = dao::Database::open(store->location);
    dao::Transaction transaction = db.beginTransaction();
    const std::unique_ptr<ProductStore> products = openProductStore(db);
    std::vector<RegistroProduto> batch;
    std::vector<std::string> expected;
    for (int k = 40; k > 0; --k) {
        batch.push_back(record("C" + std::to_string(k * 7 % 41), "R" + std::to_string(k)));
        expected.push_back(batch.back().Codigo + "|" + batch.back().Descricao);
    }
    for (const StoreOutcome& outcome : products->store(batch))
        EXPECT_EQ(outcome.kind, Kind::Inserted);
    transaction.commit();
    EXPECT_EQ(stored(), expected);
}

TEST_P(ProductStoreTest, TableThatCannotTakeRecordsIsRefusedWhenOpened)
{
    create(std::string("CREATE TABLE Produtos (Codigo TEXT, Descricao TEXT, ") + kColumns + ")");
    dao::Database db = dao::Database::open(store->location);
    try {
        openProductStore(db);
        ADD_FAILURE() << "a table without its code index was taken";
    } catch (const dao::Error& error) {
        EXPECT_EQ(error.kind(), dao::Error::Kind::NotFound);
        EXPECT_NE(std::string(error.what()).find("Id_codigo"), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ProductStoreTest, ::testing::Values(Engine::File, Engine::Server), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, ProductStoreByIndexTest, ::testing::Values(Engine::File, Engine::Server),
                         engineName);

} // namespace
