/*
 * Turns the change history into text for people: the lines printed after a recorded run, the short
 * line of the import panel, and a CSV export of changes. Counts go through count(), which puts the
 * locale's grouping separator between groups of three digits. Percents go through formatPercent,
 * which swaps the point from snprintf for the locale's decimal separator. Values of amount columns
 * are read back from the history's plain decimals and shown in the locale's form; texts pass as
 * stored.
 */
#include "converter/ChangeText.h"

#include <cmath>
#include <cstdio>

namespace brimora::converter {

namespace {

// Groups digits from the right: 1234567 has 7 digits, so a separator goes before index 1 and index
// 4 (6 and 3 digits left), giving "1.234.567" when grouping is ".". The sign is added apart so it
// never takes a separator.
std::string count(std::int64_t n, const NumberLocale& locale)
{
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += locale.grouping;
        out += digits[i];
    }
    return out;
}

// Only exactly 1 takes the singular; 0 takes the plural, as in "0 subiram".
std::string plural(std::int64_t n, const char* one, const char* many, const NumberLocale& locale)
{
    return count(n, locale) + " " + (n == 1 ? one : many);
}

// The threshold as typed in the settings: no decimals when it is whole.
std::string threshold(double percent, const NumberLocale& locale)
{
    // The bound keeps the cast to int64 in range. 50.0 gives "50 %"; 12.5 goes through
    // formatPercent as "+12,5 %" under a comma locale and loses its first character, giving "12,5
    // %".
    if (percent == std::floor(percent) && percent < 1e15)
        return count(static_cast<std::int64_t>(percent), locale) + " %";
    std::string text = formatPercent(percent, locale);
    return text.substr(1); // no sign
}

std::string moveLine(const PriceMove& move, const NumberLocale& locale)
{
    std::string line = "  " + move.code;
    if (!move.description.empty())
        line += " " + move.description;
    line += " (" + std::string(columnName(move.column)) + "): " + formatAmount(move.before, locale) + " -> "
            + formatAmount(move.after, locale) + " (" + formatPercent(move.percent, locale) + ")";
    return line;
}

} // namespace

std::string formatPercent(double percent, const NumberLocale& locale)
{
    char buffer[64];
    // %+ writes a sign even on a rise or zero, and .1f rounds to one decimal, so 12.46 becomes
    // "+12.5".
    std::snprintf(buffer, sizeof buffer, "%+.1f", percent);
    std::string text = buffer;
    if (const auto point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, locale.decimal);
    return text + " %";
}

std::vector<std::string> changeSummaryLines(const ChangeSummary& s, std::int64_t run, const NumberLocale& locale)
{
    std::vector<std::string> lines;
    lines.push_back("Histórico: importação " + std::to_string(run)
                    + " registrada (brimora history --run " + std::to_string(run) + "; brimora undo a desfaz).");
    // Stayed is a bare count, since "sem alteração" reads the same for one or many.
    std::string prices = "Preços: " + plural(s.rose, "subiu", "subiram", locale) + ", "
                         + plural(s.fell, "caiu", "caíram", locale) + ", " + count(s.stayed, locale)
                         + " sem alteração; " + plural(s.newProducts, "produto novo", "produtos novos", locale);
    if (s.removedProducts > 0)
        prices += "; " + plural(s.removedProducts, "produto deixou", "produtos deixaram", locale)
                  + " de existir ao zerar a tabela";
    lines.push_back(prices + ".");
    if (s.otherChanges > 0)
        lines.push_back("Outros valores alterados (descrições, custos, grupos...): " + count(s.otherChanges, locale)
                        + ".");
    // The flagged line is always printed, even at zero; the request to check them is added only
    // when some were flagged.
    lines.push_back("Alterações acima de " + threshold(s.flagPercent, locale) + ": " + count(s.flagged, locale)
                    + (s.flagged > 0 ? " (confira-as)." : "."));
    if (!s.largestRises.empty()) {
        lines.push_back("Maiores altas:");
        for (const PriceMove& move : s.largestRises)
            lines.push_back(moveLine(move, locale));
    }
    if (!s.largestFalls.empty()) {
        lines.push_back("Maiores baixas:");
        for (const PriceMove& move : s.largestFalls)
            lines.push_back(moveLine(move, locale));
    }
    return lines;
}

std::string changeSummaryShort(const ChangeSummary& s, const NumberLocale& locale)
{
    const std::int64_t changed = s.pricesChanged();
    // Only rises and falls count here, so a run that only added products or changed other columns
    // gives the empty line.
    if (changed == 0)
        return {};
    std::string text = plural(changed, "preço alterado", "preços alterados", locale);
    if (s.flagged > 0)
        text += ", " + count(s.flagged, locale) + " acima de " + threshold(s.flagPercent, locale);
    return text;
}

std::string csvSeparator(const NumberLocale& locale)
{
    return locale.decimal == "," ? ";" : ",";
}

std::string_view kindText(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Changed: return "alterado";
    case ChangeKind::Inserted: return "novo";
    case ChangeKind::Removed: return "removido";
    }
    return "alterado";
}

std::string displayValue(const Change& change, const std::optional<std::string>& value, const NumberLocale& locale)
{
    if (!value)
        return {};
    // An amount whose text does not parse is shown as stored rather than dropped.
    if (isAmountColumn(change.column))
        if (const auto amount = parseHistoryAmount(*value))
            return formatAmount(*amount, locale);
    return *value;
}

std::string changesCsv(std::span<const Change> changes, const NumberLocale& locale)
{
    const std::string separator = csvSeparator(locale);
    // A field is quoted when it holds a quote, a line break or the separator, or looks like a
    // formula; quotes inside are doubled, and a formula-like field gets an apostrophe after the
    // opening quote so it is read as text.
    auto field = [&separator](std::string_view text) {
        // A leading = + - @ would be taken for a formula by a spreadsheet.
        const bool formula = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '@');
        const bool quote = formula || text.find_first_of("\"\r\n") != std::string_view::npos
                           || text.find(separator) != std::string_view::npos;
        if (!quote)
            return std::string(text);
        std::string out = "\"";
        if (formula)
            out += '\'';
        for (const char c : text) {
            if (c == '"')
                out += '"';
            out += c;
        }
        return out + "\"";
    };
    std::string out = "importacao" + separator + "codigo" + separator + "descricao" + separator + "coluna" + separator
                      + "tipo" + separator + "antes" + separator + "depois" + separator + "variacao_percentual\r\n";
    for (const Change& c : changes) {
        std::string percent;
        // The percent column stays empty when changePercent gives none; otherwise it has two
        // decimals with the locale's separator, so 12.5 gives "12,50".
        if (const auto p = changePercent(c)) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.2f", *p);
            percent = buffer;
            if (const auto point = percent.find('.'); point != std::string::npos)
                percent.replace(point, 1, locale.decimal);
        }
        // Run number, column name and kind are written unquoted; code, description and both values
        // go through field. Each row ends in CRLF, as the header does.
        out += std::to_string(c.run) + separator + field(c.code) + separator + field(c.description) + separator
               + std::string(columnName(c.column)) + separator + std::string(kindText(c.kind)) + separator
               + field(displayValue(c, c.before, locale)) + separator + field(displayValue(c, c.after, locale))
               + separator + percent + "\r\n";
    }
    return out;
}

} // namespace brimora::converter
