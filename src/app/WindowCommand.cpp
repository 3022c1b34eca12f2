/*
 * Runs the window command: it parses the options, then either finds a display or forces Qt's
 * offscreen platform for a screenshot. It builds the QApplication under a message handler that
 * turns a failed start into one line, and moves into the working directory. It loads any saved
 * form, lets startDatabase ask its questions, and opens the Converte window. With --screenshot it
 * renders the client area to a PNG instead of entering Qt's event loop.
 */
#include "app/WindowCommand.h"

#include "controls/host/qt/QtDialogs.h"
#include "converter/DatabaseChoice.h"
#include "converter/Settings.h"
#include "window/DatabaseStart.h"

#include "app/Cli.h"
#include "app/ImageFile.h"
#include "common/VisibleText.h"
#include "controls/host/qt/QtControlHost.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "window/Converte.h"
#include "window/WindowLook.h"
#include "window/design/FormStore.h"

#include <QApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace brimora::app {

namespace {

constexpr const char* kWindowHelp =
    "Uso: brimora [window [-C DIR] [--database URL|ARQUIVO]\n"
    "                     [--screenshot SAIDA.png [--tab 1|2]]]\n"
    "\n"
    "Abre a janela \"Kelvanto - Brimora\" (o que brimora faz também sem comando).\n"
    "\n"
    "  -C DIR                  trabalha como se iniciado em DIR (onde Brimora.mdb é\n"
    "                          procurado; caminhos relativos, também o da imagem,\n"
    "                          partem dali)\n"
    "  --database URL|ARQUIVO  o banco de dados: uma URL postgresql:// ou um arquivo\n"
    "                          (senão BRIMORA_DATABASE, a configuração\n"
    "                          [BancoDeDados], Brimora.mdb)\n"
    "  --screenshot ARQUIVO    abre a janela fora da tela (sem precisar de monitor),\n"
    "                          passa por toda a abertura, grava a área da janela como\n"
    "                          PNG e sai\n"
    "  --tab 1|2               a aba da imagem: 1 importação, 2 embalagens\n"
    "  -h, --help              mostra esta ajuda\n"
    "  --version               mostra a versão\n";

// True only while the QApplication constructor runs; the handler below treats warnings and fatal
// messages differently then.
bool g_starting = false;
// The first line of the first warning seen while starting, used as the reason when Qt then gives
// up.
QString g_startupWarning;

// Qt ends the process when it cannot reach the display; while the window is
// starting, that becomes one line and a pointer to the command line.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Every warning during start is swallowed, not only the first; later ones are dropped so the
    // final line stays short.
    if (g_starting && type == QtWarningMsg) {
        // Kept for the one line below: Qt says why before it gives up.
        if (g_startupWarning.isEmpty())
            g_startupWarning = message.section('\n', 0, 0);
        return;
    }
    // A fatal message during start ends the process here with _exit, which skips destructors and
    // Qt's own handling.
    if (type == QtFatalMsg && g_starting) {
        const QString why = g_startupWarning.isEmpty() ? message.section('\n', 0, 0) : g_startupWarning;
        std::fprintf(stderr,
                     "brimora: a janela não pode ser aberta (%s); a linha de comando funciona sem ela: brimora --help\n",
                     why.toLocal8Bit().constData());
        std::fflush(stderr);
        ::_exit(kExitRefused);
    }
    // Outside the start, debug and info output is dropped and everything else is printed to
    // standard error.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

bool hasDisplay()
{
    // A variable counts only when it is set and not empty, so an empty DISPLAY does not pass.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

const Command& windowCommand()
{
    static const Command command{
        "window",
        "abre a janela (o que brimora faz sem comando)",
        kWindowHelp,
        {{"-C", Operand::Directory},
         {"--database", Operand::File},
         {"--screenshot", Operand::File},
         {"--tab", Operand::Choice, "1 2"}},
        Operand::None,
        runWindowCommand,
    };
    return command;
}

// Before the window: the first start's question, and the offers to
// convert an Access file or create a missing database.
static std::optional<std::string> startDatabase(const CommandLine& line, const std::filesystem::path& directory)
{
    host::QtDialogs dialogs;
    converter::ProfileSettingsStore settings;
    window::DatabaseStartRequest request;
    request.directory = directory;
    // Whether -C was given, kept apart from the directory itself, which the caller passes in
    // either case.
    request.directoryGiven = line.has("-C");
    request.database = line.value("--database");
    request.settings = &settings;
    request.dialogs = &dialogs;
    request.environmentValue = std::getenv(std::string(converter::kDatabaseVariable).c_str());
    return window::prepareDatabase(request).database;
}

int runWindowCommand(int argc, char** argv)
{
    CommandLine line(windowCommand());
    if (!line.parse(argc, argv))
        return kExitRefused;
    const auto screenshot = line.value("--screenshot");
    int tab = 1;
    if (const auto t = line.value("--tab")) {
        // Checked before use, so the std::stoi below only ever sees 1 or 2.
        if (*t != "1" && *t != "2")
            return usageError("window", "--tab leva 1 (importação) ou 2 (embalagens)");
        // --tab means nothing without a screenshot, so it is refused rather than ignored.
        if (!screenshot)
            return usageError("window", "--tab vai com --screenshot");
        tab = std::stoi(*t);
    }
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;

    // The platform is set before QApplication exists, since Qt chooses it at construction; setenv
    // overwrites any QT_QPA_PLATFORM already set.
    if (screenshot) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (!hasDisplay()) {
        std::fputs("brimora: não há tela onde abrir a janela (DISPLAY não está definida); a linha de comando "
                   "funciona sem ela: brimora --help\n",
                   stderr);
        return kExitRefused;
    }

    qInstallMessageHandler(startupMessages);
    g_starting = true;
    // Static because QApplication keeps references to argc and argv for its lifetime; only the
    // program name is passed, so Qt sees none of the command's own options.
    static int qtArgc = 1;
    static char name[] = "brimora";
    static char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    // From here on warnings print normally, and a stored reason cannot leak into a later message.
    g_starting = false;
    g_startupWarning.clear();
    // The window speaks Portuguese whatever the locale: so do the buttons and
    // the file dialog that Qt draws for it (Debian's qt6-translations-l10n;
    // without it they stay in English).
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setApplicationName(QStringLiteral("brimora"));
    QApplication::setDesktopFileName(QStringLiteral("com.kelvanto.Brimora"));
    host::QtControlHost::adoptScreenMetrics();

    std::error_code error;
    // The error_code form reports an unusable directory instead of throwing; relative paths used
    // later, such as the screenshot's, resolve from it.
    std::filesystem::current_path(*directory, error);
    if (error) {
        std::fprintf(stderr, "brimora window: não é possível trabalhar em %s: %s\n", directory->c_str(), error.message().c_str());
        return kExitRefused;
    }

    // The form the designer saved, when there is one.
    const window::design::LoadedForm form = window::design::loadWindowForm();
    // A form that fails to load is reported but does not stop the window; the built-in form is
    // used instead.
    if (!form.problem.empty())
        std::fprintf(stderr, "brimora window: o arquivo de formulário %s não pode ser usado (%s); vale o formulário embutido\n",
                     form.source.c_str(), form.problem.c_str());

    window::ConverteOptions options;
    options.form = &form.form;
    // A screenshot is taken without a person to read a box.
    if (!form.problem.empty() && !screenshot)
        options.formProblem = window::design::formProblemMessage(form.source, form.problem);
    options.directory = *directory;
    options.database = line.value("--database");
    // A screenshot skips the database questions and uses --database as given; otherwise the
    // preparation's answer replaces it, even when empty.
    if (!screenshot)
        options.database = startDatabase(line, *directory);
    options.locale = converter::NumberLocale::fromEnvironment();
    options.version = {BRIMORA_VERSION_MAJOR, BRIMORA_VERSION_MINOR, BRIMORA_VERSION_PATCH};
    // The program's look, once, for the window and every box and dialog it
    // opens; the first start's questions before it keep the desktop's look.
    window::adoptApplicationLook();
    window::Converte converte(options);
    QApplication::setWindowIcon(converte.windowIcon());
    converte.show();

    if (!screenshot)
        return QApplication::exec();

    // Events are processed before the tab switch and again after, so the render below sees the
    // window as shown with its tab selected.
    QApplication::processEvents();
    if (tab != 1)
        converte.ABA().setSelectedTab(tab);
    QApplication::processEvents();
    const QImage image = converte.renderClientArea();
    // Only a failed write turns the run into an error; the render itself reports nothing.
    if (const Result<void> written = writePng(image, *screenshot); !written) {
        std::fprintf(stderr, "brimora window: não foi possível gravar %s: %s\n", visibleText(*screenshot).c_str(),
                     written.failure().why().c_str());
        return kExitWithErrors;
    }
    return kExitSuccess;
}

} // namespace brimora::app
