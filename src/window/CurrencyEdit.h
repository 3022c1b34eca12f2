#pragma once

// moc cannot read the standard library's C++20 headers these pull in.
#ifndef Q_MOC_RUN
#include "common/Currency.h"
#include "converter/LocaleNumbers.h"
#endif

#include <QLineEdit>
#include <QValidator>

namespace brimora::window {

// Lets through what can become an amount in the locale: digits, one sign in
// front, the locale's decimal separator once and its grouping separator.
// Letters and anything else are refused as they are typed.
class AmountValidator : public QValidator {
public:
    AmountValidator(converter::NumberLocale locale, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    converter::NumberLocale m_locale;
};

// A currency edit: holds one Currency amount (four decimals) and shows it
// with two decimals and grouping in the user's locale. While it has the
// focus it shows every decimal the amount has, so editing a stored
// 1,2345 never rounds it by accident; an amount that was not edited goes
// back to the database exactly as it came.
//
// Text that cannot be read as an amount ("13.75" under pt_BR, where the
// point groups thousands) is never replaced: it stays as typed, the box is
// marked and its tooltip says why, and the amount is the one it had until
// the text reads again. The keypad's decimal key types the locale's
// decimal separator, as spreadsheets do.
class CurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(converter::NumberLocale locale, QWidget* parent = nullptr);

    // The amount, taking in what was typed so far when it reads as one.
    Currency amount();
    void setAmount(Currency amount);
    // False while the box holds typed text that is not an amount; amount()
    // is then the last one it could read.
    bool readable();
    // Why the text is not an amount, as the box's tooltip says it; empty
    // while it reads.
    QString problem() const { return m_problem; }

    // "1.234,50" under pt_BR: grouping, two decimals, halves away from zero.
    static QString display(Currency amount, const converter::NumberLocale& locale);
    // "1234,5" or "1,2345": no grouping, as many decimals as the amount has.
    static QString editing(Currency amount, const converter::NumberLocale& locale);

signals:
    void amountChanged(Currency amount);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commit();
    void markUnreadable(const QString& typed);
    void clearMark();

    converter::NumberLocale m_locale;
    Currency m_amount;
    bool m_edited = false;
    QString m_problem;
};

} // namespace brimora::window
