"""The server's log (stdout and logs/server.log) and the in-memory request log."""

import json
import logging
import os
import sys
import threading

LOG_FORMAT = "%(asctime)s - %(name)s - %(levelname)s - %(message)s"
LOG_FILE_NAME = "server.log"

access = logging.getLogger("vorn.http")


def setup_logging(log_dir):
    """One line per entry, in the server's format, to stdout and to the log file."""
    formatter = logging.Formatter(LOG_FORMAT)
    root = logging.getLogger("vorn")
    root.setLevel(logging.INFO)
    root.propagate = False
    for handler in list(root.handlers):
        root.removeHandler(handler)
    stream = logging.StreamHandler(sys.stdout)
    stream.setFormatter(formatter)
    root.addHandler(stream)
    try:
        os.makedirs(log_dir, exist_ok=True)
        file_handler = logging.FileHandler(os.path.join(log_dir, LOG_FILE_NAME), encoding="utf-8")
        file_handler.setFormatter(formatter)
        root.addHandler(file_handler)
    except OSError as error:
        root.warning("cannot write the log file in %s: %s", log_dir, error.strerror)


def log_request(method, path, status, seconds):
    # The query is left out: it may carry a credential.
    access.info('"%s %s" %d %dms', method, path, status, int(seconds * 1000))


class Replying:
    """How many requests (control paths aside) have been received and not yet
    answered in full, so a test can tell that a slow reply has gone out."""

    def __init__(self):
        self._count = 0
        self._lock = threading.Lock()

    def enter(self):
        with self._lock:
            self._count += 1

    def leave(self):
        with self._lock:
            self._count -= 1

    def count(self):
        with self._lock:
            return self._count


class RequestLog:
    """Requests received, for tests to assert what a client sent."""

    def __init__(self):
        self._records = []
        self._lock = threading.Lock()
        self.total = 0  # every request ever received; clear() leaves it

    def add(self, record):
        with self._lock:
            self._records.append(record)
            self.total += 1
            # Also kept in a file that outlives this run, for tests that restart the server.
            path = os.environ.get("VORN_DEV_REQUEST_FILE")
            if path:
                with open(path, "a", encoding="utf-8") as handle:
                    handle.write(json.dumps(record) + "\n")

    def all(self):
        with self._lock:
            return list(self._records)

    def clear(self):
        with self._lock:
            self._records.clear()
