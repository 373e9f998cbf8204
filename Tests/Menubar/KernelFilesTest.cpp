#include "Menubar/KernelFiles.h"

#include "Support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(KernelFiles, EachReadSeesTheFileAsItIsNow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat"));
    KernelFiles files(1);
    EXPECT_TRUE(files.read(path).isEmpty());  // absent
    TestFiles::writeText(path, "cpu0 1 2 3\n");
    EXPECT_EQ(files.read(path), "cpu0 1 2 3\n");
    // Rewritten in place, shorter, then longer than one read's block.
    TestFiles::writeText(path, "x");
    EXPECT_EQ(files.read(path), "x");
    const QByteArray large(10000, 'a');
    TestFiles::writeText(path, large);
    EXPECT_EQ(files.read(path), large);
    // Past the number of files it keeps open, the others are still read.
    const QString other = dir.filePath(QStringLiteral("meminfo"));
    TestFiles::writeText(other, "MemTotal: 1 kB\n");
    EXPECT_EQ(files.read(other), "MemTotal: 1 kB\n");
    TestFiles::writeText(other, "MemTotal: 2 kB\n");
    EXPECT_EQ(files.read(other), "MemTotal: 2 kB\n");
    EXPECT_EQ(files.read(path), large);
}

TEST(KernelFiles, TheKernelAnswersAKeptFileWithFreshFigures)
{
    KernelFiles files;
    const QByteArray first = files.read(QStringLiteral("/proc/self/schedstat"));
    ASSERT_FALSE(first.isEmpty());
    // Spin until this thread's run time has moved on: the kept file must show it.
    QByteArray now = first;
    for (int round = 0; round < 1000 && now == first; ++round) {
        volatile double sink = 0;
        for (int i = 0; i < 100000; ++i)
            sink = sink + i;
        now = files.read(QStringLiteral("/proc/self/schedstat"));
    }
    EXPECT_NE(now, first);
    EXPECT_GT(now.split(' ').value(0).toLongLong(), first.split(' ').value(0).toLongLong());
}
