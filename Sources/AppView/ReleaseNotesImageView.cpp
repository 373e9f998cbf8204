/*
 * Downloads one image and paints it, or a placeholder, in a rounded frame. The constructor starts
 * the request or fails at once; finish() decodes what arrived and passes the outcome to
 * setPhase(), which stops the spinner and tells layouts and listeners. The phase drives both the
 * height and the painting, so it has to change before either is asked for again.
 */
#include "AppView/ReleaseNotesImageView.h"

#include "Net/ReplyAbort.h"
#include "Shared/FeedAddress.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

constexpr int placeholderHeight = 120;

}

ReleaseNotesImageView::ReleaseNotesImageView(const ReleaseNotesImage& image, QNetworkAccessManager* network, QWidget* parent)
    : QWidget(parent), image(image), spinner(new QTimer(this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(image.alt);
    spinner->setInterval(50);
    connect(spinner, &QTimer::timeout, this, [this] {
        spinnerAngle = (spinnerAngle + 30) % 360;
        update();
    });
    // No request and no spinner are started here, and phaseChanged is not emitted, since nobody
    // can be connected yet; a creator reads phase() instead.
    if (!isFetchable(image.url) || !network) {
        current = Phase::failed;
        return;
    }
    QNetworkRequest request(image.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(timeoutMs);
    reply = network->get(request);
    // Qt gives a total of -1 when the length is unknown, so the bytes received are checked as well
    // as the announced size.
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > maximumBytes || total > maximumBytes)
            abortReply(*reply);
    });
    // A redirect is held to the same rule as the address the notes gave.
    connect(reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (!FeedAddress::isAllowed(target))
            abortReply(*reply);
    });
    connect(reply, &QNetworkReply::finished, this, &ReleaseNotesImageView::finish);
    spinner->start();
}

ReleaseNotesImageView::~ReleaseNotesImageView()
{
    // Disconnecting first keeps a signal raised by the abort from reaching finish() while this
    // object is being destroyed.
    if (reply) {
        reply->disconnect(this);
        abortReply(*reply);
        reply->deleteLater();
    }
}

bool ReleaseNotesImageView::isFetchable(const QUrl& url)
{
    return FeedAddress::isAllowed(url);
}

void ReleaseNotesImageView::finish()
{
    // Clearing the member tells the destructor that no transfer is left to abort. deleteLater()
    // leaves the reply readable until control is back in the event loop.
    QNetworkReply* done = reply;
    reply = nullptr;
    done->deleteLater();
    if (done->error() == QNetworkReply::NoError) {
        const QByteArray data = done->readAll();
        if (data.size() <= maximumBytes && loaded.loadFromData(data)) {
            setPhase(Phase::loaded);
            return;
        }
    }
    setPhase(Phase::failed);
}

void ReleaseNotesImageView::setPhase(Phase phase)
{
    current = phase;
    spinner->stop();
    updateGeometry();
    update();
    emit phaseChanged(phase);
}

int ReleaseNotesImageView::heightForWidth(int width) const
{
    // An image of 1600 by 900 in a slot 400 wide gives 400 * 900 / 1600 = 225. A very flat image
    // could round down to 0, hence the minimum of 1.
    if (current == Phase::loaded && loaded.width() > 0)
        return qMax(1, int(qreal(width) * loaded.height() / loaded.width()));
    return placeholderHeight;
}

QSize ReleaseNotesImageView::sizeHint() const
{
    const int width = current == Phase::loaded ? loaded.width() : 240;
    return {width, heightForWidth(width)};
}

void ReleaseNotesImageView::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    painter.save();
    painter.setClipPath(shape);
    switch (current) {
    case Phase::loaded: {
        const QSizeF fitted = QSizeF(loaded.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.topLeft(), fitted), loaded);
        break;
    }
    case Phase::loading: {
        painter.fillRect(box, theme.hoverBg);
        const QRectF ring(box.center() - QPointF(10, 10), QSizeF(20, 20));
        painter.setPen(QPen(theme.textTertiary, 2.2, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, counter-clockwise; the negated start makes
        // the ring turn clockwise, and a span of 270 leaves a quarter open.
        painter.drawArc(ring, -spinnerAngle * 16, 270 * 16);
        break;
    }
    case Phase::failed: {
        painter.fillRect(box, theme.hoverBg);
        const QFont font = themeFont(11);
        const QFontMetrics metrics(font);
        const QRect textBox = rect().adjusted(12, 0, -12, 0);
        const QRect altBox = image.alt.isEmpty()
            ? QRect()
            : metrics.boundingRect(textBox, Qt::AlignHCenter | Qt::TextWordWrap, image.alt);
        // The symbol takes 24 and the gap 8. With text 30 high in a widget 120 high, the total is
        // 62, top is 29 and the text starts at 61.
        const int total = 24 + (altBox.isNull() ? 0 : 8 + altBox.height());
        const int top = (height() - total) / 2;
        SymbolIcon::paint(painter, QStringLiteral("photo"), QRectF((width() - 24) / 2.0, top, 24, 24), theme.textTertiary);
        if (!altBox.isNull()) {
            painter.setFont(font);
            painter.setPen(theme.textSecondary);
            painter.drawText(QRect(textBox.left(), top + 32, textBox.width(), altBox.height()),
                             Qt::AlignHCenter | Qt::TextWordWrap, image.alt);
        }
        break;
    }
    }
    // Dropping the clip first lets the border show its full width, as the clip would cut off its
    // outer half.
    painter.restore();
    painter.setPen(QPen(withOpacity(theme.groupBorder, 0.55), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
