#pragma once

#include <QUrl>

#include <chrono>
#include <optional>

// One GET whose caller blocks for its answer without running its own event
// loop: the request goes through a QNetworkAccessManager on a worker thread of
// its own, and the caller waits on a semaphore until the deadline. A late
// answer no longer changes the result; the request then ends at its own
// transfer limit, or with the application object.
class BlockingHttpProbe {
public:
    // The answer's HTTP status, or nothing on a transport error or when no
    // answer came within `wait`.
    static std::optional<int> status(const QUrl& url, std::chrono::milliseconds transferTimeout,
                                     std::chrono::milliseconds wait);
};
