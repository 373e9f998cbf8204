/*
 * Keeps lone surrogates out of the text it returns. At most one code unit waits between calls, and
 * finish() must follow the last piece to release it.
 */
#include "AskAI/TextPieceJoiner.h"

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// Every half of a code point without its partner beside it becomes U+FFFD.
void replaceLoneHalves(QString& text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text.at(at);
        // Steps over the partner too, or the next round would take the low half for a lone one.
        if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            ++at;
        else if (unit.isSurrogate())
            text[at] = QChar(kReplacement);
    }
}

}

QString TextPieceJoiner::append(const QString& piece)
{
    QString text = m_waiting + piece;
    m_waiting.clear();
    // Taken off before the replacement below, which would turn it into U+FFFD before its partner
    // can arrive.
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        m_waiting = text.back();
        text.chop(1);
    }
    replaceLoneHalves(text);
    return text;
}

QString TextPieceJoiner::finish()
{
    const bool waiting = !m_waiting.isEmpty();
    m_waiting.clear();
    return waiting ? QString(QChar(kReplacement)) : QString();
}
