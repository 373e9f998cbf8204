"""Serving statistics and usage history. They count the requests the server
receives, so they grow as a client talks to it; clearing starts a new count."""

import threading
import time

from ..core.http import HttpError, json_reply

SCOPES = ("session", "alltime")
RANGES = ("7d", "30d", "90d", "365d", "all")


class Counters:
    def __init__(self, requests):
        self._requests = requests
        self._session_start = 0
        self._alltime_start = 0
        self._lock = threading.Lock()
        self.started_at = time.time()

    def count(self, scope):
        with self._lock:
            start = self._session_start if scope == "session" else self._alltime_start
        return max(0, self._requests.total - start)

    def clear(self, alltime=False):
        with self._lock:
            self._session_start = self._requests.total
            if alltime:
                self._alltime_start = self._requests.total


def query_value(request, name, allowed):
    value = dict(request.query).get(name, "")
    if value not in allowed:
        raise HttpError(400, f"{name} must be one of {', '.join(allowed)}")
    return value


def active_models(app):
    loaded = app.loading.loaded()
    return {"models": [{"id": mid, "pinned": False, "is_loading": False, "active_requests": 0,
                        "waiting_requests": 0} for mid in loaded],
            "total_active_requests": 0, "total_waiting_requests": 0}


def stats(request):
    app = request.app
    scope = query_value(request, "scope", SCOPES)
    return json_reply({
        "total_tokens_served": 0, "total_cached_tokens": 0, "cache_efficiency": 0.0,
        "total_prompt_tokens": 0, "total_completion_tokens": 0,
        "total_requests": app.counters.count(scope),
        "avg_prefill_tps": 0.0, "avg_generation_tps": 0.0,
        "uptime_seconds": round(time.time() - app.counters.started_at, 3),
        "host": app.settings.host(), "port": app.port, "api_key_set": app.settings.api_key() is not None,
        "active_models": active_models(app),
    })


def totals(count, model_id=None):
    record = {"requests": count, "total_tokens": 0, "prompt_tokens": 0, "completion_tokens": 0,
              "cached_tokens": 0, "cache_efficiency": 0.0}
    if model_id:
        record["model_id"] = model_id
    return record


def usage(request):
    app = request.app
    query_value(request, "range", RANGES)
    model = dict(request.query).get("model", "")
    count = app.counters.count("alltime")
    hours = [0] * 24
    hours[time.localtime().tm_hour] = count
    return json_reply({
        "enabled": True, "available": True, "dropped_requests": 0,
        "totals": totals(count, model or None),
        "models": [totals(count, model)] if model else [],
        "heatmap": [{"date": time.strftime("%Y-%m-%d"), "tokens": hours}],
    })


def clear(request):
    request.app.counters.clear()
    return json_reply({"status": "ok", "message": "Session statistics cleared", "success": True})


def clear_alltime(request):
    request.app.counters.clear(alltime=True)
    return json_reply({"status": "ok", "message": "All-time statistics cleared", "success": True})


def register(app):
    app.counters = Counters(app.requests)
    app.router.add("GET", "/admin/api/stats", stats)
    app.router.add("POST", "/admin/api/stats/clear", clear)
    app.router.add("POST", "/admin/api/stats/clear-alltime", clear_alltime)
    app.router.add("GET", "/admin/api/usage", usage)
