#pragma once

#include "Widgets/ReleaseNotesImage.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// One remote image of release notes: a spinner while it loads, the image scaled
// to the slot's width once loaded, or a photo symbol with the alternative text
// when it cannot be shown. Only absolute http and https addresses are fetched,
// at most 10 MiB, with a time-out; anything else fails at once.
class ReleaseNotesImageView : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, loaded, failed };

    static constexpr qint64 maximumBytes = 10 * 1024 * 1024;
    static constexpr int timeoutMs = 20000;

    ReleaseNotesImageView(const ReleaseNotesImage& image, QNetworkAccessManager* network, QWidget* parent = nullptr);
    ~ReleaseNotesImageView() override;

    Phase phase() const { return current; }
    static bool isFetchable(const QUrl& url);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void phaseChanged(Phase phase);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setPhase(Phase phase);
    void finish();

    ReleaseNotesImage image;
    QImage loaded;
    Phase current = Phase::loading;
    QPointer<QNetworkReply> reply;
    QTimer* spinner;
    int spinnerAngle = 0;
};
