"""The server's own log files, read back from the end."""

import os

from ..core.http import HttpError, json_reply
from ..core.requestlog import LOG_FILE_NAME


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


def register(app):
    app.router.add("GET", "/admin/api/logs", logs)
