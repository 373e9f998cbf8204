/*
 * Paints one theme-coloured symbol centred in a small button and runs a stored callback on click.
 * The constructor and later callers both go through setSymbol, which schedules the repaint that
 * paintEvent answers.
 */
#include "AppView/Screens/Security/SecurityIconButton.h"

#include "Theme/FocusRing.h"
#include "Theme/SymbolIcon.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

namespace {

constexpr int side = 26;
constexpr qreal symbolPoints = 12;

}

SecurityIconButton::SecurityIconButton(const QString& symbol, const QString& help, std::function<void()> action,
                                       QWidget* parent)
    : QAbstractButton(parent)
    , tint(themeColor(&VORNTheme::textSecondary))
{
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab only: a click runs the action without taking the focus from a text field.
    setFocusPolicy(Qt::TabFocus);
    setSymbol(symbol, help, tint);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void SecurityIconButton::setSymbol(const QString& symbol, const QString& help, ThemeColor color)
{
    name = symbol;
    tint = std::move(color);
    setToolTip(help);
    setAccessibleName(help);
    update();
}

QSize SecurityIconButton::sizeHint() const
{
    return {side, side};
}

void SecurityIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(!isEnabled() ? 0.35 : isDown() ? 0.6 : 1.0);
    // At the hinted size the symbol starts (26 - 12) / 2 = 7 points from each edge.
    const QRectF box((width() - symbolPoints) / 2.0, (height() - symbolPoints) / 2.0, symbolPoints, symbolPoints);
    SymbolIcon::paint(painter, name, box, tint(vornTheme()));
    if (hasFocus()) {
        // Back to full opacity, so the ring isn't dimmed while the button is pressed.
        painter.setOpacity(1.0);
        paintFocusRing(painter, QRectF(rect()), 5);
    }
}
