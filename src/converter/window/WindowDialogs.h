#pragma once

#include "converter/ImportRun.h"

#include <optional>
#include <string>

class QWidget;

namespace brimora::window {

// Every box and dialog the window shows goes through here, so that tests
// answer them instead of a person.
class WindowDialogs {
public:
    virtual ~WindowDialogs() = default;
    // One OK button, the icon and the title "Kelvanto - Brimora". `details`
    // is shown under the text, smaller (the summary of a run).
    virtual void message(converter::MessageIcon icon, const std::string& text, const std::string& details = {}) = 0;
    // Yes or No; true for Yes.
    virtual bool ask(const std::string& text) = 0;
    // The open-file dialog with its title; the chosen file's full path, or
    // nothing when cancelled.
    virtual std::optional<std::string> openFile(const std::string& title) = 0;
};

class QtWindowDialogs : public WindowDialogs {
public:
    explicit QtWindowDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(converter::MessageIcon icon, const std::string& text, const std::string& details) override;
    bool ask(const std::string& text) override;
    std::optional<std::string> openFile(const std::string& title) override;

private:
    QWidget* m_parent;
};

} // namespace brimora::window
