/*
 * Edits amounts kept in ten-thousandths as locale text. Typing only raises m_edited. commit()
 * parses the text when editing ends, when focus moves or when amount() is read, and emits
 * amountChanged only when the amount differs. With focus the box shows editing() text with every
 * significant place; without it, display() text rounded to cents and grouped. AmountValidator
 * limits what can be typed.
 */
#include "converter/window/CurrencyEdit.h"

#include <QFocusEvent>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace brimora::window {

using converter::NumberLocale;

AmountValidator::AmountValidator(NumberLocale locale, QObject* parent) : QValidator(parent), m_locale(std::move(locale))
{
}

// Scans left to right and allows ASCII digits, a sign only first, a space only first or last, one
// decimal separator, and grouping separators only before it, each separator skipped whole.
// Anything else is Invalid. Text with no digit yet, such as "-", is Intermediate, and the locale
// parse decides whether the rest is Acceptable.
QValidator::State AmountValidator::validate(QString& input, int&) const
{
    const QString decimal = QString::fromStdString(m_locale.decimal);
    const QString grouping = QString::fromStdString(m_locale.grouping);
    bool seenDecimal = false;
    bool seenDigit = false;
    for (qsizetype i = 0; i < input.size();) {
        const QChar c = input[i];
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            ++i;
        } else if ((c == '-' || c == '+') && i == 0) {
            ++i;
        } else if (c == ' ' && (i == 0 || i == input.size() - 1)) {
            ++i;
        } else if (!seenDecimal && input.mid(i).startsWith(decimal)) {
            seenDecimal = true;
            i += decimal.size();
        } else if (!grouping.isEmpty() && !seenDecimal && input.mid(i).startsWith(grouping)) {
            i += grouping.size();
        } else {
            return Invalid;
        }
    }
    if (!seenDigit)
        return Intermediate;
    return converter::parseLocaleCurrency(input.toStdString(), m_locale) ? Acceptable : Intermediate;
}

CurrencyEdit::CurrencyEdit(NumberLocale locale, QWidget* parent) : QLineEdit(parent), m_locale(std::move(locale))
{
    setValidator(new AmountValidator(m_locale, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(display(m_amount, m_locale));
    // textEdited fires only for typing, not for setText, so the flag marks text not yet committed.
    connect(this, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    // Return ends editing while the focus stays, and the typed text then stays unformatted.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        commit();
        if (!hasFocus())
            setText(display(m_amount, m_locale));
    });
}

Currency CurrencyEdit::amount()
{
    commit();
    return m_amount;
}

void CurrencyEdit::setAmount(Currency amount)
{
    // Any pending typed text is discarded, and the new amount wins.
    m_edited = false;
    const bool changed = amount != m_amount;
    m_amount = amount;
    setText(hasFocus() ? editing(m_amount, m_locale) : display(m_amount, m_locale));
    if (changed)
        emit amountChanged(m_amount);
}

void CurrencyEdit::commit()
{
    if (!m_edited)
        return;
    const std::string typed = text().trimmed().toStdString();
    // An emptied box is a zero amount; text that does not read as an amount
    // (a lone sign) keeps the amount the box had.
    std::optional<Currency> parsed =
        typed.empty() ? std::optional<Currency>(Currency{}) : converter::parseLocaleCurrency(typed, m_locale);
    // Cleared even when the parse fails, so the old amount stands.
    m_edited = false;
    if (parsed && *parsed != m_amount) {
        m_amount = *parsed;
        emit amountChanged(m_amount);
    }
}

void CurrencyEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    commit();
    setText(editing(m_amount, m_locale));
    // Select after the mouse press that gave the focus has placed the caret.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

void CurrencyEdit::focusOutEvent(QFocusEvent* event)
{
    commit();
    setText(display(m_amount, m_locale));
    QLineEdit::focusOutEvent(event);
}

namespace {

// Inserts from the right so earlier positions stay put: "1234567" gets marks at 4, then at 1,
// giving "1.234.567".
std::string groupDigits(std::string digits, const std::string& separator)
{
    if (separator.empty())
        return digits;
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), separator);
    return digits;
}

} // namespace

QString CurrencyEdit::display(Currency amount, const NumberLocale& locale)
{
    // Integers all the way: the largest amounts have more digits than a
    // double holds.
    const std::int64_t raw = amount.raw();
    const bool negative = raw < 0;
    // Negating through unsigned keeps the most negative value from overflowing.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    std::uint64_t cents = magnitude / 100;
    // Rounds half up: raw 123456 is 1234 cents with 56 over, so 1235, shown as "12,35" with a
    // comma decimal.
    if (magnitude % 100 >= 50)
        ++cents;
    std::string text = groupDigits(std::to_string(cents / 100), locale.grouping);
    const std::uint64_t fraction = cents % 100;
    text += locale.decimal + (fraction < 10 ? "0" : "") + std::to_string(fraction);
    // Only a nonzero rounded amount is signed: raw -40 rounds to zero cents and shows "0,00".
    if (negative && cents != 0)
        text.insert(0, "-");
    return QString::fromStdString(text);
}

QString CurrencyEdit::editing(Currency amount, const NumberLocale& locale)
{
    const std::int64_t raw = amount.raw();
    const bool negative = raw < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    std::string fraction = std::to_string(magnitude % 10000);
    // Pads to four places, then trims trailing zeros down to two: raw 50 gives "0050", then "005",
    // so "0,005".
    fraction.insert(0, 4 - fraction.size(), '0');
    while (fraction.size() > 2 && fraction.back() == '0')
        fraction.pop_back();
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000) + locale.decimal + fraction;
    return QString::fromStdString(text);
}

} // namespace brimora::window
