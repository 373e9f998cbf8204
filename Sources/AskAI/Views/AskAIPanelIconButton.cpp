/*
 * Paints one symbol centred in the button and runs the given action on a click. The colour is
 * worked out from the theme at each paint, so a repaint is enough to follow a theme change.
 */
#include "AskAI/Views/AskAIPanelIconButton.h"

#include "Theme/SymbolIcon.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

AskAIPanelIconButton::AskAIPanelIconButton(const QString& symbol, qreal size, ThemeColor color, const QString& help,
                                           std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , name(symbol)
    , points(size)
    , tint(std::move(color))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);  // the keyboard stays in the prompt
    setToolTip(help);
    setAccessibleName(help);
    // The action is called without a check, so it must not be empty.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize AskAIPanelIconButton::sizeHint() const
{
    // Four points of room on each side: a 16-point symbol gets a button of 24.
    const int side = int(points) + 8;
    return {side, side};
}

void AskAIPanelIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed is tested first, since a pressed button is usually under the mouse as well.
    painter.setOpacity(isDown() ? 0.6 : underMouse() ? 0.85 : 1.0);
    const QRectF box((width() - points) / 2.0, (height() - points) / 2.0, points, points);
    SymbolIcon::paint(painter, name, box, tint(vornTheme()));
}
