/*
 * Builds a block's identity from a prefix for its kind, so that text and image rows stay apart.
 */
#include "Widgets/ReleaseNotesBlock.h"

#include <QHash>
#include <QStringList>

QString ReleaseNotesBlock::id() const
{
    if (kind == Kind::markdown)
        return QStringLiteral("markdown:") + QString::number(qHash(markdown));
    QStringList ids;
    for (const ReleaseNotesImage& image : images)
        ids << image.id();
    return QStringLiteral("images:") + ids.join(QLatin1Char(','));
}
