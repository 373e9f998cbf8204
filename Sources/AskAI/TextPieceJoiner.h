#pragma once

#include <QString>

// Joins text that arrives in pieces cut by UTF-16 units, as some servers cut
// their streams: the first half of a code point at the end of a piece waits
// for the second half that starts the next one, so the character shows once
// and whole. A half that never finds its partner shows as U+FFFD.
class TextPieceJoiner {
public:
    // The text of `piece` that can be shown now.
    QString append(const QString& piece);
    // The end of the text: U+FFFD for a half still waiting, else nothing.
    QString finish();

private:
    QString m_waiting;
};
