#pragma once

#include "controls/designer/CommonDialog.h"
#include "controls/designer/PropertyPage.h"
#include "controls/host/ControlHost.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brimora::button {
class BotaoXP2;
}

namespace brimora::button::designer {

// The push button's own page: caption, outline, alignments, picture, mode
// and value, gradient, hover locks, focus look and Enabled. Colours and the
// font are on the standard pages beside it.
//
// Applying writes only the fields that differ from the button, through its
// public setters and in an order where one rule between properties cannot
// undo another (mode before value, picture and its alignment before the
// caption's, the outline last since shape 3 centres the caption). A value
// the button refuses (it has said why in its own message) is shown back as
// the button keeps it, and the apply reports the refusal.
class ButtonPage : public brimora::designer::PropertyPage {
    Q_OBJECT
public:
    explicit ButtonPage(QWidget* parent = nullptr);

    // Binds the page to the first of the selected controls.
    void setSelectedControls(const std::vector<BotaoXP2*>& controls);
    bool applyChanges() override;

    BotaoXP2* EditedButton() const { return m_edited; }
    host::PicturePtr picture() const { return m_picture; }

    QLineEdit* caption() const { return m_caption; }
    QComboBox* shape() const { return m_shape; }
    QComboBox* captionAlign() const { return m_captionAlign; }
    QComboBox* captionStyle() const { return m_captionStyle; }
    QComboBox* pictureAlign() const { return m_pictureAlign; }
    QComboBox* pictureSize() const { return m_pictureSize; }
    QComboBox* mode() const { return m_mode; }
    QCheckBox* value() const { return m_value; }
    QComboBox* gradientMode() const { return m_gradientMode; }
    QComboBox* hoverLocks() const { return m_hoverLocks; }
    QCheckBox* showFocusRect() const { return m_showFocusRect; }
    QCheckBox* enabled() const { return m_enabled; }
    QLabel* picturePreview() const { return m_preview; }
    QPushButton* loadPicture() const { return m_loadPicture; }
    QPushButton* clearPicture() const { return m_clearPicture; }

private:
    void loadFields();
    void showPicture(host::PicturePtr picture);
    void loadPictureClick();
    void changed();

    BotaoXP2* m_edited = nullptr;
    host::PicturePtr m_picture;
    std::optional<brimora::designer::CommonDialog> m_commonDialog;
    bool m_loading = false;

    QLineEdit* m_caption;
    QComboBox* m_shape;
    QComboBox* m_captionAlign;
    QComboBox* m_captionStyle;
    QComboBox* m_pictureAlign;
    QComboBox* m_pictureSize;
    QComboBox* m_mode;
    QCheckBox* m_value;
    QComboBox* m_gradientMode;
    QComboBox* m_hoverLocks;
    QCheckBox* m_showFocusRect;
    QCheckBox* m_enabled;
    QLabel* m_preview;
    QPushButton* m_loadPicture;
    QPushButton* m_clearPicture;
};

} // namespace brimora::button::designer
