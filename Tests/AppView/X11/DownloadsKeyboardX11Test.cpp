// The Downloads screen of the main window walked by keyboard through the X
// server (XTest on the test's own desktop with openbox), while it polls the
// development server.
#include "AppView/AppViewFixture.h"

#include "AppView/X11/ActiveSection.h"

#include "AppView/Screens/Downloads/DownloadsHubForm.h"
#include "AppView/Screens/Downloads/DownloadsScreen.h"
#include "AppView/Screens/Downloads/DownloadsSuggestedSection.h"
#include "AppView/Screens/Downloads/DownloadsTaskSection.h"
#include "AppView/ViewModels/Downloads/DownloadsScreenVM.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class DownloadsKeyboard : public testing::Test {
protected:
    DownloadsKeyboard()
    {
        app.services->client().setHost(QStringLiteral("127.0.0.1"));
        app.services->client().setPort(server.port());
    }

    QString startTask(const QString& repo)
    {
        return runTask(client.startHFDownload(repo, QString(), std::nullopt)).task->taskId;
    }

    void setStatus(const QString& taskId, const QString& status)
    {
        QNetworkRequest request(server.url(QStringLiteral("/__dev/hub-task")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QJsonObject body{{"hub", "hf"}, {"task_id", taskId}, {"status", status}};
        ASSERT_EQ(awaitReply(nam.post(request, QJsonDocument(body).toJson())).status, 200);
    }

    DevServer server{{.env = {{QStringLiteral("VORN_DEV_WORK_SPEED"), QStringLiteral("0.01")}}}};
    QNetworkAccessManager nam;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
    AppViewFixture app;
};

QList<QWidget*> keyboardControls(QWidget* row)
{
    QList<QWidget*> found;
    for (QWidget* child : row->findChildren<QWidget*>())
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(row))
            found << child;
    return found;
}

QString nameOf(QWidget* widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->accessibleName()
                  : QStringLiteral("none");
}

}

class DownloadsKeyboardWindow : public DownloadsKeyboard {
protected:
    DownloadsScreen* open() { return openActiveSection<DownloadsScreen>(window, AppSection::downloads); }

    AppView window{*app.services};
};

// Rows that arrive while the screen is shown are walked in reading order:
// after the hub form come the running task's cancel button, then the failed
// task's Retry, model card and remove buttons.
TEST_F(DownloadsKeyboardWindow, TabWalksTheTaskRowsInReadingOrder)
{
    DownloadsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    DownloadsScreenVM& vm = screen->viewModel();
    ASSERT_TRUE(waitUntil([&] { return !vm.current().recommended.isEmpty() && !vm.recommendedLoading(); }));
    const QString running = startTask(QStringLiteral("unsloth/gemma-3-4b-it-GGUF"));
    const QString failed = startTask(QStringLiteral("mlx-community/gemma-3-4b-it-4bit"));
    setStatus(failed, QStringLiteral("failed"));
    ASSERT_TRUE(waitUntil([&] {
        return screen->activeSection()->rowFor(running) && screen->recentSection()->rowFor(failed)
               && screen->recentSection()->rowFor(failed)->isVisible();
    }));
    const QList<QWidget*> expected =
        keyboardControls(screen->activeSection()->rowFor(running)) + keyboardControls(screen->recentSection()->rowFor(failed));
    ASSERT_EQ(expected.size(), 4);  // ×; Retry, ⓘ, 🗑

    QWidget* mirror = nullptr;
    for (auto* button : screen->form(0)->findChildren<QAbstractButton*>())
        if (button->text().startsWith(QStringLiteral("Configure mirror")))
            mirror = button;
    ASSERT_NE(mirror, nullptr);
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == mirror; }));
    for (QWidget* next : expected) {
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == next; }))
            << "expected " << nameOf(next).toStdString() << ", focus on " << nameOf(QApplication::focusWidget()).toStdString();
    }
}

// A repository typed into the empty field, then Tab at once: the keys go to
// Download, the next control in reading order (it was off while the field was
// empty), and again after more is typed while its search list shows.
TEST_F(DownloadsKeyboardWindow, TabFromTheRepositoryFieldReachesDownload)
{
    DownloadsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    DownloadsHubForm* form = screen->form(0);
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == form->repoField()->field(); }));
    for (const char* typed : {"unsloth/gem", "ma-3-4b-it-GGUF"}) {
        xdotool({QStringLiteral("type"), QString::fromLatin1(typed)});
        ASSERT_TRUE(waitUntil([&] { return form->downloadButton()->isEnabled(); }));
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == form->downloadButton(); }))
            << "focus on " << nameOf(QApplication::focusWidget()).toStdString();
        xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab")});
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == form->repoField()->field(); }))
            << "focus on " << nameOf(QApplication::focusWidget()).toStdString();
        xdotool({QStringLiteral("key"), QStringLiteral("End")});
    }
}

// Space on the suggestions' Reload disables it while the list loads again;
// the keys come back to it, not to the first suggestion's model card button.
TEST_F(DownloadsKeyboardWindow, ReloadingTheSuggestionsKeepsTheKeysOnReload)
{
    DownloadsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    DownloadsScreenVM& vm = screen->viewModel();
    ASSERT_TRUE(waitUntil([&] { return !vm.current().recommended.isEmpty() && !vm.recommendedLoading(); }));
    QAbstractButton* reload = nullptr;
    for (auto* button : screen->suggestedSection()->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Reload"))
            reload = button;
    ASSERT_NE(reload, nullptr);
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == reload; }));
    bool loaded = false;
    QObject::connect(&vm, &DownloadsScreenVM::recommendedChanged, reload, [&] {
        loaded = loaded || vm.recommendedLoading();
    });
    xdotool({QStringLiteral("key"), QStringLiteral("space")});
    ASSERT_TRUE(waitUntil([&] { return loaded && !vm.recommendedLoading() && reload->isEnabled(); }));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == reload; }))
        << "focus on " << nameOf(QApplication::focusWidget()).toStdString();
}
