// The usage history block of the Status screen against the development
// server: totals, model rows and heatmap; the off, unavailable and incomplete
// states; the poll restarted by a range change, whose old reply is dropped.
#include "AppView/AppViewFixture.h"
#include "AppView/RequestLog.h"
#include "AppView/SectionRender.h"

#include "AppView/Screens/Status/StatusUsageHeatmap.h"
#include "AppView/Screens/Status/StatusUsageHeatmapDays.h"
#include "AppView/Screens/Status/StatusUsageHistorySection.h"
#include "AppView/Screens/Status/StatusUsageHourHeader.h"
#include "AppView/Screens/Status/StatusUsageTile.h"
#include "AppView/ViewModels/Status/StatusUsageHistoryVM.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/VORNClient.h"
#include "Shared/Preferences.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QAccessible>
#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Shows = StatusUsageHistoryVM::Display;

namespace {

// Serves as the filter for the request log and, after "GET ", as the key of the prepared replies,
// so both uses have to agree on this path.
const QString usagePath = QStringLiteral("/admin/api/usage");

// The log keeps a query as an array of name and value pairs, and the first pair with the name
// wins. The marker returned at the end separates a parameter that was not sent from one sent
// empty, which would otherwise look alike.
QString queryValue(const QJsonObject& request, const QString& name)
{
    for (const QJsonValue& pair : request.value(QStringLiteral("query")).toArray()) {
        if (pair.toArray().at(0).toString() == name)
            return pair.toArray().at(1).toString();
    }
    return QStringLiteral("<absent>");
}

// A usage reply of the server's shape, for the cases the server's own
// figures do not reach.
QJsonObject reply(const QJsonArray& models, const QJsonArray& heatmap, qint64 requests = 4)
{
    // Apart from the request count the totals are fixed. With the default of 4 they agree with two
    // entries from modelEntry: 2 + 2 requests and 750 + 750 tokens.
    return {{"available", true}, {"dropped_requests", 0},
            {"totals", QJsonObject{{"requests", requests}, {"total_tokens", 1500}, {"prompt_tokens", 1000},
                                   {"completion_tokens", 500}, {"cached_tokens", 0}, {"cache_efficiency", 0.0}}},
            {"models", models}, {"heatmap", heatmap}};
}

// A null id or a missing speed leaves the key out of the object instead of sending a JSON null.
QJsonObject modelEntry(const QJsonValue& id, std::optional<double> tps)
{
    QJsonObject entry{{"requests", 2}, {"total_tokens", 750}, {"prompt_tokens", 500}, {"completion_tokens", 250},
                      {"cached_tokens", 0}, {"cache_efficiency", 0.0}};
    if (!id.isNull())
        entry.insert("model_id", id);
    if (tps)
        entry.insert("generation_tps", *tps);
    return entry;
}

// Makes count entries that share the same token list. The date is a running label padded to two
// digits, from 2026-11-01 up to 2026-11-90 for a count of 90, so use it where the number of rows
// matters and not the calendar.
QJsonArray days(int count, const QJsonArray& tokens = {})
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"date", QStringLiteral("2026-11-%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                                {"tokens", tokens}});
    return list;
}

// Connects the app's client to a development server of its own. A test fills the server with
// record or replaces its reply with serve, opens the section with shown and then waits for the
// display it expects.
class StatusUsageHistoryTest : public ::testing::Test {
protected:
    // The options are a parameter so that a derived fixture can change the server's settings
    // before it starts. The key in them must equal the one given to the client below.
    explicit StatusUsageHistoryTest(DevServer::Options options = {.apiKey = QStringLiteral("usage-key")})
        : server(options)
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        VORNClient& client = app.services->client();
        client.setHost(QStringLiteral("127.0.0.1"));
        client.setPort(server.port());
        client.setApiKey(QStringLiteral("usage-key"));
    }
    ~StatusUsageHistoryTest() override { QLocale::setDefault(QLocale::c()); }

    // Adds one finished completion to the server's history. No time is passed, and the heatmap
    // test expects the tokens in the current hour.
    void record(const QString& model, qint64 prompt, qint64 completion)
    {
        server.command(QStringLiteral("/__dev/completions"),
                       {{"model_id", model}, {"prompt_tokens", prompt}, {"completion_tokens", completion}});
    }
    // Answers GET requests for usage with this fixed body in place of the server's own figures,
    // until the faults are replaced or cleared.
    void serve(const QJsonObject& body)
    {
        server.setFaults({{QStringLiteral("GET ") + usagePath, QJsonObject{{"status", 200}, {"body", body}}}});
    }
    // Gives false when the display is not reached in time, so callers wrap it in an assertion.
    bool waitFor(StatusUsageHistorySection& section, Shows display)
    {
        return waitUntil([&] { return section.viewModel().display() == display; });
    }
    // The long default period keeps repeated polls out of the short tests. A test that changes the
    // server and expects the section to notice passes a short one, such as 100 ms.
    StatusUsageHistorySection& shown(std::chrono::milliseconds period = 15s)
    {
        // The new section is built before the assignment destroys the old one. A test that must
        // not have two at once resets the pointer first, and references from an earlier call end
        // here.
        section = std::make_unique<StatusUsageHistorySection>(*app.services, period);
        section->resize(760, 900);
        section->show();
        return *section;
    }

    AppViewFixture app;
    DevServer server;
    // Declared last so that it is destroyed first, while the server and the services it works with
    // still exist.
    std::unique_ptr<StatusUsageHistorySection> section;
};

// Starts the server with usage history switched off, so the first reply already says so. These
// options replace the default ones completely, which is why the key is repeated.
class StatusUsageHistoryOffTest : public StatusUsageHistoryTest {
protected:
    StatusUsageHistoryOffTest()
        : StatusUsageHistoryTest({.apiKey = QStringLiteral("usage-key"),
                                  .settings = {{"usage", QJsonObject{{"usage_history", false}}}}})
    {
    }
};

// Joins label, shown value and tooltip, so that one comparison covers the shortened and the exact
// number, as in "Total Tokens=1.3K/1,330".
QStringList tileTexts(const QWidget& root)
{
    QStringList texts;
    for (const StatusUsageTile* tile : root.findChildren<StatusUsageTile*>())
        texts << tile->label() + u'=' + tile->value() + u'/' + tile->toolTip();
    return texts;
}

QStringList modelRows(const QWidget& root)
{
    QStringList rows;
    for (const Row* row : root.findChildren<Row*>())
        rows << row->labelText()->text() + u'|' + row->sublabelText()->text();
    return rows;
}

}

TEST_F(StatusUsageHistoryTest, ShowsTheTotalsTheModelRowsAndTheHeatmapOfTheServersFigures)
{
    // The three records add up to 1,000 prompt and 330 output tokens, 1,330 in all. The model beta
    // is listed first with 130 tokens against 1,200, so the rows are not ordered by token count.
    record(QStringLiteral("mlx-community/alpha"), 900, 300);
    record(QStringLiteral("beta"), 40, 10);
    record(QStringLiteral("beta"), 60, 20);
    StatusUsageHistorySection& usage = shown();
    ASSERT_TRUE(waitFor(usage, Shows::data));

    EXPECT_EQ(tileTexts(*usage.body()),
              (QStringList{"Requests=3/3", "Total Tokens=1.3K/1,330", "Prompt Tokens=1K/1,000",
                           "Output Tokens=330/330", "Cached Tokens=0/0"}));
    EXPECT_EQ(modelRows(*usage.body()),
              (QStringList{"beta|Prompt 100 · output 30 · cached 0", "mlx-community/alpha|Prompt 900 · output 300 · cached 0"}));
    EXPECT_EQ(usage.viewModel().models(), (QStringList{"beta", "mlx-community/alpha"}));
    // The tiles have to follow this preference without a new reply, as nothing is waited for
    // before the check. The setting is shared, so it is removed again right after.
    Preferences::shared().setValue(QStringLiteral("VORNNumberScale"), QStringLiteral("exact"));
    EXPECT_EQ(tileTexts(*usage.body())[1], QStringLiteral("Total Tokens=1,330/1,330"));
    Preferences::shared().remove(QStringLiteral("VORNNumberScale"));
    // The "All Models" entry and the two recorded models.
    EXPECT_EQ(usage.modelPicker()->count(), 3);
    EXPECT_EQ(usage.modelPicker()->itemText(0), QStringLiteral("All Models"));
    EXPECT_FALSE(usage.notice()->isVisibleTo(&usage));

    // Today's row: the hour of the completions is the peak, fully opaque.
    auto* heatmap = usage.body()->findChild<StatusUsageHeatmap*>();
    ASSERT_NE(heatmap, nullptr);
    // A single day is one row of 17 pixels.
    EXPECT_EQ(heatmap->scrollArea()->height(), 17);
    const int hour = QDateTime::currentDateTime().time().hour();
    StatusUsageHeatmapDays* rows = heatmap->dayRows();
    EXPECT_DOUBLE_EQ(rows->opacityOf(0, hour), 1.0);
    // An hour without tokens keeps a faint 0.1. The remainder wraps hour 23 to hour 0, which is
    // still a cell of the same row.
    EXPECT_DOUBLE_EQ(rows->opacityOf(0, (hour + 1) % 24), 0.1);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Looks the label up by the middle of the cell, so the mapping from position to hour is tested
    // along with the text.
    EXPECT_EQ(rows->labelAt(rows->cellRect(0, hour).center().toPoint()),
              today + QStringLiteral(" %1:00 · 1,330 tokens").arg(hour, 2, 10, QLatin1Char('0')));

    const QList<QJsonObject> asked = requestsTo(server, QStringLiteral("GET"), usagePath);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(queryValue(asked.first(), QStringLiteral("range")), QStringLiteral("today"));
    // The model parameter must be present and empty. Had it been left out, queryValue would return
    // its marker and the comparison would fail.
    EXPECT_EQ(queryValue(asked.first(), QStringLiteral("model")), QString());
}

TEST_F(StatusUsageHistoryTest, EveryRangeOfThePickerIsAnsweredAndAModelFilterIsSent)
{
    StatusUsageHistorySection& usage = shown();
    ASSERT_TRUE(waitFor(usage, Shows::data));
    QStringList ranges;
    for (int i = 0; i < usage.rangePicker()->count(); ++i)
        ranges << usage.rangePicker()->itemText(i);
    EXPECT_EQ(ranges, (QStringList{"Today", "Yesterday", "7 Days", "30 Days", "90 Days", "This Month"}));
    // Goes through the view model's own options, so a range added there is tried against the
    // server without a change here.
    for (const auto& option : StatusUsageHistoryVM::rangeOptions()) {
        usage.viewModel().setPeriod(option.value);
        ASSERT_TRUE(waitFor(usage, Shows::data)) << option.value.toStdString();
        EXPECT_EQ(queryValue(requestsTo(server, QStringLiteral("GET"), usagePath).last(), QStringLiteral("range")),
                  option.value);
    }
    // Data was on display before this change, so the request log is what shows that the filter
    // went out.
    usage.viewModel().setModel(QStringLiteral("beta"));
    ASSERT_TRUE(waitUntil([&] {
        return queryValue(requestsTo(server, QStringLiteral("GET"), usagePath).last(), QStringLiteral("model")) == "beta";
    }));
}

TEST_F(StatusUsageHistoryOffTest, OffShowsTheOffRowWhoseButtonOpensTheServerScreenAtTheUsageSwitch)
{
    StatusUsageHistorySection& usage = shown();
    ASSERT_TRUE(waitFor(usage, Shows::off));
    EXPECT_FALSE(usage.notice()->isVisibleTo(&usage));
    VORNButton* open = usage.body()->findChild<VORNButton*>();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Open Server Settings"));

    // The anchor is in place when the section request arrives.
    std::optional<ServerAnchor> anchorAtRequest;
    // Reads the anchor inside the signal handler, which runs during the emission. Reading it after
    // the click could not tell whether it was set before or after the section request.
    QObject::connect(app.services.get(), &AppServices::requestedSectionChanged,
                     [&] { anchorAtRequest = app.services->requestedServerAnchor(); });
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(app.services->requestedSection(), AppSection::server);
    EXPECT_EQ(anchorAtRequest, ServerAnchor::usageHistory);

    // Polling goes on while off, so switching history on shows data by itself.
    section.reset();
    StatusUsageHistorySection& again = shown(100ms);
    ASSERT_TRUE(waitFor(again, Shows::off));
    // The setting is changed through the client and the section is not told, so the step from off
    // to data has to come from a later poll.
    runTask(app.services->client().updateGlobalSettings([] {
        GlobalSettingsPatch patch;
        patch.usageHistory = true;
        return patch;
    }()));
    EXPECT_TRUE(waitFor(again, Shows::data));
}

TEST_F(StatusUsageHistoryTest, AFailureShowsTheUnavailableNoticeAndKeepsTheModelPicker)
{
    // Gives the picker a model to keep. The first data reply must arrive before the failure, or
    // there would be nothing to preserve.
    record(QStringLiteral("beta"), 10, 5);
    StatusUsageHistorySection& usage = shown(100ms);
    ASSERT_TRUE(waitFor(usage, Shows::data));

    server.setFaults({{QStringLiteral("GET ") + usagePath, QJsonObject{{"status", 500}}}});
    ASSERT_TRUE(waitFor(usage, Shows::unavailable));
    EXPECT_EQ(usage.notice()->text(), QStringLiteral("Usage history is unavailable. Inference continues normally."));
    EXPECT_TRUE(usage.notice()->isVisibleTo(&usage));
    // There is no body while usage is unavailable, so code that reads it has to wait for a display
    // that has one.
    EXPECT_EQ(usage.body(), nullptr);
    EXPECT_EQ(usage.modelPicker()->count(), 2);

    // A reply that lacks a required field is a failure too; the next good one clears the notice.
    QJsonObject broken = reply({}, {});
    broken.remove(QStringLiteral("totals"));
    serve(broken);
    // The display is already unavailable, so there is no change to wait for. At 100 ms a poll, 300
    // ms leaves time for the broken reply to arrive, and accepting it would switch the display to
    // data.
    QTest::qWait(300);
    EXPECT_EQ(usage.viewModel().display(), Shows::unavailable);
    server.setFaults({});
    ASSERT_TRUE(waitFor(usage, Shows::data));
    EXPECT_FALSE(usage.notice()->isVisibleTo(&usage));
}

TEST_F(StatusUsageHistoryTest, IncompleteHistoryIsShownInFullUnderTheWarning)
{
    const QString warning =
        QStringLiteral("History may be incomplete: storage is delayed or the pending buffer overflowed.");
    record(QStringLiteral("beta"), 10, 5);
    StatusUsageHistorySection& usage = shown(100ms);
    // Two separate causes, dropped requests and unavailable storage, must lead to the same warning
    // while the figures stay on display.
    for (const QJsonObject& health : {QJsonObject{{"dropped_requests", 3}}, QJsonObject{{"available", false}}}) {
        server.command(QStringLiteral("/__dev/usage-health"), health);
        ASSERT_TRUE(waitUntil([&] { return usage.viewModel().error() == warning; }));
        EXPECT_EQ(usage.viewModel().display(), Shows::data);
        EXPECT_TRUE(usage.notice()->isVisibleTo(&usage));
        EXPECT_EQ(tileTexts(*usage.body()).first(), QStringLiteral("Requests=1/1"));
        server.command(QStringLiteral("/__dev/usage-health"), {});
        // Waiting for the warning to go away keeps the second pass from succeeding on the warning
        // of the first.
        ASSERT_TRUE(waitUntil([&] { return !usage.viewModel().error(); }));
    }
}

TEST_F(StatusUsageHistoryTest, ARangeChangeRestartsThePollAndDropsTheOldRangesReply)
{
    record(QStringLiteral("beta"), 10, 5);
    // The first request, for today, is answered late and with a failure.
    server.setFaults({{QStringLiteral("GET ") + usagePath, QJsonObject{{"delay", 1.5}, {"status", 500}, {"times", 1}}}});
    StatusUsageHistorySection& usage = shown();
    // The request for today must be on its way before the range changes, otherwise there would be
    // no old reply to drop.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(server, QStringLiteral("GET"), usagePath).size() == 1; }));
    // Sets a filter first, so that the checks below can show the range change clearing it, in the
    // view model, in the picker and in the request "7d:".
    usage.viewModel().setModel(QStringLiteral("beta"));
    usage.viewModel().setPeriod(QStringLiteral("7d"));
    EXPECT_EQ(usage.viewModel().model(), QString());  // a new range starts with All Models
    EXPECT_EQ(usage.modelPicker()->currentIndex(), 0);
    ASSERT_TRUE(waitFor(usage, Shows::data));

    // The wait outlasts the 1.5 s delay, while the default period of 15 s keeps the next poll
    // away. A late failure taken by mistake would therefore still be on display.
    QTest::qWait(2000);  // the late failure of today has arrived meanwhile
    EXPECT_EQ(usage.viewModel().display(), Shows::data);
    EXPECT_FALSE(usage.viewModel().error());
    const QList<QJsonObject> asked = requestsTo(server, QStringLiteral("GET"), usagePath);
    QStringList keys;
    for (const QJsonObject& request : asked)
        keys << queryValue(request, QStringLiteral("range")) + u':' + queryValue(request, QStringLiteral("model"));
    EXPECT_EQ(keys.first(), QStringLiteral("today:"));
    // The filter change sent a request of its own before the range changed. The test asks whether
    // it is in the log and not at which place, since the order of the later requests is not its
    // subject.
    EXPECT_TRUE(keys.contains(QStringLiteral("today:beta")));
    EXPECT_TRUE(keys.contains(QStringLiteral("7d:"))) << keys.join(u' ').toStdString();
}

TEST_F(StatusUsageHistoryTest, PollsOnlyWhileShown)
{
    StatusUsageHistorySection& usage = shown(100ms);
    // Two requests prove that polling repeats, so the silence after hiding means something.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(server, QStringLiteral("GET"), usagePath).size() >= 2; }));
    usage.hide();
    EXPECT_FALSE(usage.viewModel().isPolling());
    // Lets a request that was already under way reach the log before the count is taken. The 400
    // ms that follow would have room for about four more polls.
    QTest::qWait(150);
    const qsizetype seen = requestsTo(server, QStringLiteral("GET"), usagePath).size();
    QTest::qWait(400);
    EXPECT_EQ(requestsTo(server, QStringLiteral("GET"), usagePath).size(), seen);
}

TEST_F(StatusUsageHistoryTest, RepliesOfUnusualShapeAreDrawnAsReceived)
{
    // One day has 3 hourly values instead of 24 and the other has 25, with its largest value in
    // the surplus place.
    QJsonArray shortDay{QJsonObject{{"date", "2026-11-30"}, {"tokens", QJsonArray{0, 25, 100}}}};
    QJsonArray long_day{QJsonObject{{"date", "2026-12-01"}, {"tokens", [] {
                                        QJsonArray tokens;
                                        for (int i = 0; i < 25; ++i)
                                            tokens.append(i == 24 ? 400 : 0);
                                        return tokens;
                                    }()}}};
    serve(reply({modelEntry(QJsonValue::Null, std::nullopt), modelEntry("named", 12.34)},
                {shortDay[0], long_day[0]}, 0));
    StatusUsageHistorySection& usage = shown();
    ASSERT_TRUE(waitFor(usage, Shows::data));

    // The entry without a model id has an empty label and is not offered.
    EXPECT_EQ(modelRows(*usage.body()).first(), QStringLiteral("|Prompt 500 · output 250 · cached 0"));
    EXPECT_EQ(usage.viewModel().models(), QStringList{"named"});
    // Collects what a row shows besides its label and sublabel. A missing speed must appear as a
    // dash, and 12.34 is rounded to 12.3.
    QStringList trailing;
    for (const Row* row : usage.body()->findChildren<Row*>())
        for (const ThemeText* text : row->findChildren<ThemeText*>())
            if (text != row->labelText() && text != row->sublabelText() && !text->text().isEmpty())
                trailing << text->text();
    EXPECT_EQ(trailing, (QStringList{"750 tokens", "2 requests · — tok/s", "750 tokens", "2 requests · 12.3 tok/s"}));

    // The line is expected together with model rows and days, in a reply whose totals count 0
    // requests.
    bool emptyLine = false;
    for (const ThemeText* text : usage.body()->findChildren<ThemeText*>())
        emptyLine |= text->text() == "No recorded usage in this range. History begins after upgrading.";
    EXPECT_TRUE(emptyLine);

    // The 25th value is not drawn but is the peak; the newest day is on top.
    EXPECT_DOUBLE_EQ(usage.viewModel().peak(), 400.0);
    StatusUsageHeatmapDays* rows = usage.body()->findChild<StatusUsageHeatmapDays*>();
    // Row 1 is the older day. Its 100 tokens are 0.25 of the peak of 400, and the square root 0.5
    // goes into the scale, which gives 0.6.
    EXPECT_DOUBLE_EQ(rows->opacityOf(1, 2), 0.2 + 0.8 * 0.5);  // a quarter of the peak
    EXPECT_DOUBLE_EQ(rows->opacityOf(1, 23), 0.1);             // missing hours count as zero
    EXPECT_TRUE(rows->labelAt(rows->cellRect(0, 0).center().toPoint()).startsWith("2026-12-01 00:00"));

    // Each cell is named for assistive technology as its tooltip reads.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(rows);
    ASSERT_NE(table, nullptr);
    // Two days of 24 cells each, whatever number of values the reply held.
    ASSERT_EQ(table->childCount(), 48);
    // Children are numbered row by row: row 1, hour 2 is 24 + 2 = 26, and indexOfChild must lead
    // back to the same number.
    EXPECT_EQ(table->child(24 + 2)->text(QAccessible::Name), QStringLiteral("2026-11-30 02:00 · 100 tokens"));
    EXPECT_EQ(table->indexOfChild(table->child(24 + 2)), 26);
}

TEST(StatusUsageHistoryTexts, HeatmapScaleHeightAndTexts)
{
    // The peak does not fall below 1, so dividing by it is possible even when there are no days or
    // all hours are zero.
    EXPECT_DOUBLE_EQ(StatusUsageHistoryVM::peakOf({}), 1.0);
    EXPECT_DOUBLE_EQ(StatusUsageHistoryVM::peakOf({UsageDayDTO{"d", {0, 0}}}), 1.0);
    EXPECT_DOUBLE_EQ(StatusUsageHistoryVM::shade(100, 100), 1.0);
    // The shade is 0.2 + 0.8 times the square root of the share of the peak: 25 of 100 gives 0.6
    // and 1 of 100 gives 0.28. A straight scale would give the latter 0.208, hardly different from
    // the lowest shade.
    EXPECT_DOUBLE_EQ(StatusUsageHistoryVM::shade(25, 100), 0.6);
    EXPECT_NEAR(StatusUsageHistoryVM::shade(1, 100), 0.28, 1e-12);
    EXPECT_EQ(StatusUsageHistoryVM::heatmapHeight(0), 0);
    // Twelve rows of 17 pixels make 204. Thirteen would need 221, but the height stops at 220 and
    // the rest is reached by scrolling.
    EXPECT_EQ(StatusUsageHistoryVM::heatmapHeight(12), 204);
    EXPECT_EQ(StatusUsageHistoryVM::heatmapHeight(13), 220);
    // One entry for each of the 24 hours, with text at every third. The empty ones hold the places
    // of the hours between.
    EXPECT_EQ(StatusUsageHourHeader::texts(),
              (QStringList{"00", "", "", "03", "", "", "06", "", "", "09", "", "", "12", "", "", "15", "", "",
                           "18", "", "", "21", "", ""}));

    // German swaps the two separators, so the speed must keep its full stop while the token count
    // in the cell label follows the locale, 12.345 for 12345.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(StatusUsageHistoryVM::speed(1234.56), QStringLiteral("1234.6"));  // full stop whatever the locale
    EXPECT_EQ(StatusUsageHistoryVM::speed(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(StatusUsageHistoryVM::cellLabel("2026-12-19", 7, 12345), QStringLiteral("2026-12-19 07:00 · 12.345 tokens"));
    // This test has no fixture to put the locale back, so it does so itself.
    QLocale::setDefault(QLocale::c());
}

TEST_F(StatusUsageHistoryTest, TheDayRowsScrollBeyondTwelveDays)
{
    StatusUsageHistorySection& usage = shown(100ms);
    // The values lie around the limit: no days, the last count that fits in full, the first that
    // does not, and a long range with the same height as thirteen days.
    for (const auto& [count, height] : {std::pair{0, 0}, std::pair{12, 204}, std::pair{13, 220}, std::pair{90, 220}}) {
        serve(reply({}, days(count, QJsonArray{5})));
        ASSERT_TRUE(waitUntil([&] {
            return usage.viewModel().data() && usage.viewModel().data()->heatmap.size() == count;
        })) << count;
        // The reply's data and the widget are waited for separately, as the body may not exist
        // yet. Even with no days a heatmap is expected, with height 0.
        ASSERT_TRUE(waitUntil([&] { return usage.body() && usage.body()->findChild<StatusUsageHeatmap*>(); }));
        EXPECT_EQ(usage.body()->findChild<StatusUsageHeatmap*>()->scrollArea()->height(), height) << count;
    }
}

TEST_F(StatusUsageHistoryTest, RendersDataUnavailableAndOffInLightAndDark)
{
    QJsonArray week;
    for (int day = 0; day < 7; ++day) {
        QJsonArray tokens;
        // A formula gives uneven working hours that are the same on each run, so the pictures can
        // be compared. For day 0 at hour 8 it is 104 % 17 = 2, hence 1,800 tokens.
        for (int hour = 0; hour < 24; ++hour)
            tokens.append(hour >= 8 && hour <= 19 ? ((day * 7 + hour * 13) % 17) * 900 : 0);
        week.append(QJsonObject{{"date", QStringLiteral("2026-12-%1").arg(13 + day)}, {"tokens", tokens}});
    }
    QJsonObject full = reply({modelEntry("mlx-community/Qwen3-8B-4bit", 41.7), modelEntry("gemma-3-4b", std::nullopt)},
                             week, 184);
    // Replaces the small fixed totals of reply with large ones, so that the pictures show
    // shortened numbers. Prompt and output tokens add up to the total.
    full["totals"] = QJsonObject{{"requests", 184}, {"total_tokens", 2'481'930}, {"prompt_tokens", 2'012'400},
                                 {"completion_tokens", 469'530}, {"cached_tokens", 1'204'112}, {"cache_efficiency", 0.6}};
    QJsonObject off = reply({}, {}, 0);
    // The reply is complete in every other field, so this flag alone makes the section show its
    // off state.
    off["enabled"] = false;
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        Appearance appearance(look.scheme, false);
        serve(full);
        SectionHost host;
        // The short period lets this one section move from data to unavailable to off as the
        // server's reply changes between the pictures.
        auto& usage = host.place(new StatusUsageHistorySection(*app.services, 100ms));
        ASSERT_TRUE(waitFor(usage, Shows::data));
        host.render(760, QStringLiteral("status-usage-data-") + look.name);
        host.render(520, QStringLiteral("status-usage-narrow-") + look.name);
        server.setFaults({{QStringLiteral("GET ") + usagePath, QJsonObject{{"status", 500}}}});
        ASSERT_TRUE(waitFor(usage, Shows::unavailable));
        host.render(760, QStringLiteral("status-usage-unavailable-") + look.name);
        serve(off);
        ASSERT_TRUE(waitFor(usage, Shows::off));
        host.render(760, QStringLiteral("status-usage-off-") + look.name);
        // With its request left unanswered, a newly made section stays in the loading state long
        // enough to be drawn. The first one cannot serve for this, as it has already shown
        // replies.
        server.setFaults({{QStringLiteral("GET ") + usagePath, QJsonObject{{"stall", true}}}});
        SectionHost loading;
        auto& waiting = loading.place(new StatusUsageHistorySection(*app.services, 100ms));
        EXPECT_EQ(waiting.viewModel().display(), Shows::loading);
        loading.render(760, QStringLiteral("status-usage-loading-") + look.name);
        server.setFaults({});
    }
}
