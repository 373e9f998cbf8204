"""Health and serving status: /health, /api/status and the live activity."""

import os

from ..core.http import HttpError, json_reply
from . import stats, tray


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
    totals = stats.serving_totals(app)
    return json_reply({
        **{key: totals[key] for key in ("total_prompt_tokens", "total_completion_tokens", "total_tokens_served",
                                        "total_cached_tokens", "cache_efficiency", "avg_prefill_tps",
                                        "avg_generation_tps")},
        "total_requests": len(app.ledger.entries()),
        "active_models": tray.active_models(app),
    })


def activity(request):
    return json_reply({"active_models": tray.active_models(request.app)})


def register(app):
    app.router.add("GET", "/health", health)
    app.router.add("GET", "/api/status", status)
    app.router.add("GET", "/admin/api/activity", activity)
