#include "app/WindowCommand.h"

#include "app/Cli.h"
#include "controls/host/qt/QtControlHost.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "converter/window/Converte.h"
#include "converter/window/design/FormStore.h"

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
    "Usage: brimora window [-C DIR] [--database URL|FILE] [--screenshot OUT.png [--tab 1|2]]\n"
    "\n"
    "Opens the window \"Kelvanto - Brimora\" (also what brimora does with no command).\n"
    "\n"
    "  -C DIR              run as if started in DIR (where Brimora.mdb is looked up;\n"
    "                      relative paths, the screenshot's too, are taken from there)\n"
    "  --database URL|FILE the database to work on: a postgresql:// URL or a file\n"
    "                      (else BRIMORA_DATABASE, the setting [BancoDeDados], Brimora.mdb)\n"
    "  --screenshot FILE   open the window off screen (no display needed), go through\n"
    "                      its whole start-up, save its client area as a PNG and exit\n"
    "  --tab 1|2           the tab selected for the screenshot: 1 import, 2 packaging\n"
    "  --help              show this help\n";

bool g_starting = false;
QString g_startupWarning;

// Qt ends the process when it cannot reach the display; while the window is
// starting, that becomes one line and a pointer to the command line.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (g_starting && type == QtWarningMsg) {
        // Kept for the one line below: Qt says why before it gives up.
        if (g_startupWarning.isEmpty())
            g_startupWarning = message.section('\n', 0, 0);
        return;
    }
    if (type == QtFatalMsg && g_starting) {
        const QString why = g_startupWarning.isEmpty() ? message.section('\n', 0, 0) : g_startupWarning;
        std::fprintf(stderr,
                     "brimora: the window cannot open (%s); the command line works without it: brimora --help\n",
                     why.toLocal8Bit().constData());
        std::fflush(stderr);
        ::_exit(kExitRefused);
    }
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

bool hasDisplay()
{
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int runWindowCommand(int argc, char** argv)
{
    CommandLine line("window", {"--help"}, {"-C", "--database", "--screenshot", "--tab"});
    if (!line.parse(argc, argv))
        return kExitRefused;
    if (line.has("--help")) {
        std::fputs(kWindowHelp, stdout);
        return kExitSuccess;
    }
    const auto screenshot = line.value("--screenshot");
    int tab = 1;
    if (const auto t = line.value("--tab")) {
        if (*t != "1" && *t != "2")
            return usageError("window", "--tab takes 1 (import) or 2 (packaging)");
        if (!screenshot)
            return usageError("window", "--tab goes with --screenshot");
        tab = std::stoi(*t);
    }
    const auto directory = line.directory();
    if (!directory)
        return kExitRefused;

    if (screenshot) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (!hasDisplay()) {
        std::fputs("brimora: no display to open the window on (DISPLAY is not set); the command line works "
                   "without one: brimora --help\n",
                   stderr);
        return kExitRefused;
    }

    qInstallMessageHandler(startupMessages);
    g_starting = true;
    static int qtArgc = 1;
    static char name[] = "brimora";
    static char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    g_starting = false;
    g_startupWarning.clear();
    // The window speaks Portuguese whatever the locale: so do the buttons and
    // the file dialog that Qt draws for it (Debian's qt6-translations-l10n;
    // without it they stay in English).
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QApplication::setApplicationName(QStringLiteral("brimora"));
    QApplication::setDesktopFileName(QStringLiteral("brimora"));
    host::QtControlHost::adoptScreenMetrics();

    std::error_code error;
    std::filesystem::current_path(*directory, error);
    if (error) {
        std::fprintf(stderr, "brimora window: cannot work in %s: %s\n", directory->c_str(), error.message().c_str());
        return kExitRefused;
    }

    // The form the designer saved, when there is one.
    const window::design::LoadedForm form = window::design::loadWindowForm();
    if (!form.problem.empty())
        std::fprintf(stderr, "brimora window: the form file %s cannot be used (%s); the built-in form is used\n",
                     form.source.c_str(), form.problem.c_str());

    window::ConverteOptions options;
    options.form = &form.form;
    // A screenshot is taken without a person to read a box.
    if (!form.problem.empty() && !screenshot)
        options.formProblem = window::design::formProblemMessage(form.source, form.problem);
    options.directory = *directory;
    options.database = line.value("--database");
    options.locale = converter::NumberLocale::fromEnvironment();
    options.version = {BRIMORA_VERSION_MAJOR, BRIMORA_VERSION_MINOR, BRIMORA_VERSION_PATCH};
    window::Converte converte(options);
    QApplication::setWindowIcon(converte.windowIcon());
    converte.show();

    if (!screenshot)
        return QApplication::exec();

    QApplication::processEvents();
    if (tab != 1)
        converte.ABA().setSelectedTab(tab);
    QApplication::processEvents();
    const QImage image = converte.renderClientArea();
    if (!image.save(QString::fromStdString(*screenshot), "PNG")) {
        std::fprintf(stderr, "brimora window: cannot write %s\n", screenshot->c_str());
        return kExitWithErrors;
    }
    return kExitSuccess;
}

} // namespace brimora::app
