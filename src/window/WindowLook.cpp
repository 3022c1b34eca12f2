#include "window/WindowLook.h"

#include "controls/host/ControlsRuntime.h"

#include <QApplication>
#include <QFont>
#include <QProxyStyle>
#include <QStyleFactory>

namespace brimora::window {

QColor qcolor(OleColor color)
{
    const RgbColor c = resolveColor(color, host::ControlsRuntime::current().paintEnvironment().colors);
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

// The faces the window was designed with are not on a Linux desktop: MS
// Sans Serif becomes Liberation Sans (the Arial-metric face Debian ships in
// fonts-liberation2), Verdana becomes DejaVu Sans (drawn from Bitstream Vera,
// Verdana's wide, open humanist cousin).
void substituteFonts()
{
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
        return true;
    }();
    (void)done;
}

QPalette lightPalette()
{
    QPalette p;
    const QColor face = qcolor(kSysButtonFace);
    const QColor text = qcolor(kSysButtonText);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, Qt::white);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::AlternateBase, QColor(245, 245, 245));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, face);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, QColor(49, 106, 197));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        p.setColor(group, QPalette::ToolTipText, Qt::black);
        p.setColor(group, QPalette::PlaceholderText, QColor(128, 128, 128));
        p.setColor(group, QPalette::Light, Qt::white);
        p.setColor(group, QPalette::Midlight, QColor(227, 227, 227));
        p.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        p.setColor(group, QPalette::Dark, QColor(128, 128, 128));
        p.setColor(group, QPalette::Shadow, QColor(64, 64, 64));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(240, 240, 240));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Button, face);
    return p;
}

namespace {

// Fusion with the classic check box's 4 pixels between box and caption:
// Fusion's wider gap would cut "Componentes" off in the width it was given.
class WindowStyle : public QProxyStyle {
public:
    WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_CheckBoxLabelSpacing)
            return 4;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void adoptApplicationLook()
{
    substituteFonts();
    // Once: making a style is a good part of a window's start-up.
    if (dynamic_cast<WindowStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new WindowStyle);
    QApplication::setPalette(lightPalette());
}

} // namespace brimora::window
