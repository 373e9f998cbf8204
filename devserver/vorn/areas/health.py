"""Health and serving status: /health, /api/status and the live activity."""

import os

from ..core.http import HttpError, json_reply


def health(request):
    return json_reply({"status": "ok", "pid": os.getpid()})


def _active_models():
    return {"models": [], "total_waiting_requests": 0}


def status(request):
    """The public serving statistics. With a key configured it takes the key as a
    bearer token, or a login session."""
    app = request.app
    key = app.settings.api_key()
    if key is not None and not app.has_session(request):
        if request.header("authorization", "") != f"Bearer {key}":
            raise HttpError(401, "Invalid or missing API key")
    return json_reply({
        "total_prompt_tokens": 0,
        "total_cached_tokens": 0,
        "cache_efficiency": 0.0,
        "avg_prefill_tps": 0.0,
        "avg_generation_tps": 0.0,
        "total_requests": 0,
        "active_models": _active_models(),
    })


def activity(request):
    return json_reply({"active_models": _active_models()})


def register(app):
    app.router.add("GET", "/health", health)
    app.router.add("GET", "/api/status", status)
    app.router.add("GET", "/admin/api/activity", activity)
