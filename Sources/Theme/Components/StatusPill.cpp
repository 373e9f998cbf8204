/*
 * Draws a run state as a dot, with a label beside it unless compact, on a rounded capsule.
 * Measuring and painting both go through the same look, worked out anew from the current status
 * and theme, so the width follows the label that is drawn. Changing the status therefore asks for
 * a new layout as well as a repaint.
 */
#include "Theme/Components/StatusPill.h"

#include "Theme/ContinuousShape.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal dotSize = 6;
constexpr qreal gap = 5;
constexpr qreal verticalPadding = 2.5;

qreal horizontalPadding(bool compact)
{
    return compact ? 6 : 8;
}

}

StatusPill::StatusPill(Status status, bool compact, QWidget* parent) : QWidget(parent), current(std::move(status)), compact(compact)
{
    setFont(themeFont(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusPill::setStatus(const Status& status)
{
    // For the fixed kinds equality compares the kind alone, so setting the same state again costs
    // neither a layout nor a repaint.
    if (status == current)
        return;
    current = status;
    updateGeometry();
    update();
}

StatusPill::Look StatusPill::lookFor(const Status& status, const VORNTheme& theme)
{
    // The label reads at 4.5:1 on its capsule, whatever the dot's colour.
    Look look = baseLook(status, theme);
    // Done here and not in baseLook(), so that the custom colours pass through the same contrast
    // step as the fixed ones.
    look.text = theme.readableOn(look.text, look.bg);
    return look;
}

StatusPill::Look StatusPill::baseLook(const Status& status, const VORNTheme& theme)
{
    // The five fixed labels are English words shown without lookup.
    switch (status.kind) {
    case Status::Kind::running:
        return {theme.greenDot, theme.successText, theme.successBg, QStringLiteral("Running")};
    case Status::Kind::starting:
        return {theme.blueDot, theme.blueDot, theme.accentSoft, QStringLiteral("Starting")};
    case Status::Kind::stopping:
        return {theme.amberDot, theme.warningText, theme.warningBg, QStringLiteral("Stopping")};
    case Status::Kind::stopped:
        return {theme.textTertiary, theme.textSecondary, theme.controlBg, QStringLiteral("Stopped")};
    case Status::Kind::error:
        return {theme.redDot, theme.redDot, theme.warningBg, QStringLiteral("Error")};
    // Leaves the switch for the return below, which builds the look from the colour, label and
    // fill flag the status carries.
    case Status::Kind::custom:
        break;
    }
    return {status.color, status.color, status.fillBg ? withOpacity(status.color, 0.16) : QColor(Qt::transparent), status.label};
}

// The compact pill is 6 + 2 × 6 = 18 wide and 6 + 2 × 2.5 = 11 tall. In the full form the label's
// measured width and the gap are added, and fractions round up so the text is not cut short.
QSize StatusPill::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal content = compact ? dotSize : dotSize + gap + metrics.horizontalAdvance(lookFor(current, vornTheme()).label);
    const qreal contentHeight = compact ? dotSize : std::max(dotSize, metrics.height());
    return {static_cast<int>(std::ceil(content + 2 * horizontalPadding(compact))),
            static_cast<int>(std::ceil(contentHeight + 2 * verticalPadding))};
}

QSize StatusPill::minimumSizeHint() const
{
    return sizeHint();
}

void StatusPill::paintEvent(QPaintEvent*)
{
    const Look look = lookFor(current, vornTheme());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pill keeps its natural size even when a layout makes the widget larger: it stays at the
    // left edge and is centred vertically.
    const QSizeF size = sizeHint();
    const QRectF pill(QPointF(0, (height() - size.height()) / 2), size);
    painter.fillPath(capsule(pill), look.bg);
    const qreal left = pill.left() + horizontalPadding(compact);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.dot);
    painter.drawEllipse(QRectF(left, pill.center().y() - dotSize / 2, dotSize, dotSize));
    if (compact)
        return;
    painter.setPen(look.text);
    painter.setFont(font());
    const QRectF textArea(left + dotSize + gap, pill.top(), pill.right() - left - dotSize - gap, pill.height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, look.label);
}
