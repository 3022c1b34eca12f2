/*
 * Renders the tab strip's property-pages dialog to a PNG. KEY=VALUE text is converted into a
 * property bag, and a strip is loaded from it into an in-memory host of 367 x 230. The designer's
 * property pages for that strip are then shown off screen on the chosen page and grabbed as an
 * image. The command needs a widgets QApplication, which it creates when no Qt application exists
 * yet.
 */
#include "app/GalleryTabsPage.h"

#include "app/Cli.h"
#include "app/Gallery.h"
#include "app/HeadlessApplication.h"
#include "controls/host/HostError.h"
#include "controls/host/MemoryHost.h"
#include "controls/host/PropertyBag.h"
#include "controls/tabstrip/designer/TabStripPropertyPages.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "platform/raster/Bitmap.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace brimora::app {

using namespace gallery;

namespace {

// The stored key's value from its text; throws for a key the strip does
// not store.
void put(host::PropertyBag& bag, const std::string& key, const std::string& value)
{
    // Per-tab names are tried first: a known name followed by one or more digits, e.g.
    // "TabPicture3". Any run of digits counts, a leading zero included.
    const std::string k = lower(key);
    for (std::string_view name : tabstrip::keys::kPerTab) {
        const std::string prefix = lower(std::string(name));
        if (k.size() > prefix.size() && k.compare(0, prefix.size(), prefix) == 0
            && std::all_of(k.begin() + static_cast<long>(prefix.size()), k.end(),
                           [](unsigned char c) { return std::isdigit(c) != 0; })) {
            if (name == tabstrip::keys::kTabText)
                return bag.set(key, value);
            if (name == tabstrip::keys::kTabPicture)
                return bag.set(key, parsePicture(key, value));
            // Any other per-tab key shares the numeric path with the control-wide keys below.
            goto number;
        }
    }
    if (k == lower(std::string(tabstrip::keys::kFont)))
        return bag.set(key, parseFont(value));
    // Anything that is neither a per-tab key, the font key nor a control-wide key is refused.
    if (std::none_of(std::begin(tabstrip::keys::kControlWide), std::end(tabstrip::keys::kControlWide),
                     [&](std::string_view known) { return lower(std::string(known)) == k; }))
        throw std::runtime_error("\"" + key + "\" não é uma chave de propriedade guardada da faixa de abas");
number:
    const auto n = host::PropertyBag::parseNumber(value);
    // Allows −2147483648 up to 0xFFFFFFFF and stores the value by its bits, so 0xFFFFFFFF becomes
    // −1.
    if (!n || *n < -2147483648ll || *n > 0xFFFFFFFFll)
        throw std::runtime_error(key + ": \"" + value + "\" não é um número de 32 bits");
    bag.set(key, static_cast<std::int32_t>(static_cast<std::uint32_t>(*n)));
}

} // namespace

QImage renderTabsPage(const std::vector<std::pair<std::string, std::string>>& properties, int page)
{
    host::PropertyBag bag;
    for (const auto& [key, value] : properties)
        put(bag, key, value);
    host::MemoryDesktop desktop;
    // Right minus left and bottom minus top give a 367 x 230 window.
    host::MemoryHost host(desktop, Rect{100, 100, 467, 330});
    tabstrip::xpTarvelTab strip(host);
    host.attach(&strip);
    try {
        if (properties.empty())
            strip.initNew();
        else
            strip.readProperties(bag);
        strip.resize();
    } catch (const host::HostError& e) {
        throw std::runtime_error(std::string("a faixa de abas recusou: ") + e.what());
    }
    auto dialog = tabstrip::designer::makePropertyPages(strip);
    // `page` counts from 1, while showPage counts from 0.
    dialog->showPage(page - 1);
    // The dialog is shown while kept off screen, and pending events are processed so its layout
    // and painting happen before grab.
    dialog->setAttribute(Qt::WA_DontShowOnScreen);
    dialog->show();
    QApplication::processEvents();
    QImage image = dialog->grab().toImage();
    // The dialog, made for this strip, is destroyed before the strip is terminated and detached.
    dialog.reset();
    strip.terminate();
    host.attach(nullptr);
    return image;
}

int runTabsPageGallery(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out;
    int zoom = 1;
    int page = 1;
    std::vector<std::pair<std::string, std::string>> properties;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // The option word that selected this command is passed through and skipped.
            if (a == "--tabs-page")
                continue;
            if (a == "--page" && i + 1 < args.size()) {
                // atoi gives 0 for a non-number, so "--page x" is refused just like "--page 4".
                page = std::atoi(args[++i].c_str());
                if (page < 1 || page > 3)
                    throw std::runtime_error("--page leva 1 a 3, não \"" + args[i] + "\"");
            } else if (a == "--zoom" && i + 1 < args.size()) {
                zoom = parseZoom(args[++i]);
            } else if (a.rfind("--", 0) == 0) {
                throw std::runtime_error("opção desconhecida " + a);
            } else if (const auto eq = a.find('='); eq != std::string::npos && !out.empty()) {
                properties.emplace_back(a.substr(0, eq), a.substr(eq + 1));
            } else if (out.empty()) {
                out = a;
            } else {
                throw std::runtime_error("\"" + a + "\" não é CHAVE=VALOR");
            }
        }
        if (out.empty())
            throw std::runtime_error("falta o arquivo de saída");
        // A sheet is rendered without a screen, as the other sheets are.
        makeHeadlessApplication(true);
        // An application made earlier without widgets is kept as it is, so this refuses to build
        // the dialog on it.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("as páginas de propriedades precisam de uma aplicação com janelas");
        return saveImage(renderTabsPage(properties, page), out, zoom) ? kExitSuccess : kExitWithErrors;
    } catch (const std::exception& e) {
        return usageError("gallery", e.what());
    }
}

} // namespace brimora::app
