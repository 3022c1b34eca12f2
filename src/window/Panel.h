#pragma once

#include "common/OleColor.h"
#include "window/Twips.h"

#include <QFont>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace brimora::host {
class Dialogs;
class QtControlHost;
} // namespace brimora::host
namespace brimora::button {
class BotaoXP2;
}

namespace brimora::window {

class FormFile;

// What every panel of the window is built with: the window's measure and
// faces, its dialogs, and the maker of the form's push buttons.
struct PanelKit {
    int tpp = 15;
    // The window's own face, and the regular one of its boxes and captions.
    QFont bold;
    QFont regular;
    host::Dialogs* dialogs = nullptr;
    // On the designer's table: the controls run in design mode and no
    // click, setting or database work happens.
    bool designMode = false;
    // Makes the form's push button `name` on `panel` from its bag in
    // `form`, its host kept in `slot`.
    std::function<button::BotaoXP2*(QWidget* panel, const char* name, std::unique_ptr<host::QtControlHost>& slot,
                                    const FormFile& form)>
        makeButton;

    QRect twips(int left, int top, int width, int height) const
    {
        return twipsRect(left, top, width, height, tpp);
    }
};

// A panel of the window: the picture box on the tab strip's body that one
// of its tabs shows.
class Panel : public QWidget {
public:
    Panel(QWidget* strip, const char* name, OleColor back);

    // Its tab was selected, before it shows.
    virtual void entered() {}
    // While a run or a save goes on, the boxes and buttons take nothing:
    // they say so by looking unavailable.
    virtual void setInputAvailable(bool available) = 0;
    // Its controls in their tab order.
    virtual std::vector<QWidget*> tabOrder() const = 0;
};

} // namespace brimora::window
