/*
 * Parses one subcommand's arguments against the options and operands that command declares, then
 * answers questions about them: which flags were set, an option's value, and the working folder.
 * It also formats counts with the locale's digit grouping and decides whether stderr can take
 * terminal escapes. Any refused usage is printed to stderr with a hint to run the command with
 * --help. parse must run first, because has, value and directory only read the flags and values it
 * stored.
 */
#include "app/Cli.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace brimora::app {

int usageError(std::string_view command, std::string_view message)
{
    std::fprintf(stderr, "brimora %.*s: %.*s\nTente 'brimora %.*s --help'.\n", static_cast<int>(command.size()),
                 command.data(), static_cast<int>(message.size()), message.data(), static_cast<int>(command.size()),
                 command.data());
    // Returns kExitRefused so a caller can pass it straight back as the exit code.
    return kExitRefused;
}

CommandLine::CommandLine(const Command& command) : m_command(command) {}

bool CommandLine::parse(int argc, char** argv)
{
    const std::string command(m_command.name);
    auto find = [&](std::string_view name) -> const Option* {
        for (const Option& option : m_command.options) {
            if (option.name == name)
                return &option;
        }
        return nullptr;
    };
    // argv[0] is skipped. An argument that does not start with "-", or is "-" alone, is an
    // operand. "--name=value" splits at the first '=', and "-Cdir" is read as option -C with the
    // value "dir".
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string name(arg);
        std::optional<std::string> inlineValue;
        if (arg.starts_with("--")) {
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                name = std::string(arg.substr(0, eq));
                inlineValue = std::string(arg.substr(eq + 1));
            }
        } else if (arg.starts_with("-C") && arg.size() > 2) {
            name = "-C";
            inlineValue = std::string(arg.substr(2));
        } else if (!arg.starts_with("-") || arg == "-") {
            // Operands are refused only when the command declares none; otherwise they are kept in
            // the order given.
            if (m_command.operands == Operand::None) {
                usageError(command, "argumento inesperado '" + std::string(arg) + "'");
                return false;
            }
            m_operands.emplace_back(arg);
            continue;
        }
        const Option* option = find(name);
        if (!option) {
            usageError(command, "opção desconhecida '" + name + "'");
            return false;
        }
        if (option->value == Operand::None) {
            if (inlineValue) {
                usageError(command, "a opção '" + name + "' não leva valor");
                return false;
            }
            m_set.push_back(name);
            continue;
        }
        // A value-taking option written without "=" consumes the next argument, whatever it looks
        // like: "-C -x" gives -C the value "-x".
        if (!inlineValue) {
            if (i + 1 >= argc) {
                usageError(command, "a opção '" + name + "' precisa de um valor");
                return false;
            }
            inlineValue = argv[++i];
        }
        // Repeats are all kept; value() returns the last one, so "-C a -C b" gives "b".
        m_values.emplace_back(name, *inlineValue);
    }
    return true;
}

bool CommandLine::has(std::string_view option) const
{
    // True for a flag given on its own or for an option given with a value.
    return std::find(m_set.begin(), m_set.end(), option) != m_set.end() || value(option).has_value();
}

std::optional<std::string> CommandLine::value(std::string_view option) const
{
    std::optional<std::string> last;
    for (const auto& [name, text] : m_values) {
        if (name == option)
            last = text;
    }
    return last;
}

std::optional<std::filesystem::path> CommandLine::directory() const
{
    std::error_code error;
    const auto dir = value("-C");
    // Without -C this is the current folder; a relative -C is made absolute against it. A failure
    // here, or a path that is not a directory, is reported and gives nullopt.
    std::filesystem::path path = dir ? std::filesystem::absolute(*dir, error) : std::filesystem::current_path(error);
    if (error || !std::filesystem::is_directory(path, error)) {
        std::fprintf(stderr, "brimora %.*s: a pasta '%s' não existe\n", static_cast<int>(m_command.name.size()),
                     m_command.name.data(), dir ? dir->c_str() : ".");
        return std::nullopt;
    }
    return path.lexically_normal();
}

std::string formatCount(std::int64_t count, const converter::NumberLocale& locale)
{
    // Through the unsigned magnitude, so the most negative count has one too.
    const std::uint64_t magnitude =
        count < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    const std::string digits = std::to_string(magnitude);
    std::string out = count < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits left after it,
        // counting itself: 1234567 with "." gives "1.234.567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += locale.grouping;
        out += digits[i];
    }
    return out;
}

bool terminalTakesEscapes()
{
    // Escapes are used only when stderr is a terminal, NO_COLOR is unset or empty, and TERM is
    // set, non-empty and not "dumb".
    if (::isatty(2) != 1)
        return false;
    const char* noColor = std::getenv("NO_COLOR");
    if (noColor && *noColor)
        return false;
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

} // namespace brimora::app
