"""Health and serving status: /health, /api/status and the live activity."""

import os

from ..core.http import HttpError, json_reply
from . import tray


def health(request):
    return json_reply({"status": "ok", "pid": os.getpid()})


def status(request):
    """The public serving statistics. With a key configured it takes the key as a
    bearer token, or a login session."""
    app = request.app
    key = app.settings.api_key()
    if key is not None and not app.has_session(request):
        if request.header("authorization", "") != f"Bearer {key}":
            raise HttpError(401, "Invalid or missing API key")
    counters = app.counters
    return json_reply({
        "total_prompt_tokens": counters.tokens("session", "prompt"),
        "total_cached_tokens": counters.tokens("session", "cached"),
        "cache_efficiency": counters.cache_efficiency("session"),
        "avg_prefill_tps": 0.0,
        "avg_generation_tps": 0.0,
        "total_requests": counters.count("session"),
        "active_models": tray.active_models(app),
    })


def activity(request):
    return json_reply({"active_models": tray.active_models(request.app)})


def register(app):
    app.router.add("GET", "/health", health)
    app.router.add("GET", "/api/status", status)
    app.router.add("GET", "/admin/api/activity", activity)
