#include "AppView/AppServices.h"
#include "AppView/AppServicesFactories.h"
#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/HotKeyKeys.h"
#include "AskAI/Views/AskAIPanelView.h"
#include "AskAI/Views/AskAIPanelWindow.h"
#include "Config/AppConfig.h"

#include "Support/X11/X11Input.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMenu>
#include <QProcess>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const HotKeyCombo kCtrlAltA{0, HotKeyKeys::control | HotKeyKeys::option, QStringLiteral("A")};

// The app's Ask AI controller with the real shortcut and the real panel,
// against the development server, on the test's own X desktop with openbox.
class AskAIPanelX11 : public testing::Test {
protected:
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("ask-key")}};
    TempHome home;
    AskAIStore store{home.file(QStringLiteral("ask-ai.json"))};
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AskAIController> controller;

    void SetUp() override
    {
        store.update([](AskAIPrefs& prefs) {
            prefs.enabled = true;
            prefs.defaultModel = QStringLiteral("echo");
            prefs.hotKey = kCtrlAltA;
        });
        AppConfig config;
        config.basePath = home.path() + QStringLiteral("/base");
        config.port = server.port();
        config.apiKey = QStringLiteral("ask-key");
        services = std::make_unique<AppServices>(config, nullptr, AppServicesFactories{});
        controller = std::make_unique<AskAIController>(store);
        controller->setPanelFactory(&AskAIPanelWindow::make);
        controller->start(*services, [] {});
        ASSERT_FALSE(controller->hotKeyError()) << controller->hotKeyError()->toStdString();
    }

    void TearDown() override
    {
        if (controller)
            controller->shutdown();
    }

    AskAIPanelWindow* panel() const { return dynamic_cast<AskAIPanelWindow*>(controller->panel()); }

    bool panelHasKeyboard() const
    {
        AskAIPanelWindow* window = panel();
        return window && window->isVisible() && focusedWindow() == window->winId() &&
               QGuiApplication::focusWindow() == window->windowHandle();
    }

    void pressHotKey() { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+a")}); }
};

TEST_F(AskAIPanelX11, TheHotKeyGivesThePanelTheKeyboardAndAnotherWindowTakesItAway)
{
    // Another application is in front first.
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--paint"), QStringLiteral("gray")});
    ASSERT_TRUE(other.waitForReadyRead(10'000));
    ASSERT_TRUE(waitUntil([] { return focusedWindow() > 1; }, 10s));
    const quint64 front = focusedWindow();

    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s)) << "focused " << focusedWindow();
    EXPECT_TRUE(panel()->content()->isVisible());
    EXPECT_TRUE(panel()->windowFlags() & Qt::WindowStaysOnTopHint);
    QProcess desktop;
    desktop.start(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), QString::number(panel()->winId()), QStringLiteral("_NET_WM_DESKTOP")});
    desktop.waitForFinished();
    EXPECT_TRUE(desktop.readAllStandardOutput().contains("4294967295")) << "on every workspace";

    // The other application's window is clicked into: the panel goes at once.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(front)});
    ASSERT_TRUE(waitUntil([&] { return !panel()->isVisible(); }, 10s));

    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return !panel()->isVisible(); }, 10s)) << "the hot key toggles";
    other.kill();
    other.waitForFinished();
}

TEST_F(AskAIPanelX11, ATypedQuestionStreamsItsAnswerAndEscapeCloses)
{
    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("what is up")});
    ASSERT_TRUE(waitUntil([&] { return controller->draft() == QStringLiteral("what is up"); }, 10s))
        << controller->draft().toStdString();
    const int emptyHeight = panel()->height();
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
    ASSERT_TRUE(waitUntil([&] {
        const auto& turns = controller->conversation().turns();
        return !turns.isEmpty() && !turns.last().isStreaming;
    }, 30s));
    EXPECT_EQ(controller->conversation().turns().last().answer, QStringLiteral("what is up"));
    EXPECT_TRUE(controller->draft().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return panel()->height() > emptyHeight; }, 5s)) << "the panel grows with the answer";

    // Moved by the user, the panel is remembered there with its width.
    const QPoint moved(120, 90);
    panel()->move(moved);
    ASSERT_TRUE(waitUntil([&] { return store.prefs().panelPosition.has_value(); }, 5s));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return !panel()->isVisible(); }, 5s)) << "Escape with nothing running closes";
    store.flush();
    const QJsonObject saved = TestFiles::readJsonObject(home.file(QStringLiteral("ask-ai.json")));
    EXPECT_TRUE(saved.contains(QStringLiteral("panelPosition"))) << QJsonDocument(saved).toJson().toStdString();
    EXPECT_DOUBLE_EQ(saved[QStringLiteral("panelWidth")].toDouble(), 680);

    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    EXPECT_EQ(panel()->geometry().topLeft(), moved) << "the next show opens where the user left it";
}

TEST_F(AskAIPanelX11, TheDragHandlesMenuResetsTheWidthWithoutClosingThePanel)
{
    store.update([](AskAIPrefs& prefs) { prefs.panelWidth = 900; });
    pressHotKey();
    ASSERT_TRUE(waitUntil([&] { return panelHasKeyboard(); }, 10s));
    ASSERT_EQ(panel()->width(), 900);
    QWidget* handle = panel()->findChild<QWidget*>(QStringLiteral("askai.panel.drag"));
    ASSERT_TRUE(handle);
    const QPoint centre = handle->mapToGlobal(handle->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5s));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Reset Position"));
    EXPECT_TRUE(panel()->isVisible()) << "the menu does not take the panel away";
    menu->actions()[1]->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return panel()->width() == 680; }, 5s));
    EXPECT_DOUBLE_EQ(store.prefs().panelWidth, 680);
    EXPECT_TRUE(panel()->isVisible());
}

}
