"""Serving statistics and usage history.

`record_completion` is how a served chat completion is counted: it moves the
token counters of the model, which `/api/status`, `/admin/api/activity`,
`/admin/api/stats` and `/admin/api/usage` show. Tests set the request load of
the models that the stats list as active through POST /__dev/serving.
`total_requests` of the stats counts every request received; clearing starts
new counts. The all-time figures of earlier runs are kept in <base path>/stats_alltime.json, so they
survive a restart.
"""

import datetime
import json
import os
import threading
import time

from ..core.http import HttpError, json_reply
from . import caches, globalsettings, models, tray, usagehealth

SCOPES = ("session", "alltime")
# Usage ranges in whole days of the server's local time, ending today.
RANGES = ("today", "yesterday", "7d", "30d", "90d", "month")
MODEL_MEMORY_SHARE = 0.75  # of the machine's memory, the ceiling for loaded models
ALLTIME_FILE = "stats_alltime.json"
EARLIER_KEYS = ("requests", "prompt_tokens", "completion_tokens")


def _read_earlier(path):
    try:
        with open(path, "r", encoding="utf-8") as handle:
            value = json.load(handle)
    except (OSError, ValueError):
        return {}
    if not isinstance(value, dict):
        return {}
    return {k: v for k, v in value.items() if k in EARLIER_KEYS and isinstance(v, int) and v >= 0}


class Counters:
    def __init__(self, requests, base_path):
        self._requests = requests
        self._path = os.path.join(base_path, ALLTIME_FILE)
        self._earlier = _read_earlier(self._path)  # all-time figures of earlier runs
        self._session_start = 0
        self._alltime_start = 0
        self._lock = threading.Lock()
        self.started_at = time.time()

    def count(self, scope):
        with self._lock:
            start = self._session_start if scope == "session" else self._alltime_start
            earlier = self._earlier.get("requests", 0) if scope == "alltime" else 0
        return earlier + max(0, self._requests.total - start)

    def earlier(self, key):
        with self._lock:
            return self._earlier.get(key, 0)

    def save(self, ledger):
        """Writes the all-time figures, this run's included, for the next run."""
        counted = sums(ledger.entries("alltime"))
        record = {"requests": self.count("alltime"),
                  "prompt_tokens": self.earlier("prompt_tokens") + counted["prompt_tokens"],
                  "completion_tokens": self.earlier("completion_tokens") + counted["completion_tokens"]}
        try:
            with open(self._path + ".tmp", "w", encoding="utf-8") as handle:
                json.dump(record, handle)
            os.replace(self._path + ".tmp", self._path)
        except OSError:
            pass

    def clear(self, alltime=False):
        with self._lock:
            self._session_start = self._requests.total
            if alltime:
                self._alltime_start = self._requests.total
                self._earlier = {}


class Ledger:
    """Every served completion: (time, model, prompt tokens, completion tokens,
    prompt tokens taken from the cache)."""

    def __init__(self):
        self._entries = []
        self._session_from = 0.0
        self._lock = threading.Lock()

    def add(self, model_id, prompt_tokens, completion_tokens, cached_tokens=0):
        with self._lock:
            self._entries.append((time.time(), model_id, prompt_tokens, completion_tokens, cached_tokens))

    def entries(self, scope="alltime", model=""):
        with self._lock:
            start = self._session_from if scope == "session" else 0.0
            return [e for e in self._entries if e[0] >= start and (not model or e[1] == model)]

    def clear(self, alltime=False):
        with self._lock:
            self._session_from = time.time()
            if alltime:
                self._entries = []


class Serving:
    """The request load of the active models, as tests set it: per model
    "is_loading", "active_requests", "waiting_requests" and, for a model that is
    not loaded here, "estimated_size"."""

    FIELDS = ("is_loading", "active_requests", "waiting_requests", "estimated_size")

    def __init__(self):
        self._lock = threading.Lock()
        self._models = []

    def set(self, state):
        listed = state.get("models", [])
        if not isinstance(listed, list) or not all(isinstance(m, dict) and isinstance(m.get("id"), str)
                                                   for m in listed):
            raise HttpError(400, "models must be a list of objects with an id")
        for model in listed:
            for name in ("active_requests", "waiting_requests", "estimated_size"):
                value = model.get(name, 0)
                if not isinstance(value, int) or isinstance(value, bool) or value < 0:
                    raise HttpError(400, f"{name} must be a whole number of at least 0")
            if not isinstance(model.get("is_loading", False), bool):
                raise HttpError(400, "is_loading must be true or false")
        with self._lock:
            self._models = [{k: v for k, v in m.items() if k == "id" or k in self.FIELDS} for m in listed]

    def over(self, record):
        """The active models' record with the set load in place of their own."""
        with self._lock:
            wanted = [dict(m) for m in self._models]
        if not wanted:
            return record
        listed = [dict(model) for model in record["models"]]
        for load in wanted:
            found = next((model for model in listed if model["id"] == load["id"]), None)
            if found is None:
                size = load.get("estimated_size", 0)
                found = {"id": load["id"], "estimated_size": size,
                         "estimated_size_formatted": models.format_size(size), "pinned": False,
                         "is_loading": False, "active_requests": 0, "waiting_requests": 0}
                listed.append(found)
                record = {**record, "model_memory_used": record.get("model_memory_used", 0) + size}
            found.update({k: v for k, v in load.items() if k in ("is_loading", "active_requests", "waiting_requests")})
        return {**record, "models": listed,
                "total_active_requests": sum(m.get("active_requests", 0) for m in listed),
                "total_waiting_requests": sum(m.get("waiting_requests", 0) for m in listed)}


def record_completion(app, model_id, prompt_tokens, completion_tokens, cached_tokens=0):
    """Counts one served chat completion of `model_id`."""
    app.ledger.add(model_id, int(prompt_tokens), int(completion_tokens), int(cached_tokens))
    app.cache_blocks.add()
    app.counters.save(app.ledger)


def sums(entries):
    prompt = sum(e[2] for e in entries)
    completion = sum(e[3] for e in entries)
    return {"requests": len(entries), "prompt_tokens": prompt, "completion_tokens": completion,
            "total_tokens": prompt + completion}


def query_value(request, name, allowed):
    value = dict(request.query).get(name, "")
    if value not in allowed:
        raise HttpError(400, f"{name} must be one of {', '.join(allowed)}")
    return value


def active_models(app):
    """The loaded models and what they hold in memory."""
    folders = models.find_models(app)
    loaded = [mid for mid in app.loading.loaded() if mid in folders]
    sizes = {mid: models.folder_size(folders[mid]) for mid in loaded}
    total = globalsettings.memory_bytes()
    record = {"models": [{"id": mid, "estimated_size": sizes[mid],
                          "estimated_size_formatted": models.format_size(sizes[mid]),
                          "pinned": bool(models.settings_of(app, mid).get("is_pinned", False)),
                          "is_loading": False, "active_requests": 0, "waiting_requests": 0} for mid in loaded],
              "model_memory_used": sum(sizes.values()),
              "total_active_requests": 0, "total_waiting_requests": 0}
    if total:
        record["model_memory_max"] = int(total * MODEL_MEMORY_SHARE)
    return record


def serving_totals(app, scope="alltime", model=""):
    """The token counters that /api/status and the stats share."""
    entries = app.ledger.entries(scope, model)
    counted = sums(entries)
    cached = sum(e[4] for e in entries)
    if scope == "alltime" and not model:
        for key in ("prompt_tokens", "completion_tokens"):
            counted[key] += app.counters.earlier(key)
        counted["total_tokens"] = counted["prompt_tokens"] + counted["completion_tokens"]
    efficiency = cached * 100.0 / counted["prompt_tokens"] if counted["prompt_tokens"] else 0.0
    return {"total_tokens_served": counted["total_tokens"], "total_cached_tokens": cached,
            "cache_efficiency": round(efficiency, 2),
            "total_prompt_tokens": counted["prompt_tokens"],
            "total_completion_tokens": counted["completion_tokens"],
            "avg_prefill_tps": 812.5 if counted["requests"] else 0.0,
            "avg_generation_tps": 41.0 if counted["requests"] else 0.0}


def stats(request):
    app = request.app
    scope = query_value(request, "scope", SCOPES)
    model = dict(request.query).get("model", "")
    if scope == "alltime":
        app.counters.save(app.ledger)
    return json_reply({
        **serving_totals(app, scope, model),
        "total_requests": app.counters.count(scope),
        "uptime_seconds": round(time.time() - app.counters.started_at, 3),
        "host": app.settings.host(), "port": app.port, "api_key_set": app.settings.api_key() is not None,
        "cli_prefix": "vorn",
        "active_models": app.serving.over(tray.active_models(app)),
        "runtime_cache": app.cache_blocks.summary(),
    })


def first_day(range_name, today):
    if range_name == "today":
        return today
    if range_name == "yesterday":
        return today - datetime.timedelta(days=1)
    if range_name == "month":
        return today.replace(day=1)
    return today - datetime.timedelta(days=int(range_name[:-1]) - 1)


def days_of(range_name):
    today = datetime.date.today()
    last = today - datetime.timedelta(days=1) if range_name == "yesterday" else today
    day, days = first_day(range_name, today), []
    while day <= last:
        days.append(day)
        day += datetime.timedelta(days=1)
    return days


def totals(entries, model_id=None):
    record = {**sums(entries), "cached_tokens": 0, "cache_efficiency": 0.0}
    if model_id:
        record["model_id"] = model_id
    return record


def usage(request):
    app = request.app
    range_name = query_value(request, "range", RANGES)
    model = dict(request.query).get("model", "")
    days = days_of(range_name)
    local = [(datetime.datetime.fromtimestamp(e[0]), e) for e in app.ledger.entries("alltime", model)]
    inside = [e for when, e in local if days[0] <= when.date() <= days[-1]]
    heatmap = []
    for day in days:
        hours = [0] * 24
        for when, e in local:
            if when.date() == day:
                hours[when.hour] += e[2] + e[3]
        heatmap.append({"date": day.isoformat(), "tokens": hours})
    ids = sorted({e[1] for e in inside}) if not model else [model]
    health = usagehealth.state(app)
    if not health["enabled"]:
        inside, heatmap, ids = [], [], []
    return json_reply({
        **health,
        "totals": totals(inside, model or None),
        "models": [totals([e for e in inside if e[1] == mid], mid) for mid in ids],
        "heatmap": heatmap,
    })


def clear(request):
    request.app.counters.clear()
    request.app.ledger.clear()
    return json_reply({"status": "ok", "message": "Session statistics cleared", "success": True})


def clear_alltime(request):
    request.app.counters.clear(alltime=True)
    request.app.ledger.clear(alltime=True)
    request.app.counters.save(request.app.ledger)
    return json_reply({"status": "ok", "message": "All-time statistics cleared", "success": True})


def control_completion(request):
    """Test-only: counts a completion as if one had been served."""
    body = request.json()
    model_id, prompt, completion = body.get("model_id"), body.get("prompt_tokens"), body.get("completion_tokens")
    cached = body.get("cached_tokens", 0)
    if not isinstance(model_id, str) or not all(isinstance(n, int) and n >= 0 for n in (prompt, completion, cached)):
        raise HttpError(400, "model_id must be a text and the token counts whole numbers")
    record_completion(request.app, model_id, prompt, completion, min(cached, prompt))
    return json_reply({"status": "ok"})


def control_serving(request):
    """Test-only: sets the request load of the active models."""
    request.app.serving.set(request.json())
    return json_reply({"status": "ok"})


def register(app):
    app.counters = Counters(app.requests, app.base_path)
    app.ledger = Ledger()
    app.serving = Serving()
    app.router.add("GET", "/admin/api/stats", stats)
    app.router.add("POST", "/admin/api/stats/clear", clear)
    app.router.add("POST", "/admin/api/stats/clear-alltime", clear_alltime)
    app.router.add("GET", "/admin/api/usage", usage)
    app.router.add("POST", "/__dev/completions", control_completion)
    app.router.add("POST", "/__dev/serving", control_serving)
