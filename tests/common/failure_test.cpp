#include "common/Failure.h"

#include <gtest/gtest.h>

#include <string>

using namespace brimora;

namespace {

// A layer's own failure, as the database layer derives one.
class LayerFailure : public Failure {
public:
    LayerFailure(std::string why, int engineCode) : Failure(std::move(why), "Produtos"), code(engineCode) {}
    int code;
};

} // namespace

TEST(Failure, AValueOrTheFailureThatKeptItFromBeingMade)
{
    Result<int> made = 7;
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(*made, 7);

    Result<int> refused = Failure("o arquivo não pôde ser lido", "produtos.txt");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().why(), "o arquivo não pôde ser lido");
    EXPECT_EQ(refused.failure().subject(), "produtos.txt");
    // Reaching for a value that was never made throws the failure itself,
    // so a caller that cannot go on reports the same sentence.
    try {
        (void)refused.value();
        FAIL() << "value() of a failure returned";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "o arquivo não pôde ser lido");
        EXPECT_EQ(failure.subject(), "produtos.txt");
    }
}

TEST(Failure, SuccessWithNothingToHandBack)
{
    Result<void> done;
    EXPECT_TRUE(done.ok());
    EXPECT_NO_THROW(done.value());

    Result<void> refused = Failure("somente leitura");
    EXPECT_FALSE(refused.ok());
    EXPECT_THROW(refused.value(), Failure);
}

TEST(Failure, ALayersOwnFailureIsCaughtAsAFailure)
{
    try {
        throw LayerFailure("tabela ocupada", 5);
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.why(), "tabela ocupada");
        EXPECT_EQ(dynamic_cast<const LayerFailure&>(failure).code, 5);
    }
}
