// What an idling process gives back: read-only pages of the program and of
// the shared libraries leave its resident set and come back as the program
// runs on; relocated and writable pages stay.
#include "Shared/IdleMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Resident {
    qint64 readOnlyKB = 0;
    qint64 writableKB = 0;
};

// The resident size of one mapped file's mappings, read-only and writable apart.
Resident residentOf(const std::function<bool(const QString& path)>& isFile)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    Resident resident;
    qint64* counted = nullptr;
    static const QRegularExpression header(QStringLiteral(R"(^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$)"));
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QRegularExpressionMatch mapping = header.match(QString::fromUtf8(line));
        if (mapping.hasMatch()) {
            const bool ours = isFile(mapping.captured(2).trimmed());
            counted = !ours ? nullptr : mapping.captured(1).contains(u'w') ? &resident.writableKB : &resident.readOnlyKB;
        } else if (counted && line.startsWith("Rss:")) {
            *counted += line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return resident;
}

bool isThisProgram(const QString& path)
{
    return path == QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool isQtCore(const QString& path)
{
    return path.contains(QLatin1String("libQt6Core.so"));
}

int fibonacci(int n)
{
    return n < 2 ? n : fibonacci(n - 1) + fibonacci(n - 2);
}

}

TEST(IdleMemory, ReadOnlyPagesLeaveTheResidentSetAndTheProgramRunsOn)
{
    // Qt's code runs first, so some of its pages are resident to be dropped.
    EXPECT_FALSE(QLibraryInfo::version().toString().isEmpty());
    const Resident program = residentOf(isThisProgram);
    const Resident library = residentOf(isQtCore);
    ASSERT_GT(program.readOnlyKB, 256) << "the test program maps too little of itself to tell";
    ASSERT_GT(library.readOnlyKB, 256);

    IdleMemory::release();
    const Resident programAfter = residentOf(isThisProgram);
    const Resident libraryAfter = residentOf(isQtCore);

    // What the reads themselves ran comes back at once; the rest stays out.
    EXPECT_LT(programAfter.readOnlyKB, program.readOnlyKB / 2) << program.readOnlyKB << " kB before";
    EXPECT_LT(libraryAfter.readOnlyKB, library.readOnlyKB / 2)
        << library.readOnlyKB << " kB before, " << libraryAfter.readOnlyKB << " kB after";
    EXPECT_GE(programAfter.writableKB, program.writableKB) << "relocated or writable pages were dropped";
    EXPECT_GE(libraryAfter.writableKB, library.writableKB) << "relocated or writable pages were dropped";
    EXPECT_EQ(fibonacci(20), 6765);
}
