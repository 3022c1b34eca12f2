/*
 * Turns a "|"-separated filter text into the record's filter list and shows the host's open-file
 * dialog with that record. ShowOpenFile overwrites the title, the default extension and the
 * filters, then passes the whole record on.
 */
#include "controls/designer/CommonDialog.h"

#include <vector>

namespace brimora::designer {

namespace {

// Empty pieces are kept: "a||b" gives "a", "", "b", and an empty text gives one empty piece. The
// loop runs up to i == size so that the last piece is emitted.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Only spaces are stripped. A text made only of spaces gives the empty string.
std::string trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

} // namespace

void CommonDialog::ConvertFilter(std::string_view filter)
{
    // Cleared first, so filters from an earlier call never remain.
    m_record.filters.clear();
    const std::vector<std::string> pieces = split(filter, '|');
    // Pieces pair up as (i, i+1), and a trailing description with no pattern piece is dropped. For
    // example, "Bitmaps|*.bmp|All" yields one filter.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        host::FileFilter f;
        f.description = pieces[i];
        for (const std::string& pattern : split(pieces[i + 1], ';')) {
            // Empty patterns, as from ";;" or a trailing ";", are skipped.
            if (std::string p = trimmed(pattern); !p.empty())
                f.patterns.push_back(std::move(p));
        }
        // An empty description ends the list, as the double NUL does.
        if (f.description.empty())
            break;
        m_record.filters.push_back(std::move(f));
    }
}

std::string CommonDialog::ShowOpenFile(std::string_view title, std::string_view filter,
                                       std::string_view defaultExtension)
{
    m_record.title = std::string(title);
    m_record.defaultExtension = std::string(defaultExtension);
    ConvertFilter(filter);
    return m_dialogs.openFile(m_record);
}

} // namespace brimora::designer
