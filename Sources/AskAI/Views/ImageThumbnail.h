#pragma once

#include "AskAI/AskAIImage.h"

#include <QWidget>

// An attached image's thumbnail, cropped to fill a square (centred, aspect kept,
// never letterboxed), with rounded corners and a hairline border.
class ImageThumbnail : public QWidget {
    Q_OBJECT
public:
    ImageThumbnail(const AskAIImage& image, qreal side, QWidget* parent = nullptr);

    const AskAIImage& image() const { return shown; }
    // The part of a bitmap of `size` that fills a square: its centred square.
    static QRectF cropOf(QSizeF size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AskAIImage shown;
    qreal side;
};
