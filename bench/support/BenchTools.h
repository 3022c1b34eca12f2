#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brimora::bench {

// The middle figure of a few rounds: one slow round on a shared machine
// moves it less than it moves a mean.
double median(std::vector<double> values);

// Runs a program and waits for it, its standard output thrown away (only
// the benchmark's own figures are printed). `extraEnvironment` adds
// "NAME=value" entries; `maxRssKb`, when given, receives the child's peak
// memory. Returns its exit status, or -1 when it could not run or was
// killed.
int runQuietly(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment = {},
               long* maxRssKb = nullptr);

// A PostgreSQL server of the benchmark's own, in `folder` (whose parent is
// opened to the unprivileged user the server runs as), stopped and removed
// again when this goes. Where no server can be started, url() is empty and
// why() says why: a benchmark then skips its server figures.
class ThrowAwayServer {
public:
    explicit ThrowAwayServer(std::filesystem::path folder);
    ~ThrowAwayServer();
    ThrowAwayServer(const ThrowAwayServer&) = delete;
    ThrowAwayServer& operator=(const ThrowAwayServer&) = delete;

    const std::string& url() const { return m_url; }
    const std::string& why() const { return m_why; }

private:
    std::filesystem::path m_folder;
    std::string m_url;
    std::string m_why;
};

} // namespace brimora::bench
