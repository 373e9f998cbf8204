/*
 * Keeps two numbers: the progress as it was requested, and the fraction drawn now, which an
 * animation moves towards it. Painting reads only the drawn fraction, and each animation step
 * stores a new one and asks for a repaint.
 */
#include "Theme/Components/ProgressBar.h"

#include "Theme/ContinuousShape.h"
#include "Theme/VORNThemeBinder.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

constexpr int barHeight = 4;

double clampedFraction(double fraction)
{
    // NaN compares false with everything and would pass both range checks, so it is tested by
    // name. Thus -0.2 and NaN give 0, and 1.7 gives 1.
    if (std::isnan(fraction) || fraction < 0)
        return 0;
    return fraction > 1 ? 1 : fraction;
}

}

ProgressBar::ProgressBar(double progress, std::optional<QList<QColor>> colors, QWidget* parent)
    : QWidget(parent), target(progress), shown(clampedFraction(progress)), colors(std::move(colors))
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    animation.setDuration(400);
    animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown = value.toDouble();
        update();
    });
}

void ProgressBar::setProgress(double progress)
{
    // Repeating the value already requested leaves a running animation to finish instead of
    // starting its 400 ms again.
    if (progress == target)
        return;
    target = progress;
    animation.stop();
    // Starting from what is drawn avoids a jump: if 0.8 arrives while the bar passes 0.3 on its
    // way to 0.5, it goes on from 0.3.
    animation.setStartValue(shown);
    animation.setEndValue(clampedFraction(progress));
    animation.start();
}

double ProgressBar::shownFraction() const
{
    return shown;
}

QSize ProgressBar::sizeHint() const
{
    return {120, barHeight};
}

void ProgressBar::setColors(std::optional<QList<QColor>> newColors)
{
    if (newColors == colors)
        return;
    colors = std::move(newColors);
    update();
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), barHeight);
    painter.fillPath(capsule(track), theme.codeBg);
    const double fraction = clampedFraction(shown);
    if (fraction <= 0)
        return;
    const QRectF fill(0, 0, fraction * width(), barHeight);
    if (colors && colors->size() > 1) {
        // The gradient spans the fill, not the track, so the last colour is at the fill's end at
        // any progress. Three colours sit at 0, 0.5 and 1; the size check above keeps the divisor
        // from being zero.
        QLinearGradient gradient(0, barHeight / 2.0, fill.width(), barHeight / 2.0);
        for (qsizetype i = 0; i < colors->size(); ++i)
            gradient.setColorAt(double(i) / double(colors->size() - 1), colors->at(i));
        painter.fillPath(capsule(fill), gradient);
    } else {
        painter.fillPath(capsule(fill), colors && !colors->isEmpty() ? colors->first() : theme.accent);
    }
}
