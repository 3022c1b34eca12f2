/*
 * Gives the button its life cycle with the host: the defaults for a new instance, and the writing
 * and reading of its properties through the property bag under the names in ButtonKeys. It also
 * handles the resize and paint entry points and a one-time teardown. readProperties sets drawing
 * as delayed while it loads, then rebuilds the painter's resources. It moves the styles of older
 * files over to the drawn style, joins an option group when needed, and ends with a single resize.
 * resize runs buildOutline, rebuildSurface, layoutContent and Redraw in that order.
 */
#include "controls/button/BotaoXP2.h"
#include "controls/button/ButtonKeys.h"

#include "controls/button/ButtonPainter.h"

#include "controls/host/PropertyBag.h"

namespace brimora::button {

namespace {

// Accepts only the codes pictureCodeOf gives for Picture16 through PictureFit: 16, 24, 32, 40 and
// 48. Any other value, 0 or 20 for example, is rejected.
bool knownPictureCode(std::int16_t code)
{
    for (std::int32_t sizing = Picture16; sizing <= PictureFit; ++sizing)
        if (code == pictureCodeOf(sizing))
            return true;
    return false;
}

} // namespace

void BotaoXP2::initNew()
{
    // The container window is taken from the host on both new and loaded instances, before any
    // property is reported.
    m_containerWindow = m_host.containerWindow();
    m_model.caption = m_host.displayName();
    m_model.captionAlign = CaptionCenter;
    m_model.showFocusRect = true;
    m_model.hoverForeColor = kSysButtonText;
    m_model.hoverBackColor = kSysButtonFace;
    m_model.buttonStyle = kDrawnButtonStyle;
    // Each changed property is reported to the host by its stored key. The button style is
    // reported before the colours are prepared.
    report(keys::ButtonStyle);
    // The ambient colour may be a system colour code; it is resolved once here against the current
    // system colours and kept as plain RGB.
    m_model.ambientBackColor = resolveColor(m_host.ambientBackColor(), m_host.paintEnvironment().colors);
    m_model.backColor = kSysButtonFace;
    // The font must be prepared before the back colour, and both before any surface exists. The
    // surface picks up the cached font when it is made.
    prepareResources(Resource::Font);
    prepareResources(Resource::BackColor);
    report(keys::Caption);
    report(keys::CaptionAlign);
    report(keys::ShowFocusRect);
    report(keys::HoverForeColor);
    report(keys::HoverBackColor);
}

void BotaoXP2::writeProperties(host::PropertyBag& bag)
{
    // pictureCode turns the 0 of an instance whose picture size was never set into 16. A new
    // instance therefore writes nothing for PictureSize, because 16 is the default.
    const std::int16_t pixelSize = m_model.pictureCode();
    bag.writeText(keys::Caption, m_model.caption, "");
    bag.writeInt32(keys::CaptionAlign, m_model.captionAlign, CaptionCenter);
    bag.writeInt32(keys::ButtonStyle, m_model.buttonStyle, kDrawnButtonStyle);
    bag.writeInt32(keys::ButtonShape, m_model.buttonShape, ShapeRectangle);
    bag.writeFont(keys::Font, m_host.font());
    bag.writeInt32(keys::ForeColor, storedColor(m_host.foreColor()), storedColor(kSysButtonText));
    bag.writeInt32(keys::HoverForeColor, storedColor(m_model.hoverForeColor), storedColor(kSysButtonText));
    // The default here is the current back colour, so a hover colour equal to it is not written.
    // Reading falls back to the back colour again and gives the same value.
    bag.writeInt32(keys::HoverBackColorWritten, storedColor(m_model.hoverBackColor), storedColor(m_model.backColor));
    bag.writeBool(keys::ShowFocusRect, m_model.showFocusRect, true);
    bag.writeInt32(keys::HoverColorLocks, m_model.hoverColorLocks, LockBoth);
    bag.writeInt32(keys::GradientColor, storedColor(m_model.gradientColor), storedColor(kSysButtonFace));
    bag.writeInt32(keys::GradientMode, m_model.gradientMode, GradientNone);
    bag.writeInt32(keys::CaptionStyle, m_model.captionStyle, CaptionFlat);
    bag.writeInt32(keys::Mode, m_model.mode);
    bag.writeBool(keys::Value, m_model.value);
    bag.writeInt32(keys::PictureAlign, m_model.pictureAlign, PictureLeftEdge);
    bag.writePicture(keys::Picture, m_model.picture);
    bag.writeInt16(keys::PictureSize, pixelSize, kDefaultPictureCode);
    bag.writeBool(keys::Enabled, m_host.enabled(), true);
    bag.writeInt32(keys::BackColor, storedColor(m_model.backColor));
    bag.writeInt16(keys::MousePointer, m_host.mousePointer(), 0);
    bag.writePicture(keys::MouseIcon, m_host.mouseIcon());
}

void BotaoXP2::readProperties(const host::PropertyBag& bag)
{
    m_containerWindow = m_host.containerWindow();
    m_model.ambientBackColor = resolveColor(m_host.ambientBackColor(), m_host.paintEnvironment().colors);
    // Setters called during the load would otherwise repaint on each change. The flag is cleared
    // only just before the final resize.
    DelayDrawing(true);

    m_model.caption = bag.readText(keys::Caption, "");
    m_model.captionAlign = static_cast<CaptionAlignment>(bag.readInt32(keys::CaptionAlign, CaptionCenter));
    m_model.buttonStyle = bag.readInt32(keys::ButtonStyle, kDrawnButtonStyle);
    m_model.buttonShape = static_cast<ButtonOutline>(bag.readInt32(keys::ButtonShape, ShapeRectangle));
    m_model.gradientMode = static_cast<GradientDirection>(bag.readInt32(keys::GradientMode, GradientNone));
    m_model.gradientColor = colorFromStored(bag.readInt32(keys::GradientColor, storedColor(kSysButtonFace)));
    m_host.setForeColor(colorFromStored(bag.readInt32(keys::ForeColor, storedColor(kSysButtonText))));
    m_host.setFont(bag.readFont(keys::Font, m_host.font()));
    m_model.showFocusRect = bag.readBool(keys::ShowFocusRect, true);
    m_model.mode = static_cast<ButtonMode>(bag.readInt32(keys::Mode, ModeCommand));
    m_model.value = bag.readBool(keys::Value, false);
    m_model.picture = bag.readPicture(keys::Picture, nullptr);
    // A size code that no PictureSize gives would leave the picture
    // without a size; it loads as the smallest square instead.
    const std::int16_t pixelSize = bag.readInt16(keys::PictureSize, kDefaultPictureCode);
    // A code of 20, say, loads as 16. So does 0, which older files may hold.
    m_model.picturePixelSize = knownPictureCode(pixelSize) ? pixelSize : kDefaultPictureCode;
    m_model.pictureAlign = static_cast<PictureAlignment>(bag.readInt32(keys::PictureAlign, PictureLeftEdge));
    m_model.hoverForeColor = colorFromStored(bag.readInt32(keys::HoverForeColor, storedColor(kSysButtonText)));
    m_host.setEnabled(bag.readBool(keys::Enabled, true));
    // The back colour defaults to the parent's colour and must be read before the hover back
    // colour, whose default is the back colour just loaded.
    m_model.backColor = colorFromStored(bag.readInt32(keys::BackColor, storedColor(m_host.parentBackColor())));
    m_model.hoverBackColor = colorFromStored(bag.readInt32(keys::HoverBackColor, storedColor(m_model.backColor)));
    m_model.hoverColorLocks = static_cast<HoverLock>(bag.readInt32(keys::HoverColorLocks, LockBoth));
    m_model.captionStyle = static_cast<CaptionEffect>(bag.readInt32(keys::CaptionStyle, CaptionFlat));

    setMouseIcon(bag.readPicture(keys::MouseIcon, nullptr));
    setMousePointer(bag.readInt16(keys::MousePointer, 0));

    // The picture, font and colours are derived again only after every property they depend on has
    // been read.
    prepareResources(Resource::Picture);
    prepareResources(Resource::Font);
    prepareResources(Resource::BackColor);

    setCaption(m_model.caption);

    const std::int32_t style = m_model.buttonStyle;
    // Styles 0 to 7 are the looks of older versions of the button: such a
    // file loads as the drawn style with the default colours.
    if (style >= 0 && style <= 7 && style != kDrawnButtonStyle) {
        m_model.buttonStyle = kDrawnButtonStyle;
        report(keys::ButtonStyle);
        setResetDefaultColors(true);
    }
    if (m_model.mode == ModeOption)
        OptionToggle(GroupAction::Add);
    // Cleared directly instead of through DelayDrawing, so that the resize below runs its full
    // rebuild and repaint.
    m_model.drawingDelayed = false;
    resize();
}

void BotaoXP2::reload(const host::PropertyBag& bag)
{
    // readProperties adds an option button to its group. Leaving the group first keeps a reload
    // from adding the button a second time.
    if (m_model.mode == ModeOption)
        OptionToggle(GroupAction::Remove);
    readProperties(bag);
}

void BotaoXP2::resize()
{
    // While drawing is delayed the whole rebuild is skipped; readProperties runs it once at the
    // end.
    if (m_model.drawingDelayed)
        return;
    buildOutline();
    rebuildSurface();
    layoutContent();
    Redraw();
}

void BotaoXP2::paint()
{
    // A host paint always draws, clearing any delay still in force.
    m_model.drawingDelayed = false;
    Redraw();
}

void BotaoXP2::terminate()
{
    // m_terminated makes repeated teardown calls harmless. The hover timer is stopped before the
    // back buffer is released and the group is left.
    if (m_terminated)
        return;
    m_terminated = true;
    stopHoverTimer();
    m_painter->release();
    leaveOptionGroupOnDestruction();
}

} // namespace brimora::button
