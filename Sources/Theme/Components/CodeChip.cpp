/*
 * Draws a value as a rounded chip followed by a copy symbol, which the flag turns into a check
 * mark for a while. Mouse and keyboard both hand the whole value to the flag; the middle-elided
 * form exists only for drawing. sizeHint() and textWidth() add and subtract the same paddings, gap
 * and symbol size, so they must change together, or a chip at its natural width would cut its
 * text.
 */
#include "Theme/Components/CodeChip.h"

#include "Shared/Localized.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ElidedText.h"
#include "Theme/FocusRing.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 3;
constexpr int spacing = 6;
constexpr qreal symbolSize = 10;

}

CodeChip::CodeChip(const QString& value, std::optional<int> maxWidth, QWidget* parent)
    : QWidget(parent), text(value), flag(this)
{
    setFont(themeFont(11.5, QFont::Medium, true));
    setCursor(Qt::PointingHandCursor);
    setToolTip(localized("common.copy.help", "Click to copy",
                         "Tooltip on the code chip explaining that clicking copies the value"));
    setAccessibleName(value);
    setFocusPolicy(Qt::TabFocus);
    if (maxWidth) {
        // Takes the width offered up to maxWidth.
        setMaximumWidth(*maxWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

// Leaves the flag alone: a check mark still showing for the previous value stays until its own
// reset. updateGeometry() makes the layout ask for the new width.
void CodeChip::setValue(const QString& value)
{
    text = value;
    setAccessibleName(value);
    updateGeometry();
    update();
}

QSize CodeChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, so a chip at its natural width never cuts its own value.
    const int text = static_cast<int>(std::ceil(metrics.horizontalAdvance(this->text))) + 1;
    // An advance of 70.3 gives text 72 and natural 72 + 6 + 10 + 16 = 104; textWidth() at 104
    // gives the 72 back.
    const int natural = text + spacing + static_cast<int>(symbolSize) + 2 * horizontalPadding;
    return {std::min(natural, maximumWidth()), static_cast<int>(std::ceil(metrics.height())) + 2 * verticalPadding};
}

QSize CodeChip::minimumSizeHint() const
{
    const QSize natural = sizeHint();
    if (sizePolicy().horizontalPolicy() == QSizePolicy::Fixed)
        return natural;
    // A chip with a maximum width may shrink to 16 + 6 + 10 + 40 = 72, leaving 40 for the elided
    // text; a shorter value keeps its natural width.
    return {std::min(natural.width(), 2 * horizontalPadding + spacing + static_cast<int>(symbolSize) + 40), natural.height()};
}

int CodeChip::textWidth() const
{
    return width() - 2 * horizontalPadding - spacing - static_cast<int>(symbolSize);
}

QString CodeChip::shownText() const
{
    return ElidedText::elided(text, QFontMetrics(font()), Qt::ElideMiddle, textWidth());
}

void CodeChip::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 5), theme.codeBg);
    painter.setFont(font());
    painter.setPen(theme.text);
    const QString shown = shownText();
    const int shownWidth = QFontMetrics(font()).horizontalAdvance(shown);
    painter.drawText(QRect(horizontalPadding, 0, textWidth(), height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    // The symbol follows the drawn text, not the right edge; the cap keeps it inside the padding
    // should the text measure wider than its room.
    const qreal x = horizontalPadding + std::min(shownWidth, textWidth()) + spacing;
    flag.paintSymbol(painter, QRectF(x, 0, symbolSize, height()), symbolSize);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 5);
}

void CodeChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        flag.pasteAndConfirm(text);
}

void CodeChip::keyPressEvent(QKeyEvent* event)
{
    if (!activateOnKey(event, [this] { flag.pasteAndConfirm(text); }))
        QWidget::keyPressEvent(event);
}
