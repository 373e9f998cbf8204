#include "AskAI/CompositorWatch.h"
#include "AskAI/ScreenCapture.h"
#include "AskAI/X11PanelWindow.h"
#include "AskAI/Views/FloatingPanel.h"
#include "Shared/VornError.h"

#include "Support/RunTask.h"
#include "Support/X11/CountingClient.h"
#include "Support/X11/StandInCompositor.h"
#include "Support/X11/X11Input.h"

#include <QCoreApplication>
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

// A compositing manager on the test's desktop while the row runs.
class Compositor {
public:
    // An empty command: none runs.
    explicit Compositor(const QStringList& command)
    {
        if (command.isEmpty())
            return;
        m_process.emplace();
        m_process->start(command.first(), command.mid(1));
    }
    ~Compositor()
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process->waitForFinished();
        waitUntil([] { return !CompositorWatch::instance().isRunning(); }, 10s);
    }
    // Whether the screen's compositing-manager selection is owned as the row asks.
    bool ready() const
    {
        const bool wanted = m_process.has_value();
        return waitUntil([&] { return CompositorWatch::instance().isRunning() == wanted; }, 10s);
    }

private:
    std::optional<QProcess> m_process;
};

struct CompositorRow {
    const char* name;
    QStringList command;
};

class ScreenCaptureUnderCompositor : public testing::TestWithParam<CompositorRow> {};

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

// Whether the window is without an opacity of its own, as Qt leaves a window at full opacity.
bool hasNoOpacitySet(const QWidget& window)
{
    QProcess opacity;
    opacity.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                            QStringLiteral("_NET_WM_WINDOW_OPACITY")});
    opacity.waitForFinished();
    return opacity.readAllStandardOutput().contains("not found");
}

// Our window of one colour over another application's window, while the user
// types into ours: no pixel of ours is in any picture, whichever compositor
// paints the screen, and the other application gets neither a key nor the focus.
TEST_P(ScreenCaptureUnderCompositor, LeavesOurWindowOutAndTheKeyboardWithIt)
{
    Compositor compositor(GetParam().command);
    ASSERT_TRUE(compositor.ready());
    CountingClient other;
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.tookTheKeyboard()) << "the other application had the keyboard";
    TypedPanel ours;
    fillWithOurColour(ours.window);
    ours.window.setGeometry(200, 150, 520, 320);
    ASSERT_TRUE(waitUntil([&] { return ours.window.windowHandle()->isExposed(); }, 10s));
    X11PanelWindow::takeFocus(quint32(ours.window.winId()), 0);
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == ours.window.winId(); }, 10s));
    ASSERT_TRUE(waitUntil([] { return ourPixels(QGuiApplication::primaryScreen()->grabWindow(0).toImage()) > 10'000; }, 10s))
        << "our window shows on the screen";
    pause(300ms);
    other.heard();

    const QString typed(200, QLatin1Char('k'));
    TypingUser typing(typed);
    ASSERT_TRUE(typing.started());
    int captures = 0;
    while (typing.typing()) {
        const AskAIImage shot = runTask(ScreenCapture::capture(640));
        const QImage picture = QImage::fromData(shot.jpegData, "JPEG");
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(ourPixels(picture), 0) << "capture " << captures;
        const QColor under = picture.pixelColor(230, 150);
        EXPECT_TRUE(under.blue() > 170 && under.red() < 90) << "the other application's window shows: " << under.name().toStdString();
        ++captures;
        pause(40ms);
    }
    pause(500ms);

    EXPECT_GE(captures, 5);
    const QPair<int, int> heard = other.heard();
    EXPECT_EQ(heard.first, 0) << "keys that landed in the other application";
    EXPECT_EQ(heard.second, 0) << "times the other application got the keyboard";
    EXPECT_EQ(ours.field->text().toStdString(), typed.toStdString()) << "the keys that reached our window";
    EXPECT_TRUE(hasNoOpacitySet(ours.window)) << "our window has no opacity of its own again";
    EXPECT_TRUE(waitUntil([] { return ourPixels(QGuiApplication::primaryScreen()->grabWindow(0).toImage()) > 10'000; }, 5s))
        << "our window is back on the screen";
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

INSTANTIATE_TEST_SUITE_P(Compositors, ScreenCaptureUnderCompositor,
                         testing::Values(CompositorRow{"none", {}}, CompositorRow{"xcompmgr", {QStringLiteral("xcompmgr")}},
                                         CompositorRow{"picom", {QStringLiteral("picom"), QStringLiteral("--backend"),
                                                                 QStringLiteral("xrender"), QStringLiteral("--config"),
                                                                 QStringLiteral("/dev/null")}}),
                         [](const testing::TestParamInfo<CompositorRow>& row) { return std::string(row.param.name); });
}
