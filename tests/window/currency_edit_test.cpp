#include "window/CurrencyEdit.h"
#include "support/QtTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace brimora;
using namespace brimora::window;
using converter::NumberLocale;

namespace {

const NumberLocale kBrazil = NumberLocale::forName("pt_BR.UTF-8");
const NumberLocale kUs = NumberLocale::forName("en_US.UTF-8");

} // namespace

TEST(CurrencyEdit, ShowsTwoDecimalsWithTheLocalesSeparators)
{
    const struct {
        std::int64_t raw;
        const char* brazil;
        const char* us;
        const char* editing; // under pt_BR, while it has the focus
    } cases[] = {
        {0, "0,00", "0.00", "0,00"},
        {459000, "45,90", "45.90", "45,90"},
        {12345678900, "1.234.567,89", "1,234,567.89", "1234567,89"},
        {12345, "1,23", "1.23", "1,2345"},
        {12350, "1,24", "1.24", "1,235"}, // halves away from zero
        {-12350, "-1,24", "-1.24", "-1,235"},
        {-10, "0,00", "0.00", "-0,001"}, // rounds to nothing: no sign
        {INT64_MAX, "922.337.203.685.477,58", "922,337,203,685,477.58", "922337203685477,5807"},
    };
    for (const auto& c : cases) {
        const Currency amount = Currency::fromRaw(c.raw);
        EXPECT_EQ(CurrencyEdit::display(amount, kBrazil).toStdString(), c.brazil) << c.raw;
        EXPECT_EQ(CurrencyEdit::display(amount, kUs).toStdString(), c.us) << c.raw;
        EXPECT_EQ(CurrencyEdit::editing(amount, kBrazil).toStdString(), c.editing) << c.raw;
    }
}

TEST(CurrencyEdit, TypedAmountsFollowTheLocaleAndLettersAreRefused)
{
    const struct {
        const NumberLocale* locale;
        const char* typed;
        const char* shown; // the box's text once typed
        std::int64_t raw;  // the amount it holds afterwards
    } cases[] = {
        {&kBrazil, "12,5", "12,5", 125000},   {&kBrazil, "1.234,5678", "1.234,5678", 12345678},
        {&kBrazil, "12a,5b", "12,5", 125000}, // letters never reach the box
        {&kBrazil, "7,1,2", "7,12", 71200},   // one decimal separator only
        {&kBrazil, "-3", "-3", -30000},       {&kUs, "1,234.5", "1,234.5", 12345000},
        {&kBrazil, "0,00005", "0,00005", 0}, // ties to even at four decimals
        {&kBrazil, "0,00015", "0,00015", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QWidget form;
        CurrencyEdit edit(*c.locale, &form);
        form.show();
        form.activateWindow();
        edit.setFocus();
        // The box selects its text once the focus has arrived, as a person
        // would find it before typing.
        ASSERT_TRUE(brimora::testing::waitFor([&] { return edit.hasFocus() && edit.hasSelectedText(); }));
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text().toStdString(), c.shown);
        EXPECT_EQ(edit.amount().raw(), c.raw);
    }
}

TEST(CurrencyEdit, AnAmountThatWasNotEditedKeepsItsFourDecimals)
{
    QWidget form;
    CurrencyEdit edit(kBrazil, &form);
    QLineEdit other(&form);
    form.show();
    form.activateWindow();
    edit.setAmount(Currency::fromRaw(12345));
    EXPECT_EQ(edit.text(), "1,23");
    // Visiting the box and leaving it without typing changes nothing.
    edit.setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "1,2345");
    other.setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "1,23");
    EXPECT_EQ(edit.amount().raw(), 12345);

    // A lone sign is not an amount: the box keeps the one it had, and the
    // sign stays, marked, to be put right.
    edit.setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(&edit, "-");
    other.setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.amount().raw(), 12345);
    EXPECT_FALSE(edit.readable());
    EXPECT_EQ(edit.text(), "-");
    EXPECT_FALSE(edit.problem().isEmpty());
    // An emptied box is zero.
    edit.setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.amount().raw(), 0);
    EXPECT_TRUE(edit.readable());
}

TEST(CurrencyEdit, TheKeypadsDecimalKeyTypesTheLocalesSeparator)
{
    const struct {
        const NumberLocale* locale;
        Qt::Key key; // what the keyboard's layout makes of the keypad key
        const char* shown;
    } cases[] = {
        {&kBrazil, Qt::Key_Period, "13,75"},
        {&kBrazil, Qt::Key_Comma, "13,75"},
        {&kUs, Qt::Key_Comma, "13.75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        QWidget form;
        CurrencyEdit edit(*c.locale, &form);
        form.show();
        form.activateWindow();
        edit.setFocus();
        ASSERT_TRUE(brimora::testing::waitFor([&] { return edit.hasFocus() && edit.hasSelectedText(); }));
        QTest::keyClicks(&edit, "13");
        QTest::keyClick(&edit, c.key, Qt::KeypadModifier);
        QTest::keyClicks(&edit, "75");
        EXPECT_EQ(edit.text().toStdString(), c.shown);
        EXPECT_EQ(edit.amount().raw(), 137500);
    }
}
