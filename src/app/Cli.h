#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimora::app {

// Exit statuses of every command.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRefused = 1;    // refused by a check, or bad usage
inline constexpr int kExitWithErrors = 2; // the work ran and something failed

// `brimora <command> ...` for the commands of the command line; argv[0] is
// the program.
int runCli(int argc, char** argv);

// argv[0] is the command's name ("import", ...).
int runImportCommand(int argc, char** argv);
int runPackagingCommand(int argc, char** argv);
int runInitDbCommand(int argc, char** argv);
int runMigrateCommand(int argc, char** argv);

// The options of a command: "--name VALUE", "--name=VALUE", "-C DIR",
// "-CDIR" and flags. Reports misuse on stderr.
class CommandLine {
public:
    CommandLine(std::string_view command, std::vector<std::string_view> flags, std::vector<std::string_view> valued);

    // False (after a message on stderr) on an unknown option, a missing
    // value or a stray argument.
    bool parse(int argc, char** argv);

    bool has(std::string_view option) const;
    std::optional<std::string> value(std::string_view option) const;

    // The folder of -C (made absolute), or the working directory. Empty
    // with a message on stderr when it is not a folder.
    std::optional<std::filesystem::path> directory() const;

private:
    std::string m_command;
    std::vector<std::string_view> m_flags;
    std::vector<std::string_view> m_valued;
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::string> m_set;
};

// Prints "brimora COMMAND: message" and a hint about --help to stderr.
int usageError(std::string_view command, std::string_view message);

} // namespace brimora::app
