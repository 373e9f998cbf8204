#include "AskAI/EventStreamLines.h"

#include <cstring>

QByteArrayView EventStreamLines::take(qsizetype length, qsizetype terminator)
{
    const QByteArrayView line(m_buffer.constData() + m_start, length);
    m_start += length + terminator;
    m_scanned = 0;
    return line;
}

void EventStreamLines::append(QByteArrayView bytes)
{
    if (m_start > 0) {
        // Moved to the front in place: the buffer keeps its capacity, so a long
        // answer reuses one allocation instead of growing a new one per read.
        const qsizetype rest = m_buffer.size() - m_start;
        std::memmove(m_buffer.data(), m_buffer.constData() + m_start, size_t(rest));
        m_buffer.resize(rest);
        m_start = 0;
    }
    m_buffer.append(bytes);
}

std::optional<QByteArrayView> EventStreamLines::next()
{
    const char* begin = m_buffer.constData() + m_start;
    const qsizetype available = m_buffer.size() - m_start;
    if (available <= 0)
        return std::nullopt;
    const char* from = begin + m_scanned;
    const qsizetype unscanned = available - m_scanned;
    const void* lf = std::memchr(from, '\n', size_t(unscanned));
    const qsizetype lfAt = lf ? static_cast<const char*>(lf) - begin : available;
    const void* cr = std::memchr(from, '\r', size_t(lfAt - m_scanned));
    if (cr) {
        const qsizetype crAt = static_cast<const char*>(cr) - begin;
        // A CR at the very end may be the first half of CR LF: wait for the next byte.
        if (crAt + 1 == available && !m_finished) {
            m_scanned = crAt;
            return std::nullopt;
        }
        const bool pair = crAt + 1 < available && begin[crAt + 1] == '\n';
        return take(crAt, pair ? 2 : 1);
    }
    if (lf)
        return take(lfAt, 1);
    if (!m_finished) {
        m_scanned = available;
        return std::nullopt;
    }
    return take(available, 0);
}
