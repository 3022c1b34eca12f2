/*
 * Tests for the property setters and getters: range checks, refusals that show a message only in
 * design mode, values derived from others, the order of change reports and how many repaints each
 * change causes. Each test builds a hosted button, makes changes and checks the stored values, the
 * host's reports, messages and refresh counts. The helpers give small pictures of two kinds, a
 * bitmap and an icon, because the mouse icon takes icons only. kCaptionAlignMessage is the text
 * shown when a caption alignment is refused.
 */
#include "button_behaviour_support.h"

#include "controls/button/ButtonPainter.h"
#include "platform/raster/Picture.h"

#include <gtest/gtest.h>

#include <set>

using namespace brimora;
using namespace brimora::button;
using namespace brimora::button::testing;

namespace {

host::PicturePtr smallBitmap()
{
    return raster::Picture::fromBitmap(raster::Bitmap(16, 16, raster::PixelFormat::Color32, RgbColor{0x00FF0000}));
}

host::PicturePtr smallIcon()
{
    return raster::Picture::fromIcon(raster::Bitmap(16, 16, raster::PixelFormat::Color32, RgbColor{0x0000FF00}));
}

// The "\r\n" is part of the expected message text.
const std::string kCaptionAlignMessage =
    "When button images are aligned top/bottom center, \r\nbutton captions can only be center aligned";

} // namespace

TEST(ButtonProperties, ButtonStyleTakesOnlyTwo)
{
    host::MemoryDesktop desk;
    HostedButton b(desk, true);
    // Any style other than 2 is ignored without a report or a message.
    for (int style : {3, 9, -1}) {
        b.button->setButtonStyle(style);
        EXPECT_EQ(b.button->ButtonStyle(), 2);
    }
    EXPECT_TRUE(b.host->reports().empty());
    EXPECT_TRUE(b.host->messages().empty());
    // Setting 2 is reported even though the value does not change.
    b.button->setButtonStyle(2);
    EXPECT_EQ(b.host->reports(), Log{"BackStyle"});
}

TEST(ButtonProperties, ValueTrueIsRefusedOnACommandButtonWithADesignModeMessage)
{
    for (bool design : {true, false}) {
        host::MemoryDesktop desk;
        HostedButton b(desk, design);
        const int refreshes = b.host->refreshCount();
        // Mode 0 is a command button, so Value true is refused with no report and no repaint.
        b.button->setValue(true);
        EXPECT_FALSE(b.button->Value());
        EXPECT_TRUE(b.host->reports().empty());
        EXPECT_EQ(b.host->refreshCount(), refreshes);
        if (design) {
            ASSERT_EQ(b.host->messages().size(), 1u);
            // In the designer the refusal shows an information box with no title.
            EXPECT_EQ(b.host->messages()[0].text, "This property is not applicable for command button modes.");
            EXPECT_EQ(b.host->messages()[0].title, "");
            EXPECT_EQ(b.host->messages()[0].icon, host::MessageIcon::Information);
        } else {
            EXPECT_TRUE(b.host->messages().empty());
        }
        // Value false is accepted and reported even when unchanged.
        b.button->setValue(false);
        EXPECT_EQ(b.host->reports(), Log{"Value"});
        for (int mode : {1, 2}) {
            // Check-box and option modes accept true.
            b.button->setMode(mode);
            b.button->setValue(true);
            EXPECT_TRUE(b.button->Value()) << mode;
        }
    }
}

TEST(ButtonProperties, CaptionAlignIsRefusedBesideATopOrBottomPicture)
{
    for (bool design : {true, false}) {
        host::MemoryDesktop desk;
        HostedButton b(desk, design);
        b.button->setCaptionAlign(0); // no picture yet: accepted
        EXPECT_EQ(b.button->CaptionAlign(), 0);
        b.button->setPicture(smallBitmap());
        ASSERT_TRUE(b.button->painter().picturePresent());
        b.host->clearReports();
        // Picture alignment 4 forces the caption alignment to 2. CapAlign is reported before
        // ImgAlign.
        b.button->setPictureAlign(4);
        EXPECT_EQ(b.button->CaptionAlign(), 2);
        EXPECT_EQ(b.host->reports(), (Log{"CapAlign", "ImgAlign"}));
        b.host->clearReports();
        // With that picture in place, alignments 0 and 1 are refused, each with its own message in
        // the designer.
        for (int align : {0, 1}) {
            b.button->setCaptionAlign(align);
            EXPECT_EQ(b.button->CaptionAlign(), 2);
        }
        EXPECT_TRUE(b.host->reports().empty());
        if (design) {
            ASSERT_EQ(b.host->messages().size(), 2u);
            EXPECT_EQ(b.host->messages()[0].text, kCaptionAlignMessage);
        } else {
            EXPECT_TRUE(b.host->messages().empty());
        }
        // Values outside 0 to 2 are dropped before the picture check, so no third message is
        // shown.
        b.button->setCaptionAlign(3); // out of range: silently ignored
        EXPECT_EQ(b.host->messages().size(), design ? 2u : 0u);
    }
}

TEST(ButtonProperties, RangeCheckedSettersIgnoreOutOfRangeValuesSilently)
{
    struct Case {
        const char* name;
        void (BotaoXP2::*set)(std::int32_t);
        std::int32_t (BotaoXP2::*get)() const;
        int low, high;
        const char* key;
    };
    // The ranges are inclusive: each setter takes low to high.
    const Case cases[] = {
        {"Mode", &BotaoXP2::setMode, &BotaoXP2::Mode, 0, 2, "Mode"},
        {"CaptionAlign", &BotaoXP2::setCaptionAlign, &BotaoXP2::CaptionAlign, 0, 2, "CapAlign"},
        {"CaptionStyle", &BotaoXP2::setCaptionStyle, &BotaoXP2::CaptionStyle, 0, 2, "CapStyle"},
        {"ButtonShape", &BotaoXP2::setButtonShape, &BotaoXP2::ButtonShape, 0, 6, "Shape"},
        {"PictureAlign", &BotaoXP2::setPictureAlign, &BotaoXP2::PictureAlign, 0, 5, "ImgAlign"},
        {"GradientMode", &BotaoXP2::setGradientMode, &BotaoXP2::GradientMode, 0, 4, "Gradient"},
    };
    for (const Case& c : cases) {
        host::MemoryDesktop desk;
        HostedButton b(desk, true);
        // One below low and one above high must both leave the value, the reports and the messages
        // untouched.
        const std::int32_t before = (b.button.get()->*c.get)();
        (b.button.get()->*c.set)(c.low - 1);
        (b.button.get()->*c.set)(c.high + 1);
        EXPECT_EQ((b.button.get()->*c.get)(), before) << c.name;
        EXPECT_TRUE(b.host->reports().empty()) << c.name;
        EXPECT_TRUE(b.host->messages().empty()) << c.name;
        (b.button.get()->*c.set)(c.high);
        EXPECT_EQ((b.button.get()->*c.get)(), c.high) << c.name;
        ASSERT_FALSE(b.host->reports().empty()) << c.name;
        EXPECT_EQ(b.host->reports().back(), c.key) << c.name;
    }
}

TEST(ButtonProperties, PictureSizeCodes)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    // The pixel size starts at 0. Reading PictureSize sets it to 16, so this getter changes state.
    EXPECT_EQ(b.button->model().picturePixelSize, 0);
    EXPECT_EQ(b.button->PictureSize(), 0);
    EXPECT_EQ(b.button->model().picturePixelSize, 16) << "reading makes the size 16";
    // Codes 5 and -1 are ignored silently.
    b.button->setPictureSize(5);
    b.button->setPictureSize(-1);
    EXPECT_EQ(b.button->PictureSize(), 0);
    EXPECT_TRUE(b.host->reports().empty());
    for (int size = 0; size <= 4; ++size) {
        b.button->setPictureSize(size);
        // Code n gives 8 * n + 16 pixels, for example code 4 gives 48.
        EXPECT_EQ(b.button->model().picturePixelSize, 8 * size + 16);
        EXPECT_EQ(b.button->PictureSize(), size);
    }
    EXPECT_EQ(b.host->reports().back(), "ImgSize");
}

TEST(ButtonProperties, ShapeParallelogramCentresTheCaption)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    b.button->setCaptionAlign(0);
    b.host->clearReports();
    const int refreshes = b.host->refreshCount();
    // Shape 3 forces the caption alignment to 2, reports CapAlign before Shape and repaints once.
    b.button->setButtonShape(3);
    EXPECT_EQ(b.button->CaptionAlign(), 2);
    EXPECT_EQ(b.host->reports(), (Log{"CapAlign", "Shape"}));
    EXPECT_EQ(b.host->refreshCount(), refreshes + 1) << "the shape change paints once";
    EXPECT_FALSE(b.button->model().drawingDelayed);
}

TEST(ButtonProperties, AccessKeyFromTheCaption)
{
    struct Case {
        const char* before; // access keys held before
        const char* caption;
        const char* keys;
    };
    // The access key is the character after the last single "&". "&&" is a literal ampersand and
    // is skipped. A caption with no marker keeps the old keys, and a trailing "&" clears them. The
    // key is a whole UTF-8 character, so "&ç" gives the two-byte "ç".
    const Case cases[] = {
        {"", "&Importar", "I"},
        {"", "&Gravar", "G"},
        {"G", "Save && Exit", "G"},  // only a doubled pair: unchanged
        {"", "A && B &Cancel", "C"}, // a doubled pair, then the marker
        {"", "&First &Second", "S"}, // the last marker wins
        {"G", "Trailing &", ""},     // a final "&" clears them
        {"G", "Gravar", "G"},        // no ampersand: unchanged
        {"", "I&mporta\xC3\xA7\xC3\xA3o", "m"},
        {"", "Op\xC3\xA7\xC3\xA3o &\xC3\xA7", "\xC3\xA7"}, // a whole character, not a byte
    };
    for (const Case& c : cases) {
        host::MemoryDesktop desk;
        HostedButton b(desk);
        b.host->setAccessKeys(c.before);
        b.button->setCaption(c.caption);
        EXPECT_EQ(b.host->accessKeys(), c.keys) << c.caption;
        EXPECT_EQ(b.button->Caption(), c.caption) << "stored unchanged";
        // The caption is stored as written. Only the host's access keys change.
        EXPECT_EQ(b.host->reports(), Log{"Caption"});
    }
}

TEST(ButtonProperties, FontStyleBits)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    // 6 turns on bold (weight 700) and italic, without underline.
    b.button->setFontStyle(6);
    EXPECT_TRUE(b.button->Font().bold);
    EXPECT_TRUE(b.button->Font().italic);
    EXPECT_FALSE(b.button->Font().underline);
    EXPECT_EQ(b.button->Font().weight, 700);
    EXPECT_EQ(b.button->FontStyle(), 6);
    // Bit 1 is not kept, so 1 reads back as 0 and bold turns off (weight 400).
    b.button->setFontStyle(1);
    EXPECT_EQ(b.button->FontStyle(), 0);
    EXPECT_EQ(b.button->Font().weight, 400);
    raster::FontDesc f = b.button->Font();
    f.strikethrough = true;
    b.button->setFont(f);
    // Of 15, only 14 survives, and the strikethrough set through setFont is left alone.
    b.button->setFontStyle(15);
    EXPECT_EQ(b.button->FontStyle(), 14);
    EXPECT_TRUE(b.button->Font().strikethrough) << "strikethrough is not touched";
    // One Font report for each of the three style calls and the setFont call.
    EXPECT_EQ(b.host->reports(), (Log{"Font", "Font", "Font", "Font"}));
}

TEST(ButtonProperties, HoverColourLocksReleaseAndFollow)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    auto& m = b.button->model();
    // By default both hover colours are locked to the normal colours.
    ASSERT_EQ(b.button->HoverColorLocks(), LockBoth);

    // Setting a hover colour releases its own lock. The hover fore colour is reported twice.
    b.button->setHoverForeColor(OleColor{0x000000FF});
    EXPECT_EQ(b.button->HoverColorLocks(), LockBackColor);
    EXPECT_EQ(b.host->reports(), (Log{"cFHover", "cFHover"}));
    b.button->setHoverBackColor(OleColor{0x0000FF00});
    EXPECT_EQ(b.button->HoverColorLocks(), LockNone);

    // With the locks released, the normal colours no longer carry over.
    b.button->setForeColor(OleColor{0x00123456});
    EXPECT_EQ(b.button->HoverForeColor(), OleColor{0x000000FF});
    b.button->setBackColor(OleColor{0x00654321});
    EXPECT_EQ(b.button->HoverBackColor(), OleColor{0x0000FF00});

    b.host->clearReports();
    const int refreshes = b.host->refreshCount();
    // Locking again copies the current normal colours into the hover colours, in the report order
    // shown, without a repaint.
    b.button->setHoverColorLocks(LockBoth);
    EXPECT_EQ(b.button->HoverForeColor(), OleColor{0x00123456});
    EXPECT_EQ(b.button->HoverBackColor(), OleColor{0x00654321});
    EXPECT_EQ(b.host->reports(), (Log{"cBHover", "cFHover", "LockHover"}));
    EXPECT_EQ(b.host->refreshCount(), refreshes) << "no repaint";

    // While a gradient is on, the hover back colour follows the gradient colour.
    b.button->setGradientColor(OleColor{0x00ABCDEF});
    // With a gradient on, the hover back colour follows the gradient colour, even after the locks
    // are set again.
    b.button->setGradientMode(GradientTopToBottom);
    EXPECT_EQ(b.button->HoverBackColor(), OleColor{0x00ABCDEF});
    b.button->setGradientColor(OleColor{0x00111111});
    EXPECT_EQ(b.button->HoverBackColor(), OleColor{0x00111111});
    b.button->setHoverColorLocks(LockBoth);
    EXPECT_EQ(m.hoverBackColor, OleColor{0x00111111});
    // Turning the gradient off brings the hover back colour back to the back colour.
    b.button->setGradientMode(GradientNone);
    EXPECT_EQ(b.button->HoverBackColor(), OleColor{0x00654321});

    // Lock 1: the caption follows, the back colour does not.
    b.button->setHoverColorLocks(LockForeColor);
    b.button->setBackColor(OleColor{0x00000001});
    EXPECT_EQ(b.button->HoverBackColor(), OleColor{0x00654321});
    b.button->setForeColor(OleColor{0x00000002});
    EXPECT_EQ(b.button->HoverForeColor(), OleColor{0x00000002});
    // An unknown lock value behaves as no lock.
    b.button->setHoverColorLocks(7);
    b.button->setForeColor(OleColor{0x00000003});
    EXPECT_EQ(b.button->HoverForeColor(), OleColor{0x00000002});
}

TEST(ButtonProperties, SystemBackColourResolvesAndReleasesTheBackLock)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    ASSERT_EQ(b.button->HoverBackColor(), kSysButtonFace);
    // The back colour is stored resolved. The hover back colour keeps the system colour
    // unresolved, and the back lock is released, leaving LockForeColor.
    b.button->setBackColor(kSysWindow);
    EXPECT_EQ(b.button->BackColor(), OleColor(resolveColor(kSysWindow, classicSystemColors())));
    EXPECT_EQ(b.button->HoverBackColor(), kSysWindow);
    EXPECT_EQ(b.button->HoverColorLocks(), LockForeColor);
    EXPECT_EQ(b.host->reports(), (Log{"cBHover", "cBack"}));
}

TEST(ButtonProperties, GradientColourWithoutGradientChangesNoHoverColourAndDoesNotRepaint)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    const int refreshes = b.host->refreshCount();
    // Without a gradient, a new gradient colour is only stored and reported.
    b.button->setGradientColor(OleColor{0x00FF0000});
    EXPECT_EQ(b.button->GradientColor(), OleColor{0x00FF0000});
    EXPECT_EQ(b.button->HoverBackColor(), kSysButtonFace);
    EXPECT_EQ(b.host->refreshCount(), refreshes);
    EXPECT_EQ(b.host->reports(), Log{"cGradient"});
    // Once the mode is on, the mode change and the colour change each repaint: two in all.
    b.button->setGradientMode(1);
    b.button->setGradientColor(OleColor{0x0000FF00});
    EXPECT_EQ(b.host->refreshCount(), refreshes + 2);
}

TEST(ButtonProperties, ResetDefaultColoursActsInDesignModeOnly)
{
    for (bool design : {false, true}) {
        host::MemoryDesktop desk;
        HostedButton b(desk, design);
        b.button->setBackColor(OleColor{0x00102030});
        b.button->setForeColor(OleColor{0x00405060});
        b.button->setGradientColor(OleColor{0x00708090});
        b.button->setGradientMode(2);
        b.button->setHoverColorLocks(LockNone);
        b.button->setHoverForeColor(OleColor{0x00AAAAAA});
        b.host->clearReports();
        const int refreshes = b.host->refreshCount();

        // Setting false does nothing, and the property always reads back false.
        b.button->setResetDefaultColors(false);
        EXPECT_TRUE(b.host->reports().empty());
        b.button->setResetDefaultColors(true);
        EXPECT_FALSE(b.button->ResetDefaultColors());
        // Outside the designer, true is ignored as well.
        if (!design) {
            EXPECT_EQ(b.button->BackColor(), OleColor{0x00102030});
            EXPECT_TRUE(b.host->reports().empty());
            EXPECT_EQ(b.host->refreshCount(), refreshes);
            continue;
        }
        // The colours go back to their system defaults, all stored unresolved. The gradient and
        // the locks go back to 0.
        EXPECT_EQ(b.button->BackColor(), kSysButtonFace) << "stored unresolved";
        EXPECT_EQ(b.button->ForeColor(), kSysButtonText);
        EXPECT_EQ(b.button->GradientColor(), kSysButtonFace);
        EXPECT_EQ(b.button->GradientMode(), 0);
        EXPECT_EQ(b.button->HoverColorLocks(), 0);
        EXPECT_EQ(b.button->HoverBackColor(), kSysButtonFace);
        EXPECT_EQ(b.button->HoverForeColor(), kSysButtonText);
        ASSERT_GE(b.host->reports().size(), 2u);
        // The reset ends with cGradient and then cBack, and drawing is not left delayed.
        EXPECT_EQ(b.host->reports()[b.host->reports().size() - 2], "cGradient");
        EXPECT_EQ(b.host->reports().back(), "cBack");
        EXPECT_FALSE(b.button->model().drawingDelayed);
    }
}

TEST(ButtonProperties, MouseIconAndPointer)
{
    for (bool design : {true, false}) {
        host::MemoryDesktop desk;
        HostedButton b(desk, design);
        // An icon sets the pointer to 99, with mPointer reported before mIcon.
        b.button->setMouseIcon(smallIcon());
        EXPECT_EQ(b.button->MousePointer(), 99);
        EXPECT_EQ(b.host->reports(), (Log{"mPointer", "mIcon"}));
        b.host->clearReports();

        // A bitmap is refused, with a message only in the designer.
        b.button->setMouseIcon(smallBitmap()); // the host takes icons and cursors only
        EXPECT_TRUE(b.host->reports().empty());
        if (design) {
            ASSERT_EQ(b.host->messages().size(), 1u);
            EXPECT_EQ(b.host->messages()[0].title, "Select .ico Or .cur Files Only");
            EXPECT_EQ(b.host->messages()[0].text, "Invalid picture");
        } else {
            EXPECT_TRUE(b.host->messages().empty());
        }
        // Clearing the icon keeps pointer 99 and reports nothing.
        b.button->setMouseIcon(nullptr);
        EXPECT_EQ(b.button->MouseIcon(), nullptr);
        EXPECT_EQ(b.button->MousePointer(), 99) << "removing the icon keeps the pointer";
        EXPECT_TRUE(b.host->reports().empty());

        // The host rejects pointer 42, and its error reaches the caller unchanged.
        EXPECT_THROW(b.button->setMousePointer(42), host::HostError) << "the host's own error passes";
        b.button->setMousePointer(3);
        EXPECT_EQ(b.button->MousePointer(), 3);
    }
}

TEST(ButtonProperties, ShowFocusRectOnADefaultButton)
{
    for (bool design : {true, false}) {
        host::MemoryDesktop desk;
        HostedButton b(desk, design);
        // The host marks the button as the form's default.
        b.host->changeAmbientDisplayAsDefault(true);
        ASSERT_TRUE(b.button->model().has(ShowAsDefault));
        // Turning the focus rectangle off on a default button is stored and reported in both
        // modes.
        b.button->setShowFocusRect(false);
        EXPECT_FALSE(b.button->ShowFocusRect());
        EXPECT_EQ(b.host->reports(), Log{"Focus"});
        if (design) {
            // The designer keeps the default look and shows the note. At run time the look is
            // dropped with no message.
            EXPECT_TRUE(b.button->model().has(ShowAsDefault)) << "the look stays in the designer";
            ASSERT_EQ(b.host->messages().size(), 1u);
            EXPECT_EQ(b.host->messages()[0].text,
                      "The focus rectangle may appear on default buttons ONLY while in design mode, \r\n"
                      "but will not appear when the form is running.");
        } else {
            EXPECT_FALSE(b.button->model().has(ShowAsDefault));
            EXPECT_TRUE(b.host->messages().empty());
        }
    }
}

TEST(ButtonProperties, EnabledAndForeColourIgnoreAnUnchangedValue)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    const int refreshes = b.host->refreshCount();
    // Both values are already current, so nothing is reported or repainted.
    b.button->setEnabled(true);
    b.button->setForeColor(kSysButtonText);
    EXPECT_TRUE(b.host->reports().empty());
    EXPECT_EQ(b.host->refreshCount(), refreshes);
    b.button->setEnabled(false);
    EXPECT_FALSE(b.host->enabled());
    // The host's enabled state and the model's copy both change, with one report and one repaint.
    EXPECT_FALSE(b.button->model().enabled) << "mirrored for the painter";
    EXPECT_EQ(b.host->reports(), Log{"Enabled"});
    EXPECT_EQ(b.host->refreshCount(), refreshes + 1);
}

TEST(ButtonProperties, DelayDrawingGroupsRepaints)
{
    host::MemoryDesktop desk;
    HostedButton b(desk);
    const int refreshes = b.host->refreshCount();
    // While delayed, setters and Refresh do not repaint. Ending the delay repaints once.
    b.button->DelayDrawing(true);
    b.button->setCaption("One");
    b.button->setBackColor(OleColor{0x00FF0000});
    b.button->Refresh();
    EXPECT_EQ(b.host->refreshCount(), refreshes);
    b.button->DelayDrawing(false);
    EXPECT_EQ(b.host->refreshCount(), refreshes + 1);
    // The caption colour setter clears the delay on its own.
    b.button->DelayDrawing(true);
    // setForeColor ends the delay and repaints, unlike the setters above.
    b.button->setForeColor(OleColor{0x00000080});
    EXPECT_FALSE(b.button->model().drawingDelayed);
    EXPECT_EQ(b.host->refreshCount(), refreshes + 2);
}

// The button paints for the screen and the system colours its host hands
// it, not for any the program holds.
TEST(ButtonProperties, PaintsForTheScreenAndTheColoursItsHostHands)
{
    // The distinct colours along the middle row of a 300-pixel gradient
    // from black to white.
    const auto distinctAcross = [](const raster::ScreenMetrics& screen) {
        // The screen metrics are set before the button is built, so the button paints for that
        // screen.
        host::MemoryDesktop desk;
        desk.setScreenMetrics(screen);
        HostedButton b(desk, false, {0, 0, 300, 30});
        b.button->setCaption("");
        b.button->setBackColor(OleColor(rgb(0, 0, 0)));
        b.button->setGradientColor(OleColor(rgb(255, 255, 255)));
        // A black-to-white gradient across 300 pixels, with no caption to add colours.
        b.button->setGradientMode(GradientLeftToRight);
        const raster::Bitmap& s = b.host->surfaceBitmap();
        std::set<std::uint32_t> colours;
        for (int x = 0; x < s.width(); ++x)
            colours.insert(s.pixel(x, 15).value());
        return colours.size();
    };
    // 300 pixels are over a quarter of 1024: 150 bands of two pixels (and
    // the border's few colours). A quarter of 2000 is more: a band a pixel.
    EXPECT_LE(distinctAcross(raster::ScreenMetrics{}), 150u + 4u);
    EXPECT_GT(distinctAcross(raster::ScreenMetrics{2000, 1500, 15, 15}), 200u);

    host::MemoryDesktop desk;
    // Sets the host's system colour 15, which the button face is derived from.
    desk.setSystemColor(15, rgb(100, 100, 100));
    HostedButton b(desk);
    EXPECT_EQ(b.button->BackColor(), kSysButtonFace) << "stored unresolved";
    // The face comes from the host's colour, not from a built-in table.
    EXPECT_EQ(b.button->painter().FaceColor(), rgb(148, 148, 125)) << "the face from the host's button face";
}
