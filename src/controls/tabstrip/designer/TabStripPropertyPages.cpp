/*
 * Builds the strip's property-pages dialog: the Tabs page bound to the strip, a font page on its
 * Font and a colour page on six colours taken from a table of getter and setter member pointers.
 * The font and colour entries are lambdas that capture the strip by pointer, so the strip must
 * outlive the dialog. propertyPagesFor picks out tab strips from any hosted control and builds the
 * same dialog for them.
 */
#include "controls/tabstrip/designer/TabStripPropertyPages.h"

#include "controls/designer/StandardPages.h"
#include "controls/tabstrip/designer/TabsPage.h"
#include "controls/tabstrip/xpTarvelTab.h"

namespace brimora::tabstrip::designer {

using brimora::designer::ColorProperty;
using brimora::designer::FontProperty;
using brimora::designer::StandardColorPage;
using brimora::designer::StandardFontPage;

std::unique_ptr<PropertyPagesDialog> makePropertyPages(xpTarvelTab& strip, QWidget* parent)
{
    auto dialog = std::make_unique<PropertyPagesDialog>(parent);
    // The page's address is kept so that it can be bound to the strip after every page has been
    // added.
    auto* tabs = new TabsPage;
    dialog->addPage(tabs);

    xpTarvelTab* s = &strip;
    dialog->addPage(
        new StandardFontPage({{"Font", [s] { return s->Font(); }, [s](const raster::FontDesc& f) { s->setFont(f); }}}));

    using Get = OleColor (xpTarvelTab::*)() const;
    using Set = void (xpTarvelTab::*)(OleColor);
    // Each row pairs a shown name with a getter and a setter; another colour needs only another
    // row here.
    const std::tuple<const char*, Get, Set> colours[] = {
        {"BackColor", &xpTarvelTab::BackColor, &xpTarvelTab::setBackColor},
        {"ForeColor", &xpTarvelTab::ForeColor, &xpTarvelTab::setForeColor},
        {"ForeColorActive", &xpTarvelTab::ForeColorActive, &xpTarvelTab::setForeColorActive},
        {"ForeColorHot", &xpTarvelTab::ForeColorHot, &xpTarvelTab::setForeColorHot},
        {"FrameColor", &xpTarvelTab::FrameColor, &xpTarvelTab::setFrameColor},
        {"MaskColor", &xpTarvelTab::MaskColor, &xpTarvelTab::setMaskColor},
    };
    std::vector<ColorProperty> colourProperties;
    // The member pointers are copied into the lambdas, because this table is local and is gone
    // once the function returns.
    for (const auto& [name, get, set] : colours)
        colourProperties.push_back(
            {name, [s, get] { return (s->*get)(); }, [s, set](const OleColor& c) { (s->*set)(c); }});
    dialog->addPage(new StandardColorPage(std::move(colourProperties)));

    // Binding comes last: it sets Changed as the fields fill, and the
    // dialog follows that.
    tabs->setSelectedControls({&strip});
    // Page 0 is the Tabs page, the first one added.
    dialog->showPage(0);
    return dialog;
}

std::unique_ptr<brimora::designer::PropertyPagesDialog> propertyPagesFor(host::HostedControl& control, QWidget* parent)
{
    // Null for any other kind of control, which then gets no dialog.
    auto* strip = dynamic_cast<xpTarvelTab*>(&control);
    return strip ? makePropertyPages(*strip, parent) : nullptr;
}

} // namespace brimora::tabstrip::designer
