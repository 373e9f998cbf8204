#pragma once

#include "Widgets/ReleaseNotesImage.h"

#include <QWidget>

class QNetworkAccessManager;
class ReleaseNotesImageView;

// The images of one image paragraph in a row, top-aligned, 8 points apart,
// sharing the row's width equally.
class ReleaseNotesImageGroup : public QWidget {
    Q_OBJECT
public:
    ReleaseNotesImageGroup(const QList<ReleaseNotesImage>& images, QNetworkAccessManager* network, QWidget* parent = nullptr);

    QList<ReleaseNotesImageView*> views() const { return imageViews; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    QList<ReleaseNotesImageView*> imageViews;
};
