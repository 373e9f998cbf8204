/*
 * Draws one search result as two lines, the label above the breadcrumb, each cut with an ellipsis
 * when too wide. The constructor looks both texts up once, and the tooltip, accessible name and
 * painting all use those stored strings. sizeHint() and paintContent() share one set of spacings
 * and must change together.
 */
#include "AppView/SettingsSearchResultRow.h"

#include "Shared/Localized.h"
#include "Theme/ElidedText.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QFontMetrics>
#include <QPainter>

SettingsSearchResultRow::SettingsSearchResultRow(const SettingsSearchEntry& entry, QWidget* parent)
    : SidebarItem(parent), shown(entry), label(entry.label()), breadcrumb(entry.breadcrumb())
{
    setObjectName(QStringLiteral("settings-search-result-") + entry.id());
    // Both texts go into one arg() call, so a percent sign followed by a digit inside the label is
    // not taken for a placeholder.
    setToolTip(localized("settings.search.result_tooltip", "%1 \u2014 %2", "Tooltip of a settings search result: label, then breadcrumb")
                   .arg(label, breadcrumb));
    setAccessibleName(localized("settings.search.result_accessibility", "%1, %2",
                                "Accessibility label of a settings search result: label, then breadcrumb")
                          .arg(label, breadcrumb));
}

QSize SettingsSearchResultRow::sizeHint() const
{
    // With line heights of 16 and 14 this gives 3 + 16 + 3 + 14 + 3 = 39, and 47 with the 8 added
    // below.
    const int height = 3 + QFontMetrics(themeFont(13)).height() + 3 + QFontMetrics(themeFont(11)).height() + 3;
    return {180, height + 8};
}

void SettingsSearchResultRow::paintContent(QPainter& painter)
{
    const VORNTheme& theme = vornTheme();
    // Taking 7 off the top and bottom of a 47 pixel row leaves 33, just enough for lines of 16 and
    // 14 with the gap of 3.
    const QRect box = rect().adjusted(18, 7, -14, -7);
    const QFont labelFont = themeFont(13, isSelected() ? QFont::DemiBold : QFont::Normal);
    const QFont crumbFont = themeFont(11);
    const QFontMetrics labelMetrics(labelFont);
    painter.setFont(labelFont);
    painter.setPen(isSelected() ? theme.accent : theme.text);
    painter.drawText(QRect(box.left(), box.top(), box.width(), labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     ElidedText::elided(label, labelMetrics, Qt::ElideRight, box.width()));
    painter.setFont(crumbFont);
    painter.setPen(theme.textSecondary);
    const QFontMetrics crumbMetrics(crumbFont);
    painter.drawText(QRect(box.left(), box.top() + labelMetrics.height() + 3, box.width(), crumbMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, ElidedText::elided(breadcrumb, crumbMetrics, Qt::ElideRight, box.width()));
}
