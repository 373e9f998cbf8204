// A later start while a first run still asks its shell-path question: the
// question, then the first-run window, are the only windows the application
// shows; the main window of an unconfigured application never opens.
#include "../AppShellHarness.h"

#include "App/X11/X11Properties.h"

#include <gtest/gtest.h>

TEST(FirstRunHandOverX11, ALaterStartDuringTheShellPathQuestionLeavesOnlyTheFirstRunWindow)
{
    ShellHome home(false);
    QFile::remove(QDir(home.support()).filePath(QStringLiteral("cli-path-prefs.json")));
    home.home.setEnv("QT_QPA_PLATFORM", QByteArray("xcb"));
    Vorn vorn;
    const qint64 pid = vorn.process.processId();
    uint32_t question = 0;
    ASSERT_TRUE(waitUntil([&] { return (question = X11Properties::clientTitled(pid, QStringLiteral("Vorn"))) != 0; }, 20s))
        << "the shell-path question did not show: " << vorn.log().toStdString();

    EXPECT_EQ(startLater(), 0);
    // The request is carried out once the later start has gone: the question
    // is answered only after that (or after a main window it opened is listed).
    ASSERT_TRUE(waitUntil([&] {
        return vorn.log().contains(QStringLiteral("waits until the launch has chosen it")) || X11Properties::clientTitles(pid).size() > 1;
    }, 15s)) << vorn.log().toStdString();
    X11Properties::sendDeleteWindow(question);

    ASSERT_TRUE(waitUntil([&] { return X11Properties::clientTitles(pid).contains(QStringLiteral("Welcome to Vorn")); }, 20s))
        << X11Properties::clientTitles(pid).join(QStringLiteral(", ")).toStdString() << vorn.log().toStdString();
    EXPECT_EQ(X11Properties::clientTitles(pid), QStringList {QStringLiteral("Welcome to Vorn")}) << vorn.log().toStdString();
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}
