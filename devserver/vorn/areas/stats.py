"""Serving statistics and usage history. They count the requests the server
receives (and the tokens of the completions it serves), so they grow as a
client talks to it; clearing starts a new count. The all-time counts are kept
in <base path>/stats_alltime.json, so they survive a restart."""

import json
import os
import threading
import time

from ..core.http import HttpError, json_reply
from . import tray

ALLTIME_FILE = "stats_alltime.json"

SCOPES = ("session", "alltime")
RANGES = ("7d", "30d", "90d", "365d", "all")


def _read_alltime(path):
    try:
        with open(path, "r", encoding="utf-8") as handle:
            value = json.load(handle)
    except (OSError, ValueError):
        return {}
    return {k: v for k, v in value.items() if isinstance(v, int) and v >= 0} if isinstance(value, dict) else {}


class Counters:
    def __init__(self, requests, base_path):
        self._requests = requests
        self._path = os.path.join(base_path, ALLTIME_FILE)
        self._earlier = _read_alltime(self._path)  # counts of earlier runs
        self._session_start = 0
        self._alltime_start = 0
        self._tokens = {"session": {"prompt": 0, "cached": 0}, "alltime": {"prompt": 0, "cached": 0}}
        self._lock = threading.Lock()
        self.started_at = time.time()

    def count(self, scope):
        with self._lock:
            start = self._session_start if scope == "session" else self._alltime_start
            earlier = self._earlier.get("requests", 0) if scope == "alltime" else 0
        return earlier + max(0, self._requests.total - start)

    def tokens(self, scope, kind):
        with self._lock:
            earlier = self._earlier.get(f"{kind}_tokens", 0) if scope == "alltime" else 0
            return earlier + self._tokens[scope][kind]

    def cache_efficiency(self, scope):
        prompt = self.tokens(scope, "prompt")
        return round(100.0 * self.tokens(scope, "cached") / prompt, 1) if prompt else 0.0

    def served(self, prompt_tokens, cached_tokens=0):
        """A completion was served: its tokens join both scopes."""
        with self._lock:
            for scope in self._tokens.values():
                scope["prompt"] += prompt_tokens
                scope["cached"] += cached_tokens
        self.save()

    def save(self):
        record = {"requests": self.count("alltime"), "prompt_tokens": self.tokens("alltime", "prompt"),
                  "cached_tokens": self.tokens("alltime", "cached")}
        try:
            with open(self._path + ".tmp", "w", encoding="utf-8") as handle:
                json.dump(record, handle)
            os.replace(self._path + ".tmp", self._path)
        except OSError:
            pass

    def clear(self, alltime=False):
        with self._lock:
            self._session_start = self._requests.total
            self._tokens["session"] = {"prompt": 0, "cached": 0}
            if alltime:
                self._alltime_start = self._requests.total
                self._earlier = {}
                self._tokens["alltime"] = {"prompt": 0, "cached": 0}
        if alltime:
            self.save()


def query_value(request, name, allowed):
    value = dict(request.query).get(name, "")
    if value not in allowed:
        raise HttpError(400, f"{name} must be one of {', '.join(allowed)}")
    return value


def stats(request):
    app = request.app
    scope = query_value(request, "scope", SCOPES)
    counters = app.counters
    if scope == "alltime":
        counters.save()
    return json_reply({
        "total_tokens_served": counters.tokens(scope, "prompt"),
        "total_cached_tokens": counters.tokens(scope, "cached"),
        "cache_efficiency": counters.cache_efficiency(scope),
        "total_prompt_tokens": counters.tokens(scope, "prompt"), "total_completion_tokens": 0,
        "total_requests": counters.count(scope),
        "avg_prefill_tps": 0.0, "avg_generation_tps": 0.0,
        "uptime_seconds": round(time.time() - app.counters.started_at, 3),
        "host": app.settings.host(), "port": app.port, "api_key_set": app.settings.api_key() is not None,
        "active_models": tray.active_models(app),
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
    app.counters = Counters(app.requests, app.base_path)
    app.router.add("GET", "/admin/api/stats", stats)
    app.router.add("POST", "/admin/api/stats/clear", clear)
    app.router.add("POST", "/admin/api/stats/clear-alltime", clear_alltime)
    app.router.add("GET", "/admin/api/usage", usage)
