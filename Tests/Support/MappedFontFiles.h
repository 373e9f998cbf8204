#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>

// The font files this process has mapped: a face's file stays mapped while a
// font engine of it lives. With the font lookup's caches too, what writing in
// a system font at all has loaded.
enum class FontMapping { faces, facesAndLookupCaches };

inline QSet<QString> mappedFontFiles(FontMapping what)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QString> files;
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    static const QRegularExpression face(QStringLiteral(R"(/\S+\.(ttf|otf|ttc|pfb|pfa|pcf|pcf\.gz)$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lookupCache(QStringLiteral(R"(/\S+\.cache-\d+$)"));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString mapping = QString::fromUtf8(line.trimmed());
        QRegularExpressionMatch found = face.match(mapping);
        if (!found.hasMatch() && what == FontMapping::facesAndLookupCaches)
            found = lookupCache.match(mapping);
        if (found.hasMatch())
            files.insert(found.captured(0));
    }
    return files;
}
