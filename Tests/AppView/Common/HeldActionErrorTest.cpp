// An action's error held in the frame's banner, on every kind of screen that
// posts to it, each row one action of its screen that fails: refused by the
// development server, or a setting written to a base path that cannot be
// written. After a Dismiss the same failure from the user's next attempt
// shows again with its reason and is logged again, while the screen's polls,
// its rebuilds and a visit elsewhere do not bring it back; a success takes it
// away. Everything is done by clicks and keys on the shown window.
#include "AppView/OpenedAppView.h"

#include "AppView/AppViewVM.h"
#include "AppView/ContentScaffold.h"
#include "AppView/Screens/Downloads/DownloadsScreen.h"
#include "AppView/Screens/Downloads/DownloadsTaskRow.h"
#include "AppView/Screens/Integrations/IntegrationsMCPSection.h"
#include "AppView/Screens/Integrations/IntegrationsScreen.h"
#include "AppView/Screens/Models/LoadToggle.h"
#include "AppView/Screens/Models/ModelsScreen.h"
#include "AppView/Screens/Security/SecurityScreen.h"
#include "AppView/Screens/Server/ServerScreen.h"
#include "AppView/Screens/Server/ServerStateNotice.h"
#include "AppView/Screens/Status/StatusScreen.h"
#include "AppView/ViewModels/Network/NetworkScreenVM.h"
#include "AppView/ViewModels/Performance/PerformanceScreenVM.h"
#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Support/LogCapture.h"
#include "Support/SyncReply.h"
#include "Support/WriteFaults.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// The development server's reason for a refusal it was told to make.
const QString refusal = QStringLiteral("Injected fault");
// What a failed write of the settings names.
const QString unwritten = QStringLiteral("settings.json");

void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

template<typename Screen>
Screen* shownScreen(AppView& window)
{
    return qobject_cast<Screen*>(window.scaffold()->screen());
}

// Replaces the text of the shown field named `key` by typing `text` into it.
void typeInto(QWidget* scope, const QString& key, const QString& text)
{
    ASSERT_NE(scope, nullptr);
    TextInput* input = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (TextInput* candidate : scope->findChildren<TextInput*>())
            if (candidate->fieldKey() == key && candidate->isVisible())
                input = candidate;
        return input != nullptr;
    }, 10s)) << key.toStdString();
    QLineEdit* field = input->field();
    click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// The button clicked once it is shown and enabled.
void clickWhenEnabled(VORNButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(waitUntil([&] { return button->isVisible() && button->isEnabled(); }, 10s));
    click(button);
}

// A footer's Apply: the one shown now (a footer built anew shows its own a turn later).
VORNButton* shownApply(QWidget* scope)
{
    for (VORNButton* button : scope ? scope->findChildren<VORNButton*>() : QList<VORNButton*>())
        if (button->text() == QStringLiteral("Apply") && button->isVisible())
            return button;
    return nullptr;
}

// A form's Apply: a value is edited first when nothing waits to be applied (a
// refused Apply leaves its edit waiting, so the next attempt is Apply alone).
void applyEdit(QWidget* scope, const QString& key, const QString& text)
{
    ASSERT_NE(scope, nullptr);
    VORNButton* apply = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (apply = shownApply(scope)) != nullptr; }, 10s));
    if (!apply->isEnabled())
        typeInto(scope, key, text);
    ASSERT_TRUE(waitUntil([&] { return (apply = shownApply(scope)) && apply->isEnabled(); }, 10s));
    click(apply);
}

// Status: the trash button of the serving stats, then the question's Clear.
void clearSessionStats(AppView& window, ServerTestRig&)
{
    auto* screen = shownScreen<StatusScreen>(window);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->clearStatsButton()->isEnabled(); }, 10s));
    click(screen->clearStatsButton());
    ASSERT_TRUE(waitUntil([&] { return screen->confirmation() != nullptr; }));
    click(DestructiveConfirmation::actionButton(screen->confirmation()));
}

// Models: the load button of the library's row of m1.
void loadTheModel(AppView& window, ServerTestRig&)
{
    auto* screen = shownScreen<ModelsScreen>(window);
    ASSERT_NE(screen, nullptr);
    LoadToggle* toggle = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        toggle = screen->findChild<LoadToggle*>();
        return toggle && toggle->isVisible() && toggle->button() && toggle->button()->isVisible();
    }, 10s));
    click(toggle->button());
}

// Downloads: the cancel button of the running download's row.
void cancelTheDownload(AppView& window, ServerTestRig&)
{
    auto* screen = shownScreen<DownloadsScreen>(window);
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

// Server, running: a new default temperature, then Apply.
void applyTemperature(AppView& window, ServerTestRig&)
{
    applyEdit(shownScreen<ServerScreen>(window),
              ServerScreenVM::settingKey(&ServerScreenVM::Settings::samplingTemperatureText), QStringLiteral("0.8"));
}

// Server, stopped: the next port, then Apply.
void applyNextPort(AppView& window, ServerTestRig& rig)
{
    applyEdit(shownScreen<ServerScreen>(window), ServerScreenVM::settingKey(&ServerScreenVM::Settings::portText),
              QString::number(rig.port + 1));
}

// Server: "Automatically start server on launch" switched over (each click is a save).
void switchAutoStart(AppView& window, ServerTestRig&)
{
    auto* screen = shownScreen<ServerScreen>(window);
    ASSERT_NE(screen, nullptr);
    click(screen->autoStartSwitch());
}

// Logs: the header's Reload.
void reloadTheLog(AppView& window, ServerTestRig&)
{
    QWidget* screen = window.scaffold()->screen();
    ASSERT_NE(screen, nullptr);
    auto* reload = screen->findChild<QToolButton*>(QStringLiteral("reloadButton"));
    ASSERT_NE(reload, nullptr);
    ASSERT_TRUE(waitUntil([&] { return reload->isEnabled(); }, 10s));
    click(reload);
}

// Network: an HTTP proxy, then Apply.
void applyProxy(AppView& window, ServerTestRig&)
{
    applyEdit(window.scaffold()->screen(), NetworkScreenVM::fieldKey(NetworkScreenVM::Field::httpProxy),
              QStringLiteral("http://127.0.0.1:3128"));
}

// Performance: fewer concurrent requests, then Apply.
void applyConcurrency(AppView& window, ServerTestRig&)
{
    applyEdit(window.scaffold()->screen(), PerformanceScreenVM::fieldKey(&PerformanceWorking::maxConcurrentText),
              QStringLiteral("4"));
}

// Security: the switch that skips the key's verification (each click is a save).
void switchSkipVerification(AppView& window, ServerTestRig&)
{
    auto* screen = shownScreen<SecurityScreen>(window);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->skipVerificationSwitch()->isEnabled(); }, 10s));
    click(screen->skipVerificationSwitch());
}

// Integrations: an MCP config path, then the section's Apply.
void applyMCPPath(AppView& window, ServerTestRig& rig)
{
    auto* screen = shownScreen<IntegrationsScreen>(window);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->mcp() != nullptr; }, 10s));
    IntegrationsMCPSection* mcp = screen->mcp();
    if (!mcp->applyButton()->isEnabled()) {
        const QString path = rig.home.file(QStringLiteral("mcp.json"));
        TestFiles::writeText(path, R"({"mcpServers": {}})");
        typeInto(mcp, mcp->pathInput()->fieldKey(), path);
    }
    clickWhenEnabled(mcp->applyButton());
}

// A model's settings: the first switch of its top page (each click is saved).
void switchAModelSetting(AppView& window, ServerTestRig&)
{
    QWidget* screen = window.scaffold()->screen();
    ASSERT_NE(screen, nullptr);
    RowSwitch* toggle = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (RowSwitch* candidate : screen->findChildren<RowSwitch*>())
            if (!toggle && candidate->isVisible() && candidate->isEnabled())
                toggle = candidate;
        return toggle != nullptr;
    }, 10s));
    click(toggle);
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

// The settings file as a user who turned auto-start off left it.
void autoStartOff(ServerTestRig& rig)
{
    AppConfig config = rig.services.config();
    config.autoStartOnLaunch = false;
    config.save();
    rig.services.setConfig(config);
}

struct HeldScreen {
    const char* name;
    AppSection section;
    // The request the development server refuses (its path fault's key);
    // none: the row's write of the settings fails on the base path.
    const char* refusedRequest;
    std::function<void(AppView&, ServerTestRig&)> act;
    std::function<void(ServerTestRig&)> prepare = {};
    bool serverRunning = true;
    std::optional<QString> modelDetail = std::nullopt;
    // Long enough for the screen's polls to fail again.
    std::chrono::milliseconds polls = 2500ms;
};

void PrintTo(const HeldScreen& screen, std::ostream* out)
{
    *out << screen.name;
}

const char* const settingsUpdate = "POST /admin/api/global-settings";

const HeldScreen screens[] = {
    {"status", AppSection::status, "POST /admin/api/stats/clear", clearSessionStats},
    {"models", AppSection::models, "POST /admin/api/models/m1/load", loadTheModel},
    {"downloads", AppSection::downloads, "POST /admin/api/hf/cancel/*", cancelTheDownload, startADownload},
    {"server", AppSection::server, settingsUpdate, applyTemperature},
    {"serverAutoStartReadOnly", AppSection::server, nullptr, switchAutoStart, autoStartOff, false},
    {"serverPortReadOnly", AppSection::server, nullptr, applyNextPort, {}, false},
    {"logs", AppSection::logs, "GET /admin/api/logs", reloadTheLog, {}, true, std::nullopt, 6500ms},
    {"network", AppSection::network, settingsUpdate, applyProxy},
    {"performance", AppSection::performance, settingsUpdate, applyConcurrency},
    {"security", AppSection::security, settingsUpdate, switchSkipVerification},
    {"integrations", AppSection::integrations, settingsUpdate, applyMCPPath},
    {"modelSettings", AppSection::models, "PUT /admin/api/models/m1/settings", switchAModelSetting, {}, true,
     QStringLiteral("m1")},
};

void setFaults(ServerTestRig& rig, const QJsonObject& faults)
{
    post(rig, QStringLiteral("/__dev/faults"), faults);
}

// The base path made unwritable: read-only where this machine lets the test
// mount, else every file written past a few bytes fails (SIGXFSZ ignored).
std::unique_ptr<WriteFaults::Fault> unwritableBase(const QString& base)
{
    auto mount = std::make_unique<WriteFaults::ReadOnlyMount>(base);
    if (mount->available())
        return mount;
    return std::make_unique<WriteFaults::FileSizeLimit>();
}

struct Opened {
    explicit Opened(const HeldScreen& shown) : shown(shown), rig({{"VORN_DEV_WORK_SPEED", "0.0001"}})
    {
        if (shown.serverRunning)
            rig.startAndWait();
        if (shown.prepare)
            shown.prepare(rig);
        view = std::make_unique<OpenedAppView>(rig);
        show(shown.section);
    }
    bool failsOnDisk() const { return shown.refusedRequest == nullptr; }
    QString reason() const { return failsOnDisk() ? unwritten : refusal; }
    void show(AppSection section)
    {
        rig.services.setModelDetailID(section == shown.section ? shown.modelDetail : std::nullopt);
        view->window.viewModel().select(section);
        QTest::qWait(1500);  // the screen's first reads settle
    }
    // From now on the row's action fails.
    void refuse()
    {
        if (failsOnDisk()) {
            settingsBefore = TestFiles::readText(rig.base + QStringLiteral("/settings.json"));
            unwritable = unwritableBase(rig.base);
            unwritable->arm();
            return;
        }
        setFaults(rig, {{QLatin1String(shown.refusedRequest), QJsonObject {{"status", 500}}}});
    }
    PinnedBanner& banner() const { return *view->window.scaffold()->pinnedBanner(); }
    bool showsFailure() const
    {
        return banner().isVisible() && banner().shownErrors().size() == 1
            && banner().shownErrors().first().contains(reason());
    }
    // The action, clicked, and its request answered (a write on the disk is done at once).
    void act(int answeredBefore)
    {
        shown.act(view->window, rig);
        if (failsOnDisk()) {
            QTest::qWait(300);
            return;
        }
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
    // The log lines that recorded the failure shown.
    qsizetype loggedFailures() const
    {
        return log.linesContaining(QStringLiteral("Vorn: shown error:")).filter(reason()).size();
    }
    // The screen's own rebuilds: every part of it drawn anew in the other scheme.
    void rebuildTheScreen()
    {
        {
            const SchemePass dark(Appearance::Scheme::dark);
            QTest::qWait(300);
        }
        QTest::qWait(300);
    }

    const HeldScreen& shown;
    LogCapture log;
    ServerTestRig rig;
    std::unique_ptr<OpenedAppView> view;
    std::unique_ptr<WriteFaults::Fault> unwritable;  // goes before the rig's folders
    QByteArray settingsBefore;
};

class HeldActionError : public testing::TestWithParam<HeldScreen> {};

}

TEST_P(HeldActionError, ARefusalAfterADismissShowsAgain)
{
    Opened opened(GetParam());
    opened.refuse();
    opened.act(0);
    ASSERT_TRUE(waitUntil([&] { return opened.showsFailure(); })) << opened.banner().shownErrors().join(u'\n').toStdString();
    opened.dismiss();
    // (A text equal to the last one logged, by another screen too, is not logged twice in a row.)
    const qsizetype loggedOnce = opened.loggedFailures();

    opened.act(1);
    EXPECT_TRUE(waitUntil([&] { return opened.showsFailure(); })) << "the second failure shows nothing";
    EXPECT_TRUE(waitUntil([&] { return opened.loggedFailures() > loggedOnce; })) << "the second failure was not logged";
    if (opened.failsOnDisk()) {
        EXPECT_EQ(TestFiles::readText(opened.rig.base + QStringLiteral("/settings.json")), opened.settingsBefore);
    }
    for (const Appearance::Scheme scheme : bothSchemes) {
        const SchemePass pass(scheme);
        const QString file = QStringLiteral("held-error-%1-%2").arg(QLatin1String(GetParam().name), pass.name);
        renderWindow(opened.view->window, file);
    }
}

TEST_P(HeldActionError, ADismissedErrorStaysAwayWhenTheScreenIsOpenedAgain)
{
    Opened opened(GetParam());
    opened.refuse();
    opened.act(0);
    ASSERT_TRUE(waitUntil([&] { return opened.showsFailure(); }));
    opened.dismiss();
    const qsizetype logged = opened.loggedFailures();

    QTest::qWait(int(GetParam().polls.count()));
    opened.rebuildTheScreen();
    EXPECT_TRUE(opened.banner().shownErrors().isEmpty()) << "the dismissed error came back on the screen";
    opened.show(AppSection::appearance);
    opened.show(GetParam().section);
    QTest::qWait(int(GetParam().polls.count()));
    EXPECT_TRUE(opened.banner().shownErrors().isEmpty()) << "the dismissed error came back";
    EXPECT_FALSE(opened.banner().isVisible());
    EXPECT_EQ(opened.loggedFailures(), logged) << "a failure nobody met anew was logged again";
}

TEST_P(HeldActionError, ASuccessTakesTheErrorAway)
{
    Opened opened(GetParam());
    if (opened.failsOnDisk())
        GTEST_SKIP() << "a base path that can be written again is the settings writer's own case";
    opened.refuse();
    opened.act(0);
    ASSERT_TRUE(waitUntil([&] { return opened.showsFailure(); }));

    setFaults(opened.rig, {});
    opened.act(1);
    EXPECT_TRUE(waitUntil([&] { return opened.banner().shownErrors().isEmpty(); })) << "the error outlived a success";
}

INSTANTIATE_TEST_SUITE_P(EveryScreenWithAHeldError, HeldActionError, testing::ValuesIn(screens),
                         [](const testing::TestParamInfo<HeldScreen>& info) { return std::string(info.param.name); });

// The Server screen's first read refused: dismissing its error in the banner
// does not turn the notice that stands for the settings into "loading".
TEST(HeldReadError, ADismissedFailedReadStillSaysTheReadFailed)
{
    ServerTestRig rig({{"VORN_DEV_PATH_FAULTS", R"({"GET /admin/api/global-settings": {"status": 500}})"}});
    rig.startAndWait();
    OpenedAppView view(rig);
    view.window.viewModel().select(AppSection::server);
    PinnedBanner& banner = *view.window.scaffold()->pinnedBanner();
    ServerScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        screen = shownScreen<ServerScreen>(view.window);
        return screen && !screen->viewModel().isLoading() && banner.shownErrors().size() == 1;
    }, 10s));
    EXPECT_EQ(screen->serverStateNotice()->kind(), ServerStateNotice::Kind::failed);

    VORNButton* dismiss = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dismiss = banner.findChild<VORNButton*>(QStringLiteral("messageDismiss"));
        return dismiss && dismiss->isVisible();
    }));
    click(dismiss);
    ASSERT_TRUE(waitUntil([&] { return banner.shownErrors().isEmpty(); }));
    QTest::qWait(300);
    EXPECT_EQ(screen->serverStateNotice()->kind(), ServerStateNotice::Kind::failed) << "a dismissed failure reads as loading";
    EXPECT_TRUE(screen->serverStateNotice()->isVisible());
}
