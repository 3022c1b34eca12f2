#pragma once

#include "controls/host/Dialogs.h"

#include <string>
#include <string_view>

namespace brimora::designer {

// The open-file dialog as the property page asks for it. One record of
// settings lives as long as the wrapper; what a call does not set keeps
// the value an earlier call gave it.
class CommonDialog {
public:
    explicit CommonDialog(host::Dialogs& dialogs) : m_dialogs(dialogs) {}

    // The chosen file's full path, or the empty text when the person
    // cancels. filter is "Description|patterns|Description|patterns...",
    // patterns separated by ";"; defaultExtension is like "*.bmp" ("*.*":
    // none).
    std::string ShowOpenFile(std::string_view title, std::string_view filter, std::string_view defaultExtension);

    // Fills the record's filter list from a filter text: the pieces
    // between "|" pair up as description and patterns; a description
    // without patterns ends the list.
    void ConvertFilter(std::string_view filter);

    const host::OpenFileRequest& record() const { return m_record; }

private:
    host::Dialogs& m_dialogs;
    host::OpenFileRequest m_record;
};

} // namespace brimora::designer
