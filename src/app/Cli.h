#pragma once

#include "converter/LocaleNumbers.h"

#include <cstdint>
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

// What a word of the command line is: the value an option takes, or the
// free words of a command. Completion offers names of its kind.
enum class Operand {
    None,      // an option that is a flag; a command that takes no free word
    File,      // any file, existing or to be made (lists, databases, pictures)
    Directory, // a folder
    Text,      // anything typed: an amount, a size, a key=value pair
    Choice,    // one of the option's `choices`
};

struct Option {
    std::string_view name;
    Operand value = Operand::None;
    std::string_view choices = {}; // words separated by blanks, for Operand::Choice
};

// One row of the command table: the table alone drives dispatch, the help
// and shell completion, so a command is one row plus the file of its entry.
struct Command {
    std::string_view name;
    std::string_view summary; // its line in `brimora --help`
    std::string_view help;    // all of `brimora NAME --help`
    std::vector<Option> options;
    Operand operands = Operand::None; // what free words are; None: the command takes none
    int (*run)(int argc, char** argv) = nullptr; // argv[0] is the command's name
};

// Options every command takes; the dispatcher answers them before the
// command's own parse.
inline constexpr std::string_view kHelpShort = "-h";
inline constexpr std::string_view kHelpLong = "--help";
inline constexpr std::string_view kVersion = "--version";

// The rows, in the order the help lists them.
const std::vector<const Command*>& commandTable();
const Command* findCommand(std::string_view name);

// `brimora ...`: argv[0] is the program. With no command, the window.
int runCli(int argc, char** argv);

// The bash completion script for the table (installed by the package).
std::string bashCompletionScript();

// The options of a command, as its row names them: "--name VALUE",
// "--name=VALUE", "-C DIR", "-CDIR" and flags. Reports misuse on stderr.
class CommandLine {
public:
    explicit CommandLine(const Command& command);

    // False (after a message on stderr) on an unknown option, a missing
    // value or a stray argument.
    bool parse(int argc, char** argv);

    bool has(std::string_view option) const;
    std::optional<std::string> value(std::string_view option) const;
    // The free words, in order, for a command whose row takes them.
    const std::vector<std::string>& operands() const { return m_operands; }

    // The folder of -C (made absolute), or the working directory. Empty
    // with a message on stderr when it is not a folder.
    std::optional<std::filesystem::path> directory() const;

private:
    const Command& m_command;
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::string> m_set;
    std::vector<std::string> m_operands;
};

// Prints "brimora COMMAND: message" and a hint about --help to stderr;
// returns kExitRefused.
int usageError(std::string_view command, std::string_view message);

// A count as people read it under the locale ("3.000.000" under pt_BR).
std::string formatCount(std::int64_t count, const converter::NumberLocale& locale);

// Whether standard error is a terminal that takes escape sequences:
// not under TERM=dumb, nor when NO_COLOR is set.
bool terminalTakesEscapes();

} // namespace brimora::app
