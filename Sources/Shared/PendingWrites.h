#pragma once

#include <QObject>

#include <QCoroTask>

#include <chrono>

// Writes of the user's edits that are under way or due. A screen with unsaved
// edits sends them when asked (`saveRequested`); every write holds a `Hold`
// while it runs. Quitting asks for the edits and waits, within a bound, until
// no write is left. One per process; main thread only.
class PendingWrites : public QObject {
    Q_OBJECT
public:
    static PendingWrites& instance();

    // Counts one running write from creation until destruction (movable, not copyable).
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&&) = delete;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        bool active = true;
    };

    int running() const { return count; }
    // Asks every holder of unsaved edits to send them now.
    void requestSave();
    // Ends when no write runs any more, or when `bound` has passed; true when none is left.
    QCoro::Task<bool> settle(std::chrono::milliseconds bound);

signals:
    void saveRequested();
    void idle();

private:
    PendingWrites() = default;
    void add(int delta);

    int count = 0;
};
