#pragma once

#include "common/MessageIcon.h"

#include <deque>
#include <string>
#include <vector>

namespace brimora::host {

using brimora::MessageIcon;

// The button sets of a message box, and the codes of the buttons pressed.
enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerAbort = 3;
inline constexpr int kAnswerRetry = 4;
inline constexpr int kAnswerIgnore = 5;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

struct MessageBoxRequest {
    std::string text;
    std::string title; // empty: the host's own title
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // The button Enter presses (kAnswerNo, ...); 0 leaves it to the box,
    // which takes the first. A question whose Yes undoes work asks for No.
    int defaultAnswer = 0;
};

// One entry of an open-file dialog's type list: "All Picture Files" with
// the patterns "*.bmp", "*.ico" and "*.gif".
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;

    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct OpenFileRequest {
    std::string title;
    std::vector<FileFilter> filters; // the first one is selected
    std::string defaultExtension;    // "*.*" or "" adds none
};

struct SaveFileRequest {
    std::string title;
    std::vector<FileFilter> filters; // the first one is selected
    std::string defaultExtension;    // added to a name typed without one
    std::string suggestedName;       // the name the dialog starts with
};

// Where a host's dialogs reach a person. The Qt host shows them; tests
// answer them with ScriptedDialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The code of the pressed button (kAnswerOk, kAnswerYes, ...).
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // The chosen file's full path, or the empty text when cancelled.
    virtual std::string openFile(const OpenFileRequest& request) = 0;
    // The full path to write to, or the empty text when cancelled. A host
    // without a save dialog cancels.
    virtual std::string saveFile(const SaveFileRequest& /*request*/) { return {}; }
};

// Dialogs answered from a script: each dialog takes the next queued answer
// of its kind; with none queued a message box answers the default answer
// and an open-file dialog is cancelled. Every request is recorded.
class ScriptedDialogs : public Dialogs {
public:
    void queueMessageAnswer(int answer) { m_messageAnswers.push_back(answer); }
    void setDefaultMessageAnswer(int answer) { m_defaultAnswer = answer; }
    void queueOpenFile(std::string path) { m_openFileAnswers.push_back(std::move(path)); }
    void queueSaveFile(std::string path) { m_saveFileAnswers.push_back(std::move(path)); }
    const std::vector<SaveFileRequest>& saveFileRequests() const { return m_saveFiles; }

    const std::vector<MessageBoxRequest>& messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }
    const std::vector<OpenFileRequest>& openFileRequests() const { return m_openFiles; }

    int messageBox(const MessageBoxRequest& request) override;
    std::string openFile(const OpenFileRequest& request) override;
    std::string saveFile(const SaveFileRequest& request) override;

private:
    std::deque<std::string> m_saveFileAnswers;
    std::vector<SaveFileRequest> m_saveFiles;
    std::deque<int> m_messageAnswers;
    std::deque<std::string> m_openFileAnswers;
    int m_defaultAnswer = kAnswerOk;
    std::vector<MessageBoxRequest> m_messages;
    std::vector<OpenFileRequest> m_openFiles;
};

} // namespace brimora::host
