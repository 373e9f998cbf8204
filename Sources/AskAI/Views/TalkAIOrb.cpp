/*
 * Draws a disc and its ring, whose size follows a level and a pulse and whose colour eases between
 * theme colours. The setters only store targets and start animations or the frame timer; these ask
 * for repaints, and paintEvent() works out the current colour and scale afresh. Theme colours are
 * looked up at that moment and not stored as the target, so a theme change needs no more than a
 * repaint.
 */
#include "AskAI/Views/TalkAIOrb.h"

#include "AskAI/TalkAICardState.h"
#include "Theme/VORNThemeBinder.h"

#include <QDateTime>
#include <QEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    // Multiplies the colour's own alpha, so a theme colour that is already translucent stays
    // proportionally fainter.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    const auto lerp = [t](float a, float b) { return a + float(t) * (b - a); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

}

TalkAIOrb::TalkAIOrb(QWidget* parent)
    : QWidget(parent)
    , tint(themeColor(&VORNTheme::accent))
{
    setFixedSize(canvas, canvas);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    levelAnimation.setDuration(120);
    levelAnimation.setEasingCurve(QEasingCurve::OutQuad);
    connect(&levelAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shownLevel = value.toDouble();
        update();
    });
    colorAnimation.setDuration(200);
    colorAnimation.setEasingCurve(QEasingCurve::OutQuad);
    // The animation carries only the progress from 0 to 1; currentColor() does the mixing, so the
    // target can still follow the theme midway.
    colorAnimation.setStartValue(0.0);
    colorAnimation.setEndValue(1.0);
    connect(&colorAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // About one display frame.
    pulseTimer.setInterval(16);
    pulseTimer.setTimerType(Qt::PreciseTimer);
    connect(&pulseTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void TalkAIOrb::setLevel(double level)
{
    level = std::clamp(level, 0.0, 1.0);
    // Compared with the target and not the shown level, so repeating a value during the easing
    // does not restart it.
    if (level == targetLevel)
        return;
    targetLevel = level;
    levelAnimation.stop();
    // Starts from what is on screen: if the orb shows 0.3 on its way to 0.8 and 0.1 arrives, it
    // eases from 0.3 to 0.1.
    levelAnimation.setStartValue(shownLevel);
    levelAnimation.setEndValue(level);
    levelAnimation.start();
}

void TalkAIOrb::setTint(ThemeColor color)
{
    const QColor now = currentColor();
    if (now == color(vornTheme()))
        return;
    // `now` had to be read before `tint` is replaced, as currentColor() depends on both.
    fromColor = now;
    tint = std::move(color);
    colorAnimation.stop();
    colorAnimation.start();
}

void TalkAIOrb::setPulsing(bool pulsing)
{
    // The timer itself is the pulsing flag; there is no separate field to keep in step.
    if (pulsing == pulseTimer.isActive())
        return;
    if (pulsing)
        pulseTimer.start();
    else
        pulseTimer.stop();
    // When the timer has just stopped, this last repaint draws the orb without its pulse.
    update();
}

void TalkAIOrb::settle()
{
    levelAnimation.stop();
    colorAnimation.stop();
    shownLevel = targetLevel;
    fromColor = tint(vornTheme());
    update();
}

QColor TalkAIOrb::currentColor() const
{
    const QColor target = tint(vornTheme());
    // fromColor is invalid until the first change of tint, and there is then nothing to mix from.
    if (colorAnimation.state() != QAbstractAnimation::Running || !fromColor.isValid())
        return target;
    return mix(fromColor, target, colorAnimation.currentValue().toDouble());
}

double TalkAIOrb::pulse() const
{
    if (!pulseTimer.isActive())
        return 0;
    // Seconds since 1 January 2001: a period of 2π/3 s that does not restart with each phase.
    constexpr qint64 reference = 978'307'200'000;  // 2001-01-01T00:00:00Z in ms since 1970
    const double t = double(QDateTime::currentMSecsSinceEpoch() - reference) / 1000.0;
    // Maps the sine from -1...1 to 0...1 and then to 0...0.08; a sine of 0 gives 0.04.
    return (std::sin(3 * t) + 1) * 0.5 * 0.08;
}

double TalkAIOrb::currentScale() const { return TalkAICardState::orbScale(shownLevel, pulse()); }

void TalkAIOrb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = currentColor();
    const double scale = currentScale();
    const QPointF centre = QRectF(rect()).center();
    const double radius = side / 2.0;

    // The ring: the circle's outline, 10 wide, a little larger than the disc.
    painter.save();
    painter.translate(centre);
    // The scale applies to the pen too: at scale 1 the ring reaches (70 + 5) × 1.1 = 82.5 from the
    // centre. The canvas has 100 on each side, so it holds a scale of up to about 1.21.
    painter.scale(1.1 * scale, 1.1 * scale);
    painter.setPen(QPen(withAlpha(color, 0.22), 10));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    painter.restore();

    // The disc: a radial gradient from nearly solid at its heart.
    painter.save();
    painter.translate(centre);
    painter.scale(scale, scale);
    // The gradient runs to 80 but the disc ends at 70, so the last stop is never reached: the rim
    // has an alpha factor of about 0.47, not 0.40.
    QRadialGradient gradient(QPointF(0, 0), 80);
    gradient.setColorAt(6.0 / 80.0, withAlpha(color, 0.95));
    gradient.setColorAt(1.0, withAlpha(color, 0.40));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    painter.restore();
}

void TalkAIOrb::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}
