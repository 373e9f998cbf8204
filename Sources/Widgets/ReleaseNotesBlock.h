#pragma once

#include "Widgets/ReleaseNotesImage.h"

#include <QList>
#include <QString>

// One displayable piece of release notes, in document order: trimmed Markdown
// text, or the images of one paragraph that held nothing but images.
struct ReleaseNotesBlock {
    enum class Kind { markdown, imageGroup };

    Kind kind = Kind::markdown;
    QString markdown;
    QList<ReleaseNotesImage> images;

    static ReleaseNotesBlock text(const QString& markdown) { return {Kind::markdown, markdown, {}}; }
    static ReleaseNotesBlock imageRow(const QList<ReleaseNotesImage>& images) { return {Kind::imageGroup, {}, images}; }

    // Equal content gives an equal identity within one run of the process.
    QString id() const;
    bool operator==(const ReleaseNotesBlock&) const = default;
};
