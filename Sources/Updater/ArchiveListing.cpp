/*
 * Turns tar's verbose listing into members and judges them before unpacking. parse() matches each
 * line as a whole and decodes the quoted names, so that checkedTopFolder() compares real names
 * rather than escaped ones. One unreadable line or one forbidden member rejects the whole archive
 * by exception.
 */
#include "Updater/ArchiveListing.h"

#include "Shared/VornError.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// A C-quoted name of tar's listing, without its quotes, back to text.
QString unquoted(const QString& quoted)
{
    // Collected as bytes and decoded at the end, because an escape stands for one byte, not one
    // character: \303\251 gives the bytes 195 and 169, which together are "é".
    QByteArray bytes;
    const QByteArray in = quoted.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 == in.size()) {
            bytes += in[i];
            continue;
        }
        const char c = in[++i];
        if (c >= '0' && c <= '7') {
            int value = 0;
            int digits = 0;
            for (; digits < 3 && i < in.size() && in[i] >= '0' && in[i] <= '7'; ++digits, ++i)
                value = value * 8 + (in[i] - '0');
            // The digit loop stops one past the last digit, and the outer loop advances again.
            --i;
            bytes += char(value);
            continue;
        }
        // Letters and their control characters alternate, so only a match at an even position is
        // an escape letter; other characters, such as a quote or backslash, stand for themselves.
        static const QByteArray escapes = "a\ab\bf\fn\nr\rt\tv\v";
        const qsizetype at = escapes.indexOf(c);
        bytes += (at >= 0 && at % 2 == 0) ? escapes[at + 1] : c;
    }
    return QString::fromUtf8(bytes);
}

bool isUnsafeName(const QString& name)
{
    // Compared by whole path parts: "a/../b" is refused, "a..b" is not.
    return name.isEmpty() || QDir::isAbsolutePath(name) || name.split(u'/').contains(QStringLiteral(".."));
}

QString topOf(const QString& name)
{
    return name.section(u'/', 0, 0, QString::SectionSkipEmpty);
}

// Unpacking drops the top folder, so a link is judged from where it will
// stand inside the unpacked folder: "Vorn/Contents/x -> ../../Vorn" would
// lead out of it into the live installation beside it.
bool leavesUnpackedFolder(const QString& name, const QString& target)
{
    // In that example the name becomes "Contents/x", its folder "Contents", and the joined path
    // cleans to "../Vorn", which leaves the folder.
    const QString unpacked = QDir::cleanPath(name).section(u'/', 1, -1, QString::SectionSkipEmpty);
    const QString from = unpacked.section(u'/', 0, -2);
    const QString resolved = QDir::cleanPath(from.isEmpty() ? target : from + u'/' + target);
    return resolved == QLatin1String("..") || resolved.startsWith(QLatin1String("../"));
}

}

ArchiveListing ArchiveListing::parse(const QString& tarOutput)
{
    static const QRegularExpression line(QStringLiteral(
        R"re(^(\S)\S*\s+\S+\s+(\d+)\s+\S+\s+\S+\s+"((?:[^"\\]|\\.)*)"(?:\s+(?:->|link to)\s+"((?:[^"\\]|\\.)*)")?$)re"));
    ArchiveListing listing;
    for (const QString& text : tarOutput.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            throw VornError(QStringLiteral("unreadable archive entry: %1").arg(text));
        // Without a link part the fourth capture is empty, and so is linkTarget;
        // checkedTopFolder() refuses links like that.
        listing.members.append({match.captured(1).at(0).toLatin1(), unquoted(match.captured(3)),
                                unquoted(match.captured(4)), match.captured(2).toLongLong()});
    }
    return listing;
}

QString ArchiveListing::checkedTopFolder() const
{
    if (members.isEmpty())
        throw VornError(QStringLiteral("the archive is empty"));
    const QString top = topOf(members.first().name);
    for (const Member& member : members) {
        const auto unsafe = [&](const char* why) {
            return VornError(QStringLiteral("the archive member %1 %2").arg(member.name, QLatin1String(why)));
        };
        if (isUnsafeName(member.name) || topOf(member.name) != top)
            throw unsafe("lies outside the application folder");
        switch (member.type) {
        case '-':
        case 'd':
            break;
        case 'h':
            // A hard link names another member from the archive's root, so its target obeys the
            // rules for names; a symbolic link's target is relative to the link's own folder.
            if (isUnsafeName(member.linkTarget) || topOf(member.linkTarget) != top)
                throw unsafe("links outside the application folder");
            break;
        case 'l':
            if (member.linkTarget.isEmpty() || QDir::isAbsolutePath(member.linkTarget) ||
                leavesUnpackedFolder(member.name, member.linkTarget))
                throw unsafe("links outside the application folder");
            break;
        default:
            throw unsafe("is not a file, folder or link");
        }
    }
    return top;
}

qint64 ArchiveListing::unpackedSize() const
{
    qint64 total = 0;
    for (const Member& member : members)
        total += member.size;
    return total;
}
