#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brimora::dao {

// Where a database is: a file (the embedded engine) or a PostgreSQL server
// named by a libpq URL ("postgresql://..." or "postgres://..."). The URL is
// kept as given, because libpq reads it; it is never printed as it is.
class Location {
public:
    Location() = default;
    static Location file(std::filesystem::path path);
    static Location server(std::string url);
    // A URL names a server; anything else is a file path, taken from
    // `base` when relative.
    static Location parse(std::string_view text, const std::filesystem::path& base = {});
    static bool isServerUrl(std::string_view text);

    bool isServer() const { return m_server; }
    bool isFile() const { return !m_server; }
    // Whether the database lives in a file of its own: one that may be
    // missing, is created, backed up and removed as a file.
    bool hasFile() const { return !m_server; }
    // The file; empty for a server.
    const std::filesystem::path& path() const { return m_path; }
    // The URL for libpq; empty for a file.
    const std::string& url() const { return m_url; }

    // For messages and the window: the path, or the URL with any password
    // replaced by "***".
    std::string display() const;
    // How the window's title and the command line name the database: a
    // file as "name (folder)", a server as "servidor " and display().
    std::string title() const;

private:
    bool m_server = false;
    std::filesystem::path m_path;
    std::string m_url;
};

// The URL with every stretch that is or may be a password replaced by
// "***": the password of its user part, read as libpq reads it ('?' and
// '#' may stand in it) and as a general URL parser would, and the values of
// "password" and "sslpassword" parameters, their keys percent-decoded.
std::string withoutPassword(std::string_view url);

// True when the URL gives a password in any of those forms, an empty one
// or a password key without a value included.
bool carriesPassword(std::string_view url);

} // namespace brimora::dao
