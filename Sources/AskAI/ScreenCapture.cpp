#include "AskAI/ScreenCapture.h"

#include "AskAI/OwnWindowsHidden.h"
#include "AskAI/ScreenCaptureError.h"
#include "AskAI/X11Keyboard.h"
#include "Shared/Log.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Long enough for the compositor or X server to repaint what our windows covered.
constexpr auto kHiddenFrame = 80ms;

QScreen* screenUnderPointer()
{
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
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
    QPixmap shot;
    {
        OwnWindowsHidden hidden;
        if (hidden.hidAny()) {
            auto frame = QCoro::sleepFor(kHiddenFrame);
            co_await frame;
        }
        if (!screen)
            throw ScreenCaptureError(ScreenCaptureError::Case::noDisplay);
        shot = screen->grabWindow(0);
        hidden.restore();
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
