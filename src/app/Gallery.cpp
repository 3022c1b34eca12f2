/*
 * Renders buttons into PNG files without a display, for the "gallery" subcommand. runGallery hands
 * --tabs-page, --tabs and --tabstrip to separate runners. Otherwise it parses options into a
 * GalleryButton and draws either one button from KEY=VALUE pairs or a fixed reference sheet of
 * shapes, caption styles, gradients and picture placements. Each button goes through
 * renderGalleryButton: makeBag turns text pairs into typed PropertyBag values, a MemoryHost on a
 * MemoryDesktop hosts a BotaoXP2, and pointer and ambient calls produce the requested look. The
 * host's surface is then copied into a QImage clipped to the window region, and saveImage enlarges
 * it by the zoom factor and writes the PNG.
 */
#include "app/Gallery.h"

#include "app/Cli.h"
#include "app/GalleryTabs.h"
#include "app/GalleryTabsPage.h"
#include "app/HeadlessApplication.h"
#include "app/ImageFile.h"

#include "common/NoCase.h"
#include "common/VisibleText.h"
#include "controls/button/BotaoXP2.h"
#include "controls/button/ButtonKeys.h"
#include "controls/host/HostError.h"
#include "controls/host/MemoryHost.h"
#include "controls/host/PropertyBag.h"
#include "controls/host/qt/QtRaster.h"
#include "platform/raster/Bitmap.h"
#include "platform/raster/Font.h"
#include "platform/raster/Picture.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace brimora::app {

namespace {

// The exit codes described here come from runGallery: parse and property errors go through
// usageError, and a failed write gives kExitWithErrors.
constexpr const char* kGalleryHelp =
    "Uso: brimora gallery [--zoom N] SAIDA.png\n"
    "     brimora gallery --one [--size LxA] [--look normal|hover|pressed|default]\n"
    "                     [--ambient RRGGBB] [--zoom N] SAIDA.png CHAVE=VALOR ...\n"
    "     brimora gallery --tabs [--zoom N] SAIDA.png\n"
    "     brimora gallery --tabstrip [--size LxA] [--focus] [--hover X,Y]\n"
    "                     [--press X,Y] [--ambient RRGGBB] [--zoom N] SAIDA.png\n"
    "                     CHAVE=VALOR ...\n"
    "     brimora gallery --tabs-page [--page 1|2|3] [--zoom N] SAIDA.png\n"
    "                     CHAVE=VALOR ...\n"
    "\n"
    "Desenha os controles num PNG. Sem forma: uma folha dos formatos e aparências do\n"
    "botão. --one: um botão carregado das suas propriedades guardadas (CHAVE é uma\n"
    "chave guardada: Caption, CapAlign, Shape, cBack, Gradient, Mode, Value, Enabled,\n"
    "...). --tabs: uma folha de faixas de abas. --tabstrip: uma faixa carregada das\n"
    "suas chaves (Alignment, TabHeight, BackColor, ForeColor, ForeColorActive,\n"
    "ForeColorHot, FrameColor, MaskColor, SelectedTab, Font, NumberOfTabs, TabWidthN,\n"
    "TabTextN, TabPictureN), depois com o foco, o ponteiro e um clique pelo seu\n"
    "hospedeiro; sem chaves, uma faixa nova sobre um fundo da cor --ambient.\n"
    "--tabs-page: as páginas de propriedades da faixa.\n"
    "\n"
    "Números em decimal ou hexadecimal 0x. Image e TabPictureN levam um arquivo de\n"
    "imagem ou uma das imagens embutidas @bitmap e @icon; Font leva\n"
    "NOME[,PONTOS][,bold][,italic][,underline].\n"
    "\n"
    "  --size LxA              tamanho do controle em pixels\n"
    "  --look APARÊNCIA        normal, hover (ponteiro em cima), pressed ou default\n"
    "  --ambient RRGGBB        cor de fundo do hospedeiro\n"
    "  --focus                 a faixa com o foco\n"
    "  --hover X,Y             o ponteiro sobre o ponto X,Y da faixa\n"
    "  --press X,Y             um clique no ponto X,Y da faixa\n"
    "  --page 1|2|3            a página aberta: 1 Tabs, 2 fonte, 3 cores\n"
    "  --zoom N                a imagem ampliada N vezes (1 a 16)\n"
    "  -h, --help              mostra esta ajuda\n"
    "  --version               mostra a versão\n"
    "\n"
    "Código de saída: 0 gravado; 1 uso incorreto ou chave inválida; 2 o PNG não pôde\n"
    "ser gravado.\n";

} // namespace

namespace gallery {

std::string lower(std::string s)
{
    // Takes its argument by value, so callers can pass temporaries, and returns a lowered copy.
    return lowerAscii(s);
}

// A 16 x 16 bitmap on magenta (its transparent colour): a green arrow with a
// dark outline.
std::shared_ptr<const raster::Picture> sampleBitmap()
{
    // Starts entirely magenta, the colour this picture treats as transparent, so only painted
    // pixels show.
    raster::Bitmap b(16, 16, raster::PixelFormat::Color32, rgb(255, 0, 255));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Shaft: a 7 x 4 block covering x 2..8 and y 6..9.
            const bool shaft = x >= 2 && x <= 8 && y >= 6 && y <= 9;
            // Head: a triangle whose half-height shrinks by one per column. At x = 8 it allows |y
            // - 7.5| <= 6.5, rows 1..14; at x = 14 only |y - 7.5| <= 0.5, rows 7..8, which forms
            // the point.
            const bool head = x >= 8 && x <= 14 && std::abs(y - 7.5) <= (14 - x) + 0.5;
            if (shaft || head)
                b.setPixel(x, y, rgb(40, 160, 60));
        }
    }
    // Outline: any arrow pixel next to the background turns dark.
    raster::Bitmap out = b;
    // Reads neighbours from b and writes dark pixels into out, so the test always sees the plain
    // arrow.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (b.pixel(x, y) == rgb(255, 0, 255))
                continue;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                // A neighbour outside the bitmap counts as background, so arrow pixels on the
                // bitmap's edge would be outlined too.
                if (!b.contains(nx, ny) || b.pixel(nx, ny) == rgb(255, 0, 255)) {
                    out.setPixel(x, y, rgb(0, 70, 20));
                    break;
                }
            }
        }
    return raster::Picture::fromBitmap(std::move(out));
}

// A 16 x 16 icon with alpha: an orange disc with a soft edge and a white dot.
std::shared_ptr<const raster::Picture> sampleIcon()
{
    // The colour is a uniform orange; only the alpha mask shapes the disc.
    raster::Bitmap c(16, 16, raster::PixelFormat::Color32, rgb(240, 140, 20));
    std::vector<std::uint8_t> alpha(256, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot(x - 7.5, y - 7.5);
            // Alpha is 1 within 6.5 of the centre (7.5, 7.5) and falls to 0 at 7.5, a one-pixel
            // soft edge; the corner pixel at distance about 10.6 is fully transparent and pixel
            // (7, 7) at about 0.7 is opaque.
            const double a = std::clamp(7.5 - d, 0.0, 1.0);
            alpha[static_cast<std::size_t>(y * 16 + x)] = static_cast<std::uint8_t>(a * 255);
            // White dot of radius 2 centred at (5.5, 5.5), up and left of the disc's centre.
            if (std::hypot(x - 5.5, y - 5.5) < 2.0)
                c.setPixel(x, y, rgb(255, 255, 255));
        }
    return raster::Picture::fromIcon(std::move(c), std::move(alpha));
}

// Splits on commas. The first field is the face name; later fields are the style words bold,
// italic or underline in any case, or a positive point size. For example, "Sans,9,bold" gives name
// Sans, 9 points, bold with weight 700.
raster::FontDesc parseFont(const std::string& value)
{
    raster::FontDesc f;
    std::size_t start = 0;
    int field = 0;
    // The <= lets a trailing comma yield one final empty field, which is skipped. An empty value
    // yields a single empty name field, so every default stays.
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string::npos)
            comma = value.size();
        const std::string part = value.substr(start, comma - start);
        const std::string word = lower(part);
        if (field == 0) {
            if (!part.empty())
                f.name = part;
        } else if (word == "bold") {
            f.bold = true;
            f.weight = 700;
        } else if (word == "italic") {
            f.italic = true;
        } else if (word == "underline") {
            f.underline = true;
        } else if (!word.empty()) {
            char* end = nullptr;
            const double points = std::strtod(part.c_str(), &end);
            // Rejects partial numbers such as "9pt" as well as zero and negative sizes; the error
            // names the offending field.
            if (end == part.c_str() || *end != '\0' || points <= 0)
                throw std::runtime_error("Font: \"" + part + "\" não é um tamanho em pontos nem um estilo");
            f.pointSize = points;
        }
        ++field;
        start = comma + 1;
    }
    return f;
}

// "@bitmap" and "@icon" give the built-in samples; anything else is a path for Picture::loadFile,
// and a failed load becomes a runtime_error carrying the key and the loader's reason.
host::PicturePtr parsePicture(const std::string& key, const std::string& value)
{
    if (value == "@bitmap")
        return sampleBitmap();
    if (value == "@icon")
        return sampleIcon();
    auto loaded = raster::Picture::loadFile(value);
    if (!loaded)
        throw std::runtime_error(key + ": não foi possível carregar \"" + value + "\": " + loaded.failure().why());
    return *loaded;
}

} // namespace gallery

namespace {

using namespace gallery;

namespace keys = button::keys;

// Whether a key, already in lower case, names the stored key `key`; the bag
// matches keys without regard to case.
bool isKey(const std::string& lowered, std::string_view key)
{
    // Lowers the stored key on each call and compares it with the already-lowered input, so
    // "caption" and "CAPTION" both match Caption.
    return lowered == lower(std::string(key));
}

bool isStoredKey(const std::string& lowered)
{
    // Checked against every name in keys::All, so an unknown key is rejected before its value is
    // looked at.
    return std::any_of(std::begin(keys::All), std::end(keys::All),
                       [&](std::string_view key) { return isKey(lowered, key); });
}

// The type is chosen first by key, then by value. Caption stays text, Font and Picture/MouseIcon
// get their own parsers, "true"/"false" in any case become bool, and anything else must be a
// number. The first bad pair throws, and the key is stored as the user typed it.
host::PropertyBag makeBag(const GalleryButton& wanted)
{
    host::PropertyBag bag;
    for (const auto& [key, value] : wanted.properties) {
        const std::string k = lower(key);
        if (!isStoredKey(k))
            throw std::runtime_error("\"" + key + "\" não é uma chave de propriedade guardada do botão");
        if (isKey(k, keys::Caption)) {
            bag.set(key, value);
        } else if (isKey(k, keys::Font)) {
            bag.set(key, parseFont(value));
        } else if (isKey(k, keys::Picture) || isKey(k, keys::MouseIcon)) {
            bag.set(key, parsePicture(key, value));
        } else if (lower(value) == "true" || lower(value) == "false") {
            bag.set(key, lower(value) == "true");
        } else if (auto n = host::PropertyBag::parseNumber(value)) {
            // Admits the signed and unsigned 32-bit ranges together, so both -1 and colours like
            // 0xFFFFFFFF fit. Storage wraps through uint32, so 0xFFFFFFFF is stored as -1, the
            // same bits.
            if (*n < -2147483648ll || *n > 0xFFFFFFFFll)
                throw std::runtime_error(key + ": " + value + " não cabe em 32 bits");
            bag.set(key, static_cast<std::int32_t>(static_cast<std::uint32_t>(*n)));
        } else {
            throw std::runtime_error(key + ": \"" + value + "\" não é um número");
        }
    }
    return bag;
}

// Outside the button's shape the picture is transparent, as on a desktop.
QImage toImage(const raster::Bitmap& bitmap, const std::optional<raster::Region>& shape)
{
    // Without a region the whole rectangle is kept, still converted to ARGB32 so the result
    // carries an alpha channel.
    return shape ? host::toQImage(bitmap, *shape) : host::toQImage(bitmap).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Expects WxH with both sides in 1..4000, for example "91x23" gives w 91, h 23; w and h are
// untouched on failure.
bool gallery::parseSize(const std::string& text, int& w, int& h)
{
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    char* end = nullptr;
    const long a = std::strtol(text.c_str(), &end, 10);
    // The width must end exactly at the x, so "91 x23" fails. For "x23" no digits are read and end
    // equals the x position, but a is 0 and the range check below rejects it; "23x" fails the same
    // way through b.
    if (end != text.c_str() + x)
        return false;
    const long b = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || a < 1 || b < 1 || a > 4000 || b > 4000)
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

bool gallery::parseHexColour(const std::string& text, RgbColor& colour)
{
    std::string t = text;
    if (!t.empty() && t[0] == '#')
        t.erase(0, 1);
    // Accepts exactly six hex digits after an optional '#'; "C08040" gives v 0xC08040 and then
    // rgb(0xC0, 0x80, 0x40); colour is untouched on failure.
    if (t.size() != 6 || !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return false;
    const unsigned long v = std::strtoul(t.c_str(), nullptr, 16);
    colour = rgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
    return true;
}

int gallery::parseZoom(const std::string& text)
{
    char* end = nullptr;
    const long z = std::strtol(text.c_str(), &end, 10);
    // Only a whole number with nothing after it in 1..16 passes; "2x", "0" and "" throw.
    if (text.empty() || *end != '\0' || z < 1 || z > 16)
        throw std::runtime_error("--zoom leva um número inteiro de 1 a 16, não \"" + text + "\"");
    return static_cast<int>(z);
}

void gallery::takeOperand(const std::string& arg, std::string& out,
                          std::vector<std::pair<std::string, std::string>>& properties, bool keyValuesAllowed,
                          const char* keyValueOption)
{
    // Anything starting with -- reaches here only when the caller did not recognise it, which
    // includes a value option given last without its value.
    if (arg.rfind("--", 0) == 0)
        throw std::runtime_error("opção desconhecida ou incompleta \"" + arg + "\"");
    const auto eq = arg.find('=');
    // The first argument without '=' becomes the output path. NAME=VALUE pairs go to properties
    // only when keyValuesAllowed. A second bare argument, or one starting with '=', is rejected.
    if (out.empty() && eq == std::string::npos) {
        out = arg;
    } else if (eq != std::string::npos && eq > 0) {
        if (!keyValuesAllowed)
            throw std::runtime_error(std::string("pares CHAVE=VALOR pedem ") + keyValueOption);
        properties.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
    } else {
        throw std::runtime_error("argumento inesperado \"" + arg + "\"");
    }
}

namespace {

// ---- The sheet ---------------------------------------------------------------

struct Cell {
    std::string label;
    GalleryButton button;
};

struct Section {
    std::string title;
    std::vector<std::string> columns; // optional column headings
    // Each row pairs a row label with its cells; columns head cell positions across every row of
    // the section, and a section without columns gets no heading strip.
    std::vector<std::pair<std::string, std::vector<Cell>>> rows;
};

using Properties = std::vector<std::pair<std::string_view, std::string>>;

// The defaults, 91 x 23 in the normal look, are what most sheet cells use; keys are copied from
// the string_view constants into owned strings.
GalleryButton make(const Properties& props, int w = 91, int h = 23, std::string look = "normal")
{
    GalleryButton b;
    for (const auto& [key, value] : props)
        b.properties.push_back({std::string(key), value});
    b.width = w;
    b.height = h;
    b.look = std::move(look);
    return b;
}

// Builds the reference sheet as data only; nothing is rendered here. Values are written as text,
// just as a user would pass KEY=VALUE, so the sheet goes through the same makeBag parsing as
// --one.
std::vector<Section> sheetSections()
{
    std::vector<Section> sections;
    const char* shapeNames[] = {"Rectangle", "SlantLeft", "SlantRight",  "Parallelogram",
                                "Oval",      "OvalPlain", "OvalOutlined"};
    Section shapes{"ButtonShape x look", {"normal", "hover", "pressed", "default", "checked", "disabled"}, {}};
    // Shape values 0..6 also index shapeNames for the row label, so the loop bound matches the
    // array's seven names.
    for (int s = 0; s <= 6; ++s) {
        const std::string shape = std::to_string(s);
        std::vector<Cell> row;
        // Four looks, then a checked cell and a disabled one, matching the section's six column
        // headings.
        for (const std::string look : {"normal", "hover", "pressed", "default"})
            row.push_back({"", make({{keys::Caption, "&Importar"}, {keys::ButtonShape, shape}}, 91, 25, look)});
        row.push_back(
            {"", make({{keys::Caption, "&Importar"}, {keys::ButtonShape, shape}, {keys::Mode, "1"}, {keys::Value, "1"}},
                      91, 25)});
        row.push_back(
            {"", make({{keys::Caption, "&Importar"}, {keys::ButtonShape, shape}, {keys::Enabled, "0"}}, 91, 25)});
        shapes.rows.push_back({std::to_string(s) + " " + shapeNames[s], std::move(row)});
    }
    sections.push_back(std::move(shapes));

    Section captions{"CaptionStyle (cBack 0x00C08040)", {"0 flat", "1 embossed", "2 engraved"}, {}};
    std::vector<Cell> capRow;
    for (int style = 0; style <= 2; ++style)
        capRow.push_back({"", make({{keys::Caption, "&Gravar"},
                                    {keys::CaptionStyle, std::to_string(style)},
                                    {keys::BackColor, "0x00C08040"},
                                    {keys::ForeColor, "0x00FFFFFF"}})});
    captions.rows.push_back({"", std::move(capRow)});
    std::vector<Cell> alignRow;
    for (int align = 0; align <= 2; ++align)
        alignRow.push_back(
            {"",
             make({{keys::Caption, "Linha um||linha dois"}, {keys::CaptionAlign, std::to_string(align)}}, 120, 40)});
    captions.rows.push_back({"CapAlign 0-2", std::move(alignRow)});
    sections.push_back(std::move(captions));

    Section gradients{"GradientMode (cBack 0x00FF8000, cGradient 0x00400000)",
                      {"1 left-right", "2 right-left", "3 top-bottom", "4 bottom-top"},
                      {}};
    std::vector<Cell> gradRow, gradHover, gradDisabled;
    // Every gradient mode gets three rows: plain, with a hover colour in the hover look, and
    // disabled.
    for (int mode = 1; mode <= 4; ++mode) {
        Properties p = {{keys::Caption, "&Importar"},
                        {keys::BackColor, "0x00FF8000"},
                        {keys::GradientColor, "0x00400000"},
                        {keys::GradientMode, std::to_string(mode)},
                        {keys::ForeColor, "0x00FFFFFF"}};
        gradRow.push_back({"", make(p)});
        auto hover = p;
        hover.push_back({keys::HoverBackColor, "0x0000C0FF"});
        gradHover.push_back({"", make(hover, 91, 23, "hover")});
        auto disabled = p;
        disabled.push_back({keys::Enabled, "0"});
        gradDisabled.push_back({"", make(disabled)});
    }
    gradients.rows.push_back({"normal", std::move(gradRow)});
    gradients.rows.push_back({"hover (cBhover)", std::move(gradHover)});
    gradients.rows.push_back({"disabled", std::move(gradDisabled)});
    sections.push_back(std::move(gradients));

    Section aligns{
        "PictureAlign (16 px bitmap, magenta transparent)",
        {"0 left edge", "1 left of caption", "2 right edge", "3 right of caption", "4 top centre", "5 bottom centre"},
        {}};
    std::vector<Cell> alignBitmap, alignIcon;
    for (int a = 0; a <= 5; ++a) {
        // Alignments 4 and 5, top and bottom centre by their headings, get taller cells (48
        // instead of 25).
        const int h = a >= 4 ? 48 : 25;
        alignBitmap.push_back(
            {"", make({{keys::Caption, "&Abrir"}, {keys::Picture, "@bitmap"}, {keys::PictureAlign, std::to_string(a)}},
                      100, h)});
        alignIcon.push_back({"", make({{keys::Caption, "&Abrir"},
                                       {keys::Picture, "@icon"},
                                       {keys::PictureAlign, std::to_string(a)},
                                       {keys::Enabled, a == 1 ? "0" : "1"}},
                                      100, h)});
    }
    aligns.rows.push_back({"bitmap", std::move(alignBitmap)});
    aligns.rows.push_back({"icon (1: disabled)", std::move(alignIcon)});
    sections.push_back(std::move(aligns));

    Section sizes{"PictureSize (ImgSize 16, 24, 32, 40 stretch, 48 fit)", {"16", "24", "32", "40", "48"}, {}};
    std::vector<Cell> sizeRow, sizeDisabled;
    for (int z : {16, 24, 32, 40, 48}) {
        sizeRow.push_back(
            {"", make({{keys::Caption, "Foto"}, {keys::Picture, "@bitmap"}, {keys::PictureSize, std::to_string(z)}},
                      100, 44)});
        sizeDisabled.push_back({"", make({{keys::Caption, "Foto"},
                                          {keys::Picture, "@bitmap"},
                                          {keys::PictureSize, std::to_string(z)},
                                          {keys::Enabled, "0"}},
                                         100, 44)});
    }
    sizes.rows.push_back({"enabled", std::move(sizeRow)});
    sizes.rows.push_back({"disabled", std::move(sizeDisabled)});
    sections.push_back(std::move(sizes));
    return sections;
}

} // namespace

bool gallery::saveImage(const QImage& image, const std::string& out, int zoom)
{
    // FastTransformation scales without smoothing, so each pixel becomes a sharp N x N block; zoom
    // 1 writes the image as it is.
    const QImage scaled = zoom > 1 ? image.scaled(image.width() * zoom, image.height() * zoom, Qt::IgnoreAspectRatio,
                                                  Qt::FastTransformation)
                                   : image;
    const Result<void> written = writePng(scaled, out);
    if (written)
        return true;
    // Failure is reported here and returned as false; the caller turns it into the exit code.
    std::fprintf(stderr, "brimora gallery: não foi possível gravar %s: %s\n", visibleText(out).c_str(),
                 written.failure().why().c_str());
    return false;
}

namespace {

// Works in two passes. The first renders every cell and measures each section's column widths and
// the whole sheet size. The second paints titles, headings, row labels and images at those
// positions.
int renderSheet(const std::string& out, int zoom)
{
    const std::vector<Section> sections = sheetSections();
    // kTitle and kHeading are the strip heights for a section title and its column headings;
    // kLabelWidth is the left column kept for row labels.
    constexpr int kMargin = 12, kLabelWidth = 130, kGap = 10, kTitle = 22, kHeading = 16;
    // Render everything first to know the sizes.
    struct Rendered {
        std::vector<std::pair<std::string, std::vector<QImage>>> rows;
        std::vector<int> columnWidths;
    };
    std::vector<Rendered> rendered;
    int sheetWidth = 0;
    int sheetHeight = kMargin;
    for (const Section& s : sections) {
        Rendered r;
        for (const auto& [label, cells] : s.rows) {
            std::vector<QImage> images;
            for (const Cell& c : cells) {
                images.push_back(renderGalleryButton(c.button));
                const std::size_t i = images.size() - 1;
                // Columns are added as rows reach them, so rows may differ in cell count; widths
                // are kept per section, not across the sheet.
                if (r.columnWidths.size() <= i)
                    r.columnWidths.push_back(0);
                r.columnWidths[i] = std::max(r.columnWidths[i], images.back().width());
            }
            r.rows.push_back({label, std::move(images)});
        }
        // Headings get about 7 px per character so their text fits. For example, "1 left of
        // caption" (17 characters) claims 119 px although its buttons are 100 wide. Headings with
        // no cell beneath them are neither measured nor drawn.
        for (std::size_t i = 0; i < s.columns.size() && i < r.columnWidths.size(); ++i)
            r.columnWidths[i] = std::max(r.columnWidths[i], 7 * static_cast<int>(s.columns[i].size()));
        int width = kMargin + kLabelWidth;
        for (int w : r.columnWidths)
            width += w + kGap;
        // Width is the widest section plus the right margin. Height adds each section's title, its
        // optional heading strip, each row's tallest image plus a gap, and a closing gap.
        sheetWidth = std::max(sheetWidth, width + kMargin);
        sheetHeight += kTitle + (s.columns.empty() ? 0 : kHeading);
        for (const auto& row : r.rows) {
            int h = 0;
            for (const QImage& img : row.second)
                h = std::max(h, img.height());
            sheetHeight += h + kGap;
        }
        sheetHeight += kGap;
        rendered.push_back(std::move(r));
    }

    // Sized exactly by the first pass, whose arithmetic the drawing loop below repeats step for
    // step.
    QImage sheet(sheetWidth, sheetHeight, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont labelFont("DejaVu Sans");
    labelFont.setPixelSize(11);
    QFont titleFont = labelFont;
    titleFont.setBold(true);
    titleFont.setPixelSize(12);
    int y = kMargin;
    for (std::size_t si = 0; si < sections.size(); ++si) {
        const Section& s = sections[si];
        const Rendered& r = rendered[si];
        p.setPen(QColor(20, 20, 20));
        p.setFont(titleFont);
        p.drawText(QRect(kMargin, y, sheetWidth - 2 * kMargin, kTitle), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(s.title));
        y += kTitle;
        p.setFont(labelFont);
        p.setPen(QColor(90, 90, 90));
        if (!s.columns.empty()) {
            int x = kMargin + kLabelWidth;
            for (std::size_t i = 0; i < s.columns.size() && i < r.columnWidths.size(); ++i) {
                p.drawText(QRect(x, y, r.columnWidths[i] + kGap, kHeading), Qt::AlignLeft | Qt::AlignVCenter,
                           QString::fromStdString(s.columns[i]));
                x += r.columnWidths[i] + kGap;
            }
            y += kHeading;
        }
        for (const auto& [label, images] : r.rows) {
            int h = 0;
            for (const QImage& img : images)
                h = std::max(h, img.height());
            p.setPen(QColor(60, 60, 60));
            // Labels are centred vertically on the row's tallest image, while images are drawn
            // top-aligned.
            p.drawText(QRect(kMargin, y, kLabelWidth - 6, h), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromStdString(label));
            int x = kMargin + kLabelWidth;
            for (std::size_t i = 0; i < images.size(); ++i) {
                p.drawImage(x, y, images[i]);
                // Each cell advances by the section's column width, not by its own image width, so
                // cells line up in columns.
                x += r.columnWidths[i] + kGap;
            }
            y += h + kGap;
        }
        y += kGap;
    }
    // Painting is finished before the sheet is scaled and written.
    p.end();
    return saveImage(sheet, out, zoom) ? kExitSuccess : kExitWithErrors;
}

} // namespace

const Command& galleryCommand()
{
    // Describes the options for help and the shared parser; runGallery itself scans argv by hand.
    static const Command command{
        "gallery",
        "desenha botões e faixas de abas num PNG",
        kGalleryHelp,
        {{"--one"},
         {"--tabs"},
         {"--tabstrip"},
         {"--tabs-page"},
         {"--size", Operand::Text},
         {"--look", Operand::Choice, "normal hover pressed default"},
         {"--ambient", Operand::Text},
         {"--focus"},
         {"--hover", Operand::Text},
         {"--press", Operand::Text},
         {"--page", Operand::Choice, "1 2 3"},
         {"--zoom", Operand::Text}},
        Operand::File,
        runGallery,
    };
    return command;
}

QImage renderGalleryButton(const GalleryButton& wanted)
{
    const host::PropertyBag bag = makeBag(wanted);
    host::MemoryDesktop desktop;
    // The control window sits at (100, 100) on the in-memory desktop, with the requested width and
    // height.
    host::MemoryHost host(desktop, Rect{100, 100, 100 + wanted.width, 100 + wanted.height});
    host.changeAmbientBackColor(OleColor(wanted.ambient));
    button::BotaoXP2 button(host);
    host.attach(&button);
    // A HostError from loading is rewrapped as runtime_error, so runGallery's std::exception
    // handler reports it as a usage error.
    try {
        button.readProperties(bag);
    } catch (const host::HostError& e) {
        throw std::runtime_error(std::string("as propriedades não puderam ser carregadas: ") + e.what());
    }
    // The pointer targets the centre of the control in the host's scale units.
    const float cx = static_cast<float>(host.scaleWidth()) / 2;
    const float cy = static_cast<float>(host.scaleHeight()) / 2;
    if (wanted.look == "hover" || wanted.look == "pressed")
        host.mouseMove(0, cx, cy);
    // "pressed" first moves the pointer in, then presses the left button with no release, so the
    // capture shows the button held down.
    if (wanted.look == "pressed")
        host.mouseDown(host::kLeftButton, cx, cy);
    if (wanted.look == "default")
        host.changeAmbientDisplayAsDefault(true);
    // The capture is taken while the button is still attached; it is terminated and detached only
    // after its surface has been copied.
    QImage image = toImage(host.surfaceBitmap(), host.windowRegion());
    button.terminate();
    host.attach(nullptr);
    return image;
}

int runGallery(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // This scan hands the whole argv to the tab runners before any option here is parsed;
    // --tabs-page wins when it appears alongside --tabs or --tabstrip.
    if (std::find(args.begin(), args.end(), "--tabs-page") != args.end())
        return runTabsPageGallery(argc, argv);
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--tabs" || a == "--tabstrip"; })
        != args.end())
        return runTabsGallery(argc, argv);
    bool one = false;
    GalleryButton wanted;
    std::string out;
    int zoom = 1;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // An option that needs a value but comes last fails this test and falls through to
            // takeOperand, which rejects it as incomplete.
            const bool hasValue = i + 1 < args.size();
            if (a == "--one") {
                one = true;
            } else if (a == "--size" && hasValue) {
                if (!parseSize(args[++i], wanted.width, wanted.height))
                    throw std::runtime_error("--size leva LARGURAxALTURA, não \"" + args[i] + "\"");
            } else if (a == "--look" && hasValue) {
                wanted.look = args[++i];
                if (wanted.look != "normal" && wanted.look != "hover" && wanted.look != "pressed"
                    && wanted.look != "default")
                    throw std::runtime_error("--look leva normal, hover, pressed ou default, não \"" + wanted.look
                                             + "\"");
            } else if (a == "--ambient" && hasValue) {
                if (!parseHexColour(args[++i], wanted.ambient))
                    throw std::runtime_error("--ambient leva RRGGBB, não \"" + args[i] + "\"");
            } else if (a == "--zoom" && hasValue) {
                zoom = parseZoom(args[++i]);
            } else {
                // Pairs are accepted only once --one has been seen, because one is passed as
                // keyValuesAllowed; a KEY=VALUE before --one is rejected.
                takeOperand(a, out, wanted.properties, one, "--one");
            }
        }
        if (out.empty())
            throw std::runtime_error("falta o arquivo de saída");

        // Created only after every argument has parsed, so usage errors are reported before any
        // rendering setup.
        makeHeadlessApplication();
        // Without --one the fixed sheet is drawn; only the output path and zoom apply to it.
        if (!one)
            return renderSheet(out, zoom);
        return saveImage(renderGalleryButton(wanted), out, zoom) ? kExitSuccess : kExitWithErrors;
    } catch (const std::exception& e) {
        return usageError("gallery", e.what());
    }
}

} // namespace brimora::app
