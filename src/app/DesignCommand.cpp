/*
 * Defines the "design" subcommand. designCommand describes its options for the command-line
 * parser. runDesignCommand parses them and then does one of two things: for --reset it deletes the
 * form copy, otherwise it starts a Qt application with a FormDesigner on the chosen form file.
 * Without --screenshot the designer runs in the event loop until closed. With --screenshot, Qt is
 * forced onto the offscreen platform, and the designer or its property pages are shown once, given
 * one pass of pending events and grabbed into a PNG.
 */
#include "app/Cli.h"
#include "app/ImageFile.h"
#include "app/WindowCommand.h"
#include "common/VisibleText.h"
#include "controls/designer/PropertyPagesDialog.h"
#include "controls/host/qt/QtControlHost.h"
#include "window/design/FormDesigner.h"
#include "window/FormControls.h"
#include "window/WindowLook.h"
#include "window/design/FormStore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace brimora::app {

namespace {

// Help text for -h/--help; its option list describes the same options as the table in
// designCommand below.
constexpr const char* kDesignHelp =
    "Uso: brimora design [--form ARQUIVO]\n"
    "                    [--screenshot SAIDA.png [--select NOME [--pages]]]\n"
    "     brimora design --reset\n"
    "\n"
    "Abre o formulário da janela no editor: um clique seleciona um controle, um\n"
    "clique duplo (ou F4) abre as suas páginas de propriedades, Ctrl+S grava o\n"
    "formulário. As abas ainda trocam, então os dois painéis são alcançáveis.\n"
    "\n"
    "Sem --form o editor trabalha na cópia do formulário do usuário, guardada ao lado\n"
    "do arquivo de configurações; a janela usa essa cópia quando ela existe, senão o\n"
    "formulário embutido no programa.\n"
    "\n"
    "  --form ARQUIVO          edita ARQUIVO (criado ao gravar pela primeira vez)\n"
    "  --reset                 apaga a cópia do usuário: a janela volta ao formulário\n"
    "                          embutido\n"
    "  --screenshot ARQUIVO    abre o editor fora da tela, grava-o como PNG e sai\n"
    "  --select NOME           o controle selecionado na imagem (ABA, Botao_Importar,\n"
    "                          Botao_Gravar)\n"
    "  --pages                 a imagem mostra as páginas de propriedades desse\n"
    "                          controle\n"
    "  -h, --help              mostra esta ajuda\n"
    "  --version               mostra a versão\n";

} // namespace

namespace {

// The controls --select takes, by the names the form gives them: "ABA
// Botao_Importar Botao_Gravar", and as a sentence lists them.
std::string selectableControls(std::string_view between, std::string_view last)
{
    // Joins the names with `between`, except that the last name is preceded by `last`; names A, B,
    // C with (", ", " ou ") give "A, B ou C", a single name comes back alone and no names give an
    // empty string.
    std::string words;
    for (std::size_t i = 0; i < window::form::kControls.size(); ++i) {
        if (i > 0)
            words += i + 1 == window::form::kControls.size() ? last : between;
        words += window::form::kControls[i];
    }
    return words;
}

} // namespace

const Command& designCommand()
{
    // Space-separated list that serves as the allowed values of --select, built once on the first
    // call.
    static const std::string choices = selectableControls(" ", " ");
    // Static, so every caller gets the same Command; its handler is runDesignCommand, which builds
    // its parser from this same object.
    static const Command command{
        "design",
        "abre o formulário da janela no editor: as abas e os botões",
        kDesignHelp,
        {{"--form", Operand::File},
         {"--reset"},
         {"--screenshot", Operand::File},
         {"--select", Operand::Choice, choices},
         {"--pages"}},
        Operand::None,
        runDesignCommand,
    };
    return command;
}

int runDesignCommand(int argc, char** argv)
{
    CommandLine line(designCommand());
    if (!line.parse(argc, argv))
        return kExitRefused;
    const auto formOption = line.value("--form");
    // Without --form the per-user copy is the target, both for --reset and for editing.
    const std::filesystem::path form = formOption ? std::filesystem::path(*formOption) : window::design::userFormPath();
    if (line.has("--reset")) {
        // Combining --reset with --form or --screenshot is refused.
        if (formOption || line.has("--screenshot"))
            return usageError("design", "--reset vai sozinho");
        std::error_code error;
        // The error_code overloads keep exists and remove from throwing; a failing exists check
        // also lands here and is reported as nothing to reset, with success.
        if (!std::filesystem::exists(form, error)) {
            std::printf("Não há cópia do formulário em %s; a janela usa o formulário embutido.\n", form.c_str());
            return kExitSuccess;
        }
        if (!std::filesystem::remove(form, error)) {
            std::fprintf(stderr, "brimora design: não foi possível apagar %s: %s\n", form.c_str(), error.message().c_str());
            return kExitWithErrors;
        }
        std::printf("%s apagado; a janela volta a usar o formulário embutido.\n", form.c_str());
        return kExitSuccess;
    }
    const auto screenshot = line.value("--screenshot");
    const auto selection = line.value("--select");
    // --select only affects the image and --pages only opens the selected control's dialog, so
    // each needs the option before it.
    if (selection && !screenshot)
        return usageError("design", "--select vai com --screenshot");
    if (line.has("--pages") && !selection)
        return usageError("design", "--pages vai com --select");

    // Set before QApplication is constructed, because Qt picks its platform plugin then; the
    // overwrite flag replaces any value already in the environment.
    if (screenshot) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (!hasDisplay()) {
        std::fputs("brimora: não há tela onde abrir o editor (DISPLAY não está definida)\n", stderr);
        return kExitRefused;
    }

    // QApplication keeps references to argc and argv for its whole lifetime, so they are static;
    // the real command line is not passed, so Qt never sees the subcommand's options.
    static int qtArgc = 1;
    static char name[] = "brimora";
    static char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    // The designer speaks Portuguese as the window does, Qt's own buttons
    // and dialogs included (Debian's qt6-translations-l10n).
    QTranslator qtTexts;
    // If the translation file is absent, load fails and Qt's own texts stay untranslated.
    if (qtTexts.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setApplicationName(QStringLiteral("brimora"));
    QApplication::setDesktopFileName(QStringLiteral("com.kelvanto.Brimora"));
    host::QtControlHost::adoptScreenMetrics();
    // The window's look, for the form on the table and the designer around it.
    window::adoptApplicationLook();

    window::design::FormDesignerOptions options;
    options.formFile = std::filesystem::absolute(form);
    options.version = {BRIMORA_VERSION_MAJOR, BRIMORA_VERSION_MINOR, BRIMORA_VERSION_PATCH};
    window::design::FormDesigner designer(options);
    // An unusable form file is reported but not fatal; the designer shows the built-in form
    // instead.
    if (!designer.loadProblem().empty())
        std::fprintf(stderr, "brimora design: o arquivo de formulário %s não pode ser usado (%s); é mostrado o formulário embutido\n",
                     options.formFile.c_str(), designer.loadProblem().c_str());
    if (!screenshot) {
        designer.show();
        // Interactive mode: the exit code is whatever the event loop returns when the designer
        // closes.
        return QApplication::exec();
    }

    if (selection) {
        // An unknown name leaves selected() empty, which is reported with the choices written as a
        // sentence.
        designer.select(*selection);
        if (designer.selected().empty())
            return usageError("design", "--select leva " + selectableControls(", ", " ou "));
    }
    designer.show();
    // No event loop runs in screenshot mode, so one pass of pending events lets layout and
    // painting happen before the grab.
    QApplication::processEvents();
    QWidget* shown = &designer;
    if (line.has("--pages")) {
        // openProperties returns the dialog, which is grabbed instead of the designer; another
        // pass of events lays it out first.
        shown = designer.openProperties();
        QApplication::processEvents();
    }
    const QImage image = shown->grab().toImage();
    if (const Result<void> written = writePng(image, *screenshot); !written) {
        std::fprintf(stderr, "brimora design: não foi possível gravar %s: %s\n", visibleText(*screenshot).c_str(),
                     written.failure().why().c_str());
        return kExitWithErrors;
    }
    return kExitSuccess;
}

} // namespace brimora::app
