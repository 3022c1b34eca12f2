/*
 * Registers the program's commands and dispatches a command line to one of them. commandTable
 * collects one Command row from each command's file, and findCommand looks a row up by name.
 * runCommand answers top-level help, --version, --completion bash and "help COMMAND" itself. For
 * any other command it checks for -h/--help/--version, then calls the command's run with argv
 * shifted so the command name becomes argv[0]. runCli then flushes standard output and turns a
 * failed write into exit status 2. bashCompletionScript builds a bash completion function from the
 * same table, so a new command or option appears in completion without further edits.
 */
#include "app/Cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brimora::app {

// Each command's row lives in the file of its entry.
const Command& windowCommand();
const Command& designCommand();
const Command& importCommand();
const Command& packagingCommand();
const Command& initDbCommand();
const Command& migrateCommand();
const Command& historyCommand();
const Command& undoCommand();
const Command& galleryCommand();

// Built once on first call. Its order is the order of the commands in the top-level help and in
// the completion script.
const std::vector<const Command*>& commandTable()
{
    static const std::vector<const Command*> table{
        &windowCommand(), &designCommand(), &importCommand(), &packagingCommand(), &initDbCommand(), &migrateCommand(),
        &historyCommand(), &undoCommand(), &galleryCommand(),
    };
    return table;
}

// A linear search by exact name. An unknown name gives nullptr.
const Command* findCommand(std::string_view name)
{
    for (const Command* command : commandTable()) {
        if (command->name == name)
            return command;
    }
    return nullptr;
}

namespace {

constexpr std::string_view kHelpCommand = "help";
constexpr std::string_view kCompletion = "--completion";

std::string topLevelHelp()
{
    std::string text = "Uso: brimora [COMANDO] [OPÇÕES]\n"
                       "\n"
                       "Kelvanto - Brimora: traz as tabelas de preços do fabricante de tintas para a\n"
                       "tabela de produtos de \"Brimora.mdb\" e guarda os preços das duas embalagens.\n"
                       "Sem comando, abre a janela.\n"
                       "\n"
                       "Comandos:\n";
    // Pads each name to a 16-column field, or a single space when the name is 16 characters or
    // longer. For example, "help [COMANDO]" is 14 characters and gets 2 spaces.
    auto line = [&text](std::string_view name, std::string_view summary) {
        text += "  ";
        text += name;
        text += std::string(name.size() < 16 ? 16 - name.size() : 1, ' ');
        text += summary;
        text += '\n';
    };
    for (const Command* command : commandTable())
        line(command->name, command->summary);
    line("help [COMANDO]", "mostra esta ajuda, ou a de um comando");
    text += "\n"
            "Opções (também em cada comando):\n"
            "  -h, --help      mostra a ajuda (brimora import --help mostra a do comando)\n"
            "  --version       mostra a versão\n"
            "\n"
            "Código de saída: 0 sucesso; 1 recusado por uma verificação ou uso incorreto;\n"
            "2 o trabalho terminou com erros; 130 ou 143 interrompido por Ctrl+C ou pelo\n"
            "sinal TERM (nada foi gravado).\n"
            "\n"
            "O banco de dados é \"Brimora.mdb\" na pasta de trabalho (ou em DIR com -C DIR),\n"
            "ou o indicado por --database, pela variável BRIMORA_DATABASE ou pelo arquivo\n"
            "de configurações: um caminho de arquivo ou uma URL postgresql://. O arquivo de\n"
            "configurações é $XDG_CONFIG_HOME/Kelvanto.ini (~/.config/Kelvanto.ini).\n"
            "Mais em man brimora.\n";
    return text;
}

int printVersion()
{
    std::printf("brimora %d.%d.%d\n", BRIMORA_VERSION_MAJOR, BRIMORA_VERSION_MINOR, BRIMORA_VERSION_PATCH);
    return kExitSuccess;
}

int printHelp(std::string_view help)
{
    std::fwrite(help.data(), 1, help.size(), stdout);
    return kExitSuccess;
}

int unknownCommand(std::string_view name)
{
    std::fprintf(stderr, "brimora: comando desconhecido '%.*s'\nTente 'brimora --help'.\n",
                 static_cast<int>(name.size()), name.data());
    return kExitRefused;
}

// -h, --help and --version are answered for every command alike, before
// its own parse; the value of an option is never taken for one of them.
std::optional<int> universalOption(const Command& command, int argc, char** argv)
{
    // The scan starts at 1 because argv[0] is the command name after the shift. A "--name=value"
    // argument, or "-C" with the directory attached, carries its own value and is skipped. For an
    // option whose value is the next argument, that argument is skipped too, so "--database
    // --help" names a file called "--help" rather than asking for help.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == kHelpShort || arg == kHelpLong)
            return printHelp(command.help);
        if (arg == kVersion)
            return printVersion();
        if (arg.find('=') != std::string_view::npos || (arg.starts_with("-C") && arg.size() > 2))
            continue;
        for (const Option& option : command.options) {
            if (option.name == arg && option.value != Operand::None) {
                ++i;
                break;
            }
        }
    }
    return std::nullopt;
}

int runCommand(int argc, char** argv)
{
    // A desktop program first: with no command it opens its window.
    if (argc < 2)
        return findCommand("window")->run(1, argv);
    const std::string_view first = argv[1];
    if (first == kHelpShort || first == kHelpLong)
        return printHelp(topLevelHelp());
    if (first == kVersion)
        return printVersion();
    if (first == kCompletion) {
        // Completion is produced only for bash, and exactly one argument must follow the option.
        if (argc != 3 || std::strcmp(argv[2], "bash") != 0) {
            std::fputs("brimora: --completion leva bash\n", stderr);
            return kExitRefused;
        }
        const std::string script = bashCompletionScript();
        return printHelp(script);
    }
    if (first == kHelpCommand) {
        if (argc == 2)
            return printHelp(topLevelHelp());
        // "help" with more than one name is refused rather than showing the first command's help.
        if (argc > 3) {
            std::fputs("brimora help: um comando só\nTente 'brimora --help'.\n", stderr);
            return kExitRefused;
        }
        const Command* command = findCommand(argv[2]);
        return command ? printHelp(command->help) : unknownCommand(argv[2]);
    }
    const Command* command = findCommand(first);
    if (!command)
        return unknownCommand(first);
    // Help or version wins over the command's own parsing, even when other arguments would not
    // parse.
    if (const auto answered = universalOption(*command, argc - 1, argv + 1))
        return *answered;
    return command->run(argc - 1, argv + 1);
}

} // namespace

int runCli(int argc, char** argv)
{
    const int status = runCommand(argc, argv);
    // A report that did not reach its file is not a success: whoever reads
    // it would take a cut one for the whole.
    errno = 0;
    // errno is cleared first so that a nonzero value afterwards comes from this flush. ferror also
    // catches a write that failed earlier even if this flush succeeds. When errno stays 0 the
    // message has no cause suffix.
    const bool flushed = std::fflush(stdout) == 0;
    if (!flushed || std::ferror(stdout)) {
        const int cause = errno;
        std::fprintf(stderr, "brimora: a saída não pôde ser escrita%s%s\n", cause ? ": " : "",
                     cause ? std::strerror(cause) : "");
        return kExitWithErrors;
    }
    return status;
}

// ---- Completion -------------------------------------------------------------

namespace {

// Every option name plus the help and version flags, separated by spaces, as the word list for
// compgen -W.
std::string words(const Command& command)
{
    std::string out;
    for (const Option& option : command.options) {
        out += option.name;
        out += ' ';
    }
    out += std::string(kHelpShort) + " " + std::string(kHelpLong) + " " + std::string(kVersion);
    return out;
}

// The lines of one command's branch of the `case` in _brimora.
std::string completionBranch(const Command& command)
{
    // Options are grouped by value kind into bash case patterns joined by '|'. For migrate this
    // gives "-C" for directories, "--database" for files and "--code-page" as a text option that
    // gets no suggestions. Choice options each get their own word list.
    std::string files, dirs, texts, choices;
    auto append = [](std::string& list, std::string_view name) {
        if (!list.empty())
            list += '|';
        list += name;
    };
    for (const Option& option : command.options) {
        switch (option.value) {
        case Operand::File: append(files, option.name); break;
        case Operand::Directory: append(dirs, option.name); break;
        case Operand::Text: append(texts, option.name); break;
        case Operand::Choice:
            choices += "        " + std::string(option.name) + ") COMPREPLY=($(compgen -W '"
                       + std::string(option.choices) + "' -- \"$cur\")) ;;\n";
            break;
        case Operand::None: break;
        }
    }
    std::string out = "    " + std::string(command.name) + ")\n        case $option in\n";
    if (!dirs.empty())
        out += "        " + dirs + ") _brimora_dirs \"$cur\" ;;\n";
    if (!files.empty())
        out += "        " + files + ") _brimora_files \"$cur\" ;;\n";
    if (!texts.empty())
        out += "        " + texts + ") ;;\n";
    out += choices;
    out += "        *)\n";
    // For a command that takes a file operand, a word not starting with '-' completes as a file
    // name. Otherwise every word completes from the option list.
    if (command.operands == Operand::File) {
        out += "            if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W '" + words(command)
               + "' -- \"$cur\")); else _brimora_files \"$cur\"; fi ;;\n";
    } else {
        out += "            COMPREPLY=($(compgen -W '" + words(command) + "' -- \"$cur\")) ;;\n";
    }
    out += "        esac ;;\n";
    return out;
}

} // namespace

std::string bashCompletionScript()
{
    std::string names;
    // Each name is followed by a space, so the list can be spliced directly into a compgen -W word
    // list.
    for (const Command* command : commandTable())
        names += std::string(command->name) + " ";
    std::string script = "# bash completion for brimora, made by `brimora --completion bash`\n"
                         "\n"
                         "_brimora_files()\n"
                         "{\n"
                         "    local IFS=$'\\n'\n"
                         "    compopt -o filenames 2>/dev/null\n"
                         "    COMPREPLY=($(compgen -f -- \"$1\"))\n"
                         "}\n"
                         "\n"
                         "_brimora_dirs()\n"
                         "{\n"
                         "    local IFS=$'\\n'\n"
                         "    compopt -o filenames 2>/dev/null\n"
                         "    COMPREPLY=($(compgen -d -- \"$1\"))\n"
                         "}\n"
                         "\n"
                         "_brimora()\n"
                         "{\n"
                         "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                         "    local option=$prev\n"
                         "    # Bash splits \"--name=value\" at the \"=\": the option is then one word further back.\n"
                         "    if [[ $cur == = ]]; then\n"
                         "        cur=\n"
                         "    elif [[ $prev == = ]]; then\n"
                         "        option=${COMP_WORDS[COMP_CWORD-2]}\n"
                         "    fi\n"
                         "    COMPREPLY=()\n"
                         "    if ((COMP_CWORD == 1)); then\n"
                         "        COMPREPLY=($(compgen -W '"
                         + names + "help -h --help --version' -- \"$cur\"))\n"
                                   "        return 0\n"
                                   "    fi\n"
                                   "    case ${COMP_WORDS[1]} in\n"
                                   "    help)\n"
                                   "        ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W '"
                         + names + "' -- \"$cur\")) ;;\n";
    // One branch per command follows the "help" branch inside the case on the first word. Within a
    // branch, the previous word picks how a value is completed.
    for (const Command* command : commandTable())
        script += completionBranch(*command);
    script += "    esac\n"
              "    return 0\n"
              "}\n"
              "complete -F _brimora brimora\n";
    return script;
}

} // namespace brimora::app
