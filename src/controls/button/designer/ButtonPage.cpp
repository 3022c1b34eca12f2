/*
 * Builds the General property page, which edits the first of the selected buttons; each list's
 * index is the enumeration value it stands for, and the Picture frame previews the picture the
 * page holds. setSelectedControls picks the button and loads the fields from it, with changed()
 * silenced while loading so only the user's edits mark the page changed. applyChanges writes back
 * each differing value under one delayed repaint, notes any the button refused, then reloads the
 * fields so the page shows what the button kept.
 */
#include "controls/button/designer/ButtonPage.h"

#include "controls/button/BotaoXP2.h"
#include "controls/host/qt/QtRaster.h"
#include "platform/raster/Picture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <type_traits>

namespace brimora::button::designer {

namespace {

// Title, filter and default extension that loadPictureClick hands to the host's open-file dialog.
const char* const kPictureTitle = "Load Picture";
const char* const kPictureFilter = "All Picture Files|*.bmp;*.ico;*.gif;*.png";
const char* const kPictureExtension = "*.*";

// A choice list as a property browser shows an enumeration: "2 - CaptionCenter",
// the item's index being the value.
QComboBox* enumeration(QWidget* parent, std::initializer_list<const char*> names)
{
    // Items are numbered from 0 in the order given, so each list must name its values in ascending
    // order from 0.
    auto* box = new QComboBox(parent);
    int value = 0;
    for (const char* name : names)
        box->addItem(QStringLiteral("%1 - %2").arg(value++).arg(QString::fromUtf8(name)));
    return box;
}

} // namespace

ButtonPage::ButtonPage(QWidget* parent) : PropertyPage(QStringLiteral("General"), parent)
{
    setObjectName(QStringLiteral("General"));
    m_caption = new QLineEdit(this);
    m_shape = enumeration(this, {"ShapeRectangle", "ShapeSlantLeft", "ShapeSlantRight", "ShapeParallelogram",
                                 "ShapeOval", "ShapeOvalPlain", "ShapeOvalOutlined"});
    m_captionAlign = enumeration(this, {"CaptionLeft", "CaptionRight", "CaptionCenter"});
    m_captionStyle = enumeration(this, {"CaptionFlat", "CaptionEmbossed", "CaptionEngraved"});
    m_mode = enumeration(this, {"ModeCommand", "ModeCheckBox", "ModeOption"});
    m_value = new QCheckBox(QStringLiteral("Value"), this);
    m_gradientMode = enumeration(this, {"GradientNone", "GradientLeftToRight", "GradientRightToLeft",
                                        "GradientTopToBottom", "GradientBottomToTop"});
    m_hoverLocks = enumeration(this, {"LockBoth", "LockForeColor", "LockBackColor", "LockNone"});
    m_showFocusRect = new QCheckBox(QStringLiteral("ShowFocusRect"), this);
    m_enabled = new QCheckBox(QStringLiteral("Enabled"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Caption :"), m_caption);
    form->addRow(QStringLiteral("ButtonShape :"), m_shape);
    form->addRow(QStringLiteral("CaptionAlign :"), m_captionAlign);
    form->addRow(QStringLiteral("CaptionStyle :"), m_captionStyle);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_mode, 1);
    modeRow->addWidget(m_value);
    form->addRow(QStringLiteral("Mode :"), modeRow);
    form->addRow(QStringLiteral("GradientMode :"), m_gradientMode);
    form->addRow(QStringLiteral("HoverColorLocks :"), m_hoverLocks);
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_showFocusRect);
    flags->addWidget(m_enabled);
    flags->addStretch(1);
    form->addRow(QString(), flags);

    auto* frame = new QGroupBox(QStringLiteral("Picture"), this);
    m_preview = new QLabel(frame);
    m_preview->setFixedSize(52, 52);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_loadPicture = new QPushButton(QStringLiteral("Load..."), frame);
    m_clearPicture = new QPushButton(QStringLiteral("Clear"), frame);
    m_pictureAlign = enumeration(frame, {"PictureLeftEdge", "PictureLeftOfCaption", "PictureRightEdge",
                                         "PictureRightOfCaption", "PictureTopCenter", "PictureBottomCenter"});
    m_pictureSize = enumeration(frame, {"Picture16", "Picture24", "Picture32", "PictureStretch", "PictureFit"});
    auto* pictureButtons = new QVBoxLayout;
    pictureButtons->addWidget(m_loadPicture);
    pictureButtons->addWidget(m_clearPicture);
    auto* pictureForm = new QFormLayout;
    pictureForm->addRow(QStringLiteral("PictureAlign :"), m_pictureAlign);
    pictureForm->addRow(QStringLiteral("PictureSize :"), m_pictureSize);
    auto* pictureRow = new QHBoxLayout(frame);
    pictureRow->addWidget(m_preview);
    pictureRow->addLayout(pictureButtons);
    pictureRow->addLayout(pictureForm, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(frame);
    layout->addStretch(1);

    connect(m_caption, &QLineEdit::textChanged, this, [this] { changed(); });
    // Every field reports its edits through changed(); these signals also fire when loadFields
    // sets the fields.
    for (QComboBox* box :
         {m_shape, m_captionAlign, m_captionStyle, m_mode, m_gradientMode, m_hoverLocks, m_pictureAlign, m_pictureSize})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    for (QCheckBox* box : {m_value, m_showFocusRect, m_enabled})
        connect(box, &QCheckBox::toggled, this, [this] { changed(); });
    // A command button holds no value: leaving the box ticked would only
    // earn the button's refusal on apply.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this](int mode) {
        // Index 0 is ModeCommand, the first name in the mode list.
        if (mode == 0)
            m_value->setChecked(false);
    });
    connect(m_loadPicture, &QPushButton::clicked, this, [this] { loadPictureClick(); });
    connect(m_clearPicture, &QPushButton::clicked, this, [this] {
        // Clearing empties only the page's copy; the button loses its picture on apply, when put
        // sees the null pointer differ.
        showPicture(nullptr);
        changed();
    });
}

void ButtonPage::setSelectedControls(const std::vector<BotaoXP2*>& controls)
{
    // Only the first selected button is edited; with no selection m_edited is null, no dialog
    // helper is made and loadFields leaves the fields as they are.
    m_edited = controls.empty() ? nullptr : controls.front();
    m_commonDialog.reset();
    if (m_edited)
        m_commonDialog.emplace(m_edited->host().dialogs());
    loadFields();
}

void ButtonPage::changed()
{
    if (!m_loading)
        setChanged(true);
}

void ButtonPage::loadFields()
{
    if (!m_edited)
        return;
    m_loading = true;
    BotaoXP2& b = *m_edited;
    m_caption->setText(QString::fromStdString(b.Caption()));
    m_shape->setCurrentIndex(b.ButtonShape());
    m_captionAlign->setCurrentIndex(b.CaptionAlign());
    m_captionStyle->setCurrentIndex(b.CaptionStyle());
    // The mode goes in before the value: a switch to index 0 unticks the value box, and the next
    // line then sets it from the button.
    m_mode->setCurrentIndex(b.Mode());
    m_value->setChecked(b.Value());
    m_gradientMode->setCurrentIndex(b.GradientMode());
    // Any lock outside the list behaves as LockNone, and shows so.
    const std::int32_t locks = b.HoverColorLocks();
    m_hoverLocks->setCurrentIndex(locks >= 0 && locks <= 3 ? locks : 3);
    m_showFocusRect->setChecked(b.ShowFocusRect());
    m_enabled->setChecked(b.Enabled());
    m_pictureAlign->setCurrentIndex(b.PictureAlign());
    m_pictureSize->setCurrentIndex(b.PictureSize());
    showPicture(b.Picture());
    m_loading = false;
}

void ButtonPage::showPicture(host::PicturePtr picture)
{
    // The page keeps its own picture pointer, which applyChanges compares with the button's.
    m_picture = std::move(picture);
    if (!m_picture) {
        m_preview->setPixmap(QPixmap());
        return;
    }
    const QPixmap pm = QPixmap::fromImage(host::toQImage(*m_picture));
    // Pictures larger than 48 pixels either way shrink to fit 48 by 48, keeping their proportions,
    // e.g. 96 by 64 shows as 48 by 32; smaller ones show at their own size.
    m_preview->setPixmap(
        pm.width() > 48 || pm.height() > 48 ? pm.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation) : pm);
}

void ButtonPage::loadPictureClick()
{
    // There is a dialog helper only while a button is selected, so m_edited is set whenever the
    // code below runs.
    if (!m_commonDialog)
        return;
    const std::string path = m_commonDialog->ShowOpenFile(kPictureTitle, kPictureFilter, kPictureExtension);
    // An empty path means the dialog gave no file, and the page stays as it was.
    if (path.empty())
        return;
    auto picture = raster::Picture::loadFile(path);
    if (!picture) {
        const std::string& why = picture.failure().why();
        // The message names the path and adds the loader's reason after a colon, or ends with a
        // full stop when it gives none.
        m_edited->host().messageBox({"Cannot load the picture \"" + path + "\"" + (why.empty() ? "." : ": " + why),
                                     "", host::MessageIcon::Exclamation, host::MessageButtons::Ok});
        return;
    }
    // Only a loaded picture reaches the page; the button gets it on apply.
    showPicture(std::move(*picture));
    changed();
}

bool ButtonPage::applyChanges()
{
    // With no button there is nothing to write, which counts as success.
    if (!m_edited)
        return true;
    BotaoXP2& b = *m_edited;
    bool refused = false;
    // Sets one property when the page holds another value than the button,
    // and notes whether the button took it.
    auto put = [&](auto wanted, auto get, auto set) {
        // A list showing no choice (the button holds a value outside it, as
        // a hand-edited form may give it) leaves that value alone.
        if constexpr (std::is_same_v<decltype(wanted), int>) {
            if (wanted < 0)
                return;
        }
        if (get() == wanted)
            return;
        set(wanted);
        // Reading back after the set is how a refusal shows: the button kept its old value or
        // forced another.
        if (get() != wanted)
            refused = true;
    };
    // One repaint for the whole series; the setters still report each key.
    b.DelayDrawing(true);
    // Mode goes first, since a command button holds no value and the value must meet the new mode.
    put(
        m_mode->currentIndex(), [&] { return b.Mode(); }, [&](int v) { b.setMode(v); });
    put(
        m_value->isChecked(), [&] { return b.Value(); }, [&](bool v) { b.setValue(v); });
    put(
        m_caption->text().toStdString(), [&] { return b.Caption(); }, [&](const std::string& v) { b.setCaption(v); });
    put(
        m_picture, [&] { return b.Picture(); }, [&](const host::PicturePtr& v) { b.setPicture(v); });
    put(
        m_pictureSize->currentIndex(), [&] { return b.PictureSize(); }, [&](int v) { b.setPictureSize(v); });
    put(
        m_pictureAlign->currentIndex(), [&] { return b.PictureAlign(); }, [&](int v) { b.setPictureAlign(v); });
    put(
        m_captionAlign->currentIndex(), [&] { return b.CaptionAlign(); }, [&](int v) { b.setCaptionAlign(v); });
    put(
        m_captionStyle->currentIndex(), [&] { return b.CaptionStyle(); }, [&](int v) { b.setCaptionStyle(v); });
    put(
        m_gradientMode->currentIndex(), [&] { return b.GradientMode(); }, [&](int v) { b.setGradientMode(v); });
    {
        // Hover locks bypass put: the page shows an out-of-range lock as 3, so comparing with that
        // shown index leaves such a value alone unless the user picks another, and no refusal is
        // checked here.
        const std::int32_t locks = b.HoverColorLocks();
        const int shown = locks >= 0 && locks <= 3 ? locks : 3;
        if (m_hoverLocks->currentIndex() != shown)
            b.setHoverColorLocks(m_hoverLocks->currentIndex());
    }
    put(
        m_showFocusRect->isChecked(), [&] { return b.ShowFocusRect(); }, [&](bool v) { b.setShowFocusRect(v); });
    put(
        m_enabled->isChecked(), [&] { return b.Enabled(); }, [&](bool v) { b.setEnabled(v); });
    put(
        m_shape->currentIndex(), [&] { return b.ButtonShape(); }, [&](int v) { b.setButtonShape(v); });
    b.DelayDrawing(false);
    // What the button kept, refusals and forced values (a centred caption
    // under shape 3 or a picture above it) included.
    loadFields();
    // False when any property set through put did not keep the page's value; the hover locks never
    // count.
    return !refused;
}

} // namespace brimora::button::designer
