#pragma once

#include "AskAI/AskAIImage.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class QHBoxLayout;

// The images attached to the question being written: one 56-point thumbnail
// each, in attachment order, with a remove button over its top-right corner.
// It shows what it is given (no limit, no wrapping, no scrolling) and decides
// nothing: a click on a remove button is only reported.
//
//   strip->setImages(controller.attachments());
//   connect(strip, &AskAIAttachmentStrip::removeRequested, &controller, &AskAIController::removeAttachment);
class AskAIAttachmentStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal thumbnailSide = 56;

    explicit AskAIAttachmentStrip(QWidget* parent = nullptr);

    // Rebuilds the row when the list differs from the one shown.
    void setImages(const QList<AskAIImage>& images);
    const QList<AskAIImage>& images() const { return shown; }

signals:
    // The remove button of the image with this id was clicked.
    void removeRequested(const QUuid& id);

private:
    QHBoxLayout* row;
    QList<AskAIImage> shown;
};
