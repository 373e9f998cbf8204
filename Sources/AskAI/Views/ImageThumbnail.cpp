/*
 * Paints an image's thumbnail into a fixed square: the centred crop is drawn through a rounded
 * clip, then the hairline border goes on top.
 */
#include "AskAI/Views/ImageThumbnail.h"

#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal cornerRadius = 6;

}

ImageThumbnail::ImageThumbnail(const AskAIImage& image, qreal side, QWidget* parent)
    : QWidget(parent), shown(image), side(side)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize ImageThumbnail::sizeHint() const
{
    // Rounded to whole pixels, so a side of 47.5 gives a 48 by 48 widget.
    const int whole = int(std::lround(side));
    return {whole, whole};
}

QRectF ImageThumbnail::cropOf(QSizeF size)
{
    // The shorter edge sets the square: a 300 by 200 bitmap gives a 200 square starting at x 50, y
    // 0.
    const qreal edge = std::min(size.width(), size.height());
    return {(size.width() - edge) / 2, (size.height() - edge) / 2, edge, edge};
}

void ImageThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(shape);
    // A null thumbnail is skipped, which leaves the border around an empty square.
    if (!shown.thumbnail.isNull())
        painter.drawImage(box, shown.thumbnail, cropOf(shown.thumbnail.size()));
    // Drops the clip, which would otherwise also apply to the border.
    painter.restore();
    // The border lies inside the shape: half a point in from its edge.
    painter.setPen(QPen(vornTheme().separator, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius - 0.25, cornerRadius - 0.25);
}
