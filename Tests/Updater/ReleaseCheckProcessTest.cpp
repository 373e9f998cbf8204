// The release check in a process of its own (the built application started
// in check mode) against the development server's feeds: every answer, a
// failure included, is the one the same check gives in this process.
#include "Support/DevServer.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Shared/VornError.h"
#include "Updater/ReleaseCheckProcess.h"
#include "Updater/ReleasesChecker.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// The build sets this path as a macro, so the test starts the application just built and not an
// installed one.
const QString kVorn = QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn");

// The ways a check can end, in one value, so that two checks compare with a single ==. With
// neither member set the check succeeded and found nothing newer; outcomeOf never sets both.
struct Outcome {
    std::optional<AvailableRelease> release;
    std::optional<QString> failure;  // the text the Status screen shows
    bool operator==(const Outcome&) const = default;
};

// GoogleTest prints failed comparisons through this operator. It has to stay in the namespace of
// Outcome, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    if (outcome.failure)
        return out << "failure: " << outcome.failure->toStdString();
    if (!outcome.release)
        return out << "no newer release";
    return out << "release " << outcome.release->version.toStdString() << " archive "
               << outcome.release->archiveURL.value_or(QUrl()).toString().toStdString() << " refusal "
               << outcome.release->archiveRefusal.value_or(QString()).toStdString();
}

// Turns a VornError into the text of failureText, so that failures of the two checks can be
// compared as values. An exception of another type passes through and fails the test.
Outcome outcomeOf(QCoro::Task<std::optional<AvailableRelease>> asking)
{
    try {
        return {runTask(std::move(asking), std::chrono::seconds(60)), std::nullopt};
    } catch (const VornError& error) {
        return {std::nullopt, ReleasesChecker::failureText(error)};
    }
}

enum class Expect { release, none, failure };

// The name becomes the end of the test's own name, so it has to be unique and made of letters,
// digits and underscores.
struct Feed {
    const char* name;
    const char* repo;  // nullptr: a port nobody listens on
    UpdateChannel channel;
    Expect expect;
};

class ReleaseCheckProcessTest : public testing::TestWithParam<Feed> {};

TEST_P(ReleaseCheckProcessTest, answersAsTheCheckInThisProcess)
{
    const Feed& feed = GetParam();
    DevServer server;
    QUrl address = feed.repo ? server.url(QStringLiteral("/repos/vorn-app/%1/releases").arg(QLatin1String(feed.repo)))
                             : QUrl(QStringLiteral("http://127.0.0.1:%1/repos/vorn-app/vorn/releases").arg(freeLoopbackPort()));
    address.setQuery(QStringLiteral("per_page=20"));
    const ReleaseCheckProcess::Request request {QStringLiteral("1.0.0"), feed.channel, address};

    // The check in this process gives the reference; the one in the other process then gets the
    // same version, channel and address.
    QNetworkAccessManager session;
    const Outcome here = outcomeOf(ReleasesChecker::check(request.currentVersion, request.channel, session, address));
    const Outcome apart = outcomeOf(ReleaseCheckProcess::check(kVorn, request));

    // Equality alone would also hold if both checks were wrong in the same way, so the switch pins
    // down which kind of answer it has to be.
    EXPECT_EQ(apart, here);
    switch (feed.expect) {
    case Expect::release:
        EXPECT_TRUE(here.release) << here;
        break;
    case Expect::none:
        // An empty Outcome has neither release nor failure, so an error is not taken for "nothing
        // newer".
        EXPECT_EQ(here, Outcome {}) << here;
        break;
    case Expect::failure:
        EXPECT_TRUE(here.failure) << here;
        break;
    }
}

// A release whose archive is missing or refused still counts as a release here, not as a failure.
INSTANTIATE_TEST_SUITE_P(
    Feeds, ReleaseCheckProcessTest,
    testing::Values(Feed {"stable_release_with_notes_and_archive", "vorn", UpdateChannel::stable, Expect::release},
                    Feed {"candidate_without_archive", "vorn", UpdateChannel::releaseCandidate, Expect::release},
                    Feed {"archive_for_another_processor", "foreign", UpdateChannel::stable, Expect::release},
                    Feed {"archive_not_on_https", "plain-http", UpdateChannel::stable, Expect::release},
                    Feed {"nothing_published", "empty", UpdateChannel::stable, Expect::none},
                    Feed {"only_drafts", "drafts", UpdateChannel::dev, Expect::none},
                    Feed {"unknown_repository", "missing", UpdateChannel::stable, Expect::failure},
                    Feed {"feed_unreachable", nullptr, UpdateChannel::stable, Expect::failure}),
    [](const auto& info) { return std::string(info.param.name); });

// A program that cannot be started, or that ends without an answer, is a failed check.
TEST(ReleaseCheckProcess, aProcessThatGivesNoAnswerIsAFailedCheck)
{
    const ReleaseCheckProcess::Request request {QStringLiteral("1.0.0"), UpdateChannel::stable,
                                                QUrl(QStringLiteral("http://127.0.0.1:1/releases"))};
    // The first path cannot be started; the second starts and exits 0 without output, so a clean
    // exit alone does not pass for an answer.
    for (const QString& program : {QStringLiteral("/nonexistent/vorn"), QStringLiteral("/bin/true")}) {
        const Outcome outcome = outcomeOf(ReleaseCheckProcess::check(program, request));
        EXPECT_EQ(outcome.failure, QStringLiteral("The update check ended without an answer.")) << program.toStdString();
    }
}

}
