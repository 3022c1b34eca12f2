#pragma once

// The public Access test files (from the test data of Debian's mdbtools),
// kept outside the repository; a test copies what it needs into its own
// folder and never touches the originals.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brimora::testing {

inline std::filesystem::path accessTestData()
{
    const char* variable = std::getenv("BRIMORA_ACCESS_TEST_DATA");
    return variable && *variable ? std::filesystem::path(variable) : std::filesystem::path(BRIMORA_ACCESS_TEST_DATA);
}

// Copies one of them into `dir` (writable, as a user's own file is), or
// returns an empty path when they are not there.
inline std::filesystem::path copyAccessFile(const std::string& name, const std::filesystem::path& dir,
                                            const std::string& as = {})
{
    const std::filesystem::path source = accessTestData() / name;
    if (!std::filesystem::exists(source))
        return {};
    const std::filesystem::path target = dir / (as.empty() ? name : as);
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return target;
}

} // namespace brimora::testing

// Skips the test, saying why, when the Access test files are not there.
#define BRIMORA_REQUIRE_ACCESS_FILE(path)                                                                              \
    if ((path).empty())                                                                                                \
    GTEST_SKIP() << "the Access test files are not in " << ::brimora::testing::accessTestData()                        \
                 << " (set BRIMORA_ACCESS_TEST_DATA)"
