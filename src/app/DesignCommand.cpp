#include "app/Cli.h"
#include "app/WindowCommand.h"
#include "controls/designer/PropertyPagesDialog.h"
#include "controls/host/qt/QtControlHost.h"
#include "converter/window/design/FormDesigner.h"
#include "converter/window/design/FormStore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace brimora::app {

namespace {

constexpr const char* kDesignHelp =
    "Usage: brimora design [--form FILE] [--screenshot OUT.png [--select NAME [--pages]]]\n"
    "       brimora design --reset\n"
    "\n"
    "Opens the window's form in the designer: click a control to select it, double-click\n"
    "it (or Edit > Properties, F4) for its property pages, File > Save (Ctrl+S) to store\n"
    "the form. The tab strip's tabs still switch, so both panels can be reached.\n"
    "\n"
    "Without --form the designer edits the user's copy of the form, kept beside the\n"
    "settings file; the window runs on that copy when it exists, else on the form\n"
    "built into the program.\n"
    "\n"
    "  --form FILE         design FILE instead (made on the first save if missing)\n"
    "  --reset             remove the user's copy: the window goes back to the built-in form\n"
    "  --screenshot FILE   open the designer off screen, save it as a PNG and exit\n"
    "  --select NAME       the control selected for the screenshot (ABA, Botao_Importar,\n"
    "                      Botao_Gravar)\n"
    "  --pages             the screenshot shows that control's property pages instead\n"
    "  --help              show this help\n";

} // namespace

int runDesignCommand(int argc, char** argv)
{
    CommandLine line("design", {"--help", "--reset", "--pages"}, {"--form", "--screenshot", "--select"});
    if (!line.parse(argc, argv))
        return kExitRefused;
    if (line.has("--help")) {
        std::fputs(kDesignHelp, stdout);
        return kExitSuccess;
    }
    const auto formOption = line.value("--form");
    const std::filesystem::path form = formOption ? std::filesystem::path(*formOption) : window::design::userFormPath();
    if (line.has("--reset")) {
        if (formOption || line.has("--screenshot"))
            return usageError("design", "--reset goes alone");
        std::error_code error;
        if (!std::filesystem::exists(form, error)) {
            std::printf("There is no copy of the form at %s; the window uses its built-in form.\n", form.c_str());
            return kExitSuccess;
        }
        if (!std::filesystem::remove(form, error)) {
            std::fprintf(stderr, "brimora design: cannot remove %s: %s\n", form.c_str(), error.message().c_str());
            return kExitWithErrors;
        }
        std::printf("Removed %s; the window uses its built-in form again.\n", form.c_str());
        return kExitSuccess;
    }
    const auto screenshot = line.value("--screenshot");
    const auto selection = line.value("--select");
    if (selection && !screenshot)
        return usageError("design", "--select goes with --screenshot");
    if (line.has("--pages") && !selection)
        return usageError("design", "--pages goes with --select");

    if (screenshot) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (!hasDisplay()) {
        std::fputs("brimora: no display to open the designer on (DISPLAY is not set)\n", stderr);
        return kExitRefused;
    }

    static int qtArgc = 1;
    static char name[] = "brimora";
    static char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    // The designer speaks Portuguese as the window does, Qt's own buttons
    // and dialogs included (Debian's qt6-translations-l10n).
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setApplicationName(QStringLiteral("brimora"));
    QApplication::setDesktopFileName(QStringLiteral("brimora"));
    host::QtControlHost::adoptScreenMetrics();

    window::design::FormDesignerOptions options;
    options.formFile = std::filesystem::absolute(form);
    options.version = {BRIMORA_VERSION_MAJOR, BRIMORA_VERSION_MINOR, BRIMORA_VERSION_PATCH};
    window::design::FormDesigner designer(options);
    if (!designer.loadProblem().empty())
        std::fprintf(stderr, "brimora design: the form file %s cannot be used (%s); the built-in form is shown\n",
                     options.formFile.c_str(), designer.loadProblem().c_str());
    if (!screenshot) {
        designer.show();
        return QApplication::exec();
    }

    if (selection) {
        designer.select(*selection);
        if (designer.selected().empty())
            return usageError("design", "--select takes ABA, Botao_Importar or Botao_Gravar");
    }
    designer.show();
    QApplication::processEvents();
    QWidget* shown = &designer;
    if (line.has("--pages")) {
        shown = designer.openProperties();
        QApplication::processEvents();
    }
    const QImage image = shown->grab().toImage();
    if (!image.save(QString::fromStdString(*screenshot), "PNG")) {
        std::fprintf(stderr, "brimora design: cannot write %s\n", screenshot->c_str());
        return kExitWithErrors;
    }
    return kExitSuccess;
}

} // namespace brimora::app
