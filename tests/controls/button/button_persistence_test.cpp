/*
 * Tests for saving and loading a button through a property bag, including the text form, the
 * defaults for missing keys, legacy keys, first-time setup and drawing that is put off during
 * loads and resizes. saved() writes a button into a new bag, and bagOf() builds a bag from literal
 * pairs. Loaded replaces a hosted button with a new instance that reads a bag, so only the load
 * path sets its state. An optional prepare step adjusts the host first, which lets a test set what
 * the load reads from the host, such as the parent's back colour.
 */
#include "button_behaviour_support.h"

#include "controls/button/ButtonPainter.h"
#include "platform/raster/Picture.h"

#include <gtest/gtest.h>

using namespace brimora;
using namespace brimora::button;
using namespace brimora::button::testing;

namespace {

host::PropertyBag saved(BotaoXP2& b)
{
    host::PropertyBag bag;
    b.writeProperties(bag);
    return bag;
}

host::PropertyBag bagOf(std::initializer_list<std::pair<const char*, host::PropertyBag::Value>> entries)
{
    host::PropertyBag bag;
    for (const auto& [name, value] : entries)
        bag.set(name, value);
    return bag;
}

host::PicturePtr icon()
{
    // A 32x32 icon, so saving it with the default picture size code of 2 agrees with its 32
    // pixels.
    return raster::Picture::fromIcon(raster::Bitmap(32, 32, raster::PixelFormat::Color32, RgbColor{0x00FFFFFF}));
}

struct Loaded {
    host::MemoryDesktop desk;
    std::unique_ptr<HostedButton> b;
    Loaded(const host::PropertyBag& bag, bool design = false, std::function<void(host::MemoryHost&)> prepare = {})
    {
        // The rectangle gives a 91x21 control, which is why the loaded back buffer is 91 wide.
        b = std::make_unique<HostedButton>(desk, design, Rect{100, 100, 191, 121}, 0, false);
        // Start again from a fresh instance that loads instead of starting new.
        b->button.reset();
        // Reports from the discarded instance are dropped, so only the load's reports remain.
        b->host->clearReports();
        // Runs before construction, so the new instance already sees the prepared host settings.
        if (prepare)
            prepare(*b->host);
        b->button = std::make_unique<BotaoXP2>(*b->host);
        // Attached before readProperties, so the host records the load's reports and refreshes.
        b->host->attach(b->button.get());
        b->button->readProperties(bag);
    }
    BotaoXP2& operator*() { return *b->button; }
    BotaoXP2* operator->() { return b->button.get(); }
    host::MemoryHost& host() { return *b->host; }
};

} // namespace

TEST(ButtonPersistence, NewInstance)
{
    host::MemoryDesktop desk;
    host::MemoryHost h(desk, {0, 0, 91, 21});
    // The host's display name becomes the new button's caption.
    h.setDisplayName("BotaoXP23");
    h.setAmbientBackColor(kSysWindow);
    BotaoXP2 b(h);
    h.attach(&b);
    b.initNew();
    // initNew reports these six properties in this order.
    EXPECT_EQ(h.reports(), (Log{"BackStyle", "Caption", "CapAlign", "Focus", "cFHover", "cBHover"}));
    EXPECT_EQ(b.Caption(), "BotaoXP23");
    EXPECT_EQ(h.accessKeys(), "") << "no access key is set";
    // The ambient colour is stored resolved through the classic system colours, while BackColor
    // keeps the unresolved system colour.
    EXPECT_EQ(b.model().ambientBackColor, resolveColor(kSysWindow, classicSystemColors()));
    EXPECT_EQ(b.BackColor(), kSysButtonFace);
    EXPECT_EQ(b.GradientColor(), OleColor{});
    EXPECT_EQ(b.Mode(), 0);
    EXPECT_EQ(b.model().picturePixelSize, 0);
    EXPECT_EQ(b.Font(), raster::FontDesc{});
    EXPECT_EQ(b.ForeColor(), kSysButtonText);
    EXPECT_EQ(b.painter().FaceColor(), rgb(255, 255, 250));
    // initNew paints nothing itself. The refresh count rises only when resize() runs.
    EXPECT_EQ(h.refreshCount(), 0) << "the host's resize paints it";
    b.resize();
    EXPECT_EQ(h.refreshCount(), 1);
}

TEST(ButtonPersistence, SaveWritesTheKeysInOrderLeavingDefaultsOut)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    // With every value at its default, only these six keys are written.
    EXPECT_EQ(saved(*b.button).names(), (Log{"Caption", "Font", "cGradient", "Mode", "Value", "cBack"}));

    b.button->setCaption("&Importar");
    b.button->setCaptionAlign(0);
    b.button->setButtonShape(4);
    b.button->setForeColor(OleColor{0x000000FF});
    b.button->setHoverBackColor(OleColor{0x0000FF00});
    b.button->setShowFocusRect(false);
    b.button->setGradientColor(kSysButtonFace);
    b.button->setGradientMode(3);
    b.button->setCaptionStyle(1);
    b.button->setMode(1);
    b.button->setValue(true);
    b.button->setPictureAlign(3);
    b.button->setPicture(icon());
    b.button->setPictureSize(2);
    b.button->setEnabled(false);
    b.button->setMouseIcon(icon());
    host::PropertyBag bag = saved(*b.button);
    // Keys come out in a fixed order, whatever order the setters ran in. Note the key is written
    // as "cBhover", not "cBHover".
    EXPECT_EQ(bag.names(), (Log{"Caption", "CapAlign",  "Shape",    "Font",     "cFore",    "cFHover", "cBhover",
                                "Focus",   "LockHover", "Gradient", "CapStyle", "Mode",     "Value",   "ImgAlign",
                                "Image",   "ImgSize",   "Enabled",  "cBack",    "mPointer", "mIcon"}));
    // Picture size code 2 is saved as pixels: 8 * 2 + 16 = 32, as a 16-bit value.
    EXPECT_EQ(bag.readInt16("ImgSize", 0), 32);
    EXPECT_TRUE(std::holds_alternative<std::int16_t>(*bag.find("ImgSize")));
    EXPECT_TRUE(std::holds_alternative<std::int16_t>(*bag.find("mPointer")));
    // The fore lock was still on, so the hover fore colour followed setForeColor to 0x000000FF.
    EXPECT_EQ(bag.readInt32("cFHover", 0), 0x000000FF);
}

TEST(ButtonPersistence, RoundTripThroughTheTextFormKeepsEveryProperty)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    // A UTF-8 caption with a "||" pair and an "&D" marker, so the reloaded access key is D.
    b.button->setCaption("Op\xC3\xA7\xC3\xA3o||&Dois");
    b.button->setCaptionAlign(1);
    b.button->setButtonShape(2);
    raster::FontDesc f;
    f.name = "Tahoma";
    f.pointSize = 10;
    f.italic = true;
    b.button->setFont(f);
    b.button->setBackColor(OleColor{0x00102030});
    b.button->setHoverColorLocks(LockNone);
    b.button->setHoverForeColor(OleColor{0x00AA0000});
    b.button->setGradientColor(OleColor{0x00203040});
    b.button->setGradientMode(4);
    b.button->setCaptionStyle(2);
    b.button->setMode(2);
    b.button->setValue(true);
    b.button->setPicture(icon());
    b.button->setPictureSize(4);
    b.button->setMousePointer(11);

    host::PropertyBag bag = host::PropertyBag::fromText(saved(*b.button).toText());
    Loaded back(bag);
    // Saving the reloaded button gives the same text as the first save.
    EXPECT_EQ(saved(*back).toText(), saved(*b.button).toText());
    EXPECT_EQ(back->Caption(), b.button->Caption());
    EXPECT_EQ(back.host().accessKeys(), "D");
    EXPECT_EQ(back->Font(), f);
    EXPECT_EQ(back->BackColor(), OleColor{0x00102030});
    EXPECT_EQ(back->HoverColorLocks(), LockNone);
    EXPECT_EQ(back->PictureSize(), 4);
    EXPECT_EQ(back->MousePointer(), 11);
    EXPECT_TRUE(back->Value());
    EXPECT_TRUE(back->painter().picturePresent());
    EXPECT_FALSE(back->model().drawingDelayed);
    EXPECT_GT(back.host().refreshCount(), 0) << "loading ends painted";
    ASSERT_TRUE(back->painter().backBuffer());
    EXPECT_EQ(back->painter().backBuffer()->width(), 91);
}

TEST(ButtonPersistence, LoadDefaults)
{
    // An empty bag, with the parent's back colour set beforehand.
    Loaded b(host::PropertyBag{}, false, [](host::MemoryHost& h) { h.setParentBackColor(OleColor{0x00C0FFEE}); });
    EXPECT_EQ(b->CaptionAlign(), 2);
    EXPECT_EQ(b->Caption(), "");
    // With no cBack key, the back colour comes from the parent.
    EXPECT_EQ(b->BackColor(), OleColor{0x00C0FFEE}) << "the parent's back colour";
    EXPECT_EQ(b->HoverBackColor(), OleColor{0x00C0FFEE}) << "follows the loaded back colour";
    EXPECT_EQ(b->GradientColor(), kSysButtonFace);
    EXPECT_EQ(b->PictureSize(), 0);
    EXPECT_TRUE(b->ShowFocusRect());
    EXPECT_TRUE(b->Enabled());
}

TEST(ButtonPersistence, LoadStoresValuesWithoutRangeChecks)
{
    // Every value lies outside its setter's range. "cbhover" is in lower case on purpose.
    Loaded b(bagOf({{"CapAlign", std::int32_t{0}},
                    {"Shape", std::int32_t{9}},
                    {"LockHover", std::int32_t{12}},
                    {"cBack", std::int32_t{0x00112233}},
                    {"cbhover", std::int32_t{0x00445566}}}));
    EXPECT_EQ(b->CaptionAlign(), 0);
    EXPECT_EQ(b->ButtonShape(), 9);
    EXPECT_EQ(b->HoverColorLocks(), 12);
    EXPECT_EQ(b->HoverBackColor(), OleColor{0x00445566}) << "cBhover and cBHover are one key";
    // Shape 9 matches no outline, so no window region is set.
    EXPECT_FALSE(b.host().windowRegion().has_value()) << "an unknown shape leaves the whole rectangle";
}

TEST(ButtonPersistence, AnOldButtonStyleBecomesTwoAndResetsColoursInTheDesigner)
{
    for (bool design : {true, false}) {
        Loaded b(
            bagOf({{"BackStyle", std::int32_t{7}}, {"cBack", std::int32_t{0x00112233}}, {"Gradient", std::int32_t{2}}}),
            design);
        EXPECT_EQ(b->ButtonStyle(), 2);
        const auto& r = b.host().reports();
        EXPECT_NE(std::find(r.begin(), r.end(), "BackStyle"), r.end()) << design;
        // Only in the designer does loading such a style reset the back colour and gradient to
        // their defaults.
        EXPECT_EQ(b->BackColor(), design ? kSysButtonFace : OleColor{0x00112233});
        EXPECT_EQ(b->GradientMode(), design ? 0 : 2);
        EXPECT_FALSE(b->model().drawingDelayed);
    }
    // A style outside 0..7 stays as it was stored.
    Loaded odd(bagOf({{"BackStyle", std::int32_t{11}}}));
    // Only legacy styles 0 to 7 are mapped to 2.
    EXPECT_EQ(odd->ButtonStyle(), 11);
}

TEST(ButtonPersistence, TheStoredPointerWinsOverTheIconsNinetyNine)
{
    Loaded b(bagOf({{"mIcon", icon()}}));
    // Loading only an icon leaves the pointer at 0, unlike setMouseIcon, which sets 99.
    EXPECT_EQ(b->MousePointer(), 0);
    EXPECT_TRUE(b->MouseIcon());
    Loaded c(bagOf({{"mIcon", icon()}, {"mPointer", std::int16_t{99}}}));
    EXPECT_EQ(c->MousePointer(), 99);
}

TEST(ButtonPersistence, ImageSizeCodes)
{
    struct Case {
        std::int16_t stored;
        int pictureSize;
    };
    // Pixel sizes 16, 24, 32, 40 and 48 map to codes 0 to 4, and any other value gives code 0. For
    // example, 40 gives code 3 and 8 * 3 + 16 = 40, while 20 gives code 0 and so 16 pixels.
    const Case cases[] = {{16, 0}, {24, 1}, {32, 2}, {40, 3}, {48, 4}, {20, 0}, {0, 0}, {-8, 0}, {56, 0}};
    for (const Case& c : cases) {
        Loaded b(bagOf({{"ImgSize", c.stored}}));
        EXPECT_EQ(b->PictureSize(), c.pictureSize) << c.stored;
        EXPECT_EQ(b->model().picturePixelSize, 8 * c.pictureSize + 16) << c.stored;
    }
}

TEST(ButtonPersistence, LoadingAnOptionButtonJoinsItsGroup)
{
    host::MemoryDesktop desk;
    host::WindowHandle form = desk.createWindow({0, 0, 400, 300});
    HostedButton a(desk, false, {10, 10, 100, 30}, form);
    a.button->setMode(ModeOption);
    a.button->setValue(true);
    // This constructor loads the bag rather than starting new. The bag holds option mode with
    // Value set.
    HostedButton b(desk, false, {10, 40, 100, 60}, form, true, bagOf({{"Mode", std::int32_t{2}}, {"Value", true}}));
    EXPECT_EQ(desk.prop(form, "bx_OptCount"), 2);
    // The loaded button takes slot 2, after A.
    EXPECT_EQ(desk.prop(form, "bx_Obj2"), b.button->registryId());
    EXPECT_FALSE(a.button->Value()) << "the loaded selection clears the earlier one";
    EXPECT_TRUE(b.button->Value());
}

TEST(ButtonPersistence, ResizeWhileDelayedDoesNothing)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    ASSERT_TRUE(b.button->painter().backBuffer());
    b.button->DelayDrawing(true);
    const int before = b.host->refreshCount();
    // While drawing is delayed, a resize neither rebuilds the back buffer nor repaints.
    b.host->resizeControl(120, 30);
    EXPECT_EQ(b.button->painter().backBuffer()->width(), 91);
    EXPECT_EQ(b.host->refreshCount(), before);
    // Ending the delay repaints once, but the buffer keeps its old size until the next resize.
    b.button->DelayDrawing(false);
    EXPECT_EQ(b.host->refreshCount(), before + 1);
    EXPECT_EQ(b.button->painter().backBuffer()->width(), 91) << "no rebuild without a resize";
    b.host->resizeControl(120, 30);
    EXPECT_EQ(b.button->painter().backBuffer()->width(), 120);
    EXPECT_EQ(b.button->painter().backBuffer()->height(), 30);
}

TEST(ButtonPersistence, PaintClearsTheDelayAndRepaints)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    b.button->DelayDrawing(true);
    const int before = b.host->refreshCount();
    // paint() ends the delay by itself, so a forgotten DelayDrawing(false) does not block drawing.
    b.button->paint();
    EXPECT_FALSE(b.button->model().drawingDelayed);
    EXPECT_EQ(b.host->refreshCount(), before + 1);
}

TEST(ButtonPersistence, ASlantedShapeWidensANarrowButtonUnderDelayedDrawing)
{
    host::MemoryDesktop desk;
    // The button is only 20 wide, too narrow for a slanted shape.
    HostedButton b(desk, false, {0, 0, 20, 30});
    const int before = b.host->refreshCount();
    b.button->setButtonShape(ShapeSlantRight);
    // The shape change widens the control to 40 with one width change. The resize this triggers
    // happens under delayed drawing, so the shape change paints only once.
    EXPECT_EQ(b.host->scaleWidth(), 40);
    EXPECT_EQ(b.host->setWidthCount(), 1);
    EXPECT_EQ(b.button->painter().TopRightX(), 9);
    EXPECT_EQ(b.host->refreshCount(), before + 1) << "the widening's resize is ignored";
    ASSERT_TRUE(b.button->painter().backBuffer());
    EXPECT_EQ(b.button->painter().backBuffer()->width(), 40) << "the back buffer covers the new strip";
    EXPECT_EQ(b.host->surfaceBitmap().width(), 40);
}
