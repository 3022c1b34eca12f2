#include "app/Cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace brimora::app {

namespace {

constexpr const char* kUsage = "Usage: brimora <command> [options]\n"
                               "\n"
                               "Kelvanto - Brimora: brings a paint maker's price lists into the product table of\n"
                               "\"Brimora.mdb\" and keeps the prices of the two packagings.\n"
                               "\n"
                               "Commands:\n"
                               "  window      open the window (what brimora does with no command)\n"
                               "  design      open the window's form in the designer: edit its tab strip and buttons\n"
                               "  import      import a product list and/or a component list into Brimora.mdb\n"
                               "  packaging   show or store the prices of the 1 L can and the 3.6 L gallon\n"
                               "  init-db     create an empty Brimora.mdb\n"
                               "  migrate     bring a shop's Access database over (Brimora.mdb kept as Brimora.access.mdb)\n"
                               "  gallery     render push buttons and tab strips to a PNG\n"
                               "\n"
                               "Options:\n"
                               "  --help      show this help (each command has its own: brimora import --help)\n"
                               "  --version   show the version\n"
                               "\n"
                               "Exit status: 0 success, 1 refused by a check or bad usage, 2 finished with errors.\n"
                               "The database is \"Brimora.mdb\" in the working directory (or in DIR with -C DIR),\n"
                               "or the one named by --database, $BRIMORA_DATABASE or the settings file (a file\n"
                               "path or a postgresql:// URL);\n"
                               "the settings file is $XDG_CONFIG_HOME/Kelvanto.ini (~/.config/Kelvanto.ini).\n";

} // namespace

int usageError(std::string_view command, std::string_view message)
{
    std::fprintf(stderr, "brimora %.*s: %.*s\nTry 'brimora %.*s --help'.\n", static_cast<int>(command.size()),
                 command.data(), static_cast<int>(message.size()), message.data(), static_cast<int>(command.size()),
                 command.data());
    return kExitRefused;
}

CommandLine::CommandLine(std::string_view command, std::vector<std::string_view> flags,
                         std::vector<std::string_view> valued)
    : m_command(command)
    , m_flags(std::move(flags))
    , m_valued(std::move(valued))
{
}

bool CommandLine::parse(int argc, char** argv)
{
    auto contains = [](const std::vector<std::string_view>& list, std::string_view name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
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
            usageError(m_command, "unexpected argument '" + std::string(arg) + "'");
            return false;
        }
        if (contains(m_flags, name)) {
            if (inlineValue) {
                usageError(m_command, "option '" + name + "' takes no value");
                return false;
            }
            m_set.push_back(name);
        } else if (contains(m_valued, name)) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    usageError(m_command, "option '" + name + "' needs a value");
                    return false;
                }
                inlineValue = argv[++i];
            }
            m_values.emplace_back(name, *inlineValue);
        } else {
            usageError(m_command, "unknown option '" + name + "'");
            return false;
        }
    }
    return true;
}

bool CommandLine::has(std::string_view option) const
{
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
    std::filesystem::path path = dir ? std::filesystem::absolute(*dir, error) : std::filesystem::current_path(error);
    if (error || !std::filesystem::is_directory(path, error)) {
        std::fprintf(stderr, "brimora %s: the folder '%s' does not exist\n", m_command.c_str(),
                     dir ? dir->c_str() : ".");
        return std::nullopt;
    }
    return path.lexically_normal();
}

namespace {

int runCommand(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return kExitRefused;
    }
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return kExitSuccess;
    }
    if (command == "--version") {
        std::printf("brimora %d.%d.%d\n", BRIMORA_VERSION_MAJOR, BRIMORA_VERSION_MINOR, BRIMORA_VERSION_PATCH);
        return kExitSuccess;
    }
    if (command == "import")
        return runImportCommand(argc - 1, argv + 1);
    if (command == "packaging")
        return runPackagingCommand(argc - 1, argv + 1);
    if (command == "init-db")
        return runInitDbCommand(argc - 1, argv + 1);
    if (command == "migrate")
        return runMigrateCommand(argc - 1, argv + 1);
    std::fprintf(stderr, "brimora: unknown command '%s'\n\n%s", argv[1], kUsage);
    return kExitRefused;
}

} // namespace

int runCli(int argc, char** argv)
{
    const int status = runCommand(argc, argv);
    // A report that did not reach its file is not a success: whoever reads
    // it would take a cut one for the whole.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (!flushed || std::ferror(stdout)) {
        const int cause = errno;
        std::fprintf(stderr, "brimora: the output could not be written%s%s\n", cause ? ": " : "",
                     cause ? std::strerror(cause) : "");
        return kExitWithErrors;
    }
    return status;
}

} // namespace brimora::app
