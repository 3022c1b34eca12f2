#pragma once

#include "converter/ChangeHistory.h"
#include "converter/LocaleNumbers.h"

#include <span>
#include <string>
#include <vector>

namespace brimora::converter {

// A change in percent as people read it: sign, one decimal with the
// locale's separator, " %" ("+12,5 %").
std::string formatPercent(double percent, const NumberLocale& locale);

// The lines the command line prints after a run that was recorded as
// history run `run`.
std::vector<std::string> changeSummaryLines(const ChangeSummary& summary, std::int64_t run,
                                            const NumberLocale& locale);

// The short line of the import panel: "312 preços alterados, 5 acima de
// 50 %"; empty when no price moved.
std::string changeSummaryShort(const ChangeSummary& summary, const NumberLocale& locale);

// The list separator of CSV under the locale: ";" where the comma is the
// decimal separator, as spreadsheets there expect, else ",".
std::string csvSeparator(const NumberLocale& locale);

// Changes as CSV in UTF-8, a header line first; amounts with the locale's
// decimal separator, fields quoted where they need it.
std::string changesCsv(std::span<const Change> changes, const NumberLocale& locale);

// A value of a change as people read it: amounts with the locale's
// decimal separator, texts as they are, "" for none.
std::string displayValue(const Change& change, const std::optional<std::string>& value, const NumberLocale& locale);
// "novo", "alterado", "removido".
std::string_view kindText(ChangeKind kind);

} // namespace brimora::converter
