/*
 * Builds the program's message boxes: each fills a host::MessageBoxRequest titled with the
 * application's name and hands it to the given Dialogs to show.
 */
#include "window/Boxes.h"

#include "converter/ImportRun.h"

namespace brimora::window {

void tell(host::Dialogs& dialogs, MessageIcon icon, const std::string& text)
{
    host::MessageBoxRequest request;
    request.text = text;
    request.title = std::string(converter::kApplicationTitle);
    request.icon = icon;
    request.buttons = host::MessageButtons::Ok;
    dialogs.messageBox(request);
}

// Returns whatever messageBox returns, the button pressed; a defaultAnswer of 0 is passed on as it
// is.
int ask(host::Dialogs& dialogs, const std::string& text, host::MessageButtons buttons, int defaultAnswer)
{
    host::MessageBoxRequest request;
    request.text = text;
    request.title = std::string(converter::kApplicationTitle);
    request.icon = MessageIcon::Question;
    request.buttons = buttons;
    request.defaultAnswer = defaultAnswer;
    return dialogs.messageBox(request);
}

} // namespace brimora::window
