#include "AskAI/ScreenCapture.h"

#include "AskAI/CompositorWatch.h"
#include "AskAI/OwnWindowPixels.h"
#include "AskAI/OwnWindowsHidden.h"
#include "AskAI/ScreenCaptureError.h"
#include "AskAI/X11Keyboard.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Long enough for the X server and the windows under ours to repaint what ours covered.
constexpr auto kHiddenFrame = 80ms;
// The screen is looked at until it no longer shows our windows, at most this long.
constexpr auto kCompositorTick = 20ms;
constexpr auto kCaptureLimit = 3s;
// Longer than a compositor's fade: picom and xcompmgr take a window from
// opaque to gone in steps of 0.03 every 10 ms, about a third of a second.
constexpr auto kFadeLength = 400ms;

// When our windows last came back under a compositor, which fades them in
// for a fade's length: taken out again meanwhile, xcompmgr finishes fading
// them in and keeps their shadow on the screen for good.
QElapsedTimer& sinceOurWindowsCameBack()
{
    static QElapsedTimer cameBack;
    return cameBack;
}

QCoro::Task<void> waitUntilTheyHaveFadedIn()
{
    const QElapsedTimer& cameBack = sinceOurWindowsCameBack();
    const qint64 fade = std::chrono::milliseconds(kFadeLength).count();
    if (cameBack.isValid() && cameBack.elapsed() < fade) {
        auto rest = QCoro::sleepFor(std::chrono::milliseconds(fade - cameBack.elapsed()));
        co_await rest;
    }
}

QScreen* screenUnderPointer()
{
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

QPoint originOf(const QScreen& screen)
{
    return (QPointF(screen.geometry().topLeft()) * screen.devicePixelRatio()).toPoint();
}

[[noreturn]] void refuseOurWindows(const char* why)
{
    qCWarning(lcAskAI) << "Vorn: screen capture refused," << why;
    throw VornError(QStringLiteral("Vorn's own windows stayed on the screen, so no screenshot was taken."));
}

bool pastTheLimit(const QElapsedTimer& waited)
{
    return waited.elapsed() >= std::chrono::milliseconds(kCaptureLimit).count();
}

// The whole screen, a while from now.
QCoro::Task<QPixmap> pictureAfter(std::chrono::milliseconds wait, QPointer<QScreen> screen)
{
    auto waiting = QCoro::sleepFor(wait);
    co_await waiting;
    if (!screen)
        throw ScreenCaptureError(ScreenCaptureError::Case::noDisplay);
    co_return screen->grabWindow(0);
}

// A compositor paints the screen when it likes: the picture is taken once it
// no longer shows any of our windows and, a fade's length later, no shadow of
// theirs is still fading out; refused if it still shows them at the end.
QCoro::Task<QPixmap> grabWhenComposited(QPointer<QScreen> screen, const OwnWindowPixels& ours)
{
    QElapsedTimer waited;
    waited.start();
    QImage earlier;  // the first picture without our windows since the last that still faded
    qint64 earlierAt = 0;
    while (true) {
        auto grabbing = pictureAfter(kCompositorTick, screen);
        QPixmap shot = co_await grabbing;
        if (shot.isNull())
            co_return shot;
        QImage picture = shot.toImage();
        if (ours.showIn(picture)) {
            earlier = QImage();
        } else if (earlier.isNull()) {
            earlier = std::move(picture);
            earlierAt = waited.elapsed();
        } else if (waited.elapsed() - earlierAt >= std::chrono::milliseconds(kFadeLength).count()) {
            if (!ours.fadingBetween(earlier, picture))
                co_return shot;
            earlier = std::move(picture);
            earlierAt = waited.elapsed();
        }
        if (pastTheLimit(waited))
            refuseOurWindows("the compositor still showed our windows");
    }
}

// Without a compositor the X server draws straight to the screen: the picture
// is taken once what lay under our windows has repainted. A window of ours
// that changes its size meanwhile (the panel grows as a turn goes on) gets
// its outline back from the window manager and shows again, so a picture
// taken while any frame had its outline, or that still shows our windows, is
// taken again with the outlines emptied anew.
QCoro::Task<QPixmap> grabWhenDrawnDirectly(QPointer<QScreen> screen, OwnWindowsHidden& hidden,
                                           const OwnWindowPixels& ours)
{
    QElapsedTimer waited;
    waited.start();
    while (true) {
        auto grabbing = pictureAfter(kHiddenFrame, screen);
        QPixmap shot = co_await grabbing;
        // Asked after the picture: only the window manager gives an outline
        // back, so frames still without one had none while it was taken.
        if (shot.isNull() || (hidden.stillAway() && !ours.showIn(shot.toImage())))
            co_return shot;
        if (pastTheLimit(waited))
            refuseOurWindows("our windows stayed on the screen");
        hidden.hideAgain();
    }
}

QByteArray png(const QPixmap& pixmap)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    return pixmap.save(&buffer, "PNG") ? data : QByteArray();
}

}

QSize ScreenCapture::outputSize(QSize points, int maxPixelSize)
{
    const int longest = std::max(points.width(), points.height());
    if (longest <= 0)
        return {};
    const double scale = std::min(double(maxPixelSize) / longest, 2.0);
    return {int(points.width() * scale), int(points.height() * scale)};
}

bool ScreenCapture::sessionAllowsCapture()
{
    // An X grab under Wayland would silently miss the user's real windows.
    return !X11Keyboard::isWaylandSession();
}

QCoro::Task<AskAIImage> ScreenCapture::capture(int maxPixelSize)
{
    if (!sessionAllowsCapture()) {
        qCWarning(lcAskAI) << "Vorn: screen capture refused, this session allows no capture";
        throw ScreenCaptureError(ScreenCaptureError::Case::permission);
    }
    QPointer<QScreen> screen = screenUnderPointer();
    if (!screen)
        throw ScreenCaptureError(ScreenCaptureError::Case::noDisplay);
    // Where a compositor blends the windows, ours go fully transparent too.
    const bool compositing = CompositorWatch::instance().isRunning();
    if (compositing) {
        auto fadingIn = waitUntilTheyHaveFadedIn();
        co_await fadingIn;
        if (!screen)
            throw ScreenCaptureError(ScreenCaptureError::Case::noDisplay);
    }
    // Every picture is checked for our windows against what they showed
    // just before they went.
    const OwnWindowPixels ours = OwnWindowPixels::take(screen->grabWindow(0).toImage(), originOf(*screen));
    QPixmap shot;
    {
        OwnWindowsHidden hidden(compositing);
        if (!hidden.hidAny()) {
            shot = screen->grabWindow(0);
        } else if (compositing) {
            auto grabbing = grabWhenComposited(screen, ours);
            shot = co_await grabbing;
        } else {
            auto grabbing = grabWhenDrawnDirectly(screen, hidden, ours);
            shot = co_await grabbing;
        }
        hidden.restore();
        if (hidden.hidAny() && compositing)
            sinceOurWindowsCameBack().start();
    }
    if (shot.isNull())
        throw ScreenCaptureError(ScreenCaptureError::Case::noDisplay);
    const QSize size = outputSize(screen->size(), maxPixelSize);
    QByteArray encoded = png(shot.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (encoded.isEmpty())
        throw ScreenCaptureError(ScreenCaptureError::Case::encoding);
    auto making = AskAIImage::make(AskAIImage::Source::bytes(std::move(encoded)), maxPixelSize);
    std::optional<AskAIImage> image = co_await making;
    if (!image)
        throw ScreenCaptureError(ScreenCaptureError::Case::encoding);
    co_return std::move(*image);
}
