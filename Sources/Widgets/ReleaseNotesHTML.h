#pragma once

#include "Widgets/ReleaseNotesBlock.h"

#include <QHash>
#include <QList>
#include <QString>

// Cuts the paragraphs that hold only <img> tags out of release notes (Markdown
// with embedded HTML), turning each into a row of images and leaving the rest,
// in order, as Markdown. Stateless.
namespace ReleaseNotesHTML {

QList<ReleaseNotesBlock> blocks(const QString& notes);
// The images of a run of <img> tags; tags without a usable src are skipped.
QList<ReleaseNotesImage> extractImages(const QString& imageTags);
// Quoted attributes of one tag's attribute text, keyed by lower-case name;
// values are raw (not decoded). A later attribute of the same name wins.
QHash<QString, QString> attributes(const QString& attributeText);
// Replaces numeric and named character references; anything that is not a
// well-formed reference is left as it is.
QString decodeHTMLEntities(const QString& text);
void appendMarkdown(const QString& piece, QList<ReleaseNotesBlock>& blocks);
QList<ReleaseNotesBlock> markdownBlocks(const QString& text);

}
