// The logs view model against the development server: polling, the file
// selection, the selection of a row across refreshes, and failures.
#include "AppView/ViewModels/Logs/LogsScreenVM.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"

#include <QCoroTimer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString archive = QStringLiteral("archive.log");

QString archiveText(int warnings)
{
    QStringList lines{QStringLiteral("2024-03-01 10:00:00,000 - vorn.engine - INFO - Loaded model A")};
    // The seconds field is a literal 0 followed by the step number, so timestamps keep their two
    // digits for up to nine warnings, and stay before the closing DEBUG line at second 9 for up to
    // eight.
    for (int i = 0; i < warnings; ++i)
        lines << QStringLiteral("2024-03-01 10:00:0%1,000 - vorn.engine - WARNING - step %1").arg(i + 1);
    lines << QStringLiteral("2024-03-01 10:00:09,000 - vorn.engine - DEBUG - tick");
    return lines.join(u'\n') + u'\n';
}

class LogsScreenVMTest : public ::testing::Test {
protected:
    // Replaces the whole file, so a test makes the log grow by writing a longer text with the same
    // beginning. A failed ASSERT here leaves just this helper, and the calling test carries on.
    void writeArchive(const QString& text)
    {
        QDir().mkpath(logFolder());
        QFile file(logFolder() + u'/' + archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QString logFolder() const { return server.basePath() + QStringLiteral("/logs"); }

    // Counts the log fetches among the requests the server has recorded since the last
    // clearRequests(). The comparison adds 0 or 1 per request.
    int logRequests()
    {
        int count = 0;
        for (const QJsonValue& request : server.requests())
            count += request.toObject().value(QStringLiteral("path")).toString() == QLatin1String("/admin/api/logs");
        return count;
    }

    // Points the view model at the archive and waits for one polled fetch of it.
    void openArchive(LogsScreenVM& vm, const QString& text)
    {
        writeArchive(text);
        vm.setSelectedFile(archive);
        // Starting sends a fetch at once, and stopping right after it ends the polling but lets
        // that fetch land. The test then gets one answer and no later poll that could change the
        // state under it.
        vm.start(&client);
        vm.stop();
        // A fetch that failed on a fresh view model would end the loading but leave the text
        // empty, so both conditions are needed to tell that the log arrived.
        ASSERT_TRUE(waitUntil([&] { return !vm.isLoading() && !vm.logText().isEmpty(); }));
    }

    // Runs one fetch to its end, without the polling timer, and fails if it left an error. The
    // message dereferences lastError() safely because it is evaluated just when the assertion
    // fails, that is when there is an error.
    void fetched(LogsScreenVM& vm)
    {
        runTask(vm.tick());
        ASSERT_FALSE(vm.lastError()) << vm.lastError()->toStdString();
    }

    // The server has to be declared before the client: members are built in declaration order, and
    // the client's initialiser reads the server's port.
    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
};

}

TEST_F(LogsScreenVMTest, PollingFetchesAtOnceFillsTheCurrentFileAndStopsOnStop)
{
    LogsScreenVM vm(20ms);
    EXPECT_EQ(vm.subtitle(), QString());
    vm.start(&client);
    ASSERT_TRUE(waitUntil([&] { return !vm.logText().isEmpty() && !vm.isLoading(); }));
    EXPECT_EQ(vm.selectedFile(), QStringLiteral("server.log"));
    EXPECT_TRUE(vm.availableFiles().contains(QStringLiteral("server.log")));
    EXPECT_GT(vm.totalLines(), 0);
    EXPECT_EQ(vm.subtitle(), QStringLiteral("Lines: %1").arg(vm.totalLines()));
    EXPECT_FALSE(vm.rows().isEmpty());
    // The first request comes from start() itself, so it takes further ones to show that the timer
    // repeats.
    ASSERT_TRUE(waitUntil([&] { return logRequests() >= 3; }));

    vm.stop();
    EXPECT_FALSE(vm.isPolling());
    // A fetch still under way at stop() must end before the requests are cleared, or it could be
    // counted as one sent after the stop.
    ASSERT_TRUE(waitUntil([&] { return !vm.isLoading(); }));
    server.clearRequests();
    QEventLoop loop;
    // Keeps the event loop running for 200 ms, about ten of the 20 ms intervals, so a timer that
    // was still alive would get to fire.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(logRequests(), 0);
}

TEST_F(LogsScreenVMTest, WithoutAClientATickChangesNothing)
{
    LogsScreenVM vm;
    int notifications = 0;
    // Counting the signal also catches a loading state that goes on and off again within the tick,
    // which a look at isLoading() afterwards would miss.
    QObject::connect(&vm, &LogsScreenVM::isLoadingChanged, [&] { ++notifications; });
    runTask(vm.tick());
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(vm.logText(), QString());
    EXPECT_EQ(vm.emptyMessage(), QStringLiteral("No log entries."));
}

TEST_F(LogsScreenVMTest, SelectionSurvivesARefreshWhileItsEntryStillHeadsARow)
{
    LogsScreenVM vm;
    openArchive(vm, archiveText(2));
    ASSERT_EQ(vm.rows().size(), 4);
    // Row 1 is the "step 1" warning. Its id is its zero-based line number in the file, which is
    // why 1 is expected again after the refresh.
    vm.setSelectedRowID(vm.rows()[1].id());

    // The file grows: the selected warning keeps its absolute line number.
    writeArchive(archiveText(3));
    fetched(vm);
    EXPECT_EQ(vm.rows().size(), 5);
    EXPECT_EQ(vm.selectedRowID(), 1);

    // A level change always closes the card, even when the row stays shown.
    vm.setMinLevel(LogLevel::warning);
    EXPECT_EQ(vm.selectedRowID(), std::nullopt);
    // The three warnings remain; the INFO and DEBUG lines fall below the level.
    EXPECT_EQ(vm.rows().size(), 3);
    EXPECT_FALSE(vm.rawText().contains(QStringLiteral("tick")));
    vm.setSelectedRowID(vm.rows()[0].id());

    // The tail no longer reaches the selected entry.
    vm.setLines(2);
    fetched(vm);
    EXPECT_EQ(vm.selectedRowID(), std::nullopt);
    EXPECT_EQ(vm.selectedFile(), archive);
}

TEST_F(LogsScreenVMTest, ABurstOfTheServersOwnEntriesFoldsAndKeepsItsFigures)
{
    server.writeLogBurst(30, 2, 1);
    LogsScreenVM vm;
    vm.start(&client);
    vm.stop();
    ASSERT_TRUE(waitUntil([&] { return !vm.isLoading() && !vm.logText().isEmpty(); }));
    // Finds a row by its record's first line and gives nullptr when there is none. The pointer
    // leads into the view model's rows, so use it while they stay unchanged; here polling has
    // stopped and the fetch has ended.
    const auto rowWith = [&](QStringView text) -> const LogRow* {
        for (const LogRow& row : vm.rows()) {
            if (row.record.firstLine().contains(text))
                return &row;
        }
        return nullptr;
    };
    const LogRow* warnings = rowWith(u"Slow prefill");
    ASSERT_TRUE(warnings);
    // The repeated warnings are folded into one row, which keeps one time for each of the 30
    // occurrences.
    EXPECT_EQ(warnings->times.size(), 30);
    const LogRow* memory = rowWith(u"process memory limit");
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->record.level, LogLevel::error);
    EXPECT_TRUE(LogParser::memoryGuard(memory->record.firstLine()));
    const LogRow* crash = rowWith(u"Worker crashed");
    ASSERT_TRUE(crash);
    // The crash is one record spanning several lines: the row was found by its first line, while
    // the exception text is looked up in the whole message.
    EXPECT_GE(crash->record.lineCount, 3);
    EXPECT_TRUE(crash->record.message().contains(u"RuntimeError: out of memory"));
}

// A slow fetch lands after a newer one, or after the picker moved to another
// file: what it brings is not shown.
TEST_F(LogsScreenVMTest, AFetchOlderThanTheOneShownOrOfTheFileThePickerLeftIsDropped)
{
    const QString current = QStringLiteral("server.log");
    // slowFile is what the delayed fetch asks for, and fetchedMeanwhile tells whether a fetch of
    // the current file completes before the delayed answer lands.
    const struct {
        const char* what;
        QString slowFile;
        bool fetchedMeanwhile;
    } cases[] = {
        {"another file, landing after the new file's fetch", archive, true},
        {"another file, landing first", archive, false},
        {"the same file, landing after a newer fetch", current, true},
    };
    LogsScreenVM vm;
    writeArchive(archiveText(2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vm.setSelectedFile(current);
        fetched(vm);
        // The fault applies to one request, so the delayed fetch uses it up and the newer fetch
        // gets a normal answer.
        server.setFaults({{"GET /admin/api/logs", QJsonObject{{"trickle", 0.0003}, {"times", 1}}}});
        server.clearRequests();
        vm.setSelectedFile(c.slowFile);
        vm.start(&client);  // this fetch comes back slowly
        vm.stop();
        // The slow request must have reached the server before the picker moves on; otherwise the
        // fault could hit the newer fetch instead.
        ASSERT_TRUE(waitUntil([&] { return logRequests() == 1; }));
        vm.setSelectedFile(current);
        server.writeLogBurst(1, 0, 0);  // the newer fetch has more lines
        if (c.fetchedMeanwhile)
            fetched(vm);
        // Taken before the slow answer lands. When both fetches are of the same file, the "step 1"
        // check can't tell them apart, and an unchanged line count is what shows that the older
        // one was dropped.
        const qint64 shownLines = vm.totalLines();
        // Without this wait the checks below could pass simply because the slow answer had not
        // come yet.
        ASSERT_TRUE(server.waitUntilAnswered());
        EXPECT_FALSE(vm.logText().contains(QStringLiteral("step 1")));
        EXPECT_EQ(vm.selectedFile(), current);
        EXPECT_EQ(vm.totalLines(), shownLines);
        server.setFaults({});
    }
}

// A slow answer for the file just picked: until it comes, the pane shows the
// new file loading, not the lines and the line count of the file it left.
TEST_F(LogsScreenVMTest, APickedFileShowsLoadingNotTheLeftFilesLinesUntilItsAnswerComes)
{
    LogsScreenVM vm;
    writeArchive(archiveText(3));
    vm.setSelectedFile(QStringLiteral("server.log"));
    vm.start(&client);
    vm.stop();
    ASSERT_TRUE(waitUntil([&] { return !vm.isLoading() && !vm.rows().isEmpty(); }));
    ASSERT_FALSE(vm.subtitle().isEmpty());
    server.setFaults({{"GET /admin/api/logs", QJsonObject{{"delay", 1.5}, {"times", 1}}}});
    vm.setSelectedFile(archive);
    vm.start(&client);
    // No event loop has run since start(), so the loading state and the cleared pane have to be in
    // place by the time start() returns.
    ASSERT_TRUE(vm.isLoading());
    EXPECT_TRUE(vm.rows().isEmpty()) << "the left file's rows under the new name";
    EXPECT_TRUE(vm.rawText().isEmpty());
    EXPECT_TRUE(vm.subtitle().isEmpty()) << vm.subtitle().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !vm.isLoading(); }));
    vm.stop();
    EXPECT_TRUE(vm.logText().contains(QStringLiteral("step 3")));
    // Three warnings plus the INFO and DEBUG lines.
    EXPECT_EQ(vm.subtitle(), QStringLiteral("Lines: 5"));
}

TEST_F(LogsScreenVMTest, AFailedFetchKeepsTheLastLogUnderItsError)
{
    LogsScreenVM vm;
    openArchive(vm, archiveText(1));
    const QString good = vm.logText();

    QFile::remove(logFolder() + u'/' + archive);
    // Calls tick() directly because fetched() would fail on the error that is wanted here.
    runTask(vm.tick());
    ASSERT_TRUE(vm.lastError());
    EXPECT_TRUE(vm.lastError()->contains(archive)) << vm.lastError()->toStdString();
    EXPECT_EQ(vm.logText(), good);
    EXPECT_FALSE(vm.isLoading());
    EXPECT_EQ(vm.selectedFile(), archive);

    writeArchive(archiveText(1));
    fetched(vm);
    EXPECT_FALSE(vm.lastError());
}

TEST(LogsScreenVM, FileOptionsAndCopyFollowTheView)
{
    LogsScreenVM vm;
    // The message goes by the total passed in, not by the text: the same three-line text is
    // applied with 0 and then with 3.
    vm.apply(archiveText(1), 0);
    EXPECT_EQ(vm.emptyMessage(), QStringLiteral("No log entries."));
    vm.apply(archiveText(1), 3);
    EXPECT_EQ(vm.emptyMessage(), QStringLiteral("No lines at this level. Lower the level filter to see more."));

    vm.setMinLevel(LogLevel::info);
    vm.copyToPasteboard();
    // Outside the raw view the copy is the whole log, including the DEBUG line that the level
    // filter hides. The raw view copies the filtered text instead.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), archiveText(1));
    vm.setViewMode(LogViewMode::raw);
    vm.copyToPasteboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), vm.rawText());
    EXPECT_FALSE(vm.rawText().contains(QStringLiteral("tick")));
}
