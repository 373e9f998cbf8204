/*
 * Shows attached images as a row of thumbnails and reports clicks on their remove buttons by image
 * id. setImages() compares the new list with the one shown and, on a difference, rebuilds the
 * whole row. The row ends in a stretch that must stay its last item, because both the comparison
 * and the clearing count on it.
 */
#include "AskAI/Views/AskAIAttachmentStrip.h"

#include "AskAI/Views/ImageThumbnail.h"
#include "Shared/Localized.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int removeSide = 14;
constexpr int removePadding = 3;

// A white cross on a black disc at 60 % opacity, readable on any image.
class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent) : QAbstractButton(parent)
    {
        // The padding widens the clickable area beyond the disc: 14 + 2 * 3 makes a square of 20.
        setFixedSize(removeSide + 2 * removePadding, removeSide + 2 * removePadding);
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was, so typing can go on.
        setFocusPolicy(Qt::NoFocus);
        const QString help = localized("askai.attachment.remove", "Remove image", "Tooltip of an attachment's remove button");
        setToolTip(help);
        setAccessibleName(help);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(removePadding, removePadding, removeSide, removeSide);
        painter.setPen(Qt::NoPen);
        // Alpha 153 of 255 is the 60 % at rest; a pressed button darkens to 200.
        painter.setBrush(QColor(0, 0, 0, isDown() ? 200 : 153));
        painter.drawEllipse(disc);
        painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        const qreal arm = removeSide * 0.17;
        const QPointF centre = disc.center();
        painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
        painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
    }
};

}

AskAIAttachmentStrip::AskAIAttachmentStrip(QWidget* parent) : QWidget(parent), row(new QHBoxLayout(this))
{
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AskAIAttachmentStrip::setImages(const QList<AskAIImage>& images)
{
    // The extra one is the stretch. An empty list on a new strip therefore returns here.
    if (images == shown && row->count() == images.size() + 1)
        return;
    shown = images;
    while (row->count() > 1) {
        QLayoutItem* item = row->takeAt(0);
        // Takes the remove button along, as it is a child of the thumbnail. The layout item does
        // not own its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    for (qsizetype index = 0; index < images.size(); ++index) {
        auto* thumbnail = new ImageThumbnail(images[index], thumbnailSide, this);
        auto* remove = new RemoveButton(thumbnail);
        remove->move(thumbnail->width() - remove->width(), 0);
        // The id is captured rather than the index, so the signal names the image itself and not a
        // place in the list.
        const QUuid id = images[index].id;
        connect(remove, &QAbstractButton::clicked, this, [this, id] { emit removeRequested(id); });
        row->insertWidget(int(index), thumbnail, 0, Qt::AlignVCenter);
    }
    updateGeometry();
}
