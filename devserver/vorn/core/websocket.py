"""A small RFC 6455 server side: the opening handshake's answer, and reading
and writing frames on the raw connection once it is upgraded. Client frames
must be masked; fragmented messages are joined; pings are answered."""

import base64
import hashlib
import socket
import struct
import threading

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"

CONTINUATION, TEXT, BINARY, CLOSE, PING, PONG = 0x0, 0x1, 0x2, 0x8, 0x9, 0xA
CLOSE_NORMAL, CLOSE_PROTOCOL, CLOSE_TOO_BIG = 1000, 1002, 1009
LARGEST_MESSAGE = 16 * 1024 * 1024


class ProtocolError(Exception):
    def __init__(self, code, reason):
        super().__init__(reason)
        self.code = code


class Closed(Exception):
    """The peer closed the connection (a close frame or end of stream)."""


def accept_key(key):
    return base64.b64encode(hashlib.sha1(key.encode("ascii") + GUID).digest()).decode("ascii")


def handshake_problem(headers):
    """Why the request is not a WebSocket opening handshake, or None."""
    if "websocket" not in headers.get("upgrade", "").lower():
        return "Upgrade: websocket is required"
    if "upgrade" not in headers.get("connection", "").lower():
        return "Connection: Upgrade is required"
    if headers.get("sec-websocket-version") != "13":
        return "Sec-WebSocket-Version must be 13"
    key = headers.get("sec-websocket-key", "")
    try:
        if len(base64.b64decode(key, validate=True)) != 16:
            return "Sec-WebSocket-Key must be 16 bytes in base64"
    except ValueError:
        return "Sec-WebSocket-Key must be 16 bytes in base64"
    return None


def encode_frame(opcode, payload, fin=True, mask=None):
    """One frame; servers send unmasked frames, a mask (4 bytes) is for tests acting as a client."""
    head = bytes([(0x80 if fin else 0) | opcode])
    bit = 0x80 if mask else 0
    n = len(payload)
    if n < 126:
        head += bytes([bit | n])
    elif n < 1 << 16:
        head += bytes([bit | 126]) + struct.pack("!H", n)
    else:
        head += bytes([bit | 127]) + struct.pack("!Q", n)
    if mask:
        payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        head += mask
    return head + payload


def _read_exact(stream, n):
    data = stream.read(n) if n else b""
    if len(data) < n:
        raise Closed()
    return data


class Connection:
    """One upgraded connection. Writes may come from several threads; reads
    come from the connection's own thread only."""

    def __init__(self, rfile, wfile, sock, largest=LARGEST_MESSAGE, on_ping=None):
        self.rfile = rfile
        self.wfile = wfile
        self.sock = sock
        self.largest = largest
        self.on_ping = on_ping
        self._lock = threading.Lock()
        self.closed = False

    def _write(self, data):
        with self._lock:
            if self.closed:
                return
            try:
                self.wfile.write(data)
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError, OSError, ValueError):
                self.closed = True

    def send_text(self, text):
        self._write(encode_frame(TEXT, text.encode("utf-8")))

    def send_binary(self, data):
        self._write(encode_frame(BINARY, data))

    def close(self, code=CLOSE_NORMAL, reason=""):
        self._write(encode_frame(CLOSE, struct.pack("!H", code) + reason.encode("utf-8")))
        with self._lock:
            self.closed = True

    def drop(self):
        """Cuts the connection without a closing handshake, as a crashed server would."""
        with self._lock:
            self.closed = True
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def _read_frame(self):
        b0, b1 = _read_exact(self.rfile, 2)
        fin, opcode = bool(b0 & 0x80), b0 & 0x0F
        if b0 & 0x70:
            raise ProtocolError(CLOSE_PROTOCOL, "reserved bits set")
        if not b1 & 0x80:
            raise ProtocolError(CLOSE_PROTOCOL, "client frames must be masked")
        n = b1 & 0x7F
        if n == 126:
            (n,) = struct.unpack("!H", _read_exact(self.rfile, 2))
        elif n == 127:
            (n,) = struct.unpack("!Q", _read_exact(self.rfile, 8))
        if opcode >= CLOSE and (n > 125 or not fin):
            raise ProtocolError(CLOSE_PROTOCOL, "control frames are short and whole")
        if n > self.largest:
            raise ProtocolError(CLOSE_TOO_BIG, "message too big")
        mask = _read_exact(self.rfile, 4)
        data = _read_exact(self.rfile, n)
        return fin, opcode, bytes(b ^ mask[i % 4] for i, b in enumerate(data))

    def receive(self):
        """The next data message as (opcode, bytes); control frames are handled
        on the way. Raises Closed when the peer closes."""
        parts, kind = [], None
        while True:
            try:
                fin, opcode, data = self._read_frame()
            except ProtocolError as error:
                self.close(error.code, str(error))
                raise Closed()
            if opcode == PING:
                if self.on_ping:
                    self.on_ping()
                self._write(encode_frame(PONG, data))
                continue
            if opcode == PONG:
                continue
            if opcode == CLOSE:
                code = data[:2] if len(data) >= 2 else struct.pack("!H", CLOSE_NORMAL)
                self._write(encode_frame(CLOSE, code))
                with self._lock:
                    self.closed = True
                raise Closed()
            if opcode == CONTINUATION:
                if kind is None:
                    self.close(CLOSE_PROTOCOL, "continuation without a message")
                    raise Closed()
            elif opcode in (TEXT, BINARY):
                if kind is not None:
                    self.close(CLOSE_PROTOCOL, "new message inside a fragmented one")
                    raise Closed()
                kind = opcode
            else:
                self.close(CLOSE_PROTOCOL, "unknown opcode")
                raise Closed()
            parts.append(data)
            if sum(map(len, parts)) > self.largest:
                self.close(CLOSE_TOO_BIG, "message too big")
                raise Closed()
            if fin:
                return kind, b"".join(parts)
