#pragma once

#include "controls/host/Dialogs.h"
#include "window/WindowLook.h"
#include "window/design/FormDesigner.h"
#include "support/QtTestSupport.h"
#include "support/TempDir.h"

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace brimora::window::design::testing {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A designer on a form file in a folder of its own; its boxes and file
// dialogs answered by the test.
class DesignerFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        designer.reset();
        // A window made on the folder works in it; the folder goes next.
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
    }

    fs::path formFile() const { return dir / "Converte.form"; }

    FormDesigner& open()
    {
        // As the program does where it starts.
        adoptApplicationLook();
        FormDesignerOptions options;
        options.formFile = formFile();
        options.dialogs = &dialogs;
        options.version = {7, 6, 1};
        options.twipsPerPixel = 15;
        designer = std::make_unique<FormDesigner>(options);
        designer->show();
        QCoreApplication::processEvents();
        return *designer;
    }

    // A click at a point of a control of the form, as a person makes it.
    void click(const std::string& control, QPoint at = {-1, -1})
    {
        QWidget* widget = designer->controlWidget(control);
        ASSERT_NE(widget, nullptr) << control;
        if (at.x() < 0)
            at = widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    brimora::testing::TempDir dir{"brimora-design"};
    host::ScriptedDialogs dialogs;
    std::unique_ptr<FormDesigner> designer;
};

} // namespace brimora::window::design::testing
