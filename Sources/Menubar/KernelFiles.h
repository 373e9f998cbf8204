#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The kernel's statistics files read again on every sample: each stays open
// and is read from its start, which the kernel answers with fresh figures.
// That spares a path lookup and an open per file per second. Files that fail
// to read are closed and opened afresh next time; beyond `maxOpen` files the
// rest are opened for each read.
class KernelFiles {
public:
    explicit KernelFiles(qsizetype maxOpen = 64);
    ~KernelFiles();
    KernelFiles(const KernelFiles&) = delete;
    KernelFiles& operator=(const KernelFiles&) = delete;

    // The whole file, or nothing when it cannot be read.
    QByteArray read(const QString& path);

private:
    static bool readFrom(int fd, QByteArray& contents);

    qsizetype m_maxOpen;
    QHash<QString, int> m_open;
};
