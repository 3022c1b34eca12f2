#include "platform/dao/Location.h"

#include "common/NoCase.h"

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

std::string withoutPassword(std::string_view url)
{
    std::string out(url);
    const std::size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        const std::size_t authority = scheme + 3;
        const std::size_t end = out.find_first_of("/?#", authority);
        const std::size_t authorityEnd = end == std::string::npos ? out.size() : end;
        // The last '@' ends the user part: a password may itself hold '@'
        // when the user did not percent-encode it.
        const std::size_t at = out.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
        if (at != std::string::npos && at >= authority) {
            const std::size_t colon = out.find(':', authority);
            if (colon != std::string::npos && colon < at)
                out.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // "password=" as a query parameter, in any letter case.
    const std::size_t query = out.find('?');
    if (query == std::string::npos)
        return out;
    std::size_t pos = query + 1;
    while (pos < out.size()) {
        std::size_t next = out.find('&', pos);
        if (next == std::string::npos)
            next = out.size();
        const std::string_view parameter(out.data() + pos, next - pos);
        if (startsWithNoCase(parameter, "password=")) {
            out.replace(pos + 9, next - pos - 9, "***");
            next = pos + 9 + 3;
        }
        pos = next + 1;
    }
    return out;
}

} // namespace brimora::dao
