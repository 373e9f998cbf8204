/*
 * Reads whole files into memory and keeps their descriptors by path, so that a repeated read()
 * skips the open. A kept descriptor that fails is closed and the path opened once more in the same
 * call.
 */
#include "Menubar/KernelFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

int openForReading(const QString& path)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

KernelFiles::KernelFiles(qsizetype maxOpen)
    : m_maxOpen(maxOpen)
{
}

KernelFiles::~KernelFiles()
{
    for (const int fd : std::as_const(m_open))
        ::close(fd);
}

bool KernelFiles::readFrom(int fd, QByteArray& contents)
{
    contents.resize(4096);
    qsizetype length = 0;
    for (;;) {
        if (length == contents.size())
            contents.resize(contents.size() * 2);
        // pread takes the offset itself, so a kept descriptor starts from 0 each time without a
        // seek. A short read is not the end; only 0 is.
        const ssize_t got = ::pread(fd, contents.data() + length, size_t(contents.size() - length), off_t(length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        length += got;
    }
    contents.truncate(length);
    return true;
}

QByteArray KernelFiles::read(const QString& path)
{
    QByteArray contents;
    const auto kept = m_open.find(path);
    if (kept != m_open.end()) {
        if (readFrom(kept.value(), contents))
            return contents;
        ::close(kept.value());  // gone or replaced: look again below
        m_open.erase(kept);
    }
    const int fd = openForReading(path);
    if (fd < 0)
        return {};
    const bool ok = readFrom(fd, contents);
    // Kept only after a good read and while there is room; otherwise closed right here.
    if (ok && m_open.size() < m_maxOpen)
        m_open.insert(path, fd);
    else
        ::close(fd);
    return ok ? contents : QByteArray();
}
