/*
 * Paints a tool's tile in layers: the rounded background, then a themed icon or a coloured
 * monogram clipped to the same shape, then the border on top. Sizes follow the widget's own, so
 * the tile keeps its proportions at any size.
 */
#include "AppView/Screens/Integrations/IntegrationsIcon.h"

#include "Theme/ContinuousShape.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QIcon>
#include <QPainter>

namespace {

// Each tool's mark colour, so the tiles tell apart at a glance.
QColor markColor(IntegrationTool tool)
{
    // Indexed by the enum's numeric value, so the colours must stay in the order of the tools,
    // with one entry for each.
    static const QColor colors[] = {
        QColor(217, 119, 87), QColor(16, 163, 127), QColor(77, 107, 254), QColor(40, 40, 46), QColor(232, 76, 61),
        QColor(142, 68, 173), QColor(52, 73, 94), QColor(255, 112, 0), QColor(36, 41, 47),
    };
    return colors[static_cast<int>(tool)];
}

}

IntegrationsIcon::IntegrationsIcon(IntegrationTool tool, int size, QWidget* parent)
    : QWidget(parent)
    , tool(tool)
{
    setFixedSize(size, size);
    // Clicks and hovering pass through to whatever lies beneath the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IntegrationsIcon::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // Inset by half the 0.5 border, so the whole stroke fits inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    // The radius scales with the width: 8 at 36, 4 at 18.
    const QPainterPath shape = continuousRoundedRect(box, width() * 8.0 / 36.0);
    painter.fillPath(shape, theme.isDark ? QColor(29, 29, 32) : QColor(Qt::white));
    painter.save();
    painter.setClipPath(shape);
    // An image of the tool's name in the icon theme wins; otherwise its mark.
    const QIcon image = QIcon::fromTheme(IntegrationTools::iconAsset(tool));
    if (!image.isNull()) {
        image.paint(&painter, rect());
    } else {
        QColor mark = markColor(tool);
        // Dark marks would vanish on the dark tile, so they take the text colour. QColor(52, 73,
        // 94) has lightness 73 and is replaced; QColor(16, 163, 127), at about 89, keeps its
        // colour.
        if (theme.isDark && mark.lightness() < 80)
            mark = theme.text;
        painter.setPen(mark);
        painter.setFont(themeFont(height() * 0.4, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, IntegrationTools::monogram(tool));
    }
    // Drops the clip before the border is drawn, or the outer half of the stroke would be cut off.
    painter.restore();
    painter.setPen(QPen(theme.groupBorder, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
