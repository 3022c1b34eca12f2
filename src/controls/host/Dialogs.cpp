/*
 * Records every dialog request and answers it from that dialog kind's own queue of scripted
 * answers, first in, first out. When the queue is empty, a message box returns the default answer
 * and a file dialog returns an empty path, which callers read as cancelled.
 */
#include "controls/host/Dialogs.h"

namespace brimora::host {

int ScriptedDialogs::messageBox(const MessageBoxRequest& request)
{
    // The request is recorded before the queue is looked at, so a test sees it even when the
    // answer is the default.
    m_messages.push_back(request);
    if (m_messageAnswers.empty())
        return m_defaultAnswer;
    const int answer = m_messageAnswers.front();
    m_messageAnswers.pop_front();
    return answer;
}

std::string ScriptedDialogs::openFile(const OpenFileRequest& request)
{
    m_openFiles.push_back(request);
    if (m_openFileAnswers.empty())
        return {};
    // The front string is moved out and popped at once, so no copy of the path is made.
    std::string path = std::move(m_openFileAnswers.front());
    m_openFileAnswers.pop_front();
    return path;
}

std::string ScriptedDialogs::saveFile(const SaveFileRequest& request)
{
    m_saveFiles.push_back(request);
    if (m_saveFileAnswers.empty())
        return {};
    std::string path = std::move(m_saveFileAnswers.front());
    m_saveFileAnswers.pop_front();
    return path;
}

} // namespace brimora::host
