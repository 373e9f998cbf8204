/*
 * Takes a row's text, accessible name and object name from its section once, at construction, and
 * draws symbol and title over the highlight that the base class has already painted.
 */
#include "AppView/SidebarRow.h"

#include "Theme/ElidedText.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

SidebarRow::SidebarRow(AppSection section, QWidget* parent) : SidebarItem(parent), shown(section)
{
    setText(AppSections::title(section));
    setAccessibleName(text());
    setObjectName(QStringLiteral("sidebar-row-") + AppSections::id(section));
}

QSize SidebarRow::sizeHint() const
{
    return {180, 26};
}

QColor SidebarRow::selectedInk(const VORNTheme& theme)
{
    // The accent as text on its own tint: a dark desktop highlight would not read on a dark window.
    return theme.readableOn(theme.accent, theme.accentSoft);
}

void SidebarRow::paintContent(QPainter& painter)
{
    const VORNTheme& theme = vornTheme();
    const QColor ink = isSelected() ? selectedInk(theme) : theme.text;
    // Centres the 16 px symbol vertically: in a row 26 px high it starts at y = 5.
    SymbolIcon::paint(painter, AppSections::symbol(shown), QRectF(18, (height() - 16) / 2.0, 16, 16),
                      isSelected() ? ink : theme.textSecondary);
    painter.setFont(themeFont(13, isSelected() ? QFont::DemiBold : QFont::Normal));
    painter.setPen(ink);
    // The symbol ends at x = 34, so the title starts 10 px after it. A row 180 px wide leaves 122
    // px for the title, and a longer one is elided.
    const QRect textBox = rect().adjusted(44, 0, -14, 0);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     ElidedText::elided(text(), painter.fontMetrics(), Qt::ElideRight, textBox.width()));
}
