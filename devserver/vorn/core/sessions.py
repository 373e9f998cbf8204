"""Login sessions: random tokens kept in memory, carried in a cookie."""

import secrets
import threading
import time

COOKIE_NAME = "vorn_session"
REMEMBER_SECONDS = 30 * 24 * 3600
SESSION_SECONDS = 24 * 3600


class Sessions:
    def __init__(self):
        self._expiry = {}
        self._lock = threading.Lock()

    def create(self, remember):
        token = secrets.token_urlsafe(32)
        lifetime = REMEMBER_SECONDS if remember else SESSION_SECONDS
        with self._lock:
            self._expiry[token] = time.monotonic() + lifetime
        return token, lifetime

    def is_valid(self, token):
        if not token:
            return False
        with self._lock:
            expiry = self._expiry.get(token)
            if expiry is None:
                return False
            if expiry < time.monotonic():
                del self._expiry[token]
                return False
            return True

    def forget_all(self):
        with self._lock:
            self._expiry.clear()

    @staticmethod
    def cookie_header(token, remember, lifetime):
        attributes = [f"{COOKIE_NAME}={token}", "Path=/", "HttpOnly", "SameSite=Lax"]
        if remember:
            attributes.append(f"Max-Age={lifetime}")
        return ("Set-Cookie", "; ".join(attributes))
