#pragma once

#include "Updater/AvailableRelease.h"
#include "Updater/UpdateChannel.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The release feed asked from a short-lived process: this same executable
// started with the check flag asks the feed and prints its answer, so the
// TLS stack an https feed needs is never loaded into the long-running
// application. The answer is the in-process check's, failures included.
namespace ReleaseCheckProcess {

inline constexpr const char* checkFlag = "--vorn-release-check";

struct Request {
    QString currentVersion;
    UpdateChannel channel = UpdateChannel::stable;
    QUrl feed;
};

// `arguments` start with the program's name: the flag, the current version,
// the channel's raw value and the feed address. None for any other start.
std::optional<Request> request(const QStringList& arguments);

// In the started process: asks the feed and writes the answer to standard
// output; the exit status is 0 whenever an answer was written.
int run(const Request& request);

// Starts `program` in check mode and reads its answer: the newest release
// newer than `currentVersion`, or none. Throws VornError with the text the
// Status screen shows for a failed check.
QCoro::Task<std::optional<AvailableRelease>> check(QString program, Request request);

// The answer as the started process writes it, and read back.
QByteArray encodeRelease(const std::optional<AvailableRelease>& release);
QByteArray encodeFailure(const QString& text);
// Throws VornError for a failure answer or one that cannot be read.
std::optional<AvailableRelease> decodeAnswer(const QByteArray& answer);

}
