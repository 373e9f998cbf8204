/*
 * Carries a release check across a process boundary as one JSON object. The parent's check starts
 * the program with four arguments; the child reads them back with request, and run asks the feed
 * through ReleasesChecker and prints the answer. The parent then decodes that output into a
 * release, no release or a thrown VornError. The argument order in check and request, and the keys
 * in the encode and decode functions, must change together.
 */
#include "Updater/ReleaseCheckProcess.h"

#include "Net/EnumRawValue.h"
#include "Shared/Localized.h"
#include "Shared/VornError.h"
#include "Updater/ReleasesChecker.h"

#include <QCoroProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>

#include <chrono>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

// The feed's own time-out is 10 s; the process gets that and its start.
constexpr auto kAnswerLimit = 30s;

// Shared by check, for a process that did not finish in time, and decodeAnswer, for output without
// an answer.
QString endedWithoutAnswerText()
{
    return localized("update.error.check_ended", "The update check ended without an answer.",
                     "Shown when the process that asks the release feed ends before it answers");
}

QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// Absent values are written as null. The size passes through a double, which is exact up to 2^53,
// the same bound the feed's decoder sets.
QJsonObject releaseObject(const AvailableRelease& release)
{
    return {{"version", release.version},
            {"notes", release.notes},
            {"htmlURL", release.htmlURL.toString(QUrl::FullyEncoded)},
            {"archiveURL", release.archiveURL ? QJsonValue(release.archiveURL->toString(QUrl::FullyEncoded)) : QJsonValue()},
            {"archiveSize", release.archiveSize ? QJsonValue(double(*release.archiveSize)) : QJsonValue()},
            {"archiveRefusal", optionalText(release.archiveRefusal)}};
}

std::optional<QString> textOrNone(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

AvailableRelease releaseFrom(const QJsonObject& object)
{
    AvailableRelease release {object.value("version").toString(), object.value("notes").toString(),
                              QUrl(object.value("htmlURL").toString(), QUrl::StrictMode), {}, {}, {}};
    // The size is read only together with an address, which keeps the two present or absent as a
    // pair.
    if (const auto archive = textOrNone(object.value("archiveURL"))) {
        release.archiveURL = QUrl(*archive, QUrl::StrictMode);
        release.archiveSize = qint64(object.value("archiveSize").toDouble());
    }
    release.archiveRefusal = textOrNone(object.value("archiveRefusal"));
    return release;
}

// The request is taken by value so that it lives as long as the coroutine; the session is a
// reference and must outlive the task, as it does in run.
QCoro::Task<QByteArray> answerOf(ReleaseCheckProcess::Request request, QNetworkAccessManager& session)
{
    try {
        auto asking = ReleasesChecker::check(request.currentVersion, request.channel, session, request.feed);
        const std::optional<AvailableRelease> release = co_await asking;
        co_return ReleaseCheckProcess::encodeRelease(release);
    } catch (const VornError& error) {
        // The child turns the error into display text, because the error's type does not survive
        // the trip to the parent.
        co_return ReleaseCheckProcess::encodeFailure(ReleasesChecker::failureText(error));
    }
}

}

namespace ReleaseCheckProcess {

std::optional<Request> request(const QStringList& arguments)
{
    // Five is the program's name plus the four arguments that check passes.
    if (arguments.size() != 5 || arguments.at(1) != QLatin1String(checkFlag))
        return std::nullopt;
    const auto channel = enumFromRawValue<UpdateChannel>(arguments.at(3));
    const QUrl feed(arguments.at(4), QUrl::StrictMode);
    if (!channel || !feed.isValid())
        return std::nullopt;
    return Request {arguments.at(2), *channel, feed};
}

int run(const Request& request)
{
    QNetworkAccessManager session;
    // waitFor spins an event loop until the coroutine is done, so this call blocks but network
    // events are still handled.
    const QByteArray answer = QCoro::waitFor(answerOf(request, session));
    std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
    // A failure answer also ends with 0; 1 means that the output could not be flushed.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

QCoro::Task<std::optional<AvailableRelease>> check(QString program, Request request)
{
    QProcess process;
    // What the check logs (a refused archive, for one) joins the application's own log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList arguments {QLatin1String(checkFlag), request.currentVersion, enumRawValue(request.channel),
                                 request.feed.toString(QUrl::FullyEncoded)};
    // A program that cannot start never finishes: its failure ends the wait as well.
    QObject::connect(&process, &QProcess::errorOccurred, &process, [&process](QProcess::ProcessError error) {
        // Other errors that end a started process are followed by QProcess's own finished signal,
        // so only this one is emitted by hand.
        if (error == QProcess::FailedToStart)
            emit process.finished(-1, QProcess::CrashExit);
    });
    process.start(program, arguments, QIODevice::ReadOnly);
    // The wrapper and its task are named: the task refers to the wrapper, and
    // g++ 12 can destroy temporaries inside a co_await operand twice.
    auto child = qCoro(process);
    auto finishing = child.waitForFinished(kAnswerLimit);
    if (!co_await finishing) {
        // The kill is followed by a wait of at most 1 s on this thread, so that the child can be
        // reaped before `process` is destroyed.
        process.kill();
        process.waitForFinished(1000);
        throw VornError(endedWithoutAnswerText());
    }
    // The exit status is not looked at: empty or cut-off output fails in decodeAnswer.
    co_return decodeAnswer(process.readAllStandardOutput());
}

QByteArray encodeRelease(const std::optional<AvailableRelease>& release)
{
    // {"release":null} says that nothing newer exists, which the reader tells apart from a missing
    // key.
    const QJsonObject answer {{"release", release ? QJsonValue(releaseObject(*release)) : QJsonValue()}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QByteArray encodeFailure(const QString& text)
{
    return QJsonDocument(QJsonObject {{"failure", text}}).toJson(QJsonDocument::Compact);
}

std::optional<AvailableRelease> decodeAnswer(const QByteArray& answer)
{
    // Text that does not parse gives an empty object, so it falls through to the missing "release"
    // check below.
    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    if (const auto failure = textOrNone(object.value("failure")))
        throw VornError(*failure);
    if (!object.contains("release"))
        throw VornError(endedWithoutAnswerText());
    const QJsonValue release = object.value("release");
    if (release.isNull())
        return std::nullopt;
    return releaseFrom(release.toObject());
}

}
