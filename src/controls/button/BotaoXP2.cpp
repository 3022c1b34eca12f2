/*
 * Property setters and painting glue for the owner-drawn button: each setter checks its argument,
 * stores it in m_model or, for enabled, font, fore colour and mouse state, in the host, then
 * re-runs the painter steps the change touches (buildOutline, prepareResources, layoutContent)
 * before Redraw and a propertyChanged report. Redraw mirrors host values into the model, has
 * ButtonPainter paint, copies to the host surface and refreshes. DelayDrawing suppresses Redraw
 * while several setters run.
 */
#include "controls/button/BotaoXP2.h"
#include "controls/button/ButtonKeys.h"

#include "controls/button/ButtonPainter.h"
#include "controls/host/ControlRegistry.h"
#include "controls/host/HostError.h"

#include <limits>

namespace brimora::button {

namespace {

// Length of the UTF-8 sequence starting with this byte.
std::size_t sequenceLength(unsigned char lead)
{
    // A byte that is no valid lead, such as a stray continuation byte 0x9B, counts as 1 so the
    // caller still advances; 0xC3 gives 2.
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

BotaoXP2::BotaoXP2(host::ControlHost& host) : m_host(host), m_painter(std::make_unique<ButtonPainter>())
{
    m_registryId = host::ControlRegistry::add(this);
}

BotaoXP2::~BotaoXP2()
{
    terminate();
    host::ControlRegistry::remove(m_registryId);
}

void BotaoXP2::setFlag(StateFlag f, bool on)
{
    if (on)
        m_model.stateFlags = static_cast<std::uint16_t>(m_model.stateFlags | f);
    else
        m_model.stateFlags = static_cast<std::uint16_t>(m_model.stateFlags & ~f);
}

void BotaoXP2::designMessage(const std::string& text, const std::string& title)
{
    if (designMode())
        m_host.messageBox({text, title, host::MessageIcon::Information});
}

// ---- Properties -----------------------------------------------------------

void BotaoXP2::setButtonStyle(std::int32_t style)
{
    // Only the drawn style is accepted; any other value is ignored without a report.
    if (style != kDrawnButtonStyle)
        return;
    m_model.buttonStyle = style;
    buildOutline();
    layoutContent();
    prepareResources(Resource::BackColor);
    Redraw();
    report(keys::ButtonStyle);
}

void BotaoXP2::setMode(std::int32_t mode)
{
    if (mode < ModeCommand || mode > ModeOption)
        return;
    const ButtonMode old = m_model.mode;
    // Relies on the mode ordering: leaving option mode takes the button out of its group, entering
    // it adds it.
    if (old == ModeOption && mode < ModeOption)
        OptionToggle(GroupAction::Remove);
    else if (old < ModeOption && mode == ModeOption)
        OptionToggle(GroupAction::Add);
    // Value is cleared while the old mode is still set, so setValue(false) passes its command-mode
    // check and an option button does not clear its group.
    if (mode == ModeCommand && old > ModeCommand)
        setValue(false);
    m_model.mode = static_cast<ButtonMode>(mode);
    Redraw();
    report(keys::Mode);
}

void BotaoXP2::setValue(bool value)
{
    // Only true is refused in command mode; false is always stored.
    if (value && m_model.mode == ModeCommand) {
        designMessage("This property is not applicable for command button modes.");
        return;
    }
    m_model.value = value;
    if (m_model.mode == ModeOption && value)
        OptionToggle(GroupAction::ClearOthers);
    Redraw();
    report(keys::Value);
}

// The key follows the last lone '&', as a whole UTF-8 character: "Save && &Exit" gives "E"; a
// trailing '&' sends an empty key, and a caption with no lone '&' leaves the host's keys
// unchanged.
void BotaoXP2::applyAccessKey(const std::string& caption)
{
    bool marked = false;
    std::string key;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (i + 1 < caption.size() && caption[i + 1] == '&') {
            ++i; // a literal "&"
            continue;
        }
        marked = true;
        if (i + 1 < caption.size()) {
            std::size_t n = sequenceLength(static_cast<unsigned char>(caption[i + 1]));
            key = caption.substr(i + 1, n);
            // i lands on the key's last byte and the loop's ++i steps past it; substr clamps a
            // sequence cut short by the end.
            i += n;
        } else {
            key.clear();
        }
    }
    if (marked)
        m_host.setAccessKeys(key);
}

void BotaoXP2::setCaption(const std::string& caption)
{
    applyAccessKey(caption);
    m_model.caption = caption;
    layoutContent();
    Redraw();
    report(keys::Caption);
}

void BotaoXP2::setCaptionAlign(std::int32_t align)
{
    if (align < CaptionLeft || align > CaptionCenter)
        return;
    // A picture centred at top or bottom allows only centred captions.
    if (align != CaptionCenter && picturePresent()
        && (m_model.pictureAlign == PictureTopCenter || m_model.pictureAlign == PictureBottomCenter)) {
        designMessage("When button images are aligned top/bottom center, \r\n"
                      "button captions can only be center aligned");
        return;
    }
    m_model.captionAlign = static_cast<CaptionAlignment>(align);
    layoutContent();
    Redraw();
    report(keys::CaptionAlign);
}

void BotaoXP2::setCaptionStyle(std::int32_t style)
{
    if (style < CaptionFlat || style > CaptionEngraved)
        return;
    m_model.captionStyle = static_cast<CaptionEffect>(style);
    // The style only changes how caption text is drawn, so an empty caption needs no layout or
    // repaint.
    report(keys::CaptionStyle);
    if (!m_model.caption.empty()) {
        layoutContent();
        Redraw();
    }
}

void BotaoXP2::setButtonShape(std::int32_t shape)
{
    if (shape < ShapeRectangle || shape > ShapeOvalOutlined)
        return;
    m_model.buttonShape = static_cast<ButtonOutline>(shape);
    buildOutline();
    // Drawing is held so a forced caption realignment, which redraws on its own, paints only once,
    // when DelayDrawing(false) runs.
    DelayDrawing(true);
    // setCaptionAlign lays out by itself, hence layoutContent only in the other branch; centring
    // always passes its picture check.
    if (shape == ShapeParallelogram && m_model.captionAlign != CaptionCenter)
        setCaptionAlign(CaptionCenter);
    else
        layoutContent();
    DelayDrawing(false);
    report(keys::ButtonShape);
}

void BotaoXP2::setPicture(host::PicturePtr picture)
{
    m_model.picture = std::move(picture);
    if (m_model.picturePixelSize == 0)
        m_model.picturePixelSize = kDefaultPictureCode;
    prepareResources(Resource::Picture);
    layoutContent();
    Redraw();
    report(keys::Picture);
}

void BotaoXP2::setPictureAlign(std::int32_t align)
{
    if (align < PictureLeftEdge || align > PictureBottomCenter)
        return;
    m_model.pictureAlign = static_cast<PictureAlignment>(align);
    if (align == PictureTopCenter || align == PictureBottomCenter)
        setCaptionAlign(CaptionCenter);
    layoutContent();
    Redraw();
    report(keys::PictureAlign);
}

bool BotaoXP2::Enabled() const
{
    return m_host.enabled();
}

void BotaoXP2::setEnabled(bool enabled)
{
    if (enabled == m_host.enabled())
        return;
    m_host.setEnabled(enabled);
    Redraw();
    report(keys::Enabled);
}

void BotaoXP2::setShowFocusRect(bool show)
{
    m_model.showFocusRect = show;
    // With ShowAsDefault set, run time clears the flag before redrawing, while design mode keeps
    // it, skips the redraw and only shows the message.
    if (!m_model.has(ShowAsDefault)) {
        Redraw();
    } else if (!designMode()) {
        setFlag(ShowAsDefault, false);
        Redraw();
    } else {
        designMessage("The focus rectangle may appear on default buttons ONLY while in design mode, \r\n"
                      "but will not appear when the form is running.");
    }
    report(keys::ShowFocusRect);
}

std::int32_t BotaoXP2::PictureSize()
{
    // A getter with a side effect: an unset size is stored as the default code before sizingOf
    // turns the code into a PictureSize value.
    if (m_model.picturePixelSize == 0)
        m_model.picturePixelSize = kDefaultPictureCode;
    return sizingOf(m_model.picturePixelSize);
}

void BotaoXP2::setPictureSize(std::int32_t size)
{
    if (size < Picture16 || size > PictureFit)
        return;
    m_model.picturePixelSize = pictureCodeOf(size);
    layoutContent();
    Redraw();
    report(keys::PictureSize);
}

std::int32_t BotaoXP2::MousePointer() const
{
    return m_host.mousePointer();
}

void BotaoXP2::setMousePointer(std::int32_t pointer)
{
    // Values outside the 16-bit range throw before the host sees them.
    if (pointer < std::numeric_limits<std::int16_t>::min() || pointer > std::numeric_limits<std::int16_t>::max())
        throw host::HostError("Overflow");
    m_host.setMousePointer(static_cast<std::int16_t>(pointer));
    report(keys::MousePointer);
}

host::PicturePtr BotaoXP2::MouseIcon() const
{
    return m_host.mouseIcon();
}

void BotaoXP2::setMouseIcon(host::PicturePtr icon)
{
    try {
        // A null icon reaches the host but leaves the pointer and reports untouched; a picture
        // switches the pointer to code 99. A HostError from either call becomes a design-mode
        // message and is otherwise dropped.
        const bool present = icon != nullptr;
        m_host.setMouseIcon(std::move(icon));
        if (!present)
            return;
        setMousePointer(99);
        report(keys::MouseIcon);
    } catch (const host::HostError& e) {
        designMessage(e.what(), "Select .ico Or .cur Files Only");
    }
}

raster::FontDesc BotaoXP2::Font() const
{
    return m_host.font();
}

void BotaoXP2::setFont(const raster::FontDesc& font)
{
    m_host.setFont(font);
    prepareResources(Resource::Font);
    layoutContent();
    Redraw();
    report(keys::Font);
}

std::int32_t BotaoXP2::FontStyle() const
{
    const raster::FontDesc f = m_host.font();
    // Bits 2, 4 and 8 for bold, italic and underline: bold and underline give 10.
    return 2 * f.bold + 4 * f.italic + 8 * f.underline;
}

void BotaoXP2::setFontStyle(std::int32_t style)
{
    raster::FontDesc f = m_host.font();
    f.bold = (style & 2) != 0;
    // The weight is kept in step with the bold bit; the 1 bit and bits above 8 are ignored.
    f.weight = f.bold ? 700 : 400;
    f.italic = (style & 4) != 0;
    f.underline = (style & 8) != 0;
    m_host.setFont(f);
    prepareResources(Resource::Font);
    layoutContent();
    report(keys::Font);
    Redraw();
}

OleColor BotaoXP2::ForeColor() const
{
    return m_host.foreColor();
}

void BotaoXP2::setForeColor(OleColor color)
{
    if (color == m_host.foreColor())
        return;
    m_host.setForeColor(color);
    // With the fore colour locked the hover colour follows; it equals the new fore colour, so the
    // lock is not broken.
    if (m_model.hoverColorLocks == LockBoth || m_model.hoverColorLocks == LockForeColor)
        setHoverForeColor(color);
    m_model.drawingDelayed = false;
    Redraw();
    report(keys::ForeColor);
}

void BotaoXP2::setBackColor(OleColor color)
{
    // Stored resolved through the host's system colour table: with the classic table
    // kSysButtonFace becomes rgb(212, 208, 200), 0x00C8D0D4.
    m_model.backColor = OleColor(resolveColor(color, m_host.paintEnvironment().colors));
    if (m_model.hoverColorLocks == LockBoth || m_model.hoverColorLocks == LockBackColor)
        setHoverBackColor(m_model.gradientMode != GradientNone ? m_model.gradientColor : color);
    prepareResources(Resource::BackColor);
    Redraw();
    report(keys::BackColor);
}

void BotaoXP2::setGradientColor(OleColor color)
{
    if ((m_model.hoverColorLocks == LockBoth || m_model.hoverColorLocks == LockBackColor)
        && m_model.gradientMode > GradientNone)
        m_model.hoverBackColor = color;
    m_model.gradientColor = color;
    prepareResources(Resource::BackColor);
    if (m_model.gradientMode != GradientNone)
        Redraw();
    report(keys::GradientColor);
}

void BotaoXP2::setGradientMode(std::int32_t mode)
{
    if (mode < GradientNone || mode > GradientBottomToTop)
        return;
    m_model.gradientMode = static_cast<GradientDirection>(mode);
    if (m_model.hoverColorLocks == LockBoth || m_model.hoverColorLocks == LockBackColor) {
        // A locked hover face follows the plain back colour when the gradient is turned off, else
        // the gradient colour.
        m_model.hoverBackColor = mode == GradientNone ? m_model.backColor : m_model.gradientColor;
        prepareResources(Resource::BackColor);
    }
    Redraw();
    report(keys::GradientMode);
}

void BotaoXP2::setResetDefaultColors(bool reset)
{
    // Acts only on true in design mode; the getter always answers false, so this works as a
    // one-shot action.
    if (!reset || !designMode())
        return;
    DelayDrawing(true);
    // The back colour is set directly, unresolved and unreported, hence the BackColor report at
    // the end.
    m_model.backColor = kSysButtonFace;
    setForeColor(kSysButtonText);
    setGradientColor(kSysButtonFace);
    setGradientMode(GradientNone);
    // Last, so the restored locks recopy the hover colours from the restored back, gradient and
    // fore colours.
    setHoverColorLocks(LockBoth);
    prepareResources(Resource::BackColor);
    DelayDrawing(false);
    report(keys::GradientColor);
    report(keys::BackColor);
}

void BotaoXP2::setHoverColorLocks(std::int32_t locks)
{
    // Stored without a range check; locking back or fore at once recopies that hover colour from
    // the current face or fore colour.
    m_model.hoverColorLocks = static_cast<HoverLock>(locks);
    if (locks == LockBoth || locks == LockBackColor) {
        m_model.hoverBackColor = m_model.gradientMode != GradientNone ? m_model.gradientColor : m_model.backColor;
        report(keys::HoverBackColor);
    }
    if (locks == LockBoth || locks == LockForeColor) {
        m_model.hoverForeColor = m_host.foreColor();
        report(keys::HoverForeColor);
    }
    prepareResources(Resource::BackColor);
    report(keys::HoverColorLocks);
}

void BotaoXP2::setHoverForeColor(OleColor color)
{
    if (color == m_model.hoverForeColor)
        return;
    m_model.hoverForeColor = color;
    report(keys::HoverForeColor);
    // A hover fore colour unlike the fore colour breaks the fore lock: Both becomes BackColor,
    // ForeColor becomes None.
    if (color != m_host.foreColor()) {
        if (m_model.hoverColorLocks == LockBoth)
            m_model.hoverColorLocks = LockBackColor;
        else if (m_model.hoverColorLocks == LockForeColor)
            m_model.hoverColorLocks = LockNone;
    }
    report(keys::HoverForeColor);
}

void BotaoXP2::setHoverBackColor(OleColor color)
{
    if (color == m_model.hoverBackColor)
        return;
    m_model.hoverBackColor = color;
    // Likewise a differing hover back colour drops the back lock, leaving only the fore lock.
    if (color != m_model.backColor) {
        if (m_model.hoverColorLocks == LockBoth)
            m_model.hoverColorLocks = LockForeColor;
        else if (m_model.hoverColorLocks == LockBackColor)
            m_model.hoverColorLocks = LockNone;
    }
    prepareResources(Resource::BackColor);
    report(keys::HoverBackColor);
}

// ---- Methods --------------------------------------------------------------

void BotaoXP2::Refresh()
{
    Redraw();
}

void BotaoXP2::DelayDrawing(bool delay)
{
    m_model.drawingDelayed = delay;
    if (!delay)
        Redraw();
}

// ---- Painting --------------------------------------------------------------

void BotaoXP2::mirrorHostValues()
{
    // The host owns enabled, fore colour and font; the model copy is refreshed before each painter
    // call, which reads only the model.
    m_model.enabled = m_host.enabled();
    m_model.foreColor = m_host.foreColor();
    m_model.font = m_host.font();
}

bool BotaoXP2::picturePresent() const
{
    return m_painter->picturePresent();
}

void BotaoXP2::prepareResources(Resource what)
{
    mirrorHostValues();
    m_painter->prepareResources(what, m_model, m_host.paintEnvironment());
}

void BotaoXP2::buildOutline()
{
    const int height = m_host.scaleHeight();
    OutlineResult r = m_painter->buildOutline(m_model, m_host.scaleWidth(), height);
    if (r.widened) {
        // Drawing is held so the width change paints nothing, then the flag is cleared directly
        // rather than through DelayDrawing, which would redraw.
        DelayDrawing(true);
        m_host.setWidth(r.width);
        m_model.drawingDelayed = false;
        // The resize notification of the widening is ignored, so a back
        // buffer of the old width would leave the new strip unpainted.
        if (m_painter->backBuffer() && m_painter->backBuffer()->width() != r.width)
            rebuildSurface();
    }
    m_host.setWindowRegion(std::move(r.windowRegion));
}

void BotaoXP2::rebuildSurface()
{
    m_painter->discardBackBitmap();
    m_painter->prepareSurface(m_host.scaleWidth(), m_host.scaleHeight(), m_host.paintEnvironment());
}

void BotaoXP2::layoutContent()
{
    mirrorHostValues();
    m_painter->layoutContent(m_model, true);
}

void BotaoXP2::Redraw()
{
    if (m_model.drawingDelayed)
        return;
    mirrorHostValues();
    // Paints into the painter's buffer, then copies it to the host surface and asks the host to
    // refresh.
    m_painter->paintButton(m_model, m_host.paintEnvironment());
    m_painter->copyToSurface(m_host.surface());
    m_host.refresh();
}

} // namespace brimora::button
