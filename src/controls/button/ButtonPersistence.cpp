#include "controls/button/BotaoXP2.h"

#include "controls/button/ButtonPainter.h"

#include "controls/host/PropertyBag.h"

namespace brimora::button {

namespace {

std::int32_t asStored(OleColor c) { return static_cast<std::int32_t>(c); }
OleColor asColor(std::int32_t v) { return static_cast<OleColor>(v); }

bool knownPixelSize(std::int16_t z) { return z == 16 || z == 24 || z == 32 || z == 40 || z == 48; }

} // namespace

void BotaoXP2::initNew()
{
    m_containerWindow = m_host.containerWindow();
    m_model.caption = m_host.displayName();
    m_model.captionAlign = CaptionCenter;
    m_model.showFocusRect = true;
    m_model.hoverForeColor = kSysButtonText;
    m_model.hoverBackColor = kSysButtonFace;
    m_model.buttonStyle = 2;
    report("BackStyle");
    m_model.ambientBackColor = resolveColor(m_host.ambientBackColor());
    m_model.backColor = kSysButtonFace;
    prepareResources("Font");
    prepareResources("BackColor");
    report("Caption");
    report("CapAlign");
    report("Focus");
    report("cFHover");
    report("cBHover");
}

void BotaoXP2::writeProperties(host::PropertyBag& bag)
{
    const std::int16_t pixelSize = m_model.picturePixelSize == 0 ? 16 : m_model.picturePixelSize;
    bag.writeText("Caption", m_model.caption, "");
    bag.writeInt32("CapAlign", m_model.captionAlign, 2);
    bag.writeInt32("BackStyle", m_model.buttonStyle, 2);
    bag.writeInt32("Shape", m_model.buttonShape, 0);
    bag.writeFont("Font", m_host.font());
    bag.writeInt32("cFore", asStored(m_host.foreColor()), asStored(kSysButtonText));
    bag.writeInt32("cFHover", asStored(m_model.hoverForeColor), asStored(kSysButtonText));
    bag.writeInt32("cBhover", asStored(m_model.hoverBackColor), asStored(m_model.backColor));
    bag.writeBool("Focus", m_model.showFocusRect, true);
    bag.writeInt32("LockHover", m_model.hoverColorLocks, 0);
    bag.writeInt32("cGradient", asStored(m_model.gradientColor), asStored(kSysButtonFace));
    bag.writeInt32("Gradient", m_model.gradientMode, 0);
    bag.writeInt32("CapStyle", m_model.captionStyle, 0);
    bag.writeInt32("Mode", m_model.mode);
    bag.writeBool("Value", m_model.value);
    bag.writeInt32("ImgAlign", m_model.pictureAlign, 0);
    bag.writePicture("Image", m_model.picture);
    bag.writeInt16("ImgSize", pixelSize, 16);
    bag.writeBool("Enabled", m_host.enabled(), true);
    bag.writeInt32("cBack", asStored(m_model.backColor));
    bag.writeInt16("mPointer", m_host.mousePointer(), 0);
    bag.writePicture("mIcon", m_host.mouseIcon());
}

void BotaoXP2::readProperties(const host::PropertyBag& bag)
{
    m_containerWindow = m_host.containerWindow();
    m_model.ambientBackColor = resolveColor(m_host.ambientBackColor());
    DelayDrawing(true);

    m_model.caption = bag.readText("Caption", "");
    m_model.captionAlign = bag.readInt32("CapAlign", 2);
    m_model.buttonStyle = bag.readInt32("BackStyle", 2);
    m_model.buttonShape = bag.readInt32("Shape", 0);
    m_model.gradientMode = bag.readInt32("Gradient", 0);
    m_model.gradientColor = asColor(bag.readInt32("cGradient", asStored(kSysButtonFace)));
    m_host.setForeColor(asColor(bag.readInt32("cFore", asStored(kSysButtonText))));
    m_host.setFont(bag.readFont("Font", m_host.font()));
    m_model.showFocusRect = bag.readBool("Focus", true);
    m_model.mode = bag.readInt32("Mode", 0);
    m_model.value = bag.readBool("Value", false);
    m_model.picture = bag.readPicture("Image", nullptr);
    // A size code that no PictureSize gives would leave the picture
    // without a size; it loads as the smallest square instead.
    const std::int16_t pixelSize = bag.readInt16("ImgSize", 16);
    m_model.picturePixelSize = knownPixelSize(pixelSize) ? pixelSize : std::int16_t{16};
    m_model.pictureAlign = bag.readInt32("ImgAlign", 0);
    m_model.hoverForeColor = asColor(bag.readInt32("cFHover", asStored(kSysButtonText)));
    m_host.setEnabled(bag.readBool("Enabled", true));
    m_model.backColor = asColor(bag.readInt32("cBack", asStored(m_host.parentBackColor())));
    m_model.hoverBackColor = asColor(bag.readInt32("cBHover", asStored(m_model.backColor)));
    m_model.hoverColorLocks = bag.readInt32("LockHover", 0);
    m_model.captionStyle = bag.readInt32("CapStyle", 0);

    setMouseIcon(bag.readPicture("mIcon", nullptr));
    setMousePointer(bag.readInt16("mPointer", 0));

    prepareResources("Picture");
    prepareResources("Font");
    prepareResources("BackColor");

    setCaption(m_model.caption);

    const std::int32_t style = m_model.buttonStyle;
    if (style >= 0 && style <= 7 && style != 2) {
        m_model.buttonStyle = 2;
        report("BackStyle");
        setResetDefaultColors(true);
    }
    if (m_model.mode == ModeOption)
        OptionToggle(GroupAction::Add);
    m_model.drawingDelayed = false;
    resize();
}

void BotaoXP2::resize()
{
    if (m_model.drawingDelayed)
        return;
    buildOutline();
    rebuildSurface();
    layoutContent();
    Redraw();
}

void BotaoXP2::paint()
{
    m_model.drawingDelayed = false;
    Redraw();
}

void BotaoXP2::terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    stopHoverTimer();
    m_painter->release();
    leaveOptionGroupOnDestruction();
}

} // namespace brimora::button
