/*
 * A money box that keeps its amount apart from its text. Typing only sets a flag, and commit()
 * reads the text with parseLocaleCurrency when a read, focus change or finished edit needs it.
 * Text that does not read keeps the old amount and marks the box with a pink base and a tooltip
 * until it is put right. With the focus, the box shows the editing form, ungrouped and up to four
 * decimals; without it, the display form, rounded to cents and grouped.
 */
#include "window/CurrencyEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace brimora::window {

using converter::NumberLocale;

AmountValidator::AmountValidator(NumberLocale locale, QObject* parent) : QValidator(parent), m_locale(std::move(locale))
{
}

// Scans left to right. It accepts ASCII digits, a sign only at the start, a space only at either
// end, one decimal separator, and grouping separators only before the decimal. Anything else is
// Invalid. Text with no digit is Intermediate, so an empty or half-typed box can still be edited.
// Full acceptance is left to the parser.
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
    // Only user typing sets the flag, so setText from the code never triggers a parse.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_edited = true;
        // A marked box is read again as it is put right.
        if (!m_problem.isEmpty())
            commit();
    });
    // Enter keeps the focus, so the typed text stays as typed; it is reformatted only once the
    // focus has left and the text reads.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        commit();
        if (!hasFocus() && m_problem.isEmpty())
            setText(display(m_amount, m_locale));
    });
}

bool CurrencyEdit::readable()
{
    // Pending typing is read first, so the answer reflects what is on screen.
    commit();
    return m_problem.isEmpty();
}

Currency CurrencyEdit::amount()
{
    commit();
    return m_amount;
}

void CurrencyEdit::setAmount(Currency amount)
{
    // Clearing the flag and the mark drops any unreadable text the user left. amountChanged fires
    // only for a real change.
    m_edited = false;
    clearMark();
    const bool changed = amount != m_amount;
    m_amount = amount;
    setText(hasFocus() ? editing(m_amount, m_locale) : display(m_amount, m_locale));
    if (changed)
        emit amountChanged(m_amount);
}

void CurrencyEdit::commit()
{
    // Without a new edit, a second call neither parses again nor repeats the mark.
    if (!m_edited)
        return;
    const QString typed = text().trimmed();
    // An emptied box is a zero amount; text that does not read as an amount
    // keeps the amount the box had, and stays to be put right.
    std::optional<Currency> parsed = typed.isEmpty() ? std::optional<Currency>(Currency{})
                                                     : converter::parseLocaleCurrency(typed.toStdString(), m_locale);
    // The flag is cleared even on failure, so the text is not read again until the next edit.
    m_edited = false;
    if (!parsed) {
        markUnreadable(typed);
        return;
    }
    clearMark();
    if (*parsed != m_amount) {
        m_amount = *parsed;
        emit amountChanged(m_amount);
    }
}

void CurrencyEdit::markUnreadable(const QString& typed)
{
    const QString decimal = QString::fromStdString(m_locale.decimal);
    // The example uses the locale's separator; with "," it reads 13,75.
    m_problem = QStringLiteral("\"%1\" não é um valor: os centavos vêm depois de \"%2\" (por exemplo 13%2%3).")
                    .arg(typed, decimal, QStringLiteral("75"));
    setToolTip(m_problem);
    QPalette marked = palette();
    marked.setColor(QPalette::Base, QColor(255, 222, 222));
    setPalette(marked);
}

void CurrencyEdit::clearMark()
{
    if (m_problem.isEmpty())
        return;
    m_problem.clear();
    setToolTip(QString());
    // Back to the window's colours.
    setPalette(QPalette());
}

void CurrencyEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Reads the text before it is replaced. Unreadable text is left as it is so the user can
    // correct it.
    commit();
    if (m_problem.isEmpty())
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
    if (m_problem.isEmpty())
        setText(display(m_amount, m_locale));
    QLineEdit::focusOutEvent(event);
}

void CurrencyEdit::keyPressEvent(QKeyEvent* event)
{
    // The keypad's decimal key gives "." or "," by the keyboard's layout,
    // whatever the locale; here it means the locale's decimal separator.
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (keypad && (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)) {
        const QString decimal = QString::fromStdString(m_locale.decimal);
        // The key keeps its code but carries the locale's separator as text and loses the keypad
        // flag.
        QKeyEvent local(event->type(), event->key(), event->modifiers() & ~Qt::KeypadModifier, decimal,
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QLineEdit::keyPressEvent(&local);
        event->setAccepted(local.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

namespace {

std::string groupDigits(std::string digits, const std::string& separator)
{
    if (separator.empty())
        return digits;
    // Inserts from the right every three digits: "1234567" with "." gives "1234.567", then
    // "1.234.567".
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
    // Negating as unsigned also covers the most negative value.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    std::uint64_t cents = magnitude / 100;
    if (magnitude % 100 >= 50)
        ++cents;
    std::string text = groupDigits(std::to_string(cents / 100), locale.grouping);
    const std::uint64_t fraction = cents % 100;
    text += locale.decimal + (fraction < 10 ? "0" : "") + std::to_string(fraction);
    // A negative amount that rounds to zero cents shows without a sign: raw -40 gives "0,00".
    if (negative && cents != 0)
        text.insert(0, "-");
    return QString::fromStdString(text);
}

QString CurrencyEdit::editing(Currency amount, const NumberLocale& locale)
{
    const std::int64_t raw = amount.raw();
    const bool negative = raw < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    // Keeps four places and drops trailing zeros down to two: raw 123450 becomes "3450", then
    // "345", giving "12,345"; raw 120000 gives "12,00".
    std::string fraction = std::to_string(magnitude % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    while (fraction.size() > 2 && fraction.back() == '0')
        fraction.pop_back();
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000) + locale.decimal + fraction;
    return QString::fromStdString(text);
}

} // namespace brimora::window
