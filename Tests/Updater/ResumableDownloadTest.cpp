/*
 * Runs ResumableDownload against a local development server whose query string makes it drop,
 * refuse or alter the archive it serves. The table-driven test feeds each fault case through one
 * run and compares the outcome, the Range headers the server logged, the back-off waits and the
 * bytes on disk. The remaining tests cover a missing archive, cancelling during a request or a
 * wait, and a target file that cannot be created. The server's request log is the evidence for how
 * often and from where the download asked.
 */
#include "Updater/ResumableDownload.h"

#include "Net/VORNTransportError.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Updater/UpdateError.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

namespace {

// The drop offsets in the table lie below this size: with drop=100000 the body comes in three
// parts, starting at 0, 100000 and 200000.
constexpr qint64 kArchiveSize = 300000;
const char* const kArchive = "/releases/download/v1.3.2/Vorn-1.3.2-linux-x86_64.tar.gz";

// The development server's asset body: byte i is i mod 251.
QByteArray assetBytes(qint64 size)
{
    // The bytes may start uninitialised because the loop below writes each one.
    QByteArray bytes(size, Qt::Uninitialized);
    // The period of 251 does not divide the round resume offsets: byte 100000 is 102, not 0, so a
    // part written at the wrong place shows up in the comparison.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

struct Complete {};
struct Rejected {
    const char* detail;  // after "Download failed: "
};
struct NetworkFailure {};
using Result = std::variant<Complete, Rejected, NetworkFailure>;

struct FaultCase {
    const char* name;
    const char* query;                    // the asset address's fault query
    Result result;
    // The list has one entry for each attempt, so an attempt that was refused appears as well.
    std::vector<const char*> ranges;      // the Range header of each request ("" for none)
    std::vector<long long> waits;         // the back-off waits, in seconds
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Collapses only neighbours that are equal: "", "", "bytes=200000-" becomes "", "bytes=200000-". A
// range that came back later, after a different one, would still be seen.
std::vector<QString> withoutRepeats(std::vector<QString> ranges)
{
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    return ranges;
}

// A dropped connection that delivered bytes is resumed without a wait, while a refusal costs one,
// doubling from 2 seconds. Six refusals in a row give five waits and then end the download. In the
// reset case the first request is refused, the second brings 200000 bytes and the third resumes
// from there with no further wait.
const FaultCase faultCases[] = {
    {"whole", "", Complete {}, {""}, {}},
    {"resumed_after_each_drop", "drop=100000", Complete {}, {"", "bytes=100000-", "bytes=200000-"}, {}},
    {"resumed_without_any_entity_tag", "drop=250000&etag=none", Complete {}, {"", "bytes=250000-"}, {}},
    {"range_answered_with_200", "drop=100000&range=ignore", Rejected {"HTTP 200"}, {"", "bytes=100000-"}, {}},
    {"range_starting_elsewhere", "drop=100000&range=shift", Rejected {"HTTP 206"}, {"", "bytes=100000-"}, {}},
    {"entity_tag_changed", "drop=100000&etag=change", Rejected {"HTTP 206"}, {"", "bytes=100000-"}, {}},
    {"entity_tag_vanished", "drop=100000&etag=drop", Rejected {"HTTP 206"}, {"", "bytes=100000-"}, {}},
    {"refused_three_times", "refuse=3", Complete {}, {"", "", "", ""}, {2, 4, 8}},
    {"refused_six_times", "refuse=6", NetworkFailure {}, {"", "", "", "", "", ""}, {2, 4, 8, 16, 32}},
    {"refusal_after_progress_resets_the_count", "drop=200000&refuse=1", Complete {},
     {"", "", "bytes=200000-"}, {2}},
    {"without_a_length", "length=none", Complete {}, {""}, {}},
};

class DownloadFaults : public testing::TestWithParam<FaultCase> {
protected:
    // The log starts empty, so the requests counted in a test are its own.
    DownloadFaults() { server.clearRequests(); }

    std::vector<QString> ranges()
    {
        // A request without a Range header yields an empty string, which equals the "" the table
        // uses for it.
        std::vector<QString> seen;
        for (const QJsonValue& request : server.requests())
            seen.push_back(request[QStringLiteral("headers")][QStringLiteral("range")].toString());
        return seen;
    }

    DevServer server;
    QNetworkAccessManager nam;
    QTemporaryDir dir;
};

TEST_P(DownloadFaults, EndsAsTheFaultDemands)
{
    const FaultCase& c = GetParam();
    QUrl url = server.url(QString::fromLatin1(kArchive));
    url.setQuery(QString::fromLatin1(c.query));
    const QString file = dir.filePath(QStringLiteral("archive.tar.gz"));
    std::vector<long long> waits;
    std::vector<int> percents;
    ResumableDownload download(
        nam, url, file,
        [&](int percent, qint64 received, qint64 total) {
            EXPECT_EQ(total, kArchiveSize);
            // The division rounds down, so 299999 of 300000 bytes is still 99 and 100 is reported
            // only for the whole archive.
            EXPECT_EQ(percent, int(received * 100 / total));
            percents.push_back(percent);
        },
        [&](std::chrono::seconds delay) -> QCoro::Task<> {
            // Recording the requested delay and pausing briefly instead keeps the test quick: the
            // waits of the six-refusal case add up to 62 seconds.
            waits.push_back(delay.count());
            // Longer than the server's window for the HTTP layer's own repeats.
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(250));
            co_await pause;
        });

    // The leading monostate marks a run that set no outcome. It shifts the alternatives by one
    // against Result, hence the + 1 in the comparison below; the order of the others must stay the
    // same in both.
    std::variant<std::monostate, Complete, Rejected, NetworkFailure> outcome;
    QString detail;
    try {
        runTask(download.run());
        outcome = Complete {};
    } catch (const UpdateError& error) {
        outcome = Rejected {};
        detail = error.description();
        EXPECT_EQ(error.kind(), UpdateError::Kind::downloadFailed);
    } catch (const VORNTransportError&) {
        outcome = NetworkFailure {};
    }

    EXPECT_EQ(outcome.index(), c.result.index() + 1) << "outcome of " << c.name << ": " << detail.toStdString();
    if (const auto* rejected = std::get_if<Rejected>(&c.result)) {
        EXPECT_EQ(detail, QStringLiteral("Download failed: ") + QString::fromUtf8(rejected->detail));
    }
    EXPECT_EQ(waits, c.waits);
    // Qt's HTTP layer may send a request again by itself when a connection closes
    // under it, so repeats of one request are not counted here: the back-off
    // waits above count our own retries, and the ranges say where each resumed.
    std::vector<QString> expectedRanges;
    for (const char* range : c.ranges)
        expectedRanges.push_back(QString::fromLatin1(range));
    EXPECT_EQ(withoutRepeats(ranges()), withoutRepeats(expectedRanges));

    if (std::holds_alternative<Complete>(c.result)) {
        EXPECT_EQ(download.received(), kArchiveSize);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both 300000-byte arrays.
        EXPECT_TRUE(TestFiles::readText(file) == assetBytes(kArchiveSize)) << "the file holds the archive exactly";
        if (QByteArray(c.query).contains("length=none")) {
            EXPECT_TRUE(percents.empty()) << "no length, no percentages";
        } else {
            ASSERT_FALSE(percents.empty());
            EXPECT_EQ(percents.back(), 100);
            // Looks for a neighbouring pair whose first value is greater than or equal to the
            // second, so both a repeat such as 33, 33 and a step back after a resume fail.
            EXPECT_TRUE(std::adjacent_find(percents.begin(), percents.end(), std::greater_equal<int>()) == percents.end())
                << "each whole percentage is reported once, rising";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DevServer, DownloadFaults, testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A suite of its own, since GoogleTest does not allow TEST_F and TEST_P in one suite. Its tests
// must not call GetParam(), as they have no parameter.
class DownloadCancel : public DownloadFaults {};

TEST_F(DownloadCancel, AMissingArchiveFailsAtOnceWithItsStatus)
{
    ResumableDownload download(nam, server.url(QStringLiteral("/releases/download/v1.3.2/missing.tar.gz")),
                               dir.filePath(QStringLiteral("a")), {}, [](std::chrono::seconds) -> QCoro::Task<> {
                                   // Reaching the wait function at all would mean the 404 was
                                   // treated like a refused connection.
                                   ADD_FAILURE() << "a rejected reply is never retried";
                                   co_return;
                               });
    try {
        runTask(download.run());
        ADD_FAILURE() << "no error";
    } catch (const UpdateError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Download failed: HTTP 404"));
    }
}

TEST_F(DownloadCancel, ARequestInFlightEndsWithTheCancellationAndIsNotRetried)
{
    QUrl url = server.url(QString::fromLatin1(kArchive));
    // Without the cancellation this drop would lead to a second request, so the single logged
    // request below shows that nothing was resumed.
    url.setQuery(QStringLiteral("drop=150000"));
    // Declared before it is filled because the progress callback captures it by reference and
    // calls cancel() through it.
    std::unique_ptr<ResumableDownload> download;
    int reports = 0;
    download = std::make_unique<ResumableDownload>(nam, url, dir.filePath(QStringLiteral("a")),
                                                   [&](int, qint64, qint64) {
                                                       ++reports;
                                                       download->cancel();
                                                   });
    try {
        runTask(download->run());
        ADD_FAILURE() << "no error";
    } catch (const VORNTransportError& error) {
        // A cancellation arrives as a transport error with this code, not as the UpdateError a
        // rejected reply gives.
        EXPECT_EQ(error.code(), QNetworkReply::OperationCanceledError);
    }
    EXPECT_EQ(reports, 1) << "no reports after cancel()";
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(DownloadCancel, AWaitBetweenAttemptsEndsAtOnce)
{
    QUrl url = server.url(QString::fromLatin1(kArchive));
    // Only the first request is refused, so an attempt after the wait would succeed and the test
    // would fail with "no error".
    url.setQuery(QStringLiteral("refuse=1"));
    ResumableDownload download(nam, url, dir.filePath(QStringLiteral("a")), {});
    // The real back-off timer (2 s) is cut short by cancel().
    QTimer::singleShot(200, &download, [&] { download.cancel(); });
    try {
        runTask(download.run());
        ADD_FAILURE() << "no error";
    } catch (const VORNTransportError& error) {
        EXPECT_EQ(error.code(), QNetworkReply::OperationCanceledError);
    }
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(DownloadCancel, AFileThatCannotBeCreatedFailsBeforeAnyRequest)
{
    // The parent folders do not exist, so opening the target file fails.
    ResumableDownload download(nam, server.url(QString::fromLatin1(kArchive)),
                               dir.filePath(QStringLiteral("no/such/folder/a")), {});
    EXPECT_THROW(runTask(download.run()), VornError);
    // The file is opened before the network is used, so the server sees nothing.
    EXPECT_EQ(server.requests().size(), 0);
}

}
