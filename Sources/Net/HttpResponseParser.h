#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <utility>

// Reads one HTTP/1.x response out of the bytes of a connection, in whatever
// pieces they arrive: the status line, the header fields, and a body framed by
// Content-Length, by chunks, or by the end of the connection. Interim (1xx)
// answers are skipped. Sizes are bounded, so a misbehaving peer costs an
// error, not the memory of the process.
class HttpResponseParser {
public:
    enum class Outcome { needMore, complete, failed };
    using Header = QPair<QByteArray, QByteArray>;

    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 32 * 1024 * 1024;
    // A chunk-size line, its extensions and line end included.
    static constexpr qsizetype kMaxChunkLineBytes = 1024;

    // A reply to HEAD has no body whatever its header says.
    explicit HttpResponseParser(bool bodyless = false);

    // Takes the next bytes of the connection. Bytes past the end of the
    // response are kept in `trailing()`.
    Outcome feed(QByteArrayView bytes);
    // The peer closed the connection: ends a body that runs to the close.
    Outcome finishAtClose();

    Outcome outcome() const { return m_outcome; }
    int status() const { return m_status; }
    // The final status line and its header fields have been read.
    bool headRead() const { return m_stage > Stage::headerLines; }
    const QList<Header>& headers() const { return m_headers; }
    // The first field of that name, compared without case.
    QByteArray header(QByteArrayView name) const { return header(m_headers, name); }
    static QByteArray header(const QList<Header>& headers, QByteArrayView name);
    QList<QByteArray> headerValues(QByteArrayView name) const;
    const QByteArray& body() const { return m_body; }
    // The body's bytes read since the last call, for a reader that handles an
    // answer as it arrives: what it takes no longer counts against the size bound.
    QByteArray takeBodySoFar() { return std::exchange(m_body, {}); }
    // Whether the connection may carry the next request.
    bool keepsConnection() const;
    bool receivedAnything() const { return m_receivedAnything; }
    const QString& error() const { return m_error; }
    QByteArrayView trailing() const;

private:
    enum class Stage { statusLine, headerLines, fixedBody, chunkSize, chunkData, chunkEnd, trailerLines, bodyToClose, done };

    // One move through the bytes at hand; false when they are used up.
    bool step();
    Outcome fail(const QString& error);
    Outcome complete();
    // The next CRLF- or LF-ended line, or nothing while it is incomplete.
    std::optional<QByteArrayView> takeLine();
    void readLine(QByteArrayView line);
    void readStatusLine(QByteArrayView line);
    void readHeaderLine(QByteArrayView line);
    void startBody();
    void readChunkSize(QByteArrayView line);
    bool takeBody();
    void appendBody(QByteArrayView bytes);
    void compact();

    bool m_bodyless;
    Stage m_stage = Stage::statusLine;
    Outcome m_outcome = Outcome::needMore;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    qsizetype m_headerBytes = 0;
    qsizetype m_remaining = 0;
    int m_status = 0;
    int m_minorVersion = 1;
    bool m_receivedAnything = false;
    QList<Header> m_headers;
    QByteArray m_body;
    QString m_error;
};
