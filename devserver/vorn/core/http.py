"""Request and reply values shared by the router, the areas and the handler."""

import json
from dataclasses import dataclass, field
from http.cookies import SimpleCookie
from urllib.parse import parse_qsl, unquote, urlsplit


class HttpError(Exception):
    """Raised by a handler to answer with a status and a {"detail": ...} body."""

    def __init__(self, status, detail):
        super().__init__(detail)
        self.status = status
        self.detail = detail


@dataclass
class Reply:
    status: int = 200
    body: bytes = b""
    content_type: str = "application/json"
    headers: list = field(default_factory=list)
    # A streamed body instead of `body`: an iterator of byte pieces, sent with
    # chunked transfer encoding as they come. It is closed when the client leaves.
    stream: object = None
    # A protocol switch (101) instead of a body: called with the connection's
    # reader, writer and socket once the answer's headers are sent; it owns the
    # connection until it returns.
    upgrade: object = None
    # Test faults: seconds between the bytes of the whole answer, and bytes
    # sent instead of an HTTP answer before the connection closes.
    trickle: float = 0
    garbage: object = None
    garbage_kept_open: bool = False
    # Seconds between the chunks of a body that never ends.
    drip: float = 0


def json_reply(value, status=200, headers=None):
    body = json.dumps(value).encode("utf-8")
    return Reply(status=status, body=body, headers=list(headers or []))


def error_reply(status, detail):
    return json_reply({"detail": detail}, status=status)


@dataclass
class Request:
    method: str
    target: str
    headers: dict
    body: bytes
    app: object = None

    def __post_init__(self):
        parts = urlsplit(self.target)
        self.raw_path = parts.path or "/"
        # Segments are decoded one by one, so an encoded "/" stays inside its segment.
        self.segments = [unquote(s) for s in self.raw_path.split("/")[1:]]
        self.path = unquote(self.raw_path)
        self.query = parse_qsl(parts.query, keep_blank_values=True)

    def header(self, name, default=None):
        return self.headers.get(name.lower(), default)

    def cookie(self, name):
        jar = SimpleCookie()
        try:
            jar.load(self.header("cookie", ""))
        except Exception:
            return None
        morsel = jar.get(name)
        return morsel.value if morsel else None

    def json(self):
        """The body as a JSON object; anything else is a 400."""
        try:
            value = json.loads(self.body.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            raise HttpError(400, "Request body must be a JSON object")
        if not isinstance(value, dict):
            raise HttpError(400, "Request body must be a JSON object")
        return value

    def record(self):
        """What the request log keeps of this request."""
        return {
            "method": self.method,
            "path": self.path,
            "query": [[name, value] for name, value in self.query],
            "headers": dict(self.headers),
            "body": self.body.decode("utf-8", errors="replace"),
        }
