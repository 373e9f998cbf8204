/*
 * Paints the application logo from an SVG, clipped to a rounded shape, over a shadow that is drawn
 * and blurred by hand. For the shadow, paintEvent() calls shadowImage(), which draws the same
 * shape in device pixels, runs boxBlurAlpha() six times and keeps the result in a static cache
 * shared by all icons. The cache has no lock, so it relies on painting in the GUI thread.
 */
#include "Welcome/WelcomeIcon.h"

#include "Shared/Localized.h"
#include "Theme/ContinuousShape.h"

#include <QPainter>
#include <QHash>
#include <QSvgRenderer>

#include <cmath>
#include <vector>

namespace {

// Room for the shadow: its blur of 12 around, 6 more below.
constexpr qreal kShadowBlur = 12;
constexpr qreal kShadowDrop = 6;
constexpr qreal kShadowOpacity = 0.10;

// One pass of a box blur over the alpha of a premultiplied black image, along
// rows (or columns when `vertical`).
void boxBlurAlpha(QImage& image, int radius, bool vertical)
{
    const int lines = vertical ? image.width() : image.height();
    const int length = vertical ? image.height() : image.width();
    std::vector<int> source(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int i) -> QRgb& {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(vertical ? i : line));
            return row[vertical ? line : i];
        };
        for (int i = 0; i < length; ++i)
            source[static_cast<size_t>(i)] = qAlpha(at(i));
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += i >= 0 && i < length ? source[static_cast<size_t>(i)] : 0;
        // The window slides: each step adds the alpha entering on one side and drops the one
        // leaving on the other, read from the copy because the pixels are being overwritten.
        // Pixels outside the image count as 0 and the divisor stays the full window, so with
        // radius 4 a lone alpha of 90 becomes 10 over nine pixels.
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(0, 0, 0, sum / (2 * radius + 1));
            const int out = i - radius;
            const int in = i + radius + 1;
            sum += (in < length ? source[static_cast<size_t>(in)] : 0) - (out >= 0 ? source[static_cast<size_t>(out)] : 0);
        }
    }
}

// The icon's shadow, blurred (three box passes each way come close to a
// Gaussian) and cached per size and pixel ratio.
QImage shadowImage(qreal edge, qreal radius, qreal ratio)
{
    // The corner radius is not part of the key, which works as long as it follows from the edge,
    // as in cornerRadius().
    const QString key = QStringLiteral("welcome-icon-shadow-%1-%2").arg(edge).arg(ratio);
    static QHash<QString, QImage> cache;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const int margin = static_cast<int>(std::ceil(kShadowBlur * ratio));
    const int side = static_cast<int>(std::ceil(edge * ratio)) + 2 * margin;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(margin, margin, edge * ratio, edge * ratio), radius * ratio),
                         QColor::fromRgbF(0, 0, 0, kShadowOpacity));
    }
    // At ratio 1 the pass radius is 4, and three passes spread the shape by 12, just the margin
    // left around it.
    const int pass = std::max(1, static_cast<int>(std::lround(kShadowBlur * ratio / 3.0)));
    for (int i = 0; i < 3; ++i) {
        boxBlurAlpha(image, pass, false);
        boxBlurAlpha(image, pass, true);
    }
    // Set after drawing and blurring, which work in device pixels; set earlier, it would make the
    // painter scale the shape again.
    image.setDevicePixelRatio(ratio);
    cache.insert(key, image);
    return image;
}

}

WelcomeIcon::WelcomeIcon(qreal size, QWidget* parent)
    : QWidget(parent), edge(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(localized("common.app_name", "Vorn", "Product name used as the app logo accessibility label"));
}

QRectF WelcomeIcon::iconRect() const
{
    return {(width() - edge) / 2, kShadowBlur / 2, edge, edge};
}

QSize WelcomeIcon::sizeHint() const
{
    // An icon of 84 asks for 96 by 102, which leaves 6 at the top and at each side and 12 below.
    const int side = static_cast<int>(std::ceil(edge + kShadowBlur));
    return {side, static_cast<int>(std::ceil(edge + kShadowBlur + kShadowDrop))};
}

void WelcomeIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF icon = iconRect();
    const QPainterPath shape = continuousRoundedRect(icon, cornerRadius());
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.drawImage(icon.topLeft() + QPointF(-kShadowBlur, -kShadowBlur + kShadowDrop), shadowImage(edge, cornerRadius(), ratio));
    // The clip comes after the shadow, which would otherwise be cut to the icon's shape.
    painter.setClipPath(shape);
    static QSvgRenderer logo(QStringLiteral(":/welcome/AppLogo.svg"));
    logo.render(&painter, icon);
}
