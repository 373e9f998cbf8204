/*
 * Lays release-note images side by side and reports a row height that follows the width. Each
 * view's phase change invalidates the row's geometry, so the parent layout asks for the height
 * again once an image has loaded or failed.
 */
#include "AppView/ReleaseNotesImageGroup.h"

#include "AppView/ReleaseNotesImageView.h"

#include <QHBoxLayout>

namespace {

constexpr int spacing = 8;

}

ReleaseNotesImageGroup::ReleaseNotesImageGroup(const QList<ReleaseNotesImage>& images, QNetworkAccessManager* network,
                                               QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (const ReleaseNotesImage& image : images) {
        auto* view = new ReleaseNotesImageView(image, network);
        connect(view, &ReleaseNotesImageView::phaseChanged, this, [this] { updateGeometry(); });
        row->addWidget(view, 1, Qt::AlignTop);
        imageViews << view;
    }
}

int ReleaseNotesImageGroup::heightForWidth(int width) const
{
    if (imageViews.isEmpty())
        return 0;
    // The gaps come off before the division: three images at width 616 give (616 - 16) / 3 = 200
    // each. An empty row has returned by now, so the divisor is at least 1.
    const int slotWidth = (width - spacing * int(imageViews.size() - 1)) / int(imageViews.size());
    int tallest = 0;
    for (const ReleaseNotesImageView* view : imageViews)
        tallest = qMax(tallest, view->heightForWidth(slotWidth));
    return tallest;
}
