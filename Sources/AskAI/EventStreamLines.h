#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Splits a body that arrives in pieces into lines ending in LF, CR LF or CR.
// Each byte is looked at a bounded number of times and consumed text is
// dropped in one step per append, so a long answer costs linear time.
class EventStreamLines {
public:
    void append(QByteArrayView bytes);
    // No more bytes will come: a last line without a terminator is given too.
    void finish() { m_finished = true; }

    // The next complete line without its terminator; valid until the next
    // call of any member. Nothing when no complete line is buffered.
    std::optional<QByteArrayView> next();

private:
    QByteArrayView take(qsizetype length, qsizetype terminator);

    QByteArray m_buffer;
    qsizetype m_start = 0;     // first byte not yet given out
    qsizetype m_scanned = 0;   // bytes after m_start known to hold no terminator
    bool m_finished = false;
};
