/*
 * Draws a symbol button that a timer rotates while a refresh runs. setRefreshing switches the
 * timer, the enabled state and the symbol together; each tick advances the angle and asks for a
 * repaint.
 */
#include "AppView/Screens/ModelSettings/ProfileRefreshButton.h"

#include "Theme/FocusRing.h"
#include "Theme/SymbolIcon.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

#include <cmath>

ProfileRefreshButton::ProfileRefreshButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("profile-group-refresh"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // 12 degrees every 30 ms makes a full turn in 30 ticks, about 0.9 s. fmod wraps 348 + 12 back
    // to 0.
    turn.setInterval(30);
    connect(&turn, &QTimer::timeout, this, [this] {
        angle = std::fmod(angle + 12, 360.0);
        update();
    });
}

// Repeated calls with the same state return early; otherwise each update of the group would reset
// the angle and make the turning jump. The reset on a real change leaves the idle symbol upright.
void ProfileRefreshButton::setRefreshing(bool on)
{
    if (on == refreshing)
        return;
    refreshing = on;
    setEnabled(!on);
    angle = 0;
    if (on)
        turn.start();
    else
        turn.stop();
    update();
}

QString ProfileRefreshButton::symbol() const
{
    return refreshing ? QStringLiteral("arrow.triangle.2.circlepath") : QStringLiteral("arrow.clockwise");
}

QSize ProfileRefreshButton::sizeHint() const
{
    return {22, 22};
}

void ProfileRefreshButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VORNTheme& theme = vornTheme();
    if (isDown())
        painter.fillRect(rect(), theme.hoverBg);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 5);
    const QColor ink = refreshing ? theme.textTertiary : theme.textSecondary;
    // Moves the origin to the centre so that the symbol turns in place. The background and focus
    // ring are drawn before this, so they stay still.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(angle);
    SymbolIcon::paint(painter, symbol(), QRectF(-6, -6, 12, 12), ink);
}
