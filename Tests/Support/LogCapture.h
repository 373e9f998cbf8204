/*
 * While an instance lives, messages go to its static handler instead of the previous one; the
 * readers return copies, so a result does not grow with later messages.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <vector>

// Collects the program's log lines (qDebug/qInfo/qWarning) while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    struct Line {
        std::chrono::steady_clock::time_point at;
        QString text;
    };
    QStringList lines() const;
    QStringList linesContaining(const QString& text) const;
    std::vector<Line> timedLines() const;

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message);
    QtMessageHandler m_previous;
};
