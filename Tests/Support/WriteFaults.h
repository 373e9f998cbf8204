#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// Conditions under which a file cannot be written whole, for tests of what a
// failed save leaves and reports. Each holds a fresh folder for the files.
namespace WriteFaults {

// Where the writes go, and what makes them fail.
class Fault {
public:
    virtual ~Fault() = default;
    virtual QString folder() const = 0;
    // Called once the old files are in place; from then on a write fails.
    virtual void arm() = 0;
    virtual QString reason() const = 0;  // the system's text for the failure; empty when nothing fails
    // False when this machine does not allow the fault (no permission to mount).
    virtual bool available() const { return true; }
};

// The other side: nothing fails, and the new file replaces the old one.
class NoFault : public Fault {
public:
    QString folder() const override { return m_dir.path(); }
    void arm() override {}
    QString reason() const override { return {}; }

private:
    QTemporaryDir m_dir;
};

// Writes past a few bytes fail with EFBIG; SIGXFSZ is ignored, so the process lives.
class FileSizeLimit : public Fault {
public:
    ~FileSizeLimit() override
    {
        if (m_armed) {
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
            std::signal(SIGXFSZ, m_savedHandler);
        }
    }
    QString folder() const override { return m_dir.path(); }
    void arm() override
    {
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &m_saved), 0);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = 8;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        m_armed = true;
    }
    QString reason() const override { return QStringLiteral("File too large"); }

private:
    QTemporaryDir m_dir;
    rlimit m_saved {};
    void (*m_savedHandler)(int) = SIG_DFL;
    bool m_armed = false;
};

// The folder `at` bound over itself, then made read-only once the old files
// are in it: what a read-only mount over the folder gives.
class ReadOnlyMount : public Fault {
public:
    explicit ReadOnlyMount(const QString& at) : m_at(QFile::encodeName(at))
    {
        m_mounted = ::mount(m_at.constData(), m_at.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~ReadOnlyMount() override
    {
        if (m_mounted)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    bool available() const override { return m_mounted; }
    QString folder() const override { return QFile::decodeName(m_at); }
    void arm() override
    {
        ASSERT_EQ(::mount(nullptr, m_at.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    }
    QString reason() const override { return QStringLiteral("Read-only file system"); }

private:
    QByteArray m_at;
    bool m_mounted = false;
};

// A small tmpfs, filled to the last block once the old files are in it.
class FullDisk : public Fault {
public:
    // Mounted over `at` (hiding what it held until the end) or over a fresh folder.
    explicit FullDisk(const QString& at = {})
        : m_at(at.isEmpty() ? m_dir.path() : at)
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_at).constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~FullDisk() override
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_at).constData(), MNT_DETACH);
    }
    bool available() const override { return m_mounted; }
    QString folder() const override { return m_at; }
    void arm() override
    {
        const QByteArray filler = QFile::encodeName(m_at + QStringLiteral("/filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, '\0');
        while (::write(fd, block.constData(), block.size()) > 0) {
        }
        const QByteArray byte(1, '\0');
        while (::write(fd, byte.constData(), 1) > 0) {
        }
        ::close(fd);
    }
    QString reason() const override { return QStringLiteral("No space left on device"); }

private:
    QTemporaryDir m_dir;
    QString m_at;
    bool m_mounted = false;
};

}
