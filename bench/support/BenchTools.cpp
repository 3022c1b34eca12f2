/*
 * Shared helpers for the server benchmarks: a median of round timings, a way to run a child
 * program with its standard output discarded and read back its exit status and peak memory, and a
 * PostgreSQL server started and stopped by a shell script in the source tree. ThrowAwayServer runs
 * that script through runQuietly for both start and stop. It learns the outcome from files the
 * script leaves in the server's folder: `url` when the server came up, `unavailable` otherwise.
 */
#include "support/BenchTools.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brimora::bench {

namespace fs = std::filesystem;

namespace {

// A missing or empty file leaves getline with nothing read, so the result is an empty string; the
// server treats an empty url as no server.
std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string serverScript()
{
    return std::string(BRIMORA_SOURCE_DIR) + "/scripts/pg-test-server.sh";
}

} // namespace

// Takes the values by copy, so sorting leaves the caller's vector in its order; with an even count
// it returns the upper of the two middle values (four values give index 2).
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int runQuietly(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment, long* maxRssKb)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    // The child gets this process's whole environment, with the extra "NAME=value" entries
    // appended after it.
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Only descriptor 1 is redirected, so the child's standard error still reaches the terminal.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    // wait4 both reaps the child and fills in its resource usage; on Linux ru_maxrss is in
    // kilobytes, which is what the caller divides by 1024 to get MB.
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (maxRssKb)
        *maxRssKb = usage.ru_maxrss;
    // A child ended by a signal has no exit status, so it reports -1, the same as one that could
    // not be spawned.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ThrowAwayServer::ThrowAwayServer(fs::path folder) : m_folder(std::move(folder))
{
    // The server runs as an unprivileged user, who must reach its folder.
    fs::permissions(m_folder.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                                | fs::perms::others_read | fs::perms::others_exec);
    runQuietly({"bash", serverScript(), "start", m_folder.string()});
    // m_why is filled only when no url was written; the script's start output itself is discarded.
    m_url = firstLine(m_folder / "url");
    if (m_url.empty())
        m_why = firstLine(m_folder / "unavailable");
}

ThrowAwayServer::~ThrowAwayServer()
{
    runQuietly({"bash", serverScript(), "stop", m_folder.string()});
}

} // namespace brimora::bench
