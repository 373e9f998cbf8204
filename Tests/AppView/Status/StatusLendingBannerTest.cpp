// The prefill lending banner against the development server: shown only while
// lending is active, its sentence, and Stop, whose failure keeps the banner
// and shows why.
#include "AppView/AppViewFixture.h"
#include "AppView/RequestLog.h"
#include "AppView/SectionRender.h"

#include "AppView/Screens/Status/StatusLendingBanner.h"
#include "AppView/ViewModels/Status/StatusLendingBannerVM.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Theme/Appearance.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString lendingPath = QStringLiteral("/admin/api/prefill-helper/lending");
const QString stopPath = QStringLiteral("/admin/api/prefill-helper/lending/stop");

// Leaves the caller to choose just the three values the sentence is made of, each of which may be
// absent.
PrefillLendingDTO lending(std::optional<QString> host, std::optional<QString> model, std::optional<qint64> layers)
{
    return {true, std::move(host), std::move(model), layers, std::nullopt};
}

class StatusLendingBannerTest : public ::testing::Test {
protected:
    // The members already exist when this body runs, so the client is pointed at the server's port
    // here. The key has to equal the one in the server's options.
    StatusLendingBannerTest()
    {
        VORNClient& client = app.services->client();
        client.setHost(QStringLiteral("127.0.0.1"));
        client.setPort(server.port());
        client.setApiKey(QStringLiteral("lend-key"));
        banner.resize(720, 120);
    }

    // Changes only the server's state. The banner learns of it with its next read, so tests wait
    // for the card after calling this.
    void lend()
    {
        server.command(QStringLiteral("/__dev/prefill-lending"),
                       {{"host", "studio"}, {"model", "mlx-community/Qwen3-8B-4bit"}, {"layers", 12}});
    }
    // Asks whether the card would be visible if the banner were, so the answer does not depend on
    // the banner's own window being shown.
    bool cardShown() { return banner.card()->isVisibleTo(&banner); }

    // The banner holds on to the services and is declared last, so it is destroyed before the app
    // and the server. The interval of 100 ms keeps the waits for a poll short.
    AppViewFixture app;
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("lend-key")}};
    StatusLendingBanner banner{*app.services, 100ms};
};

}

TEST(StatusLendingBannerText, NamesTheHostTheLayersAndTheModelsLastPiece)
{
    // Absent values fall back to "another computer", 0 layers and an empty model name. The model
    // is cut to its last non-empty piece, so "org/name/" gives "name". The host "%2" looks like a
    // placeholder of QString::arg: if the values were filled in one after another, a later one
    // would replace it.
    const struct {
        PrefillLendingDTO record;
        const char* expected;
    } cases[] = {
        {lending(std::nullopt, std::nullopt, std::nullopt),
         "This computer is helping another computer with prompt prefill: 0 layers of . It stops when another "
         "computer unloads the model."},
        {lending("studio", "mlx-community/Qwen3-8B", 12),
         "This computer is helping studio with prompt prefill: 12 layers of Qwen3-8B. It stops when studio unloads "
         "the model."},
        {lending("a", "hub/org/name", 1), "This computer is helping a with prompt prefill: 1 layers of name. It stops "
                                          "when a unloads the model."},
        {lending("a", "org/name/", 1), "This computer is helping a with prompt prefill: 1 layers of name. It stops "
                                       "when a unloads the model."},
        {lending("%2", "plain", 3), "This computer is helping %2 with prompt prefill: 3 layers of plain. It stops "
                                    "when %2 unloads the model."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusLendingBannerVM::text(c.record), QString::fromUtf8(c.expected));
}

TEST_F(StatusLendingBannerTest, ShowsOnlyWhileLendingIsActiveAndStopHidesIt)
{
    banner.show();
    // Waits for a second read, so that the banner has had time to act on an answer and is not
    // hidden merely because it has just opened.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(server, QStringLiteral("GET"), lendingPath).size() >= 2; }));
    EXPECT_FALSE(cardShown());
    // A hidden card must take no height, or the screen's layout would show a gap.
    EXPECT_EQ(banner.sizeHint().height(), 0);

    lend();
    ASSERT_TRUE(waitUntil([&] { return cardShown(); }));
    EXPECT_EQ(banner.sentence()->text(),
              QStringLiteral("This computer is helping studio with prompt prefill: 12 layers of Qwen3-8B-4bit. It "
                             "stops when studio unloads the model."));
    EXPECT_FALSE(banner.errorLine()->isVisibleTo(&banner));
    EXPECT_EQ(banner.stopButton()->text(), QStringLiteral("Stop"));

    QTest::mouseClick(banner.stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !cardShown(); }));
    EXPECT_EQ(requestsTo(server, QStringLiteral("POST"), stopPath).size(), 1);
    EXPECT_TRUE(banner.stopButton()->isEnabled());
    // Covers about three polls, so a later read has the chance to bring the card back if stopping
    // had not really ended the lending.
    QTest::qWait(300);
    EXPECT_FALSE(cardShown());
}

// A read sent before the Stop and answered after it says lending still runs;
// the banner stays hidden.
TEST_F(StatusLendingBannerTest, AReadSentBeforeTheStopDoesNotBringTheBannerBack)
{
    lend();
    banner.show();
    ASSERT_TRUE(waitUntil([&] { return cardShown(); }));
    // Slows the answer to a single read. Reads after it are answered at normal speed.
    server.setFaults({{QStringLiteral("GET ") + lendingPath, QJsonObject{{"trickle", 0.002}, {"times", 1}}}});
    const qsizetype readsBefore = requestsTo(server, QStringLiteral("GET"), lendingPath).size();
    // Waits until a further read has reached the server, so that it is already under way when Stop
    // is clicked.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(server, QStringLiteral("GET"), lendingPath).size() > readsBefore; }));

    QTest::mouseClick(banner.stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !cardShown(); }));
    bool cameBack = false;
    // Connected once the card is hidden, and the flag stays set, so even a short return is caught
    // that the check at the end would miss.
    QObject::connect(&banner.viewModel(), &StatusLendingBannerVM::changed,
                     [&] { cameBack = cameBack || banner.viewModel().isVisible(); });
    // The late answer has to arrive before the checks, otherwise they would pass without having
    // tested anything.
    ASSERT_TRUE(server.waitUntilAnswered());
    EXPECT_FALSE(cameBack);
    EXPECT_FALSE(cardShown());
}

TEST_F(StatusLendingBannerTest, AFailedStopKeepsTheBannerAndShowsTheError)
{
    lend();
    // The half-second delay keeps the request open long enough for the stopping state to be seen.
    // The fault has no "times", so it holds until the faults are replaced.
    server.setFaults({{QStringLiteral("POST ") + stopPath,
                       QJsonObject{{"status", 500}, {"delay", 0.5}, {"body", QJsonObject{{"detail", "helper busy"}}}}}});
    banner.show();
    ASSERT_TRUE(waitUntil([&] { return cardShown(); }));

    QTest::mouseClick(banner.stopButton(), Qt::LeftButton);
    // Checked straight after the click, with no waiting in between: the state has to change in the
    // click itself, so that a second click finds the button disabled.
    EXPECT_TRUE(banner.viewModel().isStopping());
    EXPECT_FALSE(banner.stopButton()->isEnabled());  // greyed while the request is out
    ASSERT_TRUE(waitUntil([&] { return !banner.viewModel().isStopping(); }));
    EXPECT_TRUE(cardShown());
    EXPECT_TRUE(banner.errorLine()->isVisibleTo(&banner));
    EXPECT_TRUE(banner.errorLine()->text().contains(QStringLiteral("500"))) << banner.errorLine()->text().toStdString();
    EXPECT_TRUE(banner.stopButton()->isEnabled());

    // The next poll keeps the banner (lending goes on); a retry that works hides it.
    QTest::qWait(300);
    EXPECT_TRUE(cardShown());
    server.setFaults({});
    QTest::mouseClick(banner.stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !cardShown(); }));
    // A stop that works must also clear the earlier error, or it would be there again when the
    // banner next appears.
    EXPECT_FALSE(banner.viewModel().stopError());
}

TEST_F(StatusLendingBannerTest, AFailedReadHidesTheBannerAndPollingEndsWhenHidden)
{
    lend();
    banner.show();
    ASSERT_TRUE(waitUntil([&] { return cardShown(); }));
    // A refused read counts as not lending, so the card goes away. Polling carries on, which is
    // why it returns below without the banner being shown again.
    server.setFaults({{QStringLiteral("GET ") + lendingPath, QJsonObject{{"status", 401}}}});
    ASSERT_TRUE(waitUntil([&] { return !cardShown(); }));
    server.setFaults({});
    ASSERT_TRUE(waitUntil([&] { return cardShown(); }));

    banner.hide();
    EXPECT_FALSE(banner.viewModel().isPolling());
    // A read sent just before hiding may still be on its way, so it gets time to reach the server
    // before the count is taken. The next wait spans four intervals, in which polling would have
    // raised the count.
    QTest::qWait(150);
    const qsizetype seen = requestsTo(server, QStringLiteral("GET"), lendingPath).size();
    QTest::qWait(400);
    EXPECT_EQ(requestsTo(server, QStringLiteral("GET"), lendingPath).size(), seen);
}

TEST_F(StatusLendingBannerTest, RendersInLightAndDark)
{
    // Called once for both looks: the stop requests below are made to fail, so the server goes on
    // lending.
    lend();
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        // Created before the host and its banner, so they are built under this look, and ended
        // with each pass of the loop.
        Appearance appearance(look.scheme, false);
        SectionHost host;
        auto& shown = host.place(new StatusLendingBanner(*app.services, 100ms));
        ASSERT_TRUE(waitUntil([&] { return shown.card()->isVisibleTo(&shown); }));
        host.render(720, QStringLiteral("status-lending-") + look.name);
        host.render(460, QStringLiteral("status-lending-narrow-") + look.name);
        server.setFaults({{QStringLiteral("POST ") + stopPath, QJsonObject{{"status", 503}, {"body", QJsonObject{{"detail", "Helper is busy"}}}}}});
        QTest::mouseClick(shown.stopButton(), Qt::LeftButton);
        // The error arrives with the server's answer, so rendering before this would draw the
        // banner without its error line.
        ASSERT_TRUE(waitUntil([&] { return shown.viewModel().stopError().has_value(); }));
        host.render(720, QStringLiteral("status-lending-stop-failed-") + look.name);
        // Removes the failing stop, so the next look starts without a fault in place.
        server.setFaults({});
    }
}
