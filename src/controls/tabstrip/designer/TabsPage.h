#pragma once

#include "controls/designer/CommonDialog.h"
#include "controls/designer/PropertyPage.h"
#include "controls/host/ControlHost.h"

#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace brimora::tabstrip {
class xpTarvelTab;
}

namespace brimora::tabstrip::designer {

using brimora::designer::CommonDialog;
using brimora::designer::PropertyPage;

// The `Tabs` page: steps through the edited strip's tabs by index and edits
// one tab's caption, width and picture; adds a tab and removes the last.
// It changes the strip only through the strip's public properties and
// methods, so every change repaints it and is reported to its host.
// Messages and the open-file dialog go through the strip's host.
class TabsPage : public PropertyPage {
    Q_OBJECT
public:
    explicit TabsPage(QWidget* parent = nullptr);

    // Binds the page to the first of the selected controls.
    void setSelectedControls(const std::vector<xpTarvelTab*>& controls);
    bool applyChanges() override;

    xpTarvelTab* EditedTab() const { return m_edited; }
    std::int32_t CurrentIndex() const { return m_currentIndex; }
    // The picture picTab shows (none: null).
    host::PicturePtr picture() const { return m_picture; }

    QLineEdit* txtIndex() const { return m_txtIndex; }
    QScrollBar* hsb() const { return m_hsb; }
    QPushButton* cmdAddTab() const { return m_cmdAddTab; }
    QPushButton* cmdDelete() const { return m_cmdDelete; }
    QLineEdit* txt(int index) const { return m_txt[index]; }
    QLabel* picTab() const { return m_picTab; }
    QPushButton* cmdOpenDlg() const { return m_cmdOpenDlg; }
    QPushButton* cmdDel() const { return m_cmdDel; }

private:
    void selectionChanged();
    void hsbChange(int value);
    void loadFields(std::int32_t index);
    void showPicture(host::PicturePtr picture);
    void showIndex(std::int32_t index);
    void cmdOpenDlgClick();
    void cmdDelClick();
    void cmdAddTabClick();
    void cmdDeleteClick();
    void tell(const std::string& text);

    xpTarvelTab* m_edited = nullptr;
    std::int32_t m_currentIndex = 0;
    host::PicturePtr m_picture;
    std::optional<CommonDialog> m_commonDialog;

    QLabel* m_lbl[4];
    QLineEdit* m_txtIndex;
    QScrollBar* m_hsb;
    QPushButton* m_cmdAddTab;
    QPushButton* m_cmdDelete;
    QLineEdit* m_txt[2];
    QGroupBox* m_frame;
    QLabel* m_picTab;
    QPushButton* m_cmdOpenDlg;
    QPushButton* m_cmdDel;
};

// A tab width typed on the page: a whole number, or a decimal one rounded
// to the nearest (ties to even), within 32 bits; spaces around it are
// allowed. None for anything else.
std::optional<std::int32_t> parseTabWidth(const std::string& text);

} // namespace brimora::tabstrip::designer
