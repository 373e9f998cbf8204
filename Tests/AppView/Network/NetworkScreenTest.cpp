// The Network view model and screen against the development server: only the
// changed, trimmed fields are sent; a reset fills the proxies with the server's
// defaults (never the CA bundle) and Cancel takes it back with the earlier
// error; rendered light and dark at 1x and 2x for review.
#include "AppView/AppViewFixture.h"
#include "AppView/RequestLog.h"

#include "AppView/Screens/Network/NetworkScreen.h"
#include "AppView/ViewModels/Network/NetworkScreenVM.h"
#include "AppView/ViewModels/Security/SecurityScreenVM.h"
#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Theme/Appearance.h"
#include "Theme/Components/TextInput.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

namespace {

using Field = NetworkScreenVM::Field;

// The keys here are the ones the server reports inside its network section; a save sends the same
// fields with a prefix, so no_proxy comes in and network_no_proxy goes out. None of the values is
// empty, which lets the tests tell a field that was emptied from one that was kept.
const QJsonObject serverNetwork{{"http_proxy", "http://corp-proxy:3128"},
                                {"https_proxy", "http://corp-proxy:3128"},
                                {"no_proxy", "localhost"},
                                {"ca_bundle", "/etc/ssl/corp.pem"}};

// The test framework builds a new fixture for each test, so faults, logged requests and saved
// settings don't carry over from one test to the next.
class NetworkScreenTest : public ::testing::Test {
protected:
    // The body runs after both members are built, so the server's port is known here although app
    // is declared before server. The key must equal the one in the server's options.
    NetworkScreenTest()
    {
        client().setHost(QStringLiteral("127.0.0.1"));
        client().setPort(server.port());
        client().setApiKey(QStringLiteral("network-key"));
    }

    VORNClient& client() { return app.services->client(); }

    AppViewFixture app;
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("network-key"),
                                        .settings = QJsonObject{{"network", serverNetwork}}}};
};

}

TEST_F(NetworkScreenTest, SavesOnlyTheChangedTrimmedFields)
{
    // The steps build on each other: each accepted save becomes the state that later edits are
    // compared with.
    NetworkScreenVM vm;
    runTask(vm.load(client()));
    ASSERT_FALSE(vm.lastError()) << vm.lastError()->toStdString();
    EXPECT_EQ(vm.text(Field::caBundle), QStringLiteral("/etc/ssl/corp.pem"));
    EXPECT_FALSE(vm.hasPendingChanges());

    // Blanks around a loaded value are no change and send nothing.
    vm.setText(Field::httpProxy, QStringLiteral("  http://corp-proxy:3128\t"));
    // The comparison uses the trimmed text: two leading blanks and a trailing tab around the
    // loaded address leave nothing to send.
    EXPECT_FALSE(vm.hasPendingChanges());
    server.clearRequests();
    runTask(vm.save(client()));
    EXPECT_TRUE(settingsPatches(server).isEmpty());

    vm.setText(Field::noProxy, QStringLiteral(" localhost,10.0.0.0/8 "));
    EXPECT_TRUE(vm.hasPendingChanges());
    runTask(vm.save(client()));
    // An assertion rather than an expectation, because first() on an empty list is undefined.
    ASSERT_EQ(settingsPatches(server).size(), 1);
    EXPECT_EQ(settingsPatches(server).first(), (QJsonObject{{"network_no_proxy", "localhost,10.0.0.0/8"}}));
    // Trimming applies to what is sent, not to what is shown: the field keeps its outer blanks
    // after the save and still counts as saved.
    EXPECT_EQ(vm.text(Field::noProxy), QStringLiteral(" localhost,10.0.0.0/8 "));
    EXPECT_FALSE(vm.hasPendingChanges());

    // A cleared proxy goes as an empty text; a refused save keeps it pending.
    vm.setText(Field::httpsProxy, QString());
    // A fault is keyed by method and path and stays in force until setFaults is called again, so
    // it has to be lifted before the retry below.
    server.setFaults({{"POST /admin/api/global-settings", QJsonObject{{"status", 500}}}});
    runTask(vm.save(client()));
    EXPECT_TRUE(vm.lastError());
    EXPECT_TRUE(vm.hasPendingChanges());
    server.setFaults({});
    // Clearing here leaves just the retry to compare, whatever the log holds of the refused
    // attempt.
    server.clearRequests();
    runTask(vm.save(client()));
    // The no_proxy edit is absent because its own save was accepted earlier; the cleared proxy is
    // the one difference left.
    EXPECT_EQ(settingsPatches(server), (QList<QJsonObject>{{{"network_https_proxy", ""}}}));
    EXPECT_FALSE(vm.lastError());
}

TEST_F(NetworkScreenTest, ResetFillsTheProxiesAndCancelRestoresTextAndError)
{
    NetworkScreenVM vm;
    runTask(vm.load(client()));
    // An edit followed by a refused save gives the view model both things an undo must bring back:
    // a text that differs from the server's and an error.
    vm.setText(Field::noProxy, QStringLiteral("edited"));
    server.setFaults({{"POST /admin/api/global-settings", QJsonObject{{"status", 500}}}});
    runTask(vm.save(client()));
    // Held by value, so the reset that clears the view model's error can't change what is compared
    // after the undo.
    const std::optional<QString> error = vm.lastError();
    ASSERT_TRUE(error);
    server.setFaults({});

    server.clearRequests();
    runTask(vm.resetDefaults(client()));
    EXPECT_TRUE(vm.showResetNotice());
    EXPECT_TRUE(vm.text(Field::httpProxy).isEmpty());
    EXPECT_TRUE(vm.text(Field::noProxy).isEmpty());
    // The bundle path survives the reset while the proxies are emptied.
    EXPECT_EQ(vm.text(Field::caBundle), QStringLiteral("/etc/ssl/corp.pem"));
    EXPECT_FALSE(vm.lastError());
    // Resetting reads the defaults with a GET and changes the form; nothing is stored on the
    // server until a save.
    EXPECT_TRUE(settingsPatches(server).isEmpty());
    // A second reset while the notice is up does nothing.
    runTask(vm.resetDefaults(client()));
    // The log was last cleared before the first reset, so one entry covers both calls and shows
    // that the second made no request.
    EXPECT_EQ(requestsTo(server, QStringLiteral("GET"), QStringLiteral("/admin/api/global-settings/defaults")).size(), 1);

    vm.undoReset();
    EXPECT_FALSE(vm.showResetNotice());
    EXPECT_EQ(vm.text(Field::httpProxy), QStringLiteral("http://corp-proxy:3128"));
    // Undo returns to the text as it stood just before the reset, which is "edited" and not the
    // loaded "localhost".
    EXPECT_EQ(vm.text(Field::noProxy), QStringLiteral("edited"));
    EXPECT_EQ(vm.lastError(), error);

    // OK keeps the defaults as pending changes.
    runTask(vm.resetDefaults(client()));
    vm.confirmReset();
    EXPECT_TRUE(vm.text(Field::httpProxy).isEmpty());
    // Confirming closes the way back but doesn't save: the empty proxy still differs from the
    // stored address.
    EXPECT_TRUE(vm.hasPendingChanges());
}

// The four proxy texts are required: a reply without one is no settings at
// all, for every screen that reads the global settings.
TEST_F(NetworkScreenTest, ANetworkSectionMissingAFieldFailsTheWholeRead)
{
    // This section is sent unchanged in both halves of the test, so the accepted second reply
    // shows that ca_bundle alone caused the first failure.
    const QJsonObject serverSection{{"host", "127.0.0.1"}, {"port", 8000}, {"log_level", "info"}, {"server_aliases", QJsonArray{}}};
    QJsonObject incomplete = serverNetwork;
    incomplete.remove(QStringLiteral("ca_bundle"));
    // A fault with status 200 and a body acts as a prepared reply: the request succeeds and the
    // failure has to come from reading its content.
    server.setFaults({{"GET /admin/api/global-settings",
                        QJsonObject{{"status", 200}, {"body", QJsonObject{{"server", serverSection}, {"network", incomplete}}}}}});
    NetworkScreenVM network;
    runTask(network.load(client()));
    ServerScreenVM serverScreen;
    runTask(serverScreen.load(client()));
    SecurityScreenVM security;
    runTask(security.load(client()));
    for (const std::optional<QString>& error : {network.lastError(), serverScreen.lastError(), security.lastError()}) {
        ASSERT_TRUE(error.has_value());
        // The error has to name the missing key, on the screens that don't show the network fields
        // as well.
        EXPECT_TRUE(error->contains(QStringLiteral("ca_bundle"))) << error->toStdString();
    }
    // The reply did hold an http_proxy, so an empty text shows that a failed read isn't applied in
    // part.
    EXPECT_TRUE(network.text(Field::httpProxy).isEmpty()) << "nothing of the reply is shown";

    // With the field back, the same reply is read.
    incomplete.insert(QStringLiteral("ca_bundle"), QString());
    // The key returns with an empty text: required means present, not filled in.
    server.setFaults({{"GET /admin/api/global-settings",
                        QJsonObject{{"status", 200}, {"body", QJsonObject{{"server", serverSection}, {"network", incomplete}}}}}});
    runTask(network.load(client()));
    EXPECT_FALSE(network.lastError());
    EXPECT_EQ(network.text(Field::httpProxy), QStringLiteral("http://corp-proxy:3128"));
}

TEST_F(NetworkScreenTest, ScreenLoadsShowsTheNoticeAndRenders)
{
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        // Declared before the screen, so the scheme is in place while the screen is built and
        // until after it is destroyed.
        Appearance appearance(look.scheme, false);
        NetworkScreen screen(*app.services);
        screen.show();
        ASSERT_TRUE(waitUntil([&] { return screen.field(Field::caBundle)->text() == QLatin1String("/etc/ssl/corp.pem"); }));
        // The text alone doesn't show that loading has ended, and the edit and the reset below
        // should start from a settled view model.
        ASSERT_TRUE(waitUntil([&] { return !screen.viewModel().isLoading(); }));
        screen.field(Field::noProxy)->field()->setFocus();
        screen.viewModel().setText(Field::noProxy, QStringLiteral("localhost,127.0.0.1,*.corp.example"));
        renderScreen(screen, QSize(720, 420), QStringLiteral("network-") + look.name);

        runTask(screen.viewModel().resetDefaults(client()));
        ASSERT_NE(screen.resetNotice(), nullptr);
        EXPECT_EQ(screen.resetNotice()->text(), QStringLiteral("Settings Reset"));
        // The notice is as wide as its message needs: no narrow column of wrapped words.
        QMessageBox* notice = screen.resetNotice();
        ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
        // Handles layout events still waiting after the notice became visible, so the label's
        // height is final when it is measured.
        QCoreApplication::processEvents();
        // This is the object name Qt itself gives to the label with a message box's informative
        // text.
        auto* message = notice->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(message, nullptr);
        // Room for three lines and 4 pixels: with a line spacing of 17 the label may be 55 high,
        // and a fourth line would go over.
        EXPECT_LE(message->height(), 3 * QFontMetrics(message->font()).lineSpacing() + 4)
            << notice->width() << "x" << notice->height();
        notice->grab().save(QStringLiteral(VORN_APPVIEW_RENDER_DIR "/reset-notice-") + look.name + QStringLiteral(".png"));
        // Rejecting the dialog has the effect of undoReset: the loaded proxy is back and the
        // notice flag is down.
        screen.resetNotice()->reject();
        EXPECT_EQ(screen.field(Field::httpProxy)->text(), QStringLiteral("http://corp-proxy:3128"));
        EXPECT_FALSE(screen.viewModel().showResetNotice());
    }
}
