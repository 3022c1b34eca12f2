/*
 * Tests PropertyBag, the named store a control saves its properties into and reads them back from.
 * The cases cover name matching without regard to case, writes that drop a value equal to its
 * default, and reads that convert between stored kinds. They also cover the text form with its
 * line-numbered errors, the number parser, and fonts and pictures given as text. Failures in
 * reading or parsing are expected as HostError.
 */
#include "controls/host/HostError.h"
#include "controls/host/PropertyBag.h"
#include "platform/raster/Picture.h"

#include <gtest/gtest.h>

using brimora::host::HostError;
using brimora::host::PropertyBag;
using brimora::raster::FontDesc;

TEST(PropertyBag, NamesMatchWithoutRegardToCaseAndKeepFirstSpelling)
{
    PropertyBag bag;
    // The first spelling set is the one names() keeps; a later set in other case replaces the
    // value under that name.
    bag.set("cBhover", std::int32_t{5});
    EXPECT_EQ(bag.readInt32("cBHover", 0), 5);
    EXPECT_EQ(bag.readInt32("CBHOVER", 0), 5);
    bag.set("CBHOVER", std::int32_t{7});
    ASSERT_EQ(bag.names(), std::vector<std::string>{"cBhover"});
    EXPECT_EQ(bag.readInt32("cbhover", 0), 7);
}

TEST(PropertyBag, ValueEqualToDefaultIsNotWrittenAndDropsAnOlderOne)
{
    PropertyBag bag;
    // Each write passes the value and then its default; when the two are equal nothing is stored,
    // and a null picture is likewise not stored, so the bag is still empty after all five.
    bag.writeInt32("CapAlign", 2, 2);
    bag.writeText("Caption", "", "");
    bag.writeBool("Focus", true, true);
    bag.writeInt16("ImgSize", 16, 16);
    bag.writePicture("Image", nullptr);
    EXPECT_TRUE(bag.empty());

    bag.writeInt32("CapAlign", 0, 2);
    EXPECT_EQ(bag.readInt32("CapAlign", 2), 0);
    // Writing the default over an existing value removes the older entry, so the read falls back
    // to the default passed to readInt32.
    bag.writeInt32("CapAlign", 2, 2);
    EXPECT_FALSE(bag.contains("CapAlign"));
    EXPECT_EQ(bag.readInt32("CapAlign", 2), 2);

    bag.writeInt32("Mode", 0); // keys without a default are always written
    bag.writeFont("Font", FontDesc{});
    // names() lists entries in the order they were first written.
    EXPECT_EQ(bag.names(), (std::vector<std::string>{"Mode", "Font"}));
}

TEST(PropertyBag, ReadsConvertBetweenKindsAsAFormLoaderWould)
{
    PropertyBag bag;
    bag.set("dec", std::string("12"));
    bag.set("hex", std::string("0x8000000F"));
    bag.set("neg", std::string("-1"));
    bag.set("word", std::string("True"));
    bag.set("flag", true);
    bag.set("big", std::int32_t{40000});
    bag.set("junk", std::string("12px"));

    // Strings parse as decimal or hex; reading 0x8000000F back through uint32 shows the top bit is
    // kept.
    EXPECT_EQ(bag.readInt32("dec", 0), 12);
    EXPECT_EQ(bag.readInt16("dec", 0), 12);
    EXPECT_EQ(static_cast<std::uint32_t>(bag.readInt32("hex", 0)), 0x8000000Fu);
    // Any nonzero number reads as true, and the word True is accepted as well.
    EXPECT_TRUE(bag.readBool("neg", false));
    EXPECT_TRUE(bag.readBool("word", false));
    // A stored true read as an integer gives -1, not 1.
    EXPECT_EQ(bag.readInt32("flag", 0), -1);
    EXPECT_TRUE(bag.readBool("dec", false));
    // 40000 does not fit in int16, so readInt16 throws instead of truncating; text with trailing
    // letters, a number read as a font and a bool read as a picture all throw too.
    EXPECT_THROW(bag.readInt16("big", 0), HostError);
    EXPECT_THROW(bag.readInt32("junk", 0), HostError);
    EXPECT_THROW(bag.readFont("big", FontDesc{}), HostError);
    EXPECT_THROW(bag.readPicture("flag", nullptr), HostError);
}

TEST(PropertyBag, TextFormRoundTripsEveryKind)
{
    PropertyBag bag;
    // The caption mixes quotes, a backslash, pipes, a tab, a control byte and non-ASCII letters,
    // and the round trip has to keep each of them.
    bag.set("Caption", std::string("&Importar||\"x\"\\ \t\x01 ação"));
    // -32768 is the smallest int16, the edge of that kind's range.
    bag.set("ImgSize", std::int16_t{-32768});
    bag.set("cBack", static_cast<std::int32_t>(0x8000000Fu));
    bag.set("Value", true);
    bag.set("Focus", false);
    FontDesc font;
    font.name = "Courier New";
    font.pointSize = 9.75;
    font.weight = 700;
    font.bold = true;
    font.underline = true;
    bag.set("Font", font);
    // A 3 by 2 bitmap filled with one colour and with one pixel changed, so the round trip must
    // keep pixel positions and not just a fill.
    brimora::raster::Bitmap pixels(3, 2, brimora::raster::PixelFormat::Color32, brimora::RgbColor{0x00FF8000});
    pixels.setPixel(1, 1, brimora::RgbColor{0x000000FF});
    bag.set("Image", brimora::raster::Picture::fromBitmap(pixels));

    const std::string text = bag.toText();
    PropertyBag back = PropertyBag::fromText(text);
    ASSERT_EQ(back.names(), bag.names());
    EXPECT_EQ(back.readText("Caption", ""), bag.readText("Caption", ""));
    EXPECT_EQ(back.readInt16("ImgSize", 0), -32768);
    EXPECT_EQ(static_cast<std::uint32_t>(back.readInt32("cBack", 0)), 0x8000000Fu);
    EXPECT_TRUE(back.readBool("Value", false));
    EXPECT_FALSE(back.readBool("Focus", true));
    EXPECT_EQ(back.readFont("Font", FontDesc{}), font);
    auto picture = back.readPicture("Image", nullptr);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->type(), brimora::raster::PictureType::Bitmap);
    EXPECT_EQ(*picture->bitmap(), pixels);
    // Kinds survive, not just values.
    EXPECT_TRUE(std::holds_alternative<std::int16_t>(*back.find("ImgSize")));
    EXPECT_TRUE(std::holds_alternative<bool>(*back.find("Value")));
}

TEST(PropertyBag, MalformedTextNamesTheLine)
{
    const char* cases[] = {
        "Caption = text \"open",        "CapAlign = i32 twelve", "ImgSize = i16 40000", "Value = bool yes", "NoKind",
        "Font = font \"Verdana\" 8.25", "X = colour 5",
    };
    for (const char* line : cases) {
        std::string text = std::string("# comment\nMode = i32 1\n") + line + "\n";
        try {
            PropertyBag::fromText(text);
            ADD_FAILURE() << "accepted: " << line;
        } catch (const HostError& e) {
            EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
        }
    }
}

TEST(PropertyBag, ParseNumberAcceptsDecimalAndHex)
{
    // 0x80000012 becomes a negative int32 instead of failing, and spaces around a number are
    // ignored.
    EXPECT_EQ(PropertyBag::parseNumber("0x00FF8000"), 0x00FF8000);
    EXPECT_EQ(PropertyBag::parseNumber("0x80000012"), static_cast<std::int32_t>(0x80000012u));
    EXPECT_EQ(PropertyBag::parseNumber(" -7 "), -7);
    // Hex with no digits, hex wider than 32 bits and exponent notation all give no value.
    EXPECT_FALSE(PropertyBag::parseNumber("0x"));
    EXPECT_FALSE(PropertyBag::parseNumber("0x100000000"));
    EXPECT_FALSE(PropertyBag::parseNumber("1e3"));
}

TEST(PropertyBag, TextsReadAsFontsAndPictureFiles)
{
    PropertyBag bag;
    // A bare name is taken as the font name alone, and every other field comes from the default
    // passed to readFont.
    bag.set("bare", std::string("Tahoma"));
    // The full form is a quoted name, a point size, a weight and a string of flag digits; the
    // first three flags read back as bold off, italic on and underline on, and bold stays off even
    // though the weight is 700.
    bag.set("full", std::string("\"Courier New\" 12 700 0110"));
    // The flag digit 2 is rejected.
    bag.set("bad", std::string("\"Arial\" 9 400 2"));
    FontDesc def;
    def.pointSize = 10;
    FontDesc bare = bag.readFont("bare", def);
    EXPECT_EQ(bare.name, "Tahoma");
    EXPECT_EQ(bare.pointSize, 10) << "the rest from the default";
    FontDesc full = bag.readFont("full", def);
    EXPECT_EQ(full.name, "Courier New");
    EXPECT_EQ(full.pointSize, 12);
    EXPECT_EQ(full.weight, 700);
    EXPECT_FALSE(full.bold);
    EXPECT_TRUE(full.italic);
    EXPECT_TRUE(full.underline);
    EXPECT_THROW(bag.readFont("bad", def), HostError);

    // The PNG is written under BRIMORA_BINARY_DIR and then read back through the bag from its path
    // alone.
    const std::string path = std::string(BRIMORA_BINARY_DIR) + "/property_bag_picture.png";
    brimora::raster::Bitmap pixels(4, 3, brimora::raster::PixelFormat::Color32, brimora::RgbColor{0x00123456});
    ASSERT_TRUE(pixels.savePng(path));
    bag.set("Image", path);
    bag.set("Missing", std::string(BRIMORA_BINARY_DIR) + "/no_such_picture.png");
    bag.set("None", std::string());
    auto picture = bag.readPicture("Image", nullptr);
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture->bitmap(), pixels);
    // A path that does not exist throws, while an empty text reads as no picture at all, not as
    // the default passed in.
    EXPECT_THROW(bag.readPicture("Missing", nullptr), HostError);
    EXPECT_EQ(bag.readPicture("None", picture), nullptr);
}
