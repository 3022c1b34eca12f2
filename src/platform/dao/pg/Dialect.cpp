#include "platform/dao/pg/Dialect.h"

#include "common/NoCase.h"
#include "platform/dao/Types.h"

#include <array>
#include <cctype>

namespace brimora::dao::pg {

namespace {

char lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Position of `phrase` in `text`, letter case and runs of blanks ignored;
// `length` receives how much of `text` it covers.
std::size_t findPhrase(std::string_view text, std::string_view phrase, std::size_t from, std::size_t& length)
{
    for (std::size_t start = from; start < text.size(); ++start) {
        std::size_t i = start;
        std::size_t k = 0;
        while (k < phrase.size() && i < text.size()) {
            if (isSpace(phrase[k])) {
                if (!isSpace(text[i]))
                    break;
                while (i < text.size() && isSpace(text[i]))
                    ++i;
                while (k < phrase.size() && isSpace(phrase[k]))
                    ++k;
                continue;
            }
            if (lower(text[i]) != lower(phrase[k]))
                break;
            ++i;
            ++k;
        }
        if (k == phrase.size()) {
            length = i - start;
            return start;
        }
    }
    return std::string_view::npos;
}

std::string replaceAll(std::string text, std::string_view phrase, std::string_view replacement)
{
    std::size_t length = 0;
    std::size_t at = 0;
    while ((at = findPhrase(text, phrase, at, length)) != std::string_view::npos) {
        text.replace(at, length, replacement);
        at += replacement.size();
    }
    return text;
}

// An old numeric code as the text a list writes it: whole values as their
// digits, others without trailing zeros. The embedded engine's form reads
// the stored value's type; the server's reads the column's.
constexpr const char* kServerCodeAsText =
    "CASE WHEN CODIGO::numeric = trunc(CODIGO::numeric) THEN trunc(CODIGO::numeric)::text"
    " ELSE trim_scale(CODIGO::numeric)::text END";

struct Rule {
    const char* embedded;
    const char* server;
};

constexpr std::array kRules = {
    // Jet's delete with a star.
    Rule{"DELETE * FROM", "DELETE FROM"},
    // The upgrade's copy of the old codes into the text column.
    Rule{"CASE WHEN typeof(CODIGO) = 'real' AND CODIGO = CAST(CODIGO AS INTEGER)"
         " THEN CAST(CAST(CODIGO AS INTEGER) AS TEXT) ELSE CODIGO END",
         kServerCodeAsText},
    Rule{"SET TXTCODIGO = CODIGO", "SET TXTCODIGO = CASE WHEN CODIGO::numeric = trunc(CODIGO::numeric)"
                                   " THEN trunc(CODIGO::numeric)::text ELSE trim_scale(CODIGO::numeric)::text END"},
    // Old codes with a fraction, named to the user.
    Rule{"SELECT CAST(CODIGO AS TEXT) FROM PRODUTOS WHERE typeof(CODIGO) = 'real'"
         " AND CODIGO <> CAST(CODIGO AS INTEGER) ORDER BY rowid",
         "SELECT trim_scale(CODIGO::numeric)::text FROM PRODUTOS WHERE CODIGO::numeric <> trunc(CODIGO::numeric)"
         " ORDER BY ctid"},
    // Currency columns keep four decimals exactly.
    Rule{" CURRENCY,", " NUMERIC(19,4),"},
    Rule{" CURRENCY)", " NUMERIC(19,4))"},
};

// "... GROUP BY expr COLLATE NOCASE ..." and "(column COLLATE NOCASE)":
// ASCII letters compared without case, as lower() under the "C" collation
// does, which also keeps the expression usable in an index.
std::string caseBlind(std::string text)
{
    std::size_t length = 0;
    std::size_t at = 0;
    while ((at = findPhrase(text, " COLLATE NOCASE", at, length)) != std::string_view::npos) {
        // The expression starts after "GROUP BY" or the opening parenthesis.
        std::size_t byLength = 0;
        std::size_t groupBy = std::string_view::npos;
        for (std::size_t from = 0;;) {
            const std::size_t found = findPhrase(text.substr(0, at), "GROUP BY ", from, byLength);
            if (found == std::string_view::npos)
                break;
            groupBy = found;
            from = found + 1;
        }
        std::size_t createLength = 0;
        const bool definition = findPhrase(text, "CREATE ", 0, createLength) == 0;
        const std::size_t paren = text.rfind('(', at);
        std::size_t start;
        if (!definition && groupBy != std::string_view::npos)
            start = groupBy + byLength;
        else if (paren != std::string::npos)
            start = paren + 1;
        else
            break;
        const std::string expression = text.substr(start, at - start);
        const std::string replacement = "lower((" + expression + ") COLLATE \"C\")";
        text.replace(start, at + length - start, replacement);
        at = start + replacement.size();
    }
    return text;
}

} // namespace

std::string translate(std::string_view sql)
{
    // The embedded engine's settings mean nothing to the server.
    std::size_t length = 0;
    const std::size_t start = sql.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && findPhrase(sql.substr(start), "PRAGMA ", 0, length) == 0)
        return {};
    std::string text(sql);
    for (const Rule& rule : kRules)
        text = replaceAll(std::move(text), rule.embedded, rule.server);
    return caseBlind(std::move(text));
}

std::string storedName(std::string_view name)
{
    auto plain = [](char c, bool first) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (!first && c >= '0' && c <= '9');
    };
    bool unquoted = !name.empty();
    for (std::size_t i = 0; i < name.size() && unquoted; ++i)
        unquoted = plain(name[i], i == 0);
    return unquoted ? lowerAscii(name) : std::string(name);
}

} // namespace brimora::dao::pg
