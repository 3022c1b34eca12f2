// The value conversions both the table cursor and the keyed store of an
// engine write and read through: a refusal says the same on either engine,
// and the server's text forms are the ones its columns take back.

#include "platform/dao/Error.h"
#include "platform/dao/NumberText.h"
#include "platform/dao/pg/ServerValues.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <string>

namespace brimora::dao {
namespace {

TEST(ValueRefusal, NamesTheColumnTableAndWhyWithTheEnginesCode)
{
    // Each case pairs a conversion with the engine code its target carries and the reason the
    // message must give.
    const struct {
        const char* what;
        int engineCode;
        std::function<void(const ColumnTarget&)> convert;
        const char* why;
    } cases[] = {
        {"integer beyond the range", SQLITE_MISMATCH, [](const ColumnTarget& t) { wholeNumberFor(t, 1e19); },
         "número fora do intervalo"},
        {"integer not a number", 0, [](const ColumnTarget& t) { wholeNumberFor(t, std::nan("")); },
         "número fora do intervalo"},
        {"amount beyond the range", 0, [](const ColumnTarget& t) { amountFor(t, 1e300); },
         "valor fora do intervalo da moeda"},
        {"text that is no number", SQLITE_MISMATCH, [](const ColumnTarget& t) { numberFor(t, "11,00"); },
         "\"11,00\" não é um número"},
    };
    // Every target uses the Integer family and differs only in its engine code. Each refusal must
    // be a Usage error whose text names the column and table and ends with table.column in
    // brackets, and whose sqliteCode echoes the target's code, zero included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ColumnTarget target{"Produtos", "Quantidade", Family::Integer, c.engineCode};
        try {
            c.convert(target);
            // Reaching this line means the conversion accepted the value. The case fails, but the
            // loop goes on to the next one.
            ADD_FAILURE() << "taken";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), Error::Kind::Usage);
            EXPECT_EQ(error.why(),
                      std::string("Valor inválido para a coluna \"Quantidade\" da tabela \"Produtos\": ") + c.why
                          + ". [Produtos.Quantidade]");
            EXPECT_EQ(error.subject(), "Produtos.Quantidade");
            EXPECT_EQ(error.sqliteCode(), c.engineCode);
        }
    }
    // When a value is accepted, halves round to the even neighbour (2.5 gives 2, -3.5 gives -4).
    // An amount keeps four decimals, so 3.33333 becomes raw 33333. Number text is trimmed of
    // surrounding whitespace and may carry a leading plus.
    const ColumnTarget target{"Produtos", "Quantidade", Family::Integer};
    EXPECT_EQ(wholeNumberFor(target, 2.5), 2);
    EXPECT_EQ(wholeNumberFor(target, -3.5), -4);
    EXPECT_EQ(amountFor(target, 3.33333), Currency::fromRaw(33333));
    EXPECT_EQ(numberFor(target, " +2.5\t"), 2.5);
}

TEST(ServerValueText, NumbersGoInTheFormOfTheColumnsFamily)
{
    // Value holds a double, a Currency or text, and the loop sends each form to its own append
    // function.
    const struct {
        Family family;
        Value value; // a double, a Currency or text
        const char* text;
    } cases[] = {
        {Family::Integer, 2.5, "2"},
        {Family::Integer, std::string(" 3.5 "), "4"},
        {Family::Currency, 3.33333, "3.3333"},
        {Family::Currency, std::string("12"), "12.0"},
        {Family::Real, 0.1, "0.1"},
        {Family::Other, 1e21, "1e+21"},
        {Family::Integer, Currency::fromRaw(25000), "2"},
        {Family::Real, Currency::fromRaw(125000), "12.5"},
        {Family::Currency, Currency::fromRaw(-1), "-0.0001"},
        {Family::Text, Currency::fromRaw(30000), "3.0"},
    };
    for (const auto& c : cases) {
        const ColumnTarget target{"t", "c", c.family};
        // The prefix shows that each append function adds to the end of out instead of replacing
        // its contents.
        std::string out = "x\t";
        // Whole-number columns round halves to even for every input form: " 3.5 " gives 4, and raw
        // 25000 (2.5) gives 2. Currency text always shows at least one decimal, as in "12.0" and
        // "3.0".
        if (const auto* number = std::get_if<double>(&c.value))
            pg::appendNumber(out, target, *number);
        else if (const auto* text = std::get_if<std::string>(&c.value))
            pg::appendNumberOfText(out, target, *text);
        else
            pg::appendCurrency(out, c.family, std::get<Currency>(c.value));
        EXPECT_EQ(out, "x\t" + std::string(c.text)) << "family " << static_cast<int>(c.family);
    }
}

TEST(ServerValueText, ReadsBackAsTheColumnsFamily)
{
    // The text is parsed by the column's declared type. Text that cannot convert exactly comes
    // back unchanged as a string rather than being rounded.
    const struct {
        int type;
        const char* text;
        Value value;
    } cases[] = {
        {dbCurrency, "-12.3400", Currency::fromRaw(-123400)},
        {dbCurrency, "1.23450", Currency::fromRaw(12345)},         // a fifth decimal of 0 is no loss
        {dbCurrency, "1.23456", std::string("1.23456")},           // one that is, is no amount
        {dbCurrency, "922337203685477.5808", std::string("922337203685477.5808")},
        {dbCurrency, "-922337203685477.5808", Currency::fromRaw(INT64_MIN)},
        {dbLong, "42", std::int64_t{42}},
        {dbLong, "4x", std::string("4x")},
        {dbDouble, "2.5", 2.5},
        {dbDecimal, "7", std::int64_t{7}},
        {dbDecimal, "7.25", 7.25},
        {dbText, "007", std::string("007")},
    };
    // The positive "922337203685477.5808" is one raw unit past the largest amount, so it stays
    // text, while its negative is exactly INT64_MIN. dbDecimal gives an integer when the text is
    // whole and a double otherwise.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pg::valueOfText(c.type, c.text), c.value);
    }
}

} // namespace
} // namespace brimora::dao
