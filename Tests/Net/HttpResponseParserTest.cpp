/*
 * Drives HttpResponseParser with literal response bytes and checks the outcome, status, body,
 * error and whether the connection can be reused. The parse helper cuts the bytes into pieces and
 * can signal a close at the end, so the same table rows run at several piece sizes and must give
 * the same result each time. One table holds answers that must complete, the other answers that
 * must fail, and a separate test feeds a parser by hand to look at its state between pieces.
 */
#include "Net/HttpResponseParser.h"

#include <gtest/gtest.h>

namespace {

using Outcome = HttpResponseParser::Outcome;

// What the parser reports once the feeding is over, gathered so that the tests can compare it
// after the parser is gone.
struct Parsed {
    Outcome outcome;
    int status = 0;
    QByteArray body;
    bool keeps = false;
    QString error;
};

// Feeds `bytes` in pieces of `piece` bytes (0: all at once), then closes the connection when asked.
Parsed parse(const QByteArray& bytes, qsizetype piece, bool closeAfter, bool bodyless = false)
{
    HttpResponseParser parser(bodyless);
    // Kept at 1 or more so that the loop can't stand still. With 17 bytes and pieces of 7 the loop
    // feeds 7, 7 and 3.
    const qsizetype step = piece > 0 ? piece : std::max<qsizetype>(1, bytes.size());
    // The outcome of each feed is ignored, so the parser may get more bytes after it has failed,
    // and the failure must persist.
    for (qsizetype at = 0; at < bytes.size(); at += step)
        parser.feed(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
    // Matters for a body that has no stated length, which is complete only at the close, and for
    // answers cut short.
    if (closeAfter)
        parser.finishAtClose();
    return {parser.outcome(), parser.status(), parser.body(), parser.keepsConnection(), parser.error()};
}

struct Answer {
    const char* name;
    QByteArray bytes;
    int status;
    QByteArray body;
    bool keepsConnection;
    bool closes = false;  // the peer closes the connection after the bytes
    // Set for an answer to HEAD, whose Content-Length describes a body that isn't sent; without it
    // the parser would wait for those bytes.
    bool bodyless = false;
};

// In the chunked row the sizes are hexadecimal: 4 takes "Wiki" and A takes the ten bytes "pedia in
// c", while the extension and the trailer stay out of the body. The 204 row ends at its header
// despite a length of 10. The 1.0 rows show the opposite default to 1.1: the connection closes
// unless keep-alive is stated.
const Answer kAnswers[] = {
    {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello", true},
    {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nhi", 200, "hi", true},
    {"chunks with an extension and a trailer",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;name=x\r\nWiki\r\nA\r\npedia in c\r\n0\r\nX-Sum: 1\r\n\r\n",
     200, "Wikipedia in c", true},
    {"chunked beats a length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
     200, "ok", true},
    {"body to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end", 200, "until the end", false, true},
    {"no content", "HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n", 204, "", true},
    {"an answer to HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", 200, "", true, false, true},
    {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\nno",
     401, "no", true},
    {"connection close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx", 200, "x", false},
    {"HTTP/1.0 closes", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx", 200, "x", false},
    {"HTTP/1.0 kept alive", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\nx", 200, "x", true},
    {"a status without a reason", "HTTP/1.1 503\r\nContent-Length: 0\r\n\r\n", 503, "", true},
};

} // namespace

TEST(HttpResponseParser, ReadsEachFramingWhateverPiecesTheBytesArriveIn)
{
    for (const Answer& answer : kAnswers) {
        // Pieces of one byte split each line end and chunk size; 0 sends everything at once.
        for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(7)}) {
            const Parsed parsed = parse(answer.bytes, piece, answer.closes, answer.bodyless);
            SCOPED_TRACE(std::string(answer.name) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(parsed.outcome, Outcome::complete) << parsed.error.toStdString();
            EXPECT_EQ(parsed.status, answer.status);
            EXPECT_EQ(parsed.body, answer.body);
            EXPECT_EQ(parsed.keeps, answer.keepsConnection);
        }
    }
}

TEST(HttpResponseParser, WaitsForTheWholeAnswerAndKeepsWhatFollowsIt)
{
    HttpResponseParser parser;
    // Two of the four promised bytes have come. The next feed supplies "cd", which completes the
    // body, and its other eight bytes must land in trailing(), not in the body.
    EXPECT_EQ(parser.feed("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab"), Outcome::needMore);
    EXPECT_EQ(parser.feed("cdHTTP/1.1"), Outcome::complete);
    EXPECT_EQ(parser.body(), "abcd");
    EXPECT_EQ(parser.trailing(), QByteArrayView("HTTP/1.1"));
    // Bytes nobody asked for mean the connection is out of step.
    EXPECT_FALSE(parser.keepsConnection());
    // The lookup ignores case, as the header was sent as "Content-Length".
    EXPECT_EQ(parser.header("content-length"), "4");
}

TEST(HttpResponseParser, RefusesMalformedAndOversizedAnswers)
{
    // The value alone fills the limit, so the line is over it whatever the name adds.
    const QByteArray hugeHeader = "HTTP/1.1 200 OK\r\nX: " + QByteArray(HttpResponseParser::kMaxHeaderBytes, 'a') + "\r\n\r\n";
    // No body follows and the connection stays open, so the parser must refuse on the declared
    // length alone instead of waiting for data.
    const QByteArray hugeLength = "HTTP/1.1 200 OK\r\nContent-Length: "
                                  + QByteArray::number(HttpResponseParser::kMaxBodyBytes + 1) + "\r\n\r\n";
    // Declares 2147483647 bytes and sends none, so the refusal must come from the size line.
    const QByteArray hugeChunk = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffff\r\n";
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // A whole, well-framed answer but for its first chunk-size line.
    const QByteArray longChunkLine = chunked + "1;" + QByteArray(HttpResponseParser::kMaxChunkLineBytes, 'x')
                                     + "\r\nx\r\n0\r\n\r\n";
    // A 64-bit size has at most 16 hex digits. Read carelessly, the low 64 bits of this one would
    // be -15 as a signed number.
    const QByteArray manyDigits = chunked + "fffffffffffffffffffff1\r\nx\r\n0\r\n\r\n";
    // Rows with `closes` false must fail on their bytes alone; the last three fail only because
    // the connection ends. The empty row never reaches feed, so finishAtClose has to report the
    // error by itself.
    const struct {
        const char* name;
        QByteArray bytes;
        bool closes;
    } cases[] = {
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false},
        {"a status that is not a number", "HTTP/1.1 2x0 OK\r\n\r\n", false},
        {"a header without a colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", false},
        {"a negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false},
        {"two lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", false},
        {"a chunk size that is not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false},
        {"a chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", false},
        {"too large a header", hugeHeader, false},
        {"too large a body", hugeLength, false},
        {"too large a chunk", hugeChunk, false},
        {"a chunk-size line over 1 KiB", longChunkLine, false},
        {"a chunk size of more digits than any size has", manyDigits, false},
        {"a close inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", true},
        {"a close inside the header", "HTTP/1.1 200 OK\r\nContent-", true},
        {"a close before any answer", "", true},
    };
    for (const auto& c : cases) {
        // Pieces of 512 cut the overlong chunk line partway, so its limit must hold across feeds.
        for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(512)}) {
            const Parsed parsed = parse(c.bytes, piece, c.closes);
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(parsed.outcome, Outcome::failed);
            // A failure must always come with a message and must never leave the connection
            // reusable.
            EXPECT_FALSE(parsed.error.isEmpty());
            EXPECT_FALSE(parsed.keeps);
        }
    }
}
