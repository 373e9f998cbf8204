/*
 * Paints one labelled count on a rounded tile. The size hints come from the fonts at full size, so
 * a tile's height does not depend on how far paintEvent has to shrink the count. Shrinking and
 * cutting affect the painted text alone; valueText stays whole.
 */
#include "AppView/Screens/Status/StatusUsageTile.h"

#include "Theme/ContinuousShape.h"
#include "Theme/ElidedText.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

namespace {

constexpr int padding = 12;
constexpr int gap = 6;
constexpr qreal labelPoints = 11;
constexpr qreal valuePoints = 20;
constexpr qreal smallestScale = 0.6;

int contentHeight()
{
    return QFontMetrics(themeFont(labelPoints)).height() + gap
        + QFontMetrics(themeFont(valuePoints, QFont::Normal, true)).height();
}

}

StatusUsageTile::StatusUsageTile(const QString& label, const QString& value, const QString& fullValue,
                                 QWidget* parent)
    : QWidget(parent), labelText(label), valueText(value)
{
    // The painted value may be shortened or cut, so the tooltip and the accessible name carry the
    // full number.
    setToolTip(fullValue);
    setAccessibleName(label + QStringLiteral(": ") + fullValue);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StatusUsageTile::sizeHint() const { return {130, contentHeight() + 2 * padding}; }

QSize StatusUsageTile::minimumSizeHint() const { return {80, contentHeight() + 2 * padding}; }

void StatusUsageTile::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 10), withOpacity(theme.hoverBg, 0.3));

    const QRect inner = rect().adjusted(padding, padding, -padding, -padding);
    const QFont labelFont = themeFont(labelPoints);
    painter.setFont(labelFont);
    painter.setPen(theme.textSecondary);
    const QFontMetrics labelMetrics(labelFont);
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), labelMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, ElidedText::elided(labelText, labelMetrics, Qt::ElideRight, inner.width()));

    // The count keeps one line: smaller first, cut only below 0.6 of its size.
    QFont valueFont = themeFont(valuePoints, QFont::Normal, true);
    const int valueTop = inner.top() + labelMetrics.height() + gap;
    // Measured before the loop shrinks the font: a smaller count is still centred in the strip of
    // a full-size one, so the counts of neighbouring tiles stay level.
    const int fullHeight = QFontMetrics(valueFont).height();
    // Tries 20 points, then 19, then 18 and so on, and stops at the first size whose text fits the
    // inner width. If none fits, the last size tried remains and ElidedText cuts the end.
    for (qreal scale = 1.0; scale >= smallestScale; scale -= 0.05) {
        valueFont = themeFont(valuePoints * scale, QFont::Normal, true);
        if (QFontMetrics(valueFont).horizontalAdvance(valueText) <= inner.width())
            break;
    }
    const QFontMetrics valueMetrics(valueFont);
    painter.setFont(valueFont);
    painter.setPen(theme.text);
    painter.drawText(QRect(inner.left(), valueTop, inner.width(), fullHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     ElidedText::elided(valueText, valueMetrics, Qt::ElideRight, inner.width()));
}
