// The built application on Qt's Wayland platform under a real tiling
// compositor (sway, headless): where its windows land and how they float.
#include "../AppShellHarness.h"

#include "Support/Wayland/SwayDesktop.h"

#include <QImage>
#include <QJsonArray>
#include <QRect>

#include <gtest/gtest.h>

#include <optional>

namespace {

QRect rectOf(const QJsonObject& node, const char* key = "rect")
{
    const QJsonObject rect = node.value(QLatin1String(key)).toObject();
    return QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
                 rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt());
}

bool floats(const QJsonObject& window)
{
    return window.value(QLatin1String("type")).toString() == QLatin1String("floating_con");
}

// The window with its title bar, as sway draws it: the node's rect holds the
// content and its borders; the decoration lies above it.
QRect frameOf(const QJsonObject& window)
{
    const QRect content = rectOf(window);
    const QRect decoration = rectOf(window, "deco_rect");
    return content.adjusted(0, -decoration.height(), 0, 0);
}

// vorn on sway's display natively, with the Ask AI assistant on.
class AppOnSway : public ::testing::Test {
protected:
    explicit AppOnSway(const char* resolution = "1600x1000") : sway(resolution) {}

    void SetUp() override
    {
        if (!sway.unavailable().isEmpty())
            GTEST_SKIP() << sway.unavailable().toStdString();
        const QString runtime = home.home.file(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        home.home.setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        home.home.setEnv("DISPLAY", std::nullopt);
        home.home.setEnv("QT_QPA_PLATFORM", QByteArray("wayland"));
        home.home.setEnv("XDG_SESSION_TYPE", QByteArray("wayland"));
        home.home.setEnv("WAYLAND_DISPLAY", QFile::encodeName(sway.socket()));
        AtomicFile::write(QDir(home.support()).filePath(QStringLiteral("ask-ai.json")), R"({"enabled":true})");
        vorn.emplace();
        ASSERT_GT(vorn->runningServer(), 0) << vorn->log().toStdString();
    }

    void TearDown() override
    {
        if (vorn) {
            EXPECT_EQ(vorn->exitAfter(SIGTERM), 143) << vorn->log().toStdString();
        }
    }

    std::optional<QJsonObject> waitForWindow(const QString& title)
    {
        std::optional<QJsonObject> found;
        waitUntil([&] { return (found = sway.window(title)).has_value(); }, 20s);
        return found;
    }

    // A screenshot for review, once the window at `where` has drawn itself.
    void screenshot(const QString& name, QPoint where)
    {
        const QString path = QStringLiteral(VORN_APP_RENDER_DIR "/") + name;
        waitUntil([&] {
            const QImage shot = sway.screenshot(path) ? QImage(path) : QImage();
            return !shot.isNull() && shot.pixel(where) != shot.pixel(0, 0);
        }, 10s);
    }

    void startAgain(const QStringList& arguments)
    {
        QProcess later;
        later.start(kBin + QStringLiteral("vorn"), arguments);
        ASSERT_TRUE(later.waitForFinished(40000));
        EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    }

    SwayDesktop sway;
    ShellHome home;
    std::optional<Vorn> vorn;
};

class AppOnSmallSway : public AppOnSway {
protected:
    AppOnSmallSway() : AppOnSway("1024x600") {}
};

}

TEST_F(AppOnSway, TheAskAIPanelFloatsAtItsOwnSize)
{
    startAgain({QStringLiteral("--ask")});
    const std::optional<QJsonObject> panel = waitForWindow(QStringLiteral("Ask AI"));
    ASSERT_TRUE(panel) << vorn->log().toStdString();
    EXPECT_TRUE(floats(*panel)) << "the panel is tiled: " << QJsonDocument(*panel).toJson().toStdString();
    const QRect rect = rectOf(*panel);
    EXPECT_LT(rect.width(), 1000) << "a half-screen tile, not the panel's own width";
    EXPECT_LT(rect.height(), 400) << "a tile's height, not the panel's own";
    screenshot(QStringLiteral("sway-1600x1000-ask-panel.png"), rect.center());
}

TEST_F(AppOnSmallSway, TheMainWindowsFrameLiesInsideA600PixelOutput)
{
    startAgain({QStringLiteral("vornapp://main")});
    std::optional<QJsonObject> window = waitForWindow(QStringLiteral("Status"));
    ASSERT_TRUE(window) << vorn->log().toStdString();
    const QRect output(0, 0, 1024, 600);
    // The fit comes after the first frame: wait for it, not for a fixed time.
    waitUntil([&] { return (window = sway.window(QStringLiteral("Status"))) && output.contains(frameOf(*window)); }, 10s);
    ASSERT_TRUE(window);
    EXPECT_TRUE(output.contains(frameOf(*window)))
        << "frame " << frameOf(*window).y() << "+" << frameOf(*window).height() << ": "
        << QJsonDocument(*window).toJson().toStdString();
    screenshot(QStringLiteral("sway-1024x600-main-window.png"), frameOf(*window).center());
}
