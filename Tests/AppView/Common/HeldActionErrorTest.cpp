// An action's error held in the frame's banner, on every screen that holds
// one, against the development server refusing the action: a Dismiss ends
// it, a new refusal shows it again (with the same text), a screen opened
// anew does not bring back what was dismissed, and a success takes it away.
// Everything is done by clicks on the shown window.
#include "AppView/OpenedAppView.h"

#include "AppView/AppViewVM.h"
#include "AppView/ContentScaffold.h"
#include "AppView/Screens/Downloads/DownloadsScreen.h"
#include "AppView/Screens/Downloads/DownloadsTaskRow.h"
#include "AppView/Screens/Models/LoadToggle.h"
#include "AppView/Screens/Models/ModelsScreen.h"
#include "AppView/Screens/Status/StatusScreen.h"
#include "Support/SyncReply.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/Components/VORNButton.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

const QString refusal = QStringLiteral("Injected fault");

void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Status: the trash button of the serving stats, then the question's Clear.
void clearSessionStats(AppView& window)
{
    auto* screen = qobject_cast<StatusScreen*>(window.scaffold()->screen());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->clearStatsButton()->isEnabled(); }, 10s));
    click(screen->clearStatsButton());
    ASSERT_TRUE(waitUntil([&] { return screen->confirmation() != nullptr; }));
    click(DestructiveConfirmation::actionButton(screen->confirmation()));
}

// Models: the load button of the library's row of m1.
void loadTheModel(AppView& window)
{
    auto* screen = qobject_cast<ModelsScreen*>(window.scaffold()->screen());
    ASSERT_NE(screen, nullptr);
    LoadToggle* toggle = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        toggle = screen->findChild<LoadToggle*>();
        return toggle && toggle->isVisible() && toggle->button() && toggle->button()->isVisible();
    }, 10s));
    click(toggle->button());
}

// Downloads: the cancel button of the running download's row.
void cancelTheDownload(AppView& window)
{
    auto* screen = qobject_cast<DownloadsScreen*>(window.scaffold()->screen());
    ASSERT_NE(screen, nullptr);
    QWidget* cancel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto* row = screen->findChild<DownloadsTaskRow*>();
        cancel = nullptr;
        for (QWidget* button : row ? row->findChildren<QWidget*>() : QList<QWidget*>())
            if (button->toolTip() == QStringLiteral("Cancel") && button->isVisible())
                cancel = button;
        return cancel != nullptr;
    }, 10s));
    click(cancel);
}

void post(ServerTestRig& rig, const QString& path, const QJsonObject& body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(rig.port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const SyncReply reply = awaitReply(network.post(request, QJsonDocument(body).toJson()));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
}

// A download that runs on while the test lasts (the rig's work is slowed right down).
void startADownload(ServerTestRig& rig)
{
    post(rig, QStringLiteral("/admin/api/hf/download"), {{"repo_id", "Qwen/Qwen3-0.6B"}, {"hf_token", ""}});
}

struct HeldScreen {
    const char* name;
    AppSection section;
    const char* refusedRequest;  // the path fault's key
    std::function<void(AppView&)> act;
    std::function<void(ServerTestRig&)> prepare = {};
};

void PrintTo(const HeldScreen& screen, std::ostream* out)
{
    *out << screen.name;
}

const HeldScreen screens[] = {
    {"status", AppSection::status, "POST /admin/api/stats/clear", clearSessionStats},
    {"models", AppSection::models, "POST /admin/api/models/m1/load", loadTheModel},
    {"downloads", AppSection::downloads, "POST /admin/api/hf/cancel/*", cancelTheDownload, startADownload},
};

void setFaults(ServerTestRig& rig, const QJsonObject& faults)
{
    post(rig, QStringLiteral("/__dev/faults"), faults);
}

void refuse(ServerTestRig& rig, const HeldScreen& screen)
{
    setFaults(rig, {{QLatin1String(screen.refusedRequest), QJsonObject {{"status", 500}}}});
}

struct Opened {
    explicit Opened(const HeldScreen& shown) : shown(shown), rig({{"VORN_DEV_WORK_SPEED", "0.0001"}})
    {
        rig.startAndWait();
        if (shown.prepare)
            shown.prepare(rig);
        view = std::make_unique<OpenedAppView>(rig);
        show(shown.section);
    }
    void show(AppSection section)
    {
        view->window.viewModel().select(section);
        QTest::qWait(1500);  // the screen's first reads settle
    }
    PinnedBanner& banner() const { return *view->window.scaffold()->pinnedBanner(); }
    bool showsRefusal() const { return banner().isVisible() && banner().shownErrors().size() == 1; }
    // The action, clicked, and its request answered.
    void act(int answeredBefore)
    {
        shown.act(view->window);
        const QStringList request = QString::fromLatin1(shown.refusedRequest).split(u' ');
        ASSERT_TRUE(waitUntil([&] { return requests(request[0], request[1]) > answeredBefore; }, 10s));
        QTest::qWait(300);  // the reply reaches the screen
    }
    int requests(const QString& method, const QString& path)
    {
        int count = 0;
        for (const QByteArray& line :
             TestFiles::readText(rig.home.file(QStringLiteral("requests.jsonl"))).split('\n')) {
            const QJsonObject r = QJsonDocument::fromJson(line).object();
            const QString seen = r.value("path").toString();
            const bool matches = path.endsWith(u'*') ? seen.startsWith(path.chopped(1)) : seen == path;
            count += r.value("method") == method && matches;
        }
        return count;
    }
    void dismiss()
    {
        auto* button = banner().findChild<VORNButton*>(QStringLiteral("messageDismiss"));
        click(button);
        ASSERT_TRUE(waitUntil([&] { return banner().shownErrors().isEmpty(); }));
    }

    const HeldScreen& shown;
    ServerTestRig rig;
    std::unique_ptr<OpenedAppView> view;
};

class HeldActionError : public testing::TestWithParam<HeldScreen> {};

}

TEST_P(HeldActionError, ARefusalAfterADismissShowsAgain)
{
    Opened opened(GetParam());
    refuse(opened.rig, GetParam());
    opened.act(0);
    ASSERT_TRUE(waitUntil([&] { return opened.showsRefusal(); }));
    EXPECT_TRUE(opened.banner().shownErrors().first().contains(refusal));
    opened.dismiss();

    opened.act(1);
    EXPECT_TRUE(waitUntil([&] { return opened.showsRefusal(); })) << "the second refusal shows nothing";
    for (const Appearance::Scheme scheme : bothSchemes) {
        const SchemePass pass(scheme);
        const QString file = QStringLiteral("held-error-%1-%2").arg(QLatin1String(GetParam().name), pass.name);
        renderWindow(opened.view->window, file);
    }
}

TEST_P(HeldActionError, ADismissedErrorStaysAwayWhenTheScreenIsOpenedAgain)
{
    Opened opened(GetParam());
    refuse(opened.rig, GetParam());
    opened.act(0);
    ASSERT_TRUE(waitUntil([&] { return opened.showsRefusal(); }));
    opened.dismiss();

    opened.show(AppSection::appearance);
    opened.show(GetParam().section);
    QTest::qWait(2500);  // a poll or two of the screen
    EXPECT_TRUE(opened.banner().shownErrors().isEmpty()) << "the dismissed error came back";
    EXPECT_FALSE(opened.banner().isVisible());
}

TEST_P(HeldActionError, ASuccessTakesTheErrorAway)
{
    Opened opened(GetParam());
    refuse(opened.rig, GetParam());
    opened.act(0);
    ASSERT_TRUE(waitUntil([&] { return opened.showsRefusal(); }));

    setFaults(opened.rig, {});
    opened.act(1);
    EXPECT_TRUE(waitUntil([&] { return opened.banner().shownErrors().isEmpty(); })) << "the error outlived a success";
}

INSTANTIATE_TEST_SUITE_P(EveryScreenWithAHeldError, HeldActionError, testing::ValuesIn(screens),
                         [](const testing::TestParamInfo<HeldScreen>& info) { return std::string(info.param.name); });
