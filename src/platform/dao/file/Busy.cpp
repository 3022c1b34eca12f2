#include "platform/dao/file/Connection.h"

#include <sqlite3.h>

#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace brimora::dao {

namespace file {

namespace {

using Clock = std::chrono::steady_clock;

// How long a wait stays silent before it is reported, and how often after.
constexpr auto kReportEvery = std::chrono::seconds(1);

std::string processName(long pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "?" : name;
}

} // namespace

int waitWhileBusy(void* data, int attempt)
{
    Connection& connection = *static_cast<Connection*>(data);
    const auto now = Clock::now();
    if (attempt == 0) {
        connection.busySince = now;
        connection.nextBusyReport = now + kReportEvery;
        connection.busyGivenUp = false;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - connection.busySince);
    connection.waitedMs = waited.count();
    if (!connection.onBusy) {
        if (waited.count() >= connection.busyTimeoutMs)
            return 0;
    } else if (now >= connection.nextBusyReport) {
        connection.nextBusyReport = now + kReportEvery;
        if (!connection.onBusy(BusyWait{waited, fileHolders(connection.path)})) {
            connection.busyGivenUp = true;
            return 0;
        }
    }
    // Short sleeps first: most locks are let go within milliseconds.
    sqlite3_sleep(attempt < 10 ? 5 : attempt < 30 ? 20 : 50);
    return 1;
}

} // namespace file

std::string fileHolders(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    // /proc/locks names a file by its device, in hex, and its inode.
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", ::major(info.st_dev), ::minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    std::ifstream locks("/proc/locks");
    std::set<long> pids;
    const long self = static_cast<long>(::getpid());
    for (std::string line; std::getline(locks, line);) {
        // "1: POSIX  ADVISORY  READ 4242 08:01:1234 1073741826 1073742335",
        // with "->" after the number for a process still waiting.
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        long pid = 0;
        fields >> number >> kind;
        if (kind == "->")
            continue;
        fields >> mode >> access >> pid >> file;
        if (file == device && pid > 0 && pid != self)
            pids.insert(pid);
    }
    std::string out;
    for (long pid : pids)
        out += (out.empty() ? "" : ", ") + file::processName(pid) + " (processo " + std::to_string(pid) + ")";
    return out;
}

} // namespace brimora::dao
