"""The HTTP side: one handler thread per connection, replies with a length."""

import io
import logging
import socket
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from .app import CONTROL_PREFIX
from .http import Reply, Request, error_reply
from .requestlog import log_request

log = logging.getLogger("vorn.server")


def content_length(text):
    """The announced body length; 0 when absent, None when it is not a number."""
    text = (text or "0").strip()
    return int(text) if text.isascii() and text.isdigit() else None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # A reply's head and body go out as two writes; with Nagle's algorithm the
    # body would wait for the client's delayed acknowledgement (about 40 ms on
    # Linux) and every poll of a client would wake it twice.
    disable_nagle_algorithm = True
    server_version = "vorn-dev"
    app = None  # set by serve()

    def _dispatch(self):
        started = time.monotonic()
        length = content_length(self.headers.get("Content-Length"))
        if length is None:
            self.close_connection = True  # the body's end is unknown: nothing more can be read
            self._send(error_reply(400, "Content-Length must be a whole number"))
            return
        body = self.rfile.read(length) if length > 0 else b""
        headers = {name.lower(): value for name, value in self.headers.items()}
        request = Request(self.command, self.path, headers, body, app=self.app)
        counted = not request.path.startswith(CONTROL_PREFIX)
        if counted:
            self.app.replying.enter()
        try:
            try:
                reply = self.app.handle(request)
            except Exception:
                log.exception("unhandled error for %s %s", request.method, request.path)
                reply = error_reply(500, "Internal Server Error")
            self._send(reply)
        finally:
            if counted:
                self.app.replying.leave()
        if counted:
            log_request(request.method, request.path, reply.status, time.monotonic() - started)

    def _send(self, reply: Reply):
        if reply.garbage is not None:
            self._send_garbage(reply.garbage, reply.garbage_kept_open)
            return
        if reply.trickle:
            self._send_trickling(reply)
            return
        if reply.drip:
            self._send_dripping(reply.drip)
            return
        if reply.upgrade is not None:
            self._switch_protocols(reply)
            return
        if reply.stream is not None:
            self._send_stream(reply)
            return
        try:
            self.send_response(reply.status)
            self.send_header("Content-Type", reply.content_type)
            self.send_header("Content-Length", str(len(reply.body)))
            for name, value in reply.headers:
                self.send_header(name, value)
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(reply.body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up (a stalled request, a test's time-out)

    def _send_garbage(self, data, kept_open=False):
        self.close_connection = True
        try:
            self.wfile.write(data)
            self.wfile.flush()
            # Held until the client gives up on it and closes its end.
            while kept_open and self.rfile.read1(4096):
                pass
        except (BrokenPipeError, ConnectionResetError, OSError):
            pass

    def _send_dripping(self, pause):
        """A 200 answer whose chunked body, a space a chunk, never ends."""
        self.close_connection = True
        try:
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.flush()
            while not self.app.stopping.wait(pause):
                self.wfile.write(b"1\r\n \r\n")
                self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, OSError):
            pass  # the client gave up on it

    def _send_trickling(self, reply: Reply):
        """The whole answer, status line and headers included, one byte at a time."""
        self.close_connection = True
        pause, reply.trickle = reply.trickle, 0
        connection = self.wfile
        self.wfile = io.BytesIO()
        try:
            self._send(reply)
            self.flush_headers()
            data = self.wfile.getvalue()
        finally:
            self.wfile = connection
        try:
            for at in range(len(data)):
                if self.app.stopping.wait(pause):
                    return
                connection.write(data[at:at + 1])
                connection.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def _send_stream(self, reply: Reply):
        try:
            self.send_response(reply.status)
            self.send_header("Content-Type", reply.content_type)
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Cache-Control", "no-cache")
            for name, value in reply.headers:
                self.send_header(name, value)
            self.end_headers()
            for piece in reply.stream:
                if piece:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                    self.wfile.flush()
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        finally:
            close = getattr(reply.stream, "close", None)
            if close:
                close()  # a generator learns that the client left (GeneratorExit)

    def _switch_protocols(self, reply: Reply):
        self.close_connection = True
        try:
            self.send_response(reply.status)
            for name, value in reply.headers:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.flush()
            reply.upgrade(self.rfile, self.wfile, self.connection)
        except (BrokenPipeError, ConnectionResetError):
            pass

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = _dispatch

    def log_message(self, format, *args):
        pass  # one line per request comes from log_request


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class Server6(Server):
    address_family = socket.AF_INET6
