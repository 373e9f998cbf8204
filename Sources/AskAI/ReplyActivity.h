#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QTimer>

#include <chrono>

// One signal for "something happened to this reply": its head arrived, more
// of its body, its end, or the time allowed for its head ran out. A coroutine
// awaits `changed` and then looks at the reply's state.
class ReplyActivity : public QObject {
    Q_OBJECT
public:
    explicit ReplyActivity(QNetworkReply* reply);

    // Starts the limit for the head; `headTimedOut()` tells once it has passed.
    void limitHead(std::chrono::milliseconds limit);
    bool headTimedOut() const { return m_headTimedOut; }

signals:
    void changed();

private:
    QTimer m_headLimit;
    bool m_headTimedOut = false;
};
