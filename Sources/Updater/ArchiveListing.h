#pragma once

#include <QList>
#include <QString>

// The members of a release archive as `tar --list --verbose --quoting-style=c`
// names them, and the rules an archive must keep before anything of it is
// unpacked: one top folder, no absolute or ".." names, no links that lead out
// of that folder, nothing but files, folders and links.
struct ArchiveListing {
    struct Member {
        char type = '-';      // '-' file, 'd' folder, 'l' symbolic link, 'h' hard link
        QString name;
        QString linkTarget;   // for links
        qint64 size = 0;      // bytes it unpacks to

        bool operator==(const Member&) const = default;
    };

    QList<Member> members;

    // Throws VornError naming the first line it cannot read.
    static ArchiveListing parse(const QString& tarOutput);

    // The one top folder every member lies in. Throws VornError naming the first unsafe member.
    QString checkedTopFolder() const;
    // The bytes the members unpack to.
    qint64 unpackedSize() const;
};
