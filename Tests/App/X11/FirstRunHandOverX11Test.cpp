// A later start while a first run still asks its shell-path question: the
// question, then the first-run window, are the only windows the application
// shows; the main window of an unconfigured application never opens, neither
// for a window request nor for an assistant that is off.
#include "../AppShellHarness.h"

#include "App/X11/X11Properties.h"
#include "Support/BlankImage.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// The whole screen for review, once `window` has painted its content.
bool screenshotOnceDrawn(uint32_t window, const QString& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!waitUntil([&] { return inkOf(screen->grabWindow(window).toImage()) > 0.01; }, 10s))
        return false;
    QDir().mkpath(QStringLiteral(VORN_APP_RENDER_DIR));
    return screen->grabWindow(0).save(QDir(QStringLiteral(VORN_APP_RENDER_DIR)).filePath(name));
}

bool asksAI(const LaterStartRow& row)
{
    return row.argument && QLatin1String(row.argument) == QLatin1String("--ask");
}

class FirstRunHandOverX11 : public ::testing::TestWithParam<LaterStartRow> {};

}

TEST_P(FirstRunHandOverX11, ALaterStartDuringTheShellPathQuestionLeavesOnlyTheFirstRunWindow)
{
    ShellHome home(false);
    QFile::remove(QDir(home.support()).filePath(QStringLiteral("cli-path-prefs.json")));
    home.home.setEnv("QT_QPA_PLATFORM", QByteArray("xcb"));
    Vorn vorn;
    const qint64 pid = vorn.process.processId();
    TitlesSeen titles([pid] { return X11Properties::clientTitles(pid); });
    uint32_t question = 0;
    ASSERT_TRUE(waitUntil([&] {
        titles.now();
        return (question = X11Properties::clientTitled(pid, QStringLiteral("Vorn"))) != 0;
    }, 20s)) << "the shell-path question did not show: " << vorn.log().toStdString();

    EXPECT_EQ(startLater(argumentsOf(GetParam())), 0);
    // The request is carried out once the later start has gone: the question
    // is answered only after that (or after a main window it opened is listed).
    ASSERT_TRUE(waitUntil([&] {
        return vorn.log().contains(QStringLiteral("waits until the launch has chosen it")) || titles.now().size() > 1;
    }, 15s)) << vorn.log().toStdString();
    if (asksAI(GetParam())) {
        EXPECT_TRUE(screenshotOnceDrawn(question, QStringLiteral("openbox-first-run-ask-question.png")));
    }
    X11Properties::sendDeleteWindow(question);

    ASSERT_TRUE(waitUntil([&] { return titles.now().contains(QStringLiteral("Welcome to Vorn")); }, 20s))
        << titles.all().join(QStringLiteral(", ")).toStdString() << vorn.log().toStdString();
    EXPECT_EQ(titles.now().join(QStringLiteral(", ")).toStdString(), "Welcome to Vorn") << vorn.log().toStdString();
    EXPECT_EQ(titles.all().join(QStringLiteral(", ")).toStdString(), "Vorn, Welcome to Vorn")
        << "a window other than the question and the first-run window showed";
    if (asksAI(GetParam())) {
        EXPECT_TRUE(screenshotOnceDrawn(X11Properties::clientTitled(pid, QStringLiteral("Welcome to Vorn")),
                                        QStringLiteral("openbox-first-run-ask-wizard.png")));
    }
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

INSTANTIATE_TEST_SUITE_P(LaterStarts, FirstRunHandOverX11, ::testing::ValuesIn(kLaterStartRows),
                         [](const auto& info) { return std::string(info.param.name); });
