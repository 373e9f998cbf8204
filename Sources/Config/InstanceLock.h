#pragma once

#include <QString>

// What makes one running Vorn per user: the running application holds an
// exclusive flock on "instance.lock" in the application-support folder for its
// whole life. The descriptor is close-on-exec, so the server child, the
// relaunch helper and the updater never keep the lock after this process ends.
// Only the holder creates or removes the single-instance socket.
class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // "instance.lock" in AppConfig::appSupportPath() (the folder is made when
    // the lock is taken, not by asking for the path).
    static QString path();
    // Takes the lock without waiting; an empty lock when another process holds it.
    static InstanceLock tryAcquire(const QString& lockPath = path());
    // True while some process holds the lock; false when nobody does or there is no file.
    static bool isHeld(const QString& lockPath = path());

    bool isLocked() const { return m_fd >= 0; }
    void release();

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
