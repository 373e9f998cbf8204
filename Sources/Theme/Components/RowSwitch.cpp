/*
 * Draws a switch on top of a checkable QAbstractButton, which holds the state and handles clicks.
 * A flip by the user goes through the toggled signal to the callback, whereas setOn changes the
 * state silently.
 */
#include "Theme/Components/RowSwitch.h"

#include "Theme/ContinuousShape.h"
#include "Theme/FocusRing.h"
#include "Theme/VORNThemeBinder.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
// The small switch: a row holding one stays at the rows' 36-point minimum height.
constexpr int switchWidth = 30;
constexpr int switchHeight = 16;
}

RowSwitch::RowSwitch(bool isOn, std::function<void(bool)> onToggle, QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(isOn);
    setFixedSize(switchWidth, switchHeight);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    // Connected after the initial setChecked, so building a switch that starts on does not call
    // the callback.
    if (onToggle)
        connect(this, &QAbstractButton::toggled, this, [onToggle = std::move(onToggle)](bool on) { onToggle(on); });
}

void RowSwitch::setOn(bool on)
{
    // setChecked emits toggled when the state changes, which would report the caller's own value
    // back to it as a flip. The blocker silences the button's signals until the function returns.
    const QSignalBlocker blocker(this);
    setChecked(on);
    update();
}

void RowSwitch::setTint(ThemeColor color)
{
    tint = std::move(color);
    update();
}

QSize RowSwitch::sizeHint() const
{
    return {switchWidth, switchHeight};
}

void RowSwitch::paintEvent(QPaintEvent*)
{
    // The system's switch colours: the accent when on, a neutral track when off.
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(capsule(track), isChecked() ? (tint ? tint(theme) : theme.accent) : withOpacity(theme.text, theme.isDark ? 0.25 : 0.12));
    // The track is 15 points high, so the knob is 12 across with 1.5 free around it. In a 30-point
    // switch its left edge is at 2 when off and at 29.5 - 1.5 - 12 = 16 when on.
    const qreal knob = track.height() - 3;
    const qreal x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    const QRectF knobRect(x, track.top() + 1.5, knob, knob);
    painter.setBrush(QColor(0, 0, 0, 45));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(isDown() ? QColor(235, 235, 235) : QColor(Qt::white));
    painter.drawEllipse(knobRect);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), height() / 2.0);
}

void RowSwitch::keyPressEvent(QKeyEvent* event)
{
    // Enter is tried first; other keys, Space among them, get the button's usual handling.
    if (!clickOnEnter(*this, event))
        QAbstractButton::keyPressEvent(event);
}
