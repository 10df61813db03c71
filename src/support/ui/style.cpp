/*
 * Gives the application one look per style name by combining Qt's Fusion style with a palette.
 * applyStyle looks the name up in coloursOf, has paletteOf spread the colours over the palette
 * roles, and installs the result application-wide. Names are compared exactly, letter case
 * included, so a name in styleNames must be spelled as in its branch of coloursOf.
 */
#include "support/ui/style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace support {

namespace {

// Filled by position in coloursOf; the fields share one type, so reordering them would swap
// colours without a compile error.
struct Colours
{
    QColor window, base, alternate, text, button, highlight, link;
};

QPalette paletteOf(const Colours &c)
{
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternate);
    p.setColor(QPalette::ToolTipBase, c.base);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::PlaceholderText, c.text.darker(150));
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, c.link);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Fades disabled text from either end of the 0 to 255 lightness scale: white drops to a grey
    // of about 134, while dark text is brightened by a factor of 2.5.
    const QColor disabled = c.text.lightness() > 128 ? c.text.darker(190) : c.text.lighter(250);
    // Must follow the calls without a group, which set a role for every group, disabled included.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// A name that matches no branch, as "Madison Dark" does, gets the last set.
Colours coloursOf(const QString &name)
{
    if (name == QLatin1String("Windows10 Blue"))
        return {"#1e3a5f", "#16304f", "#224470", "#f0f4fa", "#2a4d7a", "#3d8ee6", "#8cc8ff"};
    if (name == QLatin1String("Windows10 Dark"))
        return {"#202020", "#191919", "#2b2b2b", "#f2f2f2", "#333333", "#0078d7", "#4cc2ff"};
    if (name == QLatin1String("Metropolis UI Black"))
        return {"#0f0f0f", "#000000", "#1a1a1a", "#ffffff", "#262626", "#e51400", "#ff6a5c"};
    if (name == QLatin1String("Metropolis UI Blue"))
        return {"#0c3c74", "#0a305e", "#11488a", "#ffffff", "#1b5aa6", "#f09609", "#ffd27f"};
    if (name == QLatin1String("Metropolis UI Dark"))
        return {"#2d2d30", "#1e1e1e", "#333337", "#f1f1f1", "#3f3f46", "#007acc", "#6cb8ff"};
    if (name == QLatin1String("Sky"))
        return {"#dbe9f7", "#ffffff", "#eaf3fc", "#10263d", "#c5daf0", "#3a7bd5", "#1a5cb8"};
    // Madison Dark: deep navy with warm orange accents.
    return {"#2c3e50", "#233140", "#34495e", "#ecf0f1", "#3b5064", "#e67e22", "#f5b041"};
}

} // namespace

const QStringList &styleNames()
{
    static const QStringList names = {"Madison Dark", "Windows10 Blue", "Windows10 Dark", "Metropolis UI Black",
        "Metropolis UI Blue", "Metropolis UI Dark", "Sky"};
    return names;
}

void applyStyle(const QString &name)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(paletteOf(coloursOf(name)));
}

} // namespace support
