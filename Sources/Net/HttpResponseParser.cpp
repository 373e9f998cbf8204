/*
 * Turns the bytes of a connection into one response by a state machine over a growing buffer.
 * feed() appends to m_buffer and repeats step() until the bytes run out or m_outcome leaves
 * needMore; m_stage decides whether the next bytes are read as a line or as body data, and
 * m_position marks how far the buffer has been consumed. startBody() picks the body's framing once
 * the header ends. Completion and failure are both final, and a body framed by the close can be
 * completed only through finishAtClose().
 */
#include "Net/HttpResponseParser.h"

#include <algorithm>

namespace {

bool namesMatch(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether a comma-separated field value lists `token`, as "Connection: keep-alive, Upgrade" does.
bool listsToken(const QByteArray& value, QByteArrayView token)
{
    // Items are compared whole after trimming, so "close" is not found inside a longer word.
    for (const QByteArray& item : value.split(','))
        if (namesMatch(item.trimmed(), token))
            return true;
    return false;
}

} // namespace

HttpResponseParser::HttpResponseParser(bool bodyless)
    : m_bodyless(bodyless)
{
}

QByteArray HttpResponseParser::header(const QList<Header>& headers, QByteArrayView name)
{
    for (const Header& field : headers)
        if (namesMatch(field.first, name))
            return field.second;
    return {};
}

// Collects repeated fields in the order they came, which startBody() needs: the last
// Transfer-Encoding field counts, and repeated Content-Length fields must agree.
QList<QByteArray> HttpResponseParser::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const Header& field : m_headers)
        if (namesMatch(field.first, name))
            values.append(field.second);
    return values;
}

bool HttpResponseParser::keepsConnection() const
{
    if (m_outcome != Outcome::complete || m_stage != Stage::done || !trailing().isEmpty())
        return false;
    // "close" is tested first, so it wins over "keep-alive" in the same field. Without either,
    // HTTP/1.1 stays open and HTTP/1.0 does not.
    const QByteArray connection = header("Connection");
    if (listsToken(connection, "close"))
        return false;
    return m_minorVersion >= 1 || listsToken(connection, "keep-alive");
}

QByteArrayView HttpResponseParser::trailing() const
{
    // The view points into m_buffer, so it holds only until the next feed() appends to it.
    return m_stage == Stage::done ? QByteArrayView(m_buffer).sliced(m_position) : QByteArrayView();
}

HttpResponseParser::Outcome HttpResponseParser::feed(QByteArrayView bytes)
{
    if (m_outcome != Outcome::needMore) {
        if (m_outcome == Outcome::complete)
            m_buffer.append(bytes);  // unasked-for bytes: the connection is no longer in step
        return m_outcome;
    }
    // Remembered for finishAtClose(), which words its error differently when the peer closed
    // without sending a byte.
    m_receivedAnything = m_receivedAnything || !bytes.isEmpty();
    m_buffer.append(bytes);
    while (m_outcome == Outcome::needMore && step()) {
    }
    // Runs after the loop because the lines handed out by takeLine() are views into m_buffer;
    // removing bytes while one is being read would leave it dangling.
    compact();
    return m_outcome;
}

HttpResponseParser::Outcome HttpResponseParser::finishAtClose()
{
    if (m_outcome != Outcome::needMore)
        return m_outcome;
    // Only a body without a declared end may stop here. In any other stage the close cuts the
    // answer short and is a failure.
    if (m_stage == Stage::bodyToClose) {
        m_stage = Stage::done;
        return complete();
    }
    return fail(m_receivedAnything ? QStringLiteral("The server closed the connection in the middle of its answer")
                                   : QStringLiteral("The server closed the connection without answering"));
}

bool HttpResponseParser::step()
{
    switch (m_stage) {
    case Stage::statusLine:
    case Stage::headerLines:
    case Stage::chunkSize:
    case Stage::chunkEnd:
    case Stage::trailerLines: {
        const std::optional<QByteArrayView> line = takeLine();
        if (!line)
            return false;
        readLine(*line);
        return true;
    }
    case Stage::fixedBody:
    case Stage::chunkData:
        return takeBody();
    case Stage::bodyToClose:
        if (m_position == m_buffer.size())
            return false;
        appendBody(QByteArrayView(m_buffer).sliced(m_position));
        m_position = m_buffer.size();
        // appendBody() may have failed on the size bound, and then the loop must not go on.
        return m_outcome == Outcome::needMore;
    case Stage::done:
        return false;
    }
    return false;
}

// Nothing is returned in two cases: the line is still incomplete, or a limit was passed and
// m_outcome is now failed. The caller stops in both, and feed() reports which it was.
std::optional<QByteArrayView> HttpResponseParser::takeLine()
{
    const qsizetype end = m_buffer.indexOf('\n', m_position);
    const bool inHeader = m_stage != Stage::chunkSize && m_stage != Stage::chunkEnd;
    // Without a line end yet, everything unread counts as the line, so an endless line is refused
    // while it grows and not only once it ends.
    const qsizetype length = (end < 0 ? m_buffer.size() : end + 1) - m_position;
    if (inHeader && m_headerBytes + length > kMaxHeaderBytes) {
        fail(QStringLiteral("The server's answer has too large a header"));
        return std::nullopt;
    }
    // A chunk's line is refused past 1 KiB whether it arrives whole or a
    // byte at a time.
    if (!inHeader && length > kMaxChunkLineBytes) {
        fail(QStringLiteral("The server's answer has a malformed chunk"));
        return std::nullopt;
    }
    if (end < 0)
        return std::nullopt;
    // Added only for a finished line, so a line arriving in pieces is not counted twice. The sum
    // is not reset between answers: interim heads, the final head and the trailer lines share one
    // limit.
    if (inHeader)
        m_headerBytes += length;
    QByteArrayView line = QByteArrayView(m_buffer).sliced(m_position, end - m_position);
    m_position = end + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

void HttpResponseParser::readLine(QByteArrayView line)
{
    switch (m_stage) {
    case Stage::statusLine:
        readStatusLine(line);
        break;
    case Stage::headerLines:
        if (line.isEmpty())
            startBody();
        else
            readHeaderLine(line);
        break;
    case Stage::chunkSize:
        readChunkSize(line);
        break;
    case Stage::chunkEnd:
        if (!line.isEmpty())
            fail(QStringLiteral("The server's answer has a malformed chunk"));
        else
            m_stage = Stage::chunkSize;
        break;
    // Trailer fields are read past and dropped; the empty line after them ends the response.
    case Stage::trailerLines:
        if (line.isEmpty()) {
            m_stage = Stage::done;
            complete();
        }
        break;
    default:
        break;
    }
}

void HttpResponseParser::readStatusLine(QByteArrayView line)
{
    // "HTTP/1.1 200 OK": the version, three digits, and a reason that may be empty.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || line[8] != ' '
        || (line.size() > 12 && line[12] != ' ')) {
        fail(QStringLiteral("The server did not answer in HTTP"));
        return;
    }
    const char minor = line[7];
    const QByteArrayView code = line.sliced(9, 3);
    int status = 0;
    for (char digit : code) {
        if (digit < '0' || digit > '9') {
            fail(QStringLiteral("The server did not answer in HTTP"));
            return;
        }
        // "204" builds up as 2, 20, 204.
        status = status * 10 + (digit - '0');
    }
    if (minor < '0' || minor > '9' || status < 100) {
        fail(QStringLiteral("The server did not answer in HTTP"));
        return;
    }
    m_minorVersion = minor - '0';
    m_status = status;
    // Fields of a preceding interim answer must not mix with those of the final one.
    m_headers.clear();
    m_stage = Stage::headerLines;
}

void HttpResponseParser::readHeaderLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    // Refuses a line without a colon, an empty name, and a space or tab before the colon.
    // "Content-Length: 42" has its colon at 14 and is stored as "Content-Length" and "42".
    if (colon <= 0 || line.first(colon).contains(' ') || line.first(colon).contains('\t')) {
        fail(QStringLiteral("The server's answer has a malformed header"));
        return;
    }
    m_headers.append({line.first(colon).toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
}

// The order of the tests matters: answers without a body come first, then Transfer-Encoding, which
// overrides Content-Length, and with neither the body runs to the close.
void HttpResponseParser::startBody()
{
    if (m_status < 200 && m_status != 101) {
        m_stage = Stage::statusLine;  // an interim answer; the real one follows
        return;
    }
    if (m_bodyless || m_status == 204 || m_status == 304 || m_status == 101) {
        m_stage = Stage::done;
        complete();
        return;
    }
    const QList<QByteArray> encodings = headerValues("Transfer-Encoding");
    if (!encodings.isEmpty()) {
        // Only the last coding of the last field frames the body: "gzip, chunked" is read as
        // chunks, and the bytes inside them stay gzip data.
        if (!namesMatch(encodings.constLast().split(',').constLast().trimmed(), "chunked")) {
            m_stage = Stage::bodyToClose;
            return;
        }
        m_stage = Stage::chunkSize;
        return;
    }
    const QList<QByteArray> lengths = headerValues("Content-Length");
    if (lengths.isEmpty()) {
        m_stage = Stage::bodyToClose;
        return;
    }
    bool ok = false;
    const qint64 length = lengths.constFirst().toLongLong(&ok);
    // Repeated lengths must match byte for byte: "42" and "42" pass, "42" and "042" fail.
    for (const QByteArray& other : lengths)
        ok = ok && other == lengths.constFirst();
    if (!ok || length < 0) {
        fail(QStringLiteral("The server's answer has a malformed Content-Length"));
        return;
    }
    if (length > kMaxBodyBytes) {
        fail(QStringLiteral("The server's answer is too large"));
        return;
    }
    m_remaining = qsizetype(length);
    m_stage = Stage::fixedBody;
    // An empty body has to complete here, since takeBody() returns false when there is nothing to
    // take and would wait for more.
    if (m_remaining == 0) {
        m_stage = Stage::done;
        complete();
    }
}

void HttpResponseParser::readChunkSize(QByteArrayView line)
{
    const qsizetype extension = line.indexOf(';');
    const QByteArrayView digits = (extension < 0 ? line : line.first(extension)).trimmed();
    qint64 size = 0;
    // At most eight digits keep the size within 32 bits, so the sum below cannot overflow.
    bool ok = !digits.isEmpty() && digits.size() <= 8;
    for (qsizetype at = 0; ok && at < digits.size(); ++at) {
        const char digit = digits[at];
        const int value = digit >= '0' && digit <= '9'   ? digit - '0'
                          : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                          : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                         : -1;
        ok = value >= 0;
        // "1a;x=y" is cut at the semicolon, then gives 1 and 1 * 16 + 10 = 26.
        size = size * 16 + std::max(value, 0);
    }
    if (!ok) {
        fail(QStringLiteral("The server's answer has a malformed chunk"));
        return;
    }
    if (size == 0) {
        m_stage = Stage::trailerLines;
        return;
    }
    // Checked against the declared size before any of the chunk is read. m_body holds only what
    // the reader has not taken yet.
    if (m_body.size() + size > kMaxBodyBytes) {
        fail(QStringLiteral("The server's answer is too large"));
        return;
    }
    m_remaining = qsizetype(size);
    m_stage = Stage::chunkData;
}

bool HttpResponseParser::takeBody()
{
    // Takes no more than the body still lacks, so bytes after its end stay in the buffer for the
    // chunk's line end or for trailing().
    const qsizetype available = std::min(m_remaining, m_buffer.size() - m_position);
    if (available == 0)
        return false;
    appendBody(QByteArrayView(m_buffer).sliced(m_position, available));
    m_position += available;
    m_remaining -= available;
    if (m_remaining == 0) {
        if (m_stage == Stage::chunkData) {
            m_stage = Stage::chunkEnd;
        } else {
            m_stage = Stage::done;
            complete();
        }
    }
    return m_outcome == Outcome::needMore;
}

void HttpResponseParser::appendBody(QByteArrayView bytes)
{
    // Fixed and chunked bodies had their declared sizes checked beforehand; this is the test that
    // bounds a body running to the close.
    if (m_body.size() + bytes.size() > kMaxBodyBytes) {
        fail(QStringLiteral("The server's answer is too large"));
        return;
    }
    m_body.append(bytes);
}

HttpResponseParser::Outcome HttpResponseParser::fail(const QString& error)
{
    m_error = error;
    m_outcome = Outcome::failed;
    return m_outcome;
}

HttpResponseParser::Outcome HttpResponseParser::complete()
{
    m_outcome = Outcome::complete;
    return m_outcome;
}

void HttpResponseParser::compact()
{
    // Consumed bytes go once a buffer's worth has piled up, not on every piece.
    if (m_stage != Stage::done && m_position > 0 && m_position * 2 >= m_buffer.size()) {
        m_buffer.remove(0, m_position);
        m_position = 0;
    }
}
