#include "AskAI/ScreenCapture.h"

#include "Support/RunTask.h"

#include <QCoreApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class GreenWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::green); }
};

QColor centreOf(const AskAIImage& image)
{
    const QImage picture = QImage::fromData(image.jpegData, "JPEG");
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

bool isRed(QColor colour)
{
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

TEST(ScreenCaptureX11, ShowsOtherClientsButNotOurWindows)
{
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--paint"), QStringLiteral("red")});
    ASSERT_TRUE(other.waitForReadyRead(10'000));

    // Wait until the other client's window is on the screen.
    ASSERT_TRUE(waitUntil([] {
        auto capture = ScreenCapture::capture(640);
        return isRed(centreOf(runTask(std::move(capture))));
    }, 10s));

    GreenWindow ours;
    ours.showFullScreen();
    ASSERT_TRUE(waitUntil([&] { return ours.isExposed(); }));
    const AskAIImage shot = runTask(ScreenCapture::capture(640));
    EXPECT_TRUE(isRed(centreOf(shot))) << centreOf(shot).name().toStdString();
    EXPECT_TRUE(ours.isVisible()) << "our window comes back after the grab";

    const QImage picture = QImage::fromData(shot.jpegData, "JPEG");
    EXPECT_EQ(picture.size(), QSize(640, 400)) << "1280 x 800 points for 640 pixels";
    EXPECT_EQ(shot.thumbnail.size(), QSize(160, 100));

    other.kill();
    other.waitForFinished();
}

TEST(ScreenCaptureX11, OutputSizeScalesTheLongestSideAtMostTwice)
{
    const struct {
        QSize points;
        int max;
        QSize expected;
    } cases[] = {
        {{1512, 982}, 2048, {2048, 1330}},
        {{2560, 1440}, 2048, {2048, 1152}},
        {{640, 480}, 2048, {1280, 960}},
        {{1024, 768}, 2048, {2048, 1536}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenCapture::outputSize(c.points, c.max), c.expected) << c.points.width();
}

}
