/*
 * Renders the tab strip control into images for the gallery command. Each wanted strip's KEY=VALUE
 * text is checked against the strip's stored keys and converted to typed values. The strip is then
 * loaded into an in-memory host, driven through focus, pointer and press, and its surface bitmap
 * is copied into a QImage. renderSheet lays ten fixed sample strips out as a labelled two-column
 * sheet. runTabsGallery parses the command line, chooses between the sheet and a single strip,
 * creates the headless Qt application and saves the PNG.
 */
#include "app/GalleryTabs.h"

#include "app/Cli.h"
#include "app/Gallery.h"
#include "app/HeadlessApplication.h"
#include "controls/host/HostError.h"
#include "controls/host/MemoryHost.h"
#include "controls/host/PropertyBag.h"
#include "controls/host/qt/QtRaster.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "window/WindowLook.h"
#include "platform/raster/Bitmap.h"
#include "platform/raster/Font.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace brimora::app {

using namespace gallery;

namespace {

// Tells makeBag how to convert a value's text: Number to a 32-bit integer, Text unchanged, Font
// through parseFont, Picture through parsePicture.
enum class KeyKind { Number, Text, Font, Picture };

// The kind of value a stored key takes; none for a key the strip does not
// store. Per-tab keys need a decimal index from 1.
std::optional<KeyKind> kindOf(const std::string& key)
{
    // Keys match without regard to case, so "tabheight" finds TabHeight; makeBag still stores the
    // spelling the user gave.
    const std::string k = lower(key);
    // Control-wide keys must match whole, and among them only the font key takes a font; every
    // other one takes a number.
    for (std::string_view known : tabstrip::keys::kControlWide) {
        if (k == lower(std::string(known)))
            return known == tabstrip::keys::kFont ? KeyKind::Font : KeyKind::Number;
    }
    // A per-tab key is a known name followed by the tab index, e.g. "TabText12" splits into prefix
    // "tabtext" and index "12".
    for (std::string_view name : tabstrip::keys::kPerTab) {
        const std::string prefix = lower(std::string(name));
        // A key no longer than the prefix has no index, so a bare "TabText" is not taken as a
        // per-tab key here.
        if (k.size() <= prefix.size() || k.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string index = k.substr(prefix.size());
        // The index is never empty here, so index[0] can be read. The first matching prefix
        // decides: "TabWidth01" or "TabWidth1a" is refused at once, without trying the remaining
        // names.
        if (index[0] == '0'
            || !std::all_of(index.begin(), index.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            return std::nullopt;
        if (name == tabstrip::keys::kTabText)
            return KeyKind::Text;
        return name == tabstrip::keys::kTabPicture ? KeyKind::Picture : KeyKind::Number;
    }
    return std::nullopt;
}

host::PropertyBag makeBag(const GalleryTabStrip& wanted)
{
    host::PropertyBag bag;
    // Every entry is converted in list order; the first key or value that fails throws, and the
    // rest are not looked at.
    for (const auto& [key, value] : wanted.properties) {
        const auto kind = kindOf(key);
        if (!kind)
            throw std::runtime_error("\"" + key + "\" não é uma chave de propriedade guardada da faixa de abas");
        switch (*kind) {
        case KeyKind::Text: bag.set(key, value); break;
        case KeyKind::Font: bag.set(key, parseFont(value)); break;
        case KeyKind::Picture: bag.set(key, parsePicture(key, value)); break;
        case KeyKind::Number: {
            const auto n = host::PropertyBag::parseNumber(value);
            if (!n)
                throw std::runtime_error(key + ": \"" + value + "\" não é um número");
            // Accepts the signed and the unsigned 32-bit ranges together. For example, 0x8000000F
            // (2147483663) passes, and the cast through uint32 keeps its bits, storing
            // −2147483633; 0x100000000 is refused.
            if (*n < -2147483648ll || *n > 0xFFFFFFFFll)
                throw std::runtime_error(key + ": " + value + " não cabe em 32 bits");
            bag.set(key, static_cast<std::int32_t>(static_cast<std::uint32_t>(*n)));
            break;
        }
        }
    }
    return bag;
}

// Reads "X,Y" as two floats. strtof must stop exactly at the first comma, and the second number
// must take all the rest and not be empty. "124,12" gives {124, 12}, while "124 ,12", "124," and
// "12" return false and leave `point` as it was.
bool parsePoint(const std::string& text, GalleryPoint& point)
{
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    char* end = nullptr;
    const float x = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + comma)
        return false;
    const float y = std::strtof(text.c_str() + comma + 1, &end);
    if (*end != '\0' || end == text.c_str() + comma + 1)
        return false;
    point = {x, y};
    return true;
}

// ---- The sheet ---------------------------------------------------------------

struct Cell {
    std::string label;
    GalleryTabStrip strip;
};

using Props = std::vector<std::pair<std::string, std::string>>;

// Two tabs of width 80 with a bold font and fixed colours; only the selected tab differs between
// the sheet's window cells.
Props windowTabs(int selected)
{
    return {{"NumberOfTabs", "2"},
            {"TabWidth1", "80"},
            {"TabText1", "I&mportação"},
            {"TabWidth2", "80"},
            {"TabText2", "&Embalagens"},
            {"TabHeight", "22"},
            {"BackColor", "0x00FFFFFF"},
            {"ForeColorActive", "0x00985038"},
            {"FrameColor", "0x00A0A098"},
            {"Font", "MS Sans Serif,8.25,bold"},
            {"SelectedTab", std::to_string(selected)}};
}

// Every sheet strip is 367 wide, like the struct's default, but 70 high unless asked, instead of
// the struct's 230.
GalleryTabStrip strip(Props props, int height = 70)
{
    GalleryTabStrip s;
    s.properties = std::move(props);
    s.width = 367;
    s.height = height;
    return s;
}

std::vector<Cell> sheetCells()
{
    std::vector<Cell> cells;
    // With no properties, renderGalleryTabStrip calls initNew rather than readProperties, and the
    // default ambient F0F0F0 becomes the container colour that the label names.
    GalleryTabStrip fresh = strip({});
    cells.push_back({"new instance (container F0F0F0)", fresh});

    GalleryTabStrip focused = strip(windowTabs(1));
    focused.focus = true;
    cells.push_back({"window's tabs: tab 1 selected, focus", focused});
    cells.push_back({"window's tabs: tab 1 selected, no focus", strip(windowTabs(1))});
    cells.push_back({"window's tabs: tab 2 selected", strip(windowTabs(2))});
    GalleryTabStrip hot = strip(windowTabs(1));
    // x 124 lies between 80 and 160, inside the second width-80 tab when the tabs start at x 0.
    // Only a move is sent, no press.
    hot.hover = GalleryPoint{124, 12};
    cells.push_back({"window's tabs: tab 1 selected, tab 2 hot", hot});

    Props pictures = {{"NumberOfTabs", "3"}, {"TabHeight", "24"}, {"SelectedTab", "2"}};
    const char* captions[] = {"&Abrir", "&Salvar", "&Fechar"};
    // Builds TabWidthN, TabTextN and TabPictureN for N = 1 to 3; "@bitmap" is parsePicture's 16 x
    // 16 sample on magenta.
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        pictures.push_back({"TabWidth" + n, "90"});
        pictures.push_back({"TabText" + n, captions[i - 1]});
        pictures.push_back({"TabPicture" + n, "@bitmap"});
    }
    cells.push_back({"16 x 16 bitmaps, magenta transparent", strip(pictures)});

    cells.push_back({"a caption that wraps (width 70, height 36)", strip({{"NumberOfTabs", "2"},
                                                                          {"TabHeight", "36"},
                                                                          {"TabWidth1", "70"},
                                                                          {"TabText1", "Preços de embalagem"},
                                                                          {"TabWidth2", "70"},
                                                                          {"TabText2", "Um && dois"},
                                                                          {"SelectedTab", "2"}})});
    cells.push_back({"system colours: BackColor 8000000F, ForeColor 80000012", strip({{"NumberOfTabs", "2"},
                                                                                      {"TabHeight", "22"},
                                                                                      {"TabWidth1", "80"},
                                                                                      {"TabText1", "&Primeira"},
                                                                                      {"TabWidth2", "80"},
                                                                                      {"TabText2", "&Segunda"},
                                                                                      {"BackColor", "0x8000000F"},
                                                                                      {"ForeColor", "0x80000012"}})});
    cells.push_back({"TabHeight 30", strip({{"NumberOfTabs", "2"},
                                            {"TabHeight", "30"},
                                            {"TabWidth1", "80"},
                                            {"TabText1", "&Primeira"},
                                            {"TabWidth2", "80"},
                                            {"TabText2", "&Segunda"}})});
    cells.push_back({"TabHeight 5 (no shading); icon picture", strip({{"NumberOfTabs", "2"},
                                                                      {"TabHeight", "5"},
                                                                      {"TabWidth1", "80"},
                                                                      {"TabText1", "Baixa"},
                                                                      {"TabWidth2", "80"},
                                                                      {"TabText2", "Ícone"},
                                                                      {"TabPicture2", "@icon"},
                                                                      {"SelectedTab", "1"}})});
    return cells;
}

int renderSheet(const std::string& out, int zoom)
{
    // The window's tabs in the window's faces, so that the sheet shows
    // what the window shows.
    window::substituteFonts();
    const std::vector<Cell> cells = sheetCells();
    // Layout in sheet pixels: outer margin, gap between cells and rows, and the label band above
    // each image.
    constexpr int kMargin = 12, kGap = 14, kLabel = 18, kColumns = 2;
    std::vector<QImage> images;
    int cellWidth = 0, cellHeight = 0;
    // Every image is rendered first, so each grid cell takes the largest width and height of any
    // image; smaller images sit at the cell's top-left.
    for (const Cell& c : cells) {
        images.push_back(renderGalleryTabStrip(c.strip));
        cellWidth = std::max(cellWidth, images.back().width());
        cellHeight = std::max(cellHeight, images.back().height());
    }
    // Rows round up. The ten cells give (10 + 1) / 2 = 5 rows, so the sheet is 24 + 2 × cellWidth
    // + 14 wide and 24 + 5 × (18 + cellHeight + 14) high, with a gap after the last row as well.
    const int rows = (static_cast<int>(cells.size()) + kColumns - 1) / kColumns;
    QImage sheet(2 * kMargin + kColumns * cellWidth + (kColumns - 1) * kGap,
                 2 * kMargin + rows * (kLabel + cellHeight + kGap), QImage::Format_ARGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter p(&sheet);
    QFont labelFont("DejaVu Sans");
    labelFont.setPixelSize(11);
    p.setFont(labelFont);
    p.setPen(QColor(20, 20, 20));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int col = static_cast<int>(i) % kColumns;
        const int row = static_cast<int>(i) / kColumns;
        const int x = kMargin + col * (cellWidth + kGap);
        const int y = kMargin + row * (kLabel + cellHeight + kGap);
        p.drawText(QRect(x, y, cellWidth, kLabel), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(cells[i].label));
        p.drawImage(x, y + kLabel, images[i]);
    }
    // Painting ends before saveImage reads the sheet, so every label and image is in it.
    p.end();
    return saveImage(sheet, out, zoom) ? kExitSuccess : kExitWithErrors;
}

} // namespace

QImage renderGalleryTabStrip(const GalleryTabStrip& wanted)
{
    // Built first, so a bad key or value throws before any host or control exists.
    const host::PropertyBag bag = makeBag(wanted);
    host::MemoryDesktop desktop;
    // The host window starts at 100,100 and spans exactly width by height, e.g. 367 x 230 by
    // default.
    host::MemoryHost host(desktop, Rect{100, 100, 100 + wanted.width, 100 + wanted.height});
    // The container colour `ambient` serves as both the parent's and the ambient back colour.
    host.setParentBackColor(OleColor(wanted.ambient));
    host.setAmbientBackColor(OleColor(wanted.ambient));
    tabstrip::xpTarvelTab strip(host);
    // The strip is attached before any call below and detached only after terminate.
    host.attach(&strip);
    try {
        // The choice rests on the property list, not on the bag: an empty list means a new
        // instance.
        if (wanted.properties.empty())
            strip.initNew();
        else
            strip.readProperties(bag);
        // Resize runs after loading. Focus, pointer and press are each sent only when asked.
        strip.resize();
        if (wanted.focus)
            host.giveFocus();
        if (wanted.hover)
            host.mouseMove(0, wanted.hover->x, wanted.hover->y);
        if (wanted.press)
            host.mouseDown(host::kLeftButton, wanted.press->x, wanted.press->y);
    } catch (const host::HostError& e) {
        // HostError is turned into runtime_error, which is the type the command catches and
        // reports as a usage error.
        throw std::runtime_error(std::string("a faixa de abas recusou: ") + e.what());
    }
    // The surface is copied into an image before the strip is terminated and detached.
    QImage image = host::toQImage(host.surfaceBitmap());
    strip.terminate();
    host.attach(nullptr);
    return image;
}

int runTabsGallery(int argc, char** argv)
{
    // argv[0] is the subcommand word, so only the words after it are parsed.
    std::vector<std::string> args(argv + 1, argv + argc);
    bool sheet = false;
    bool single = false;
    GalleryTabStrip wanted;
    std::string out;
    int zoom = 1;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // A value-taking option matches only when a word follows it. A trailing "--zoom"
            // therefore falls to takeOperand, which refuses it as an unknown option.
            const bool hasValue = i + 1 < args.size();
            if (a == "--tabs") {
                sheet = true;
            } else if (a == "--tabstrip") {
                single = true;
            } else if (a == "--size" && hasValue) {
                if (!parseSize(args[++i], wanted.width, wanted.height))
                    throw std::runtime_error("--size leva LARGURAxALTURA, não \"" + args[i] + "\"");
            } else if (a == "--focus") {
                wanted.focus = true;
            } else if ((a == "--hover" || a == "--press") && hasValue) {
                GalleryPoint point;
                if (!parsePoint(args[++i], point))
                    throw std::runtime_error(a + " leva X,Y, não \"" + args[i] + "\"");
                (a == "--hover" ? wanted.hover : wanted.press) = point;
            } else if (a == "--ambient" && hasValue) {
                if (!parseHexColour(args[++i], wanted.ambient))
                    throw std::runtime_error("--ambient leva RRGGBB, não \"" + args[i] + "\"");
            } else if (a == "--zoom" && hasValue) {
                zoom = parseZoom(args[++i]);
            } else {
                // KEY=VALUE pairs are accepted only after --tabstrip has been seen, so it must
                // come before them. The output path and any stray word are also handled here.
                takeOperand(a, out, wanted.properties, single, "--tabstrip");
            }
        }
        // Checked after the loop, so the order of the two options does not matter for this error.
        if (sheet && single)
            throw std::runtime_error("--tabs e --tabstrip não vão juntos");
        if (out.empty())
            throw std::runtime_error("falta o arquivo de saída");
        // The Qt application is made only after the arguments have been accepted, and before any
        // rendering.
        makeHeadlessApplication();
        if (sheet)
            return renderSheet(out, zoom);
        // With neither --tabs nor --tabstrip, one strip is still rendered; without pairs it is a
        // new instance at 367 x 230.
        return saveImage(renderGalleryTabStrip(wanted), out, zoom) ? kExitSuccess : kExitWithErrors;
    } catch (const std::exception& e) {
        return usageError("gallery", e.what());
    }
}

} // namespace brimora::app
