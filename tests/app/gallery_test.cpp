/*
 * Tests run the brimora executable's gallery command as a child process through the shell, then
 * load the PNG it writes with Qt and check its size, pixel colours and exit codes. The quote and
 * gallery helpers build one shell command with every argument single-quoted, force Qt's offscreen
 * platform and drop all output, so only the exit status reaches the tests. renderOne and
 * renderStrip delete the previous output file before each run, so a stale image cannot pass for a
 * new one. They then convert the result to ARGB32 so that pixel checks include alpha. Refused
 * input is expected to exit with code 1.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// BRIMORA_BINARY_DIR must be defined when this file is compiled, or it will not build.
const fs::path kBrimora = fs::path(BRIMORA_BINARY_DIR) / "brimora";

// Wraps the text in single quotes so the shell passes it through as one literal word. Each
// embedded quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs `brimora gallery ARGS...`; returns the exit code.
int gallery(const std::vector<std::string>& args)
{
    std::string cmd = "QT_QPA_PLATFORM=offscreen " + quote(kBrimora.string()) + " gallery";
    for (const auto& a : args)
        cmd += " " + quote(a);
    cmd += " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // A child ended by a signal gives -1, which matches neither the 0 nor the 1 that the tests
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GalleryCommand : public ::testing::Test {
protected:
    // Each name gets its own file in the test temp directory; "rect" becomes gallery_rect.png.
    fs::path out(const std::string& name) const
    {
        return fs::path(::testing::TempDir()) / ("gallery_" + name + ".png");
    }
    // Arguments go in this order: --one, the options, the output path, then the key=value pairs.
    QImage renderOne(const std::string& name, std::vector<std::string> options, const std::vector<std::string>& keys)
    {
        const fs::path path = out(name);
        // Removing the old file makes a run that writes nothing produce a null image, not an old
        // picture.
        fs::remove(path);
        std::vector<std::string> args{"--one"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(path.string());
        args.insert(args.end(), keys.begin(), keys.end());
        // EXPECT rather than ASSERT lets the caller keep checking; a missing file still yields a
        // null image after conversion.
        EXPECT_EQ(gallery(args), 0) << name;
        QImage image(QString::fromStdString(path.string()));
        EXPECT_FALSE(image.isNull()) << name;
        return image.convertToFormat(QImage::Format_ARGB32);
    }
};

QRgb opaque(int r, int g, int b)
{
    return qRgba(r, g, b, 255);
}

TEST_F(GalleryCommand, DefaultButtonIs91x21WithTheOuterRingAndCutCorners)
{
    const QImage img = renderOne("rect", {}, {"Caption=&Importar"});
    ASSERT_EQ(img.size(), QSize(91, 21));
    EXPECT_EQ(img.pixel(45, 0), opaque(0, 60, 115));
    EXPECT_EQ(img.pixel(0, 10), opaque(0, 60, 115));
    EXPECT_EQ(img.pixel(1, 1), opaque(0, 60, 115)) << "inner corner pixel";
    // Both top corners are cut, so they must be fully transparent while the pixel diagonally
    // inside is drawn.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "cut corner is transparent";
    EXPECT_EQ(qAlpha(img.pixel(90, 0)), 0);
    // Face row 10 of the classic face: 255, 255, 250 shaded by -12.
    EXPECT_EQ(img.pixel(10, 10), opaque(243, 243, 235));
}

TEST_F(GalleryCommand, OvalIsTransparentOutsideItsEllipse)
{
    const QImage img = renderOne("oval", {"--size", "75x25"}, {"Shape=6", "Caption=Ok"});
    ASSERT_EQ(img.size(), QSize(75, 25));
    // The four corners and (3,2) all lie outside the 75x25 ellipse.
    for (auto [x, y] : {std::pair{0, 0}, {74, 0}, {0, 24}, {74, 24}, {3, 2}})
        EXPECT_EQ(qAlpha(img.pixel(x, y)), 0) << x << "," << y;
    EXPECT_EQ(img.pixel(0, 12), opaque(0, 0, 0)) << "the drawn outline";
    EXPECT_EQ(qAlpha(img.pixel(37, 12)), 255);
}

TEST_F(GalleryCommand, LooksAndDisabledChangeTheInnerRing)
{
    // Each case pairs the extra options or keys with the colour expected at row 2, the top of the
    // inner ring.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> keys;
        QRgb innerTop;
    } cases[] = {
        {"normal", {}, {}, opaque(255, 255, 255)},
        {"hover", {"--look", "hover"}, {}, opaque(255, 219, 140)},
        {"pressed", {"--look", "pressed"}, {}, opaque(231, 231, 219)},
        {"default", {"--look", "default"}, {}, opaque(189, 215, 247)},
        {"checked", {}, {"Mode=1", "Value=1"}, opaque(199, 199, 187)},
    };
    for (const auto& c : cases) {
        // Caption=Ok comes before the case's own keys, so every case has the same caption.
        std::vector<std::string> keys{"Caption=Ok"};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        const QImage img = renderOne(c.name, c.options, keys);
        EXPECT_EQ(img.pixel(45, 2), c.innerTop) << c.name;
    }
    const QImage disabled = renderOne("disabled", {}, {"Caption=Ok", "Enabled=0"});
    // Disabled draws the outer ring in a different colour and shows the face colour at row 2.
    EXPECT_EQ(disabled.pixel(45, 0), opaque(171, 171, 141));
    EXPECT_EQ(disabled.pixel(45, 2), opaque(231, 231, 219)) << "no inner ring, flat face";
}

TEST_F(GalleryCommand, HexColoursAndAmbientReachTheButton)
{
    // cBack 0x00FF8000 is red 0, green 128, blue 255: face 48, 176, 255.
    const QImage blue = renderOne("blue", {}, {"cBack=0x00FF8000", "Caption="});
    EXPECT_EQ(blue.pixel(45, 10), opaque(36, 164, 240)); // shaded by -12, blue by 255 * -12 / 192 = -15
    const QImage white = renderOne("amb_white", {"--size", "75x25"}, {"Shape=4", "Caption="});
    const QImage black = renderOne("amb_black", {"--size", "75x25", "--ambient", "000000"}, {"Shape=4", "Caption="});
    EXPECT_EQ(white.pixel(37, 0), opaque(255, 255, 255));
    EXPECT_EQ(black.pixel(37, 0), opaque(172, 172, 172)) << "rim starts at ambient + 172";
}

TEST_F(GalleryCommand, SlantedButtonIsWidenedAndTheSheetRenders)
{
    const QImage slant = renderOne("slant", {"--size", "20x30"}, {"Shape=2", "Caption="});
    // A slanted button 20 wide comes out 40 wide; the height of 30 is kept.
    EXPECT_EQ(slant.size(), QSize(40, 30));

    const fs::path sheet = out("sheet");
    fs::remove(sheet);
    // With no --one, the single argument is the output path for the full sheet.
    ASSERT_EQ(gallery({sheet.string()}), 0);
    const QImage img(QString::fromStdString(sheet.string()));
    EXPECT_GT(img.width(), 600);
    EXPECT_GT(img.height(), 600);
}

TEST_F(GalleryCommand, BadInputIsRefusedWithUsage)
{
    const fs::path path = out("bad");
    // Each call breaks one rule: a non-numeric value, an unknown key, a missing image file, a zero
    // size, an unknown look, no output path, and pairs given without --one.
    EXPECT_EQ(gallery({"--one", path.string(), "Shape=abc"}), 1);
    EXPECT_EQ(gallery({"--one", path.string(), "Shap=4"}), 1) << "a misspelt key is not ignored";
    EXPECT_EQ(gallery({"--one", path.string(), "Image=/nonexistent/picture.bmp"}), 1);
    EXPECT_EQ(gallery({"--one", "--size", "0x5", path.string()}), 1);
    EXPECT_EQ(gallery({"--one", "--look", "sideways", path.string()}), 1);
    EXPECT_EQ(gallery({"--one"}), 1);
    EXPECT_EQ(gallery({path.string(), "Caption=x"}), 1) << "pairs belong to --one";
}

// ---- Tab strips ---------------------------------------------------------------

const std::vector<std::string> kWindowTabs = {"NumberOfTabs=2",       "TabWidth1=80",          "TabText1=I&mportação",
                                              "TabWidth2=80",         "TabText2=&Embalagens",  "TabHeight=22",
                                              "BackColor=0x00FFFFFF", "FrameColor=0x00A0A098", "SelectedTab=1"};

// Unlike renderOne, this always uses the kWindowTabs keys and does not check for a null image.
QImage renderStrip(const fs::path& path, std::vector<std::string> options)
{
    fs::remove(path);
    std::vector<std::string> args{"--tabstrip"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path.string());
    args.insert(args.end(), kWindowTabs.begin(), kWindowTabs.end());
    EXPECT_EQ(gallery(args), 0);
    return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_ARGB32);
}

TEST_F(GalleryCommand, TabStripTakesFocusPointerAndPressThroughTheHost)
{
    const QImage plain = renderStrip(out("strip"), {});
    // With no --size, the strip is 367x230.
    ASSERT_EQ(plain.size(), QSize(367, 230));
    EXPECT_EQ(plain.pixel(2, 0), opaque(152, 160, 160)) << "tab 1 raised, no focus band";
    EXPECT_EQ(plain.pixel(0, 23), opaque(152, 160, 160)) << "mended frame pixel";
    EXPECT_EQ(plain.pixel(100, 21), opaque(240, 240, 240)) << "tab 2's bottom band";

    // The two tabs are 80 wide each, so x 120 falls on tab 2 and the hot band appears there.
    const QImage focused = renderStrip(out("strip_focus"), {"--size", "200x60", "--focus", "--hover", "120,12"});
    ASSERT_EQ(focused.size(), QSize(200, 60));
    EXPECT_EQ(focused.pixel(2, 0), opaque(232, 144, 40)) << "focus band";
    EXPECT_EQ(focused.pixel(86, 2), opaque(232, 144, 40)) << "hot band on tab 2";
    EXPECT_EQ(focused.pixel(199, 40), opaque(152, 160, 160)) << "body frame at the new size";

    // Pressing tab 2 raises it and shades tab 1, even though SelectedTab=1.
    const QImage pressed = renderStrip(out("strip_press"), {"--press", "120,12"});
    EXPECT_EQ(pressed.pixel(82, 10), opaque(152, 160, 160)) << "tab 2 raised";
    EXPECT_EQ(pressed.pixel(40, 21), opaque(240, 240, 240)) << "tab 1 shaded";

    const fs::path sheet = out("tabs_sheet");
    fs::remove(sheet);
    ASSERT_EQ(gallery({"--tabs", sheet.string()}), 0);
    EXPECT_FALSE(QImage(QString::fromStdString(sheet.string())).isNull());
}

TEST_F(GalleryCommand, TabStripRefusesKeysItDoesNotStore)
{
    const std::string path = out("strip_bad").string();
    // Each key is rejected: a key tabs do not use, index 0, a non-numeric index, a missing index,
    // a non-numeric height, and a missing picture.
    for (const std::string key : {"Caption=x", "TabWidth0=5", "TabWidthx=5", "TabWidth=5", "TabHeight=tall",
                                  "TabPicture1=/nonexistent/picture.bmp"})
        EXPECT_EQ(gallery({"--tabstrip", path, key}), 1) << key;
    // --hover needs x,y; a lone number is refused.
    EXPECT_EQ(gallery({"--tabstrip", "--hover", "12", path}), 1);
    EXPECT_EQ(gallery({"--tabs", path, "TabHeight=30"}), 1) << "pairs belong to --tabstrip";
    // Keys match regardless of case, so mixed-case keys are accepted.
    EXPECT_EQ(gallery({"--tabstrip", path, "tabwidth2=70", "TABTEXT2=x"}), 0) << "keys match without case";
}

} // namespace
