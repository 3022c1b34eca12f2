#pragma once

#ifndef Q_MOC_RUN
#include "window/Converte.h"
#include "window/design/FormStore.h"
#endif

#include "controls/host/Dialogs.h"

#include <QMainWindow>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QAction;

namespace brimora::designer {
class PropertyPagesDialog;
}

namespace brimora::window::design {

class SelectionMark;

struct FormDesignerOptions {
    // The form file being designed; it need not exist yet.
    std::filesystem::path formFile;
    // Where message boxes and the open-file dialog go; none: Qt's own.
    host::Dialogs* dialogs = nullptr;
    ProgramVersion version;
    // 0: the screen's.
    int twipsPerPixel = 0;
};

// The converter window laid out on a designer's table. Its controls are
// made from the form exactly as at run time, but in design mode: they take
// no run-time input and the window runs no click, import or database work.
// A click selects a control and marks it (a click on the strip's tabs also
// switches them, so both panels can be reached); a double click or
// Edit > Properties opens the selected control's property pages. Every
// change a page applies goes through the control's setters, and the change
// it reports marks the form modified. Saving writes each control's bag.
class FormDesigner : public QMainWindow {
    Q_OBJECT
public:
    explicit FormDesigner(FormDesignerOptions options, QWidget* parent = nullptr);
    ~FormDesigner() override;

    Converte& window() const { return *m_window; }
    const std::filesystem::path& formFile() const { return m_options.formFile; }
    // Why the form file could not be used (the built-in form stands in).
    const std::string& loadProblem() const { return m_loaded.problem; }

    // The selected control's name, empty for none.
    const std::string& selected() const { return m_selected; }
    void select(const std::string& control);
    // The host widget of a control of the form.
    QWidget* controlWidget(const std::string& control) const;

    // Opens the selected control's property pages (window-modal) and gives
    // them; null with nothing selected.
    designer::PropertyPagesDialog* openProperties();
    designer::PropertyPagesDialog* properties() const { return m_pages.get(); }

    bool isModified() const { return isWindowModified(); }
    // Writes the form file; tells the person and answers false when it
    // cannot.
    bool save();
    // The form as it would be saved now.
    FormFile currentForm() const;

    // Puts the control the last apply changed back as it was before it;
    // one step, enabled while there is one.
    void undo();
    QAction* undoAction() const { return m_undo; }
    QAction* saveAction() const { return m_save; }
    QAction* propertiesAction() const { return m_properties; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void formChanged(const std::string& control, std::string_view key);
    void updateModified();
    // The access keys a tab and a button share, each told as "Alt+X: ...".
    std::set<std::string> sharedAccessKeys() const;
    // Tells of the shared keys that the last apply made.
    void warnOfNewSharedKeys();
    // The control a widget of the form belongs to: the innermost one that
    // holds it (a button lies on the strip's panels); empty for none.
    std::string controlOf(QWidget* widget) const;
    bool inForm(QObject* object) const;
    void tell(host::MessageIcon icon, const std::string& text);
    // Tells why the form file could not be used, once the window shows.
    void tellWhenExposed(int tries);

    FormDesignerOptions m_options;
    LoadedForm m_loaded;
    host::Dialogs* m_dialogs = nullptr;
    std::unique_ptr<host::Dialogs> m_ownDialogs;
    Converte* m_window = nullptr;
    SelectionMark* m_mark = nullptr;
    std::string m_selected;
    // Switching tabs in the designer is looking, not designing: the form
    // keeps the tab it was loaded with.
    std::int32_t m_storedSelectedTab = 1;
    std::unique_ptr<designer::PropertyPagesDialog> m_pages;
    // A control's stored properties at one moment.
    struct Snapshot {
        std::string control;
        host::PropertyBag bag;
        std::size_t changes = 0;
    };
    std::optional<Snapshot> m_beforeApply;
    std::optional<Snapshot> m_undoStep;
    // Reports heard since the designer opened.
    std::size_t m_changes = 0;
    QAction* m_undo = nullptr;
    QAction* m_save = nullptr;
    QAction* m_properties = nullptr;
    bool m_problemShown = false;
    bool m_placed = false;
    // The form's text as last loaded or saved.
    std::string m_savedText;
    std::set<std::string> m_sharedKeys;
};

} // namespace brimora::window::design
