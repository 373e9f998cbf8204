/*
 * Paints a filled rounded panel with a border and leaves the rows and their layout to the code
 * that uses it.
 */
#include "Welcome/WelcomeSettingsCard.h"

#include "Theme/ContinuousShape.h"
#include "Welcome/WelcomeStyle.h"

#include <QPainter>

namespace {

constexpr qreal kRadius = 12;
constexpr qreal kBorder = 0.5;

}

WelcomeSettingsCard::WelcomeSettingsCard(QWidget* parent)
    : QWidget(parent)
{
}

void WelcomeSettingsCard::paintEvent(QPaintEvent*)
{
    const WelcomeStyle style = WelcomeStyle::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), kRadius), style.panel);
    // The border lies inside the edge.
    const qreal half = kBorder / 2;
    // A pen is centred on its path, so an inset of 0.25 puts the 0.5 line wholly inside, with a
    // corner radius of 11.75.
    painter.setPen(QPen(withOpacity(style.panelBorder, 0.45), kBorder));
    painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kRadius - half));
}
