/*
 * Tests HostProperties through a subclass whose hooks log each change a host would be told to
 * show. The cases cover range checks on the mouse pointer code, the rule that only an icon picture
 * may be the mouse icon, and a back colour that reads the host's ambient value until one is set. A
 * refused setter must throw HostError and leave both the old value and the log untouched.
 */
#include "controls/host/HostError.h"
#include "controls/host/HostProperties.h"
#include "platform/raster/Picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace brimora::host {
namespace {

// The shared host-held properties with hooks that log what a host would
// be told to show.
struct LoggedProperties : HostProperties {
    // Each hook call appends one entry here, so a test can compare the whole sequence of
    // notifications at once.
    std::vector<std::string> told;
    OleColor ambient{0x00123456u};

protected:
    // Read by backColor() whenever no colour is held; a test changes ambient to show it is read on
    // each call, not captured once.
    OleColor unsetBackColor() const override { return ambient; }
    void backColorChanged(OleColor color) override { told.push_back("back " + std::to_string(color.value())); }
    void pointerChanged() override { told.push_back("pointer"); }
    void accessKeysChanged() override { told.push_back("keys " + accessKeys()); }
};

TEST(HostProperties, PointerCodesOutsideTheKnownOnesAreRefusedAndKeepTheOldOne)
{
    struct Case {
        std::int16_t code;
        bool taken;
    };
    // The accepted codes are 0 to 15 and 99; -1, 16, 98 and 100 sit just outside those ranges.
    const Case cases[] = {{0, true}, {15, true}, {99, true}, {-1, false}, {16, false}, {98, false}, {100, false}};
    for (const Case& c : cases) {
        LoggedProperties p;
        // Starting from a valid 5 lets a refused code be told apart from a reset to 0, and
        // clearing the log keeps only the call under test.
        p.setMousePointer(5);
        p.told.clear();
        if (c.taken) {
            p.setMousePointer(c.code);
            EXPECT_EQ(p.mousePointer(), c.code);
            EXPECT_EQ(p.told, std::vector<std::string>{"pointer"}) << c.code;
        } else {
            try {
                p.setMousePointer(c.code);
                ADD_FAILURE() << c.code << " was taken";
            } catch (const HostError& e) {
                EXPECT_STREQ(e.what(), "Invalid property value");
            }
            EXPECT_EQ(p.mousePointer(), 5) << c.code;
            EXPECT_TRUE(p.told.empty()) << c.code;
        }
    }
}

TEST(HostProperties, OnlyAnIconServesAsMouseIcon)
{
    LoggedProperties p;
    const raster::Bitmap pixels(2, 2);
    const auto icon = raster::Picture::fromIcon(pixels);
    p.setMouseIcon(icon);
    EXPECT_EQ(p.mouseIcon(), icon);
    // A bitmap picture is refused with HostError, and the icon set before stays in place.
    EXPECT_THROW(p.setMouseIcon(raster::Picture::fromBitmap(pixels)), HostError);
    EXPECT_EQ(p.mouseIcon(), icon);
    p.setMouseIcon(nullptr);
    EXPECT_EQ(p.mouseIcon(), nullptr);
    // Two notifications: one for setting the icon and one for clearing it with nullptr; the
    // refused bitmap adds none.
    EXPECT_EQ(p.told, (std::vector<std::string>{"pointer", "pointer"}));
}

TEST(HostProperties, BackColorReadsAsTheHostsUntilOneIsSet)
{
    LoggedProperties p;
    EXPECT_EQ(p.backColor(), OleColor(0x00123456u));
    EXPECT_FALSE(p.heldBackColor());
    // While nothing is held, a change to the ambient value shows up at once, and heldBackColor
    // stays empty until setBackColor.
    p.ambient = kSysButtonFace;
    EXPECT_EQ(p.backColor(), kSysButtonFace);
    p.setBackColor(OleColor(0x000000FFu));
    EXPECT_EQ(p.backColor(), OleColor(0x000000FFu));
    EXPECT_EQ(p.heldBackColor(), OleColor(0x000000FFu));
    p.setAccessKeys("ab");
    // Only setBackColor and setAccessKeys notify; 255 is 0x000000FF in decimal, and reading the
    // ambient back colour logs nothing.
    EXPECT_EQ(p.told, (std::vector<std::string>{"back 255", "keys ab"}));
}

} // namespace
} // namespace brimora::host
