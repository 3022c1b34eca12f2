#include "platform/dao/Location.h"

#include "common/NoCase.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace brimora::dao {

bool Location::isServerUrl(std::string_view text)
{
    return startsWithNoCase(text, "postgresql://") || startsWithNoCase(text, "postgres://");
}

Location Location::file(std::filesystem::path path)
{
    Location location;
    location.m_path = std::move(path);
    return location;
}

Location Location::server(std::string url)
{
    Location location;
    location.m_server = true;
    location.m_url = std::move(url);
    return location;
}

Location Location::parse(std::string_view text, const std::filesystem::path& base)
{
    if (isServerUrl(text))
        return server(std::string(text));
    std::filesystem::path path{std::string(text)};
    if (!path.is_absolute() && !base.empty())
        path = base / path;
    return file(std::move(path));
}

std::string Location::display() const
{
    return m_server ? withoutPassword(m_url) : m_path.string();
}

std::string Location::title() const
{
    if (m_server)
        return "servidor " + display();
    return m_path.filename().string() + " (" + m_path.parent_path().string() + ")";
}

namespace {

// A stretch of the URL: [begin, end) in its text.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The parts of a URL that can carry a secret, found the way libpq finds
// them (its URI rules, not a general URL parser's): the user part ends at
// the first '@' before any '/', and '?' or '#' may stand inside a password;
// query keys are percent-decoded before they are looked up.
struct SecretParts {
    bool parsed = false;              // libpq would accept its shape
    std::optional<Span> userPassword; // after "user:" up to the '@'
    std::vector<Span> secretValues;   // values of password-bearing keys
    bool secretKey = false;           // such a key is there, with or without a value
};

std::size_t schemeEnd(std::string_view url)
{
    for (const std::string_view scheme : {std::string_view("postgresql://"), std::string_view("postgres://")})
        if (startsWithNoCase(url, scheme))
            return scheme.size();
    const std::size_t found = url.find("://");
    return found == std::string_view::npos ? 0 : found + 3;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// libpq's percent-decoding: a '%' must be followed by two hex digits, and
// a decoded NUL is refused.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Keys whose value is a secret: libpq's own, in any letter case, since a
// key libpq does not know is still printed back in messages.
bool isSecretKey(std::string_view key)
{
    return equalsNoCase(key, "password") || equalsNoCase(key, "sslpassword");
}

SecretParts secretParts(std::string_view url)
{
    SecretParts parts;
    const std::size_t start = schemeEnd(url);
    std::size_t p = start;
    while (p < url.size() && url[p] != '@' && url[p] != '/')
        ++p;
    if (p < url.size() && url[p] == '@') {
        const std::size_t colon = url.find(':', start);
        if (colon < p)
            parts.userPassword = Span{colon + 1, p};
        ++p;
    } else {
        p = start;
    }
    // Hosts and ports up to the database name or the query.
    while (p < url.size() && url[p] != '/' && url[p] != '?')
        ++p;
    if (p < url.size() && url[p] == '/')
        p = std::min(url.find('?', p), url.size());
    parts.parsed = true;
    if (p >= url.size())
        return parts;
    ++p; // the '?'
    while (p <= url.size()) {
        std::size_t next = url.find('&', p);
        if (next == std::string_view::npos)
            next = url.size();
        const std::string_view parameter = url.substr(p, next - p);
        const std::size_t eq = parameter.find('=');
        if (eq == std::string_view::npos || parameter.find('=', eq + 1) != std::string_view::npos)
            parts.parsed = false;
        const std::optional<std::string> key = percentDecoded(parameter.substr(0, eq));
        if (!key || (eq != std::string_view::npos && !percentDecoded(parameter.substr(eq + 1))))
            parts.parsed = false;
        // A key that does not decode is judged by its raw text as well.
        if ((key && isSecretKey(*key)) || isSecretKey(parameter.substr(0, eq))) {
            parts.secretKey = true;
            if (eq != std::string_view::npos)
                parts.secretValues.push_back(Span{p + eq + 1, next});
        }
        p = next + 1;
    }
    return parts;
}

// A host's port after the ':' at `colon`: digits up to the path.
bool isPort(std::string_view url, std::size_t colon)
{
    std::size_t p = colon + 1;
    while (p < url.size() && url[p] >= '0' && url[p] <= '9')
        ++p;
    return p > colon + 1 && (p == url.size() || url[p] == '/' || url[p] == ',');
}

// Every stretch of the URL that is or may be a password. Beyond what libpq
// reads as one, the user part as a user may have meant it, with an '@' or
// a '/' left unencoded: from the first ':' to the last '@' before the
// query, or, in a URL libpq would refuse anyway, to the last '@' at all.
// Hiding more than libpq reads is harmless; showing less is not.
std::vector<Span> secretSpans(std::string_view url)
{
    const SecretParts parts = secretParts(url);
    std::vector<Span> spans = parts.secretValues;
    if (parts.userPassword)
        spans.push_back(*parts.userPassword);
    const std::size_t start = schemeEnd(url);
    const std::size_t end = parts.parsed ? std::min(url.find('?', start), url.size()) : url.size();
    const std::size_t at = url.substr(0, end).rfind('@');
    const std::size_t colon = url.find(':', start);
    if (at != std::string_view::npos && at > start && colon < at
        && !(parts.parsed && !parts.userPassword && isPort(url, colon)))
        spans.push_back(Span{colon + 1, at});

    // In order, overlapping ones merged.
    std::sort(spans.begin(), spans.end(), [](Span a, Span b) { return a.begin < b.begin; });
    std::vector<Span> merged;
    for (const Span& span : spans) {
        if (!merged.empty() && span.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, span.end);
        else
            merged.push_back(span);
    }
    return merged;
}

} // namespace

bool carriesPassword(std::string_view url)
{
    return secretParts(url).secretKey || !secretSpans(url).empty();
}

std::string withoutPassword(std::string_view url)
{
    const std::vector<Span> hidden = secretSpans(url);
    std::string out(url);
    // From the end, so that the earlier offsets stay valid.
    for (auto span = hidden.rbegin(); span != hidden.rend(); ++span)
        out.replace(span->begin, span->end - span->begin, "***");
    return out;
}

} // namespace brimora::dao
