/*
 * Builds the button's property-pages dialog from three pages: the button's own page, then a font
 * page and a colour page whose properties are lambdas calling the button's getters and setters.
 * The own page is bound to the button only after all pages are added. The dialog is titled after
 * the host's display name and opens on its first tab. propertyPagesFor is the type check in front
 * of this and returns null for any other control.
 */
#include "controls/button/designer/ButtonPropertyPages.h"

#include "controls/button/BotaoXP2.h"
#include "controls/button/designer/ButtonPage.h"
#include "controls/designer/StandardPages.h"

#include <tuple>

namespace brimora::button::designer {

using brimora::designer::ColorProperty;
using brimora::designer::PropertyPagesDialog;
using brimora::designer::StandardColorPage;
using brimora::designer::StandardFontPage;

std::unique_ptr<PropertyPagesDialog> makePropertyPages(BotaoXP2& button, QWidget* parent)
{
    auto dialog = std::make_unique<PropertyPagesDialog>(parent);
    auto* general = new ButtonPage;
    dialog->addPage(general);

    // Every getter and setter lambda captures this raw pointer, so the button must outlive the
    // dialog; nothing in the pages keeps it alive.
    BotaoXP2* b = &button;
    dialog->addPage(
        new StandardFontPage({{"Font", [b] { return b->Font(); }, [b](const raster::FontDesc& f) { b->setFont(f); }}}));

    using Get = OleColor (BotaoXP2::*)() const;
    using Set = void (BotaoXP2::*)(OleColor);
    // The order a person reads them in; the hover colours follow their
    // normal colours through the locks when applied after them.
    const std::tuple<const char*, Get, Set> colours[] = {
        {"BackColor", &BotaoXP2::BackColor, &BotaoXP2::setBackColor},
        {"ForeColor", &BotaoXP2::ForeColor, &BotaoXP2::setForeColor},
        {"GradientColor", &BotaoXP2::GradientColor, &BotaoXP2::setGradientColor},
        {"HoverBackColor", &BotaoXP2::HoverBackColor, &BotaoXP2::setHoverBackColor},
        {"HoverForeColor", &BotaoXP2::HoverForeColor, &BotaoXP2::setHoverForeColor},
    };
    std::vector<ColorProperty> colourProperties;
    // Each row becomes a ColorProperty that calls the member pointer on b. The colour page applies
    // its std::map of edits by ascending index, so the order of this table is also the order in
    // which the setters run.
    for (const auto& [name, get, set] : colours)
        colourProperties.push_back(
            {name, [b, get] { return (b->*get)(); }, [b, set](const OleColor& c) { (b->*set)(c); }});
    dialog->addPage(new StandardColorPage(std::move(colourProperties)));

    // setSelectedControls binds the page to the first entry, which here is the only one.
    general->setSelectedControls({&button});
    dialog->setWindowTitle(QStringLiteral("Property Pages - ") + QString::fromStdString(button.host().displayName()));
    dialog->showPage(0);
    return dialog;
}

std::unique_ptr<brimora::designer::PropertyPagesDialog> propertyPagesFor(host::HostedControl& control, QWidget* parent)
{
    // dynamic_cast yields null for any control that is not a BotaoXP2, so no dialog is built for
    // it.
    auto* button = dynamic_cast<BotaoXP2*>(&control);
    return button ? makePropertyPages(*button, parent) : nullptr;
}

} // namespace brimora::button::designer
