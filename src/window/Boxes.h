#pragma once

#include "common/MessageIcon.h"
#include "controls/host/Dialogs.h"

#include <QString>

#include <string>
#include <string_view>

namespace brimora::window {

// The program's texts (UTF-8) as Qt takes them.
inline QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The program's boxes, each titled with the program's name, as every one
// of its windows and dialogs shows them.
// A message with one OK button.
void tell(host::Dialogs& dialogs, MessageIcon icon, const std::string& text);
// A question; the answer is the button pressed (host::kAnswerYes, ...).
// `defaultAnswer` is the button Enter presses: a question whose Yes throws
// work away asks for No.
int ask(host::Dialogs& dialogs, const std::string& text, host::MessageButtons buttons, int defaultAnswer = 0);

} // namespace brimora::window
