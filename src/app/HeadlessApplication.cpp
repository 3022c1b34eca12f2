/*
 * Creates the process's single Qt application once, on the offscreen platform unless
 * QT_QPA_PLATFORM is already set.
 */
#include "app/HeadlessApplication.h"

#include <QApplication>
#include <QGuiApplication>

namespace brimora::app {

void makeHeadlessApplication(bool widgets)
{
    if (QCoreApplication::instance())
        return;
    // These are static because Qt keeps using argc and argv for the application's whole life.
    static int argc = 1;
    static char name[] = "brimora";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (widgets)
        new QApplication(argc, argv); // lives for the rest of the process
    else
        new QGuiApplication(argc, argv);
}

} // namespace brimora::app
