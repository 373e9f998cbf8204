"""The server's own log files, read back from the end."""

import logging
import os

from ..core.http import HttpError, json_reply
from ..core.requestlog import LOG_FILE_NAME

burst_log = logging.getLogger("vorn.engine")
memory_log = logging.getLogger("vorn.memory")


def log_files(folder):
    try:
        return sorted(name for name in os.listdir(folder)
                      if name.endswith(".log") and os.path.isfile(os.path.join(folder, name)))
    except OSError:
        return []


def logs(request):
    query = dict(request.query)
    try:
        lines = int(query.get("lines", "200"))
    except ValueError:
        raise HttpError(400, "lines must be a whole number")
    if lines < 1:
        raise HttpError(400, "lines must be at least 1")
    folder = request.app.settings.log_dir()
    available = log_files(folder)
    name = query.get("file") or LOG_FILE_NAME
    if name not in available:  # only a listed file, never a path
        raise HttpError(404, f"Log file not found: {name}")
    with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as handle:
        every = handle.read().splitlines()
    return json_reply({"logs": "\n".join(every[-lines:]), "total_lines": len(every), "log_file": name,
                       "available_files": available})


def count(body, name):
    value = body.get(name, 0)
    if not isinstance(value, int) or isinstance(value, bool) or not 0 <= value <= 10000:
        raise HttpError(400, f"{name} must be a whole number from 0 to 10000")
    return value


def burst(request):
    """Writes a burst of the entries a busy server logs: a repeated warning,
    memory-guard errors and tracebacks."""
    body = request.json() or {}
    warnings, errors, tracebacks = count(body, "warnings"), count(body, "errors"), count(body, "tracebacks")
    for _ in range(warnings):
        burst_log.warning("[req-%d] - Slow prefill: 1,842 tokens took 3.9 s", 7)
    for _ in range(errors):
        memory_log.error("Request rejected: process memory limit exceeded "
                         "(usage 41.2 GB, abort threshold (hard watermark) 44.0 GB)")
    for _ in range(tracebacks):
        try:
            raise RuntimeError("out of memory")
        except RuntimeError:
            burst_log.exception("Worker crashed")
    return json_reply({"written": warnings + errors + tracebacks})


def register(app):
    app.router.add("GET", "/admin/api/logs", logs)
    app.router.add("POST", "/__dev/log-burst", burst)
