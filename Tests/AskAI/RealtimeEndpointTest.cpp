// The development server's realtime endpoint spoken to frame by frame, for
// what a well-behaved client library never sends: fragments, control frames
// inside a message, unmasked frames, a wrong key.
#include "Support/DevServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

constexpr char kKey[] = "dGhlIHNhbXBsZSBub25jZQ==";  // the RFC's sample nonce

// The final-fragment bit is not kept, so a reader cannot tell a fragment from a whole message.
struct Frame {
    int opcode = -1;  // -1: the connection ended
    QByteArray payload;
};

// A blocking WebSocket client that writes its frames by hand and so can break the protocol on
// purpose. Call handshake() before send() or next(). Reads give up after five seconds without
// data, which then looks like the end of the connection.
class RawSocket {
public:
    explicit RawSocket(int port) { socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port)); }

    QByteArray handshake(const QByteArray& extraHeaders = {})
    {
        EXPECT_TRUE(socket.waitForConnected(5000));
        // Extra headers must bring their own line ends, since the last line break here closes the
        // head.
        socket.write("GET /v1/realtime?model=voice HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                     "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " + QByteArray(kKey)
                     + "\r\n" + extraHeaders + "\r\n");
        // Byte by byte, so no frame is read with the head.
        QByteArray head;
        // Buffered bytes are checked first because waitForReadyRead waits for new data and would
        // stall on bytes already here.
        while (!head.contains("\r\n\r\n") && (socket.bytesAvailable() || socket.waitForReadyRead(5000)))
            head += socket.read(1);
        return head;
    }

    // Clearing fin leaves the message open for continuation frames, which have opcode 0. Clearing
    // masked breaks the rule that a client masks what it sends.
    void send(int opcode, const QByteArray& payload, bool fin = true, bool masked = true)
    {
        QByteArray frame;
        // A whole text message starts with 0x81: the final bit 0x80 and opcode 1.
        frame += char((fin ? 0x80 : 0) | opcode);
        // A length of 126 or 127 would announce a longer length field, which is not written here.
        Q_ASSERT(payload.size() < 126);
        frame += char((masked ? 0x80 : 0) | payload.size());
        const QByteArray mask("\x11\x22\x33\x44", 4);
        if (masked)
            frame += mask;
        // The four mask bytes repeat, so payload bytes 0 and 4 are both combined with 0x11.
        for (qsizetype i = 0; i < payload.size(); ++i)
            frame += masked ? char(payload[i] ^ mask[i % 4]) : payload[i];
        socket.write(frame);
        // No event loop runs in between, so the bytes are pushed out at once.
        socket.flush();
    }

    Frame next()
    {
        const QByteArray head = read(2);
        if (head.size() < 2)
            return {};
        // The low seven bits are the length itself up to 125; 126 means that two length bytes
        // follow, 127 eight. A server does not mask, so no mask is read.
        qint64 length = head[1] & 0x7f;
        if (length == 126)
            length = qFromBigEndian<quint16>(read(2).constData());
        else if (length == 127)
            length = qint64(qFromBigEndian<quint64>(read(8).constData()));
        return {head[0] & 0x0f, read(length)};
    }

    // The next text frame's "type", skipping other frames; empty when the connection ends.
    QString nextType()
    {
        for (Frame frame = next(); frame.opcode != -1; frame = next())
            if (frame.opcode == 1)
                return QJsonDocument::fromJson(frame.payload).object().value(QStringLiteral("type")).toString();
        return {};
    }

private:
    // May return fewer than n bytes, when the connection ends or goes quiet; next() takes a short
    // head as the end.
    QByteArray read(qint64 n)
    {
        QByteArray data;
        while (data.size() < n && (socket.bytesAvailable() || socket.waitForReadyRead(5000)))
            data += socket.read(n - data.size());
        return data;
    }

    QTcpSocket socket;
};

TEST(RealtimeEndpoint, AcceptsTheHandshakeWithTheRfcAnswer)
{
    DevServer server;
    RawSocket raw(server.port());
    const QByteArray head = raw.handshake();
    EXPECT_TRUE(head.startsWith("HTTP/1.1 101")) << head.toStdString();
    // The answer is a hash of the key and a fixed string from the protocol, so it belongs to kKey
    // and has to change with it.
    EXPECT_TRUE(head.contains("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=")) << head.toStdString();
    EXPECT_EQ(raw.nextType(), QStringLiteral("session.created"));
}

TEST(RealtimeEndpoint, RefusesAMissingOrWrongKey)
{
    DevServer server({.apiKey = QStringLiteral("right")});
    // A missing header and a wrong one get the same answer, in place of the upgrade.
    for (const QByteArray& header : {QByteArray(), QByteArray("Authorization: Bearer wrong\r\n")}) {
        RawSocket raw(server.port());
        EXPECT_TRUE(raw.handshake(header).startsWith("HTTP/1.1 401"));
    }
    RawSocket raw(server.port());
    EXPECT_TRUE(raw.handshake("Authorization: Bearer right\r\n").startsWith("HTTP/1.1 101"));
}

TEST(RealtimeEndpoint, JoinsFragmentsAndAnswersAPingBetweenThem)
{
    DevServer server;
    RawSocket raw(server.port());
    raw.handshake();
    ASSERT_EQ(raw.nextType(), QStringLiteral("session.created"));
    const QByteArray message = R"({"type": "input_audio_buffer.clear"})";
    // The text is cut at 10 and 20 bytes, so no piece is valid JSON by itself. The first piece
    // carries the text opcode and the last one the final bit; a ping may come between them. The
    // pong must arrive first, as the message is not complete until the last piece.
    raw.send(0x1, message.left(10), false);
    raw.send(0x9, "still there?");
    raw.send(0x0, message.mid(10, 10), false);
    raw.send(0x0, message.mid(20));
    const Frame pong = raw.next();
    EXPECT_EQ(pong.opcode, 0xA);
    EXPECT_EQ(pong.payload, QByteArray("still there?"));
    EXPECT_EQ(raw.nextType(), QStringLiteral("input_audio_buffer.cleared"));
}

TEST(RealtimeEndpoint, ClosesOnAnUnmaskedFrameAndAnswersACloseFrame)
{
    DevServer server;
    {
        RawSocket raw(server.port());
        raw.handshake();
        // Takes the session.created message off the line, so that the next frame read is the
        // close.
        raw.nextType();
        raw.send(0x1, R"({"type": "response.create"})", true, false);
        const Frame close = raw.next();
        EXPECT_EQ(close.opcode, 0x8);
        // A close frame starts with its code in network byte order; 1002 is a protocol error.
        EXPECT_EQ(qFromBigEndian<quint16>(close.payload.constData()), 1002);
    }
    RawSocket raw(server.port());
    raw.handshake();
    raw.nextType();
    // The two bytes are 1000, a normal close, and the server has to send the same code back.
    raw.send(0x8, QByteArray("\x03\xe8", 2));
    const Frame close = raw.next();
    EXPECT_EQ(close.opcode, 0x8);
    EXPECT_EQ(close.payload, QByteArray("\x03\xe8", 2));
    EXPECT_EQ(raw.next().opcode, -1);  // and the server ends the connection
}

}
