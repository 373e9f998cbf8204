/*
 * Draws a ring of fading spokes and turns it with a timer. A timer tick advances the step,
 * wrapping after the last spoke, and asks for a repaint, which hands the step to the static
 * painter. The painter keeps no state of its own, so other code can draw the same figure with its
 * own step. Showing the widget starts the timer and hiding it stops it; the step survives a hide,
 * so turning resumes where it stopped.
 */
#include "Theme/Components/Spinner.h"

#include "Theme/VORNThemeBinder.h"

#include <QPainter>

#include <cmath>

namespace {

// With 80 ms a step, one full turn takes 12 × 80 = 960 ms.
constexpr int kSpokes = 12;
constexpr int kStepMs = 80;

}

Spinner::Spinner(qreal points, ThemeColor color, QWidget* parent)
    : QWidget(parent), points(points), color(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    turn.setInterval(kStepMs);
    connect(&turn, &QTimer::timeout, this, [this] {
        step = (step + 1) % kSpokes;
        update();
    });
}

void Spinner::paintSpokes(QPainter& painter, const QRectF& box, int step, const QColor& color)
{
    const qreal outer = std::min(box.width(), box.height()) / 2;
    const qreal thickness = std::max(1.5, outer * 0.26);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(box.center());
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // Adding kSpokes keeps the remainder from going negative: at step 2, spoke 11 has age (2 -
        // 11 + 12) % 12 = 3 and is drawn at 1 - 0.8 × 3 / 12 = 0.8 of the colour's own opacity.
        const int age = (step - spoke + kSpokes) % kSpokes;
        QColor shade = color;
        shade.setAlphaF(color.alphaF() * (1.0 - 0.8 * age / kSpokes));
        painter.save();
        painter.rotate(360.0 * spoke / kSpokes);
        painter.setBrush(shade);
        painter.drawRoundedRect(QRectF(-thickness / 2, -outer, thickness, outer * 0.48), thickness / 2,
                                thickness / 2);
        painter.restore();
    }
    painter.restore();
}

QSize Spinner::sizeHint() const
{
    const int side = int(std::ceil(points));
    return {side, side};
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box((width() - points) / 2, (height() - points) / 2, points, points);
    paintSpokes(painter, box, step, color(vornTheme()));
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    turn.start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    turn.stop();
}
