#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace brimora::testing {

// Glyphs come from Qt's font database, which needs a GUI application
// object; the drawing tests make theirs before any test runs, on Qt's
// offscreen platform unless QT_QPA_PLATFORM names another.
class GuiApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "brimora_tests";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv); // lives for the rest of the process
    }
};

inline ::testing::Environment* const g_guiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

} // namespace brimora::testing
