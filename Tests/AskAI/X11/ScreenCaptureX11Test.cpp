#include "AskAI/CompositorWatch.h"
#include "AskAI/ScreenCapture.h"
#include "AskAI/X11PanelWindow.h"
#include "AskAI/Views/FloatingPanel.h"
#include "Shared/VornError.h"

#include "Support/RunTask.h"
#include "Support/X11/CountingClient.h"
#include "Support/X11/StandInCompositor.h"
#include "Support/X11/X11Input.h"
#include "RunningCompositor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QRasterWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace std::chrono_literals;

class GreenWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::green); }
};

void pause(std::chrono::milliseconds time)
{
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= time.count(); }, time + 1s);
}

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


// The windows of ours among the managed ones, bottom of the stack first.
QList<quint32> ourStacking(const QList<const QWidget*>& ours)
{
    QList<quint32> ids;
    for (const QWidget* window : ours)
        ids << quint32(window->winId());
    QList<quint32> order;
    for (quint32 window : X11PanelWindow::stackingOrder())
        if (ids.contains(window))
            order << window;
    return order;
}

TEST(ScreenCaptureX11, OurWindowsComeBackAsTheyWereAndTheKeyboardWithThem)
{
    QWidget lower;
    lower.setWindowTitle(QStringLiteral("lower"));
    lower.resize(320, 200);
    lower.show();
    QWidget upper;
    upper.setWindowTitle(QStringLiteral("upper"));
    upper.resize(320, 200);
    upper.show();
    QWidget minimised;
    minimised.setWindowTitle(QStringLiteral("minimised"));
    minimised.resize(200, 100);
    minimised.show();
    ASSERT_TRUE(waitUntil([&] { return lower.windowHandle()->isExposed() && upper.windowHandle()->isExposed() &&
                                       minimised.windowHandle()->isExposed(); }, 10s));
    minimised.showMinimized();
    ASSERT_TRUE(waitUntil([&] { return !minimised.windowHandle()->isExposed(); }, 10s));
    // Moved and raised by the window manager, as the user's drag and click do.
    xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(lower.winId()), QStringLiteral("340"),
             QStringLiteral("207")});
    xdotool({QStringLiteral("windowraise"), QString::number(lower.winId())});
    ASSERT_TRUE(waitUntil([&] { return ourStacking({&lower, &upper}).value(1) == quint32(lower.winId()); }, 5s));
    // A floating panel of ours holds the keyboard.
    QWidget panel(nullptr, FloatingPanel::windowFlags);
    panel.resize(400, 120);
    panel.move(500, 500);
    panel.show();
    ASSERT_TRUE(waitUntil([&] { return panel.windowHandle()->isExposed(); }, 10s));
    X11PanelWindow::takeFocus(quint32(panel.winId()), 0);
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == panel.winId(); }, 10s));
    pause(300ms);

    const QRect lowerAt = lower.geometry();
    const QRect upperAt = upper.geometry();
    const QRect panelAt = panel.geometry();
    const QList<quint32> stacking = ourStacking({&lower, &upper, &panel});
    ASSERT_EQ(stacking.size(), 3);

    runTask(ScreenCapture::capture(640));
    pause(500ms);

    EXPECT_EQ(lower.geometry(), lowerAt) << "the window manager's placement is not asked for again";
    EXPECT_EQ(upper.geometry(), upperAt);
    EXPECT_EQ(panel.geometry(), panelAt);
    EXPECT_EQ(ourStacking({&lower, &upper, &panel}), stacking);
    EXPECT_TRUE(minimised.isMinimized()) << "a minimised window stays minimised";
    EXPECT_FALSE(minimised.windowHandle()->isExposed());
    EXPECT_TRUE(waitUntil([&] { return focusedWindow() == panel.winId(); }, 5s)) << "focused " << focusedWindow();
    EXPECT_EQ(QGuiApplication::focusWindow(), panel.windowHandle());
}

// A floating panel of ours with a text field the user types into, above another application's window.
struct TypedPanel {
    QWidget window{nullptr, FloatingPanel::windowFlags};
    QLineEdit* field = new QLineEdit(&window);
    TypedPanel()
    {
        (new QVBoxLayout(&window))->addWidget(field);
        window.setGeometry(300, 250, 420, 120);
        window.show();
    }
};

// Every window of ours comes back in the state it had: nothing is unmapped, so
// the window manager neither forgets a maximised or full-screen state nor
// places a window anew.
TEST(ScreenCaptureX11, EachWindowComesBackInTheStateItHad)
{
    const struct {
        const char* name;
        Qt::WindowStates state;
    } states[] = {
        {"normal", Qt::WindowNoState},
        {"maximised", Qt::WindowMaximized},
        {"full screen", Qt::WindowFullScreen},
        {"minimised", Qt::WindowMinimized},
    };
    for (const auto& row : states) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.setWindowTitle(QString::fromLatin1(row.name));
        window.setGeometry(200, 150, 920, 600);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.windowHandle()->isExposed(); }, 10s));
        window.setWindowState(row.state);
        ASSERT_TRUE(waitUntil([&] { return window.windowState() == row.state; }, 10s));
        pause(400ms);
        const QRect before = window.geometry();

        runTask(ScreenCapture::capture(640));
        pause(500ms);

        EXPECT_EQ(window.windowState(), row.state) << int(window.windowState());
        EXPECT_EQ(window.geometry(), before);
        EXPECT_EQ(window.windowHandle()->isExposed(), row.state != Qt::WindowMinimized);
    }
}

class ScreenCaptureUnderCompositor : public testing::TestWithParam<RunningCompositor::Row> {};

// The known colour of our window, and whether a pixel of the (JPEG) image is near it.
const QColor kOurColour(255, 0, 255);

bool isOurColour(QColor colour)
{
    return colour.red() > 170 && colour.blue() > 170 && colour.green() < 100;
}

int ourPixels(const QImage& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += isOurColour(picture.pixelColor(x, y)) ? 1 : 0;
    return count;
}

void fillWithOurColour(QWidget& window)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, kOurColour);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

bool hasNoPropertySet(const QWidget& window, const QString& property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()), property});
    xprop.waitForFinished();
    // Where no client ever named the property, the X server has no atom for it either.
    const QByteArray said = xprop.readAllStandardOutput();
    return said.contains("not found") || said.contains("no such atom");
}

// Whether the window is without an opacity of its own, as Qt leaves a window at full opacity.
bool hasNoOpacitySet(const QWidget& window)
{
    return hasNoPropertySet(window, QStringLiteral("_NET_WM_WINDOW_OPACITY"));
}

bool hasNoShadowSet(const QWidget& window)
{
    return hasNoPropertySet(window, QStringLiteral("_COMPTON_SHADOW"));
}

// Where a window of ours and its frame and shadow stand on the screen.
QRect shadowedFrameOf(const QWidget& window)
{
    constexpr int kShadow = 32;
    return window.frameGeometry().adjusted(-kShadow, -kShadow, kShadow, kShadow);
}

// Our windows of one colour, a framed window and a floating panel, over
// another application's window, while the user types into the panel: no pixel
// of ours is in any picture and the other application's colour is all there
// is where ours stood, whichever compositor paints the screen, with its
// shadows and fades; the other application gets neither a key nor the focus.
TEST_P(ScreenCaptureUnderCompositor, LeavesOurWindowOutAndTheKeyboardWithIt)
{
    RunningCompositor compositor(GetParam().command);
    ASSERT_TRUE(compositor.ready());
    CountingClient other;
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.tookTheKeyboard()) << "the other application had the keyboard";
    QWidget main;
    main.setWindowTitle(QStringLiteral("main"));
    fillWithOurColour(main);
    main.setGeometry(220, 190, 300, 200);
    main.show();
    TypedPanel ours;
    fillWithOurColour(ours.window);
    ours.window.setGeometry(580, 380, 260, 140);
    ASSERT_TRUE(waitUntil([&] { return ours.window.windowHandle()->isExposed() && main.windowHandle()->isExposed(); }, 10s));
    X11PanelWindow::takeFocus(quint32(ours.window.winId()), 0);
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == ours.window.winId(); }, 10s));
    ASSERT_TRUE(waitUntil([] { return ourPixels(QGuiApplication::primaryScreen()->grabWindow(0).toImage()) > 10'000; }, 10s))
        << "our windows show on the screen";
    pause(500ms);
    other.heard();

    const QString typed(1200, QLatin1Char('k'));
    TypingUser typing(typed);
    ASSERT_TRUE(typing.started());
    int captures = 0;
    while (typing.typing()) {
        const AskAIImage shot = runTask(ScreenCapture::capture(640));
        const QImage picture = QImage::fromData(shot.jpegData, "JPEG");
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(ourPixels(picture), 0) << "capture " << captures;
        const int screenWidth = QGuiApplication::primaryScreen()->size().width();
        EXPECT_EQ(CountingClient::notItsColourWithin(picture, screenWidth, shadowedFrameOf(main)), 0)
            << "under the framed window, capture " << captures;
        EXPECT_EQ(CountingClient::notItsColourWithin(picture, screenWidth, shadowedFrameOf(ours.window)), 0)
            << "under the panel, capture " << captures;
        if (HasFailure()) {
            QDir().mkpath(QStringLiteral(VORN_APPVIEW_RENDER_DIR));
            picture.save(QStringLiteral(VORN_APPVIEW_RENDER_DIR "/capture-under-%1.png").arg(QLatin1String(GetParam().name)));
            break;
        }
        ++captures;
        pause(40ms);
    }
    ASSERT_TRUE(waitUntil([&] { return !typing.typing(); }, 30s));
    pause(500ms);

    EXPECT_GE(captures, 5);
    const QPair<int, int> heard = other.heard();
    EXPECT_EQ(heard.first, 0) << "keys that landed in the other application";
    EXPECT_EQ(heard.second, 0) << "times the other application got the keyboard";
    EXPECT_EQ(ours.field->text().toStdString(), typed.toStdString()) << "the keys that reached our window";
    EXPECT_TRUE(hasNoOpacitySet(ours.window)) << "our window has no opacity of its own again";
    EXPECT_TRUE(hasNoShadowSet(ours.window)) << "nor a shadow setting";
    EXPECT_TRUE(waitUntil([] { return ourPixels(QGuiApplication::primaryScreen()->grabWindow(0).toImage()) > 10'000; }, 5s))
        << "our windows are back on the screen";
}

// A compositor that goes on painting our window after it was left out, as
// xcompmgr paints a reshaped frame's last picture (here: a selection owner
// that composites nothing, over another client of our window's colour): the
// capture is refused with its reason, and our window comes back as it was.
TEST(ScreenCaptureX11, AWindowTheScreenStillShowsIsNeverSent)
{
    // Too close to our colour to tell apart from our window, yet not the same, so the test sees which is on top.
    const QColor stalePicture(250, 0, 250);
    QProcess stale;
    stale.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--paint"), stalePicture.name()});
    ASSERT_TRUE(stale.waitForReadyRead(10'000));
    StandInCompositor compositor;
    ASSERT_TRUE(waitUntil([] { return CompositorWatch::instance().isRunning(); }, 10s));
    QWidget ours;
    fillWithOurColour(ours);
    ours.setGeometry(200, 150, 520, 320);
    ours.show();
    ASSERT_TRUE(waitUntil([&] { return ours.windowHandle()->isExposed(); }, 10s));
    const QPoint centre = ours.geometry().center();
    const auto onTop = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(centre) == kOurColour;
    };
    // On a busy machine the other client's window can map after ours and be
    // raised over it: ours is brought forward again until it shows on top.
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(ours.winId())});
        shown = waitUntil(onTop, 2s);
    }
    ASSERT_TRUE(shown) << "our window is painted on top";

    QString refusal;
    try {
        runTask(ScreenCapture::capture(640));
    } catch (const VornError& error) {
        refusal = error.description();
    }
    EXPECT_EQ(refusal.toStdString(), "Vorn's own windows stayed on the screen, so no screenshot was taken.");
    EXPECT_TRUE(ours.isVisible());
    EXPECT_TRUE(hasNoOpacitySet(ours)) << "our window has no opacity of its own again";
    stale.kill();
    stale.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Compositors, ScreenCaptureUnderCompositor, RunningCompositor::everyRow(), RunningCompositor::rowName);
}
