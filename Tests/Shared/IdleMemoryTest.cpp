// What an idling process gives back: the executable's read-only pages leave
// its resident set (and come back as the program runs on), the relocated and
// writable ones stay as they were.
#include "Shared/IdleMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct Resident {
    qint64 readOnlyKB = 0;  // read-only and executable mappings of this program's file
    qint64 writableKB = 0;
};

Resident residentOfThisProgram()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    Resident resident;
    qint64* counted = nullptr;
    static const QRegularExpression header(QStringLiteral(R"(^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$)"));
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QRegularExpressionMatch mapping = header.match(QString::fromUtf8(line));
        if (mapping.hasMatch()) {
            const bool ours = mapping.captured(2).trimmed() == self;
            counted = !ours ? nullptr : mapping.captured(1).contains(u'w') ? &resident.writableKB : &resident.readOnlyKB;
        } else if (counted && line.startsWith("Rss:")) {
            *counted += line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return resident;
}

int fibonacci(int n)
{
    return n < 2 ? n : fibonacci(n - 1) + fibonacci(n - 2);
}

}

TEST(IdleMemory, TheProgramsReadOnlyPagesLeaveItsResidentSetAndItRunsOn)
{
    const Resident before = residentOfThisProgram();
    ASSERT_GT(before.readOnlyKB, 256) << "the test program maps too little of itself to tell";

    IdleMemory::release();
    const Resident after = residentOfThisProgram();

    // What the two reads themselves ran comes back at once; the rest stays out.
    EXPECT_LT(after.readOnlyKB, before.readOnlyKB / 2) << before.readOnlyKB << " kB before";
    EXPECT_GE(after.writableKB, before.writableKB) << "relocated or writable pages were dropped";
    EXPECT_EQ(fibonacci(20), 6765);
}
