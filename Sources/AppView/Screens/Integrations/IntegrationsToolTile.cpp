/*
 * Paints a selectable tile by hand: background and outline, then the name in one or two lines
 * below a child widget that draws the icon. Selection is set from outside through setSelected(),
 * while keyboard focus is tracked from the focus events; each change only requests a repaint. The
 * size hint, the icon's position and the text's position come from the same constants, so they
 * have to change together.
 */
#include "AppView/Screens/Integrations/IntegrationsToolTile.h"

#include "AppView/Screens/Integrations/IntegrationsIcon.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ElidedText.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int iconSide = 40;
constexpr int spacing = 6;
constexpr int padV = 8;
constexpr int padH = 6;

QFont nameFont()
{
    return themeFont(11.5, QFont::Medium);
}

// Rounded up to a whole pixel, because paintEvent() advances by this height in integers: a spacing
// of 13.2 becomes 14, and the lines do not overlap.
int lineHeight()
{
    return qCeil(QFontMetricsF(nameFont()).lineSpacing());
}

// The name in at most two centred lines, the second elided when it runs over.
QStringList nameLines(const QString& name, qreal width)
{
    const QFontMetricsF metrics(nameFont());
    if (metrics.horizontalAdvance(name) <= width)
        return {name};
    // The layout is used only to find where the first line breaks. All the remaining text goes to
    // the second line, where eliding limits it to the width.
    QTextLayout layout(name, nameFont());
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    const QString head = name.left(first.textLength()).trimmed();
    const QString rest = name.mid(first.textLength()).trimmed();
    return {head, ElidedText::elided(rest, metrics, Qt::ElideRight, width)};
}

}

IntegrationsToolTile::IntegrationsToolTile(IntegrationTool tool, bool isSelected, QWidget* parent)
    : QAbstractButton(parent)
    , shown(tool)
    , selected(isSelected)
{
    const QString title = IntegrationTools::title(tool);
    // paintEvent() reads the name back through text(), so the title is also what gets drawn.
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // Only the Tab key moves focus here; a mouse click leaves it where it was.
    setFocusPolicy(Qt::TabFocus);
    icon = new IntegrationsIcon(tool, iconSide, this);
    setSelected(isSelected);
}

void IntegrationsToolTile::setSelected(bool isSelected)
{
    selected = isSelected;
    setAccessibleDescription(isSelected ? QStringLiteral("selected") : QString());
    update();
}

void IntegrationsToolTile::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    icon->move((width() - iconSide) / 2, padV);
}

QSize IntegrationsToolTile::sizeHint() const
{
    // Room for two name lines is counted even for a short name, so tiles keep one height. With a
    // line height of 14 that is 16 + 40 + 6 + 28 = 90.
    return {108, padV * 2 + iconSide + spacing + 2 * lineHeight()};
}

// The outline marks focus only when the keyboard moved it here.
void IntegrationsToolTile::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    // The reason has to be stored now, since hasFocus() cannot tell later how the focus came.
    // Focus that returns with the window's activation, for example, gives no outline.
    keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void IntegrationsToolTile::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    keyboardFocus = false;
    update();
}

void IntegrationsToolTile::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected || keyboardFocus) {
        // The half-pixel inset puts the centre of the one-pixel pen on pixel centres, which keeps
        // the outline sharp and inside the widget.
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
        if (selected)
            painter.fillPath(shape, theme.selBg);
        painter.setPen(QPen(withOpacity(theme.accent, selected ? 0.55 : 0.35), 1));
        painter.drawPath(shape);
    }
    painter.setFont(nameFont());
    painter.setPen(selected ? theme.text : theme.textSecondary);
    // At the hinted width of 108 the text gets 96, and its first line starts at 8 + 40 + 6 = 54.
    const qreal textWidth = width() - 2 * padH;
    int top = padV + iconSide + spacing;
    for (const QString& line : nameLines(text(), textWidth)) {
        painter.drawText(QRectF(padH, top, textWidth, lineHeight()), Qt::AlignHCenter | Qt::AlignVCenter, line);
        top += lineHeight();
    }
}
