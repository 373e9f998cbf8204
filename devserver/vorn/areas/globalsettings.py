"""Global settings: read from settings.json with defaults, patched by flat keys,
and the web search test.

The file keeps sections under the names the record uses ("server", "sampling",
...). A patch names flat keys ("sampling_temperature"); each maps to one key of
one section. A value sets it, null removes it (the default shows again), and
every key of the file that no patch names is kept.
"""

import copy
import os

from ..core.http import HttpError, json_reply
from ..core.settings import SettingsError
from ..core.typecheck import BOOLEAN, INTEGER, NUMBER, STRING, check_fields, list_of, one_of
from . import models

# Patch key prefixes whose rest is the key inside a section.
PREFIXED = [("claude_code_", "claude_code"), ("integrations_", "integrations"), ("sampling_", "sampling"),
            ("network_", "network")]
# Keys that keep their own name inside a section.
SAME_NAME = {
    "server": ["host", "port", "log_level", "server_aliases", "sse_keepalive_mode", "auto_start_on_launch",
               "max_audio_upload_size"],
    "scheduler": ["max_concurrent_requests", "embedding_batch_size", "chunked_prefill", "prefill_priority",
                  "concurrent_priority"],
    "auth": ["skip_api_key_verification", "allow_unauthenticated_inference", "api_key"],
    "memory": ["memory_guard_tier", "memory_guard_custom_ceiling_gb"],
    "model": ["model_fallback", "model_dirs"],
    "cache": ["hot_cache_only", "hot_cache_max_size", "ssd_cache_dir", "ssd_cache_max_size", "initial_cache_blocks"],
    "idle_timeout": ["idle_timeout_seconds"],
    "usage": ["usage_history"],
    "huggingface": ["hf_cache_enabled"],
}
INTEGRATION_PREFIXES = ("markitdown_", "web_search_", "brumo_")
RENAMED = {
    "mcp_config": ("mcp", "config_path"),
    "hf_endpoint": ("huggingface", "endpoint"),
    "ms_endpoint": ("modelscope", "endpoint"),
    "memory_prefill_memory_guard": ("memory", "prefill_memory_guard"),
    "cache_enabled": ("cache", "enabled"),
}


WEB_SEARCH_PROVIDERS = ("ddgs", "ddgs_custom", "duckduckgo", "brave", "searxng")
PREFILL_PRIORITIES = ("speed", "context")
CONCURRENT_PRIORITIES = ("prefill", "decode", "balanced")

# The type of every patch key, as the settings record reads it back; texts with
# a fixed vocabulary list it. Keys not named here are plain texts.
PATCH_TYPES = {
    "port": INTEGER, "max_concurrent_requests": INTEGER, "embedding_batch_size": INTEGER,
    "server_aliases": list_of(STRING), "model_dirs": list_of(STRING),
    "log_level": one_of("error", "warning", "warn", "info", "debug", "trace", fold=True),
    "sse_keepalive_mode": one_of("chunk", "comment", "off"),
    "claude_code_mode": one_of("cloud", "local"),
    "integrations_openclaw_tools_profile": one_of("minimal", "coding", "messaging", "full"),
    "web_search_provider": one_of(*WEB_SEARCH_PROVIDERS),
    "web_search_content_mode": one_of("snippet", "full"),
    "brumo_kv_format": one_of("int8", "bf16"), "brumo_activations": one_of("bf16", "auto"),
    "memory_guard_tier": one_of("safe", "balanced", "aggressive", "custom", fold=True),
    "prefill_priority": one_of(*PREFILL_PRIORITIES), "concurrent_priority": one_of(*CONCURRENT_PRIORITIES),
    "markitdown_max_file_size_mb": INTEGER, "markitdown_max_files_per_request": INTEGER,
    "web_search_max_results": INTEGER, "web_search_content_max_chars": INTEGER,
    "brumo_max_memory_gb": INTEGER, "brumo_ssd_cache_gb": INTEGER, "brumo_max_concurrent_requests": INTEGER,
    "sampling_max_context_window": INTEGER, "sampling_max_tokens": INTEGER, "sampling_top_k": INTEGER,
    "sampling_temperature": NUMBER, "sampling_top_p": NUMBER, "sampling_repetition_penalty": NUMBER,
    "memory_guard_custom_ceiling_gb": NUMBER, "initial_cache_blocks": INTEGER, "idle_timeout_seconds": INTEGER,
    **{key: BOOLEAN for key in (
        "auto_start_on_launch", "claude_code_desktop_enabled", "markitdown_enabled", "markitdown_expose_model",
        "web_search_content_truncate", "brumo_ane_prefill", "usage_history", "skip_api_key_verification",
        "allow_unauthenticated_inference", "hf_cache_enabled", "memory_prefill_memory_guard", "model_fallback",
        "chunked_prefill", "cache_enabled", "hot_cache_only")},
}


def patch_type(key):
    return PATCH_TYPES.get(key, STRING)


def place_of(key):
    """(section, key in section) of a patch key; None when unknown."""
    if key in RENAMED:
        return RENAMED[key]
    for section, keys in SAME_NAME.items():
        if key in keys:
            return section, key
    if key.startswith(INTEGRATION_PREFIXES):
        return "integrations", key
    for prefix, section in PREFIXED:
        if key.startswith(prefix) and len(key) > len(prefix):
            return section, key[len(prefix):]
    return None


def defaults(app):
    models = os.path.join(app.base_path, "models")
    return {
        "server": {"host": "127.0.0.1", "port": app.port, "log_level": "INFO", "server_aliases": [],
                   "sse_keepalive_mode": "comment", "auto_start_on_launch": True, "max_audio_upload_size": "25MB"},
        "model": {"model_dirs": [models], "model_dir": models, "model_fallback": False},
        "memory": {"prefill_memory_guard": True, "memory_guard_tier": "balanced"},
        "scheduler": {"max_concurrent_requests": 8, "embedding_batch_size": 32, "chunked_prefill": True,
                      "prefill_priority": "context", "concurrent_priority": "balanced"},
        "cache": {"enabled": True, "ssd_cache_dir": os.path.join(app.base_path, "cache"),
                  "ssd_cache_max_size": "20GB", "hot_cache_only": False, "hot_cache_max_size": "4GB",
                  "initial_cache_blocks": 256},
        "idle_timeout": {},
        "auth": {"skip_api_key_verification": False, "allow_unauthenticated_inference": False},
        "sampling": {"max_context_window": 32768, "max_tokens": 4096, "temperature": 0.7, "top_p": 0.9,
                     "top_k": 40, "repetition_penalty": 1.0},
        "huggingface": {"endpoint": "", "hf_cache_enabled": False},
        "modelscope": {"endpoint": ""},
        "network": {"http_proxy": "", "https_proxy": "", "no_proxy": "", "ca_bundle": ""},
        "claude_code": {}, "integrations": {"web_search_provider": "ddgs"}, "mcp": {}, "usage": {"usage_history": True},
    }


def meminfo():
    """The machine's memory figures in bytes, by /proc/meminfo name; {} when unreadable."""
    figures = {}
    try:
        with open("/proc/meminfo", encoding="ascii") as handle:
            for line in handle:
                name, _, rest = line.partition(":")
                parts = rest.split()
                if parts and parts[0].isdigit():
                    figures[name] = int(parts[0]) * 1024
    except OSError:
        pass
    return figures


def memory_bytes():
    return meminfo().get("MemTotal")


# What each memory-guard tier keeps free, as a share of the machine's memory.
TIER_RESERVES = {"safe": 0.35, "balanced": 0.25, "aggressive": 0.15}
WIRED_LIMIT_SHARE = 0.75  # the graphics memory Vorn asks for, and by default the limit, of the machine's memory
GRAPHICS_LIMIT_VARIABLE = "VORN_DEV_GRAPHICS_LIMIT_SHARE"


def graphics_limit_share():
    """The graphics memory limit as a share of memory: VORN_DEV_GRAPHICS_LIMIT_SHARE
    when set (a value below 0.75 puts the limit under what Vorn asks for), else 0.75."""
    try:
        return float(os.environ.get(GRAPHICS_LIMIT_VARIABLE, WIRED_LIMIT_SHARE))
    except ValueError:
        return WIRED_LIMIT_SHARE


def memory_guard_preview(figures, total, custom_ceiling_gb):
    free, inactive = figures.get("MemFree", 0), figures.get("Inactive", 0)
    other = max(0, figures.get("Cached", 0) - inactive)
    cap = int(total * WIRED_LIMIT_SHARE)
    preview = {}
    for tier, share in TIER_RESERVES.items():
        reserve = int(total * share)
        ceiling = total - reserve
        preview[tier] = {"reserve_bytes": reserve, "free_bytes": free, "inactive_bytes": inactive,
                         "other_apps_bytes": other, "ceiling_bytes": min(ceiling, cap),
                         "metal_cap_bytes": cap, "binding": "metal_cap" if cap < ceiling else "reserve"}
    if isinstance(custom_ceiling_gb, (int, float)) and not isinstance(custom_ceiling_gb, bool):
        ceiling = int(custom_ceiling_gb * 1024 ** 3)
        preview["custom"] = {"static_bytes": ceiling, "dynamic_bytes": 0, "metal_cap_bytes": cap,
                             "ceiling_bytes": min(ceiling, cap), "binding": "metal_cap" if cap < ceiling else "custom"}
    return preview


def system_info(record):
    figures = meminfo()
    total = figures.get("MemTotal")
    if not total:
        return {}
    return {"total_memory_bytes": total, "total_memory": f"{round(total / 1024 ** 3)} GB",
            "free_memory_bytes": figures.get("MemFree", 0), "inactive_memory_bytes": figures.get("Inactive", 0),
            "active_memory_bytes": figures.get("Active", 0),
            "iogpu_wired_limit_bytes": int(total * graphics_limit_share()),
            "vorn_wired_limit_request_bytes": int(total * WIRED_LIMIT_SHARE),
            "memory_guard_preview": memory_guard_preview(figures, total,
                                                         record["memory"].get("memory_guard_custom_ceiling_gb"))}


def shown(app, file):
    """The record: defaults overlaid by the file's sections; the main key never leaves."""
    record = defaults(app)
    for section, values in record.items():
        stored = file.get(section)
        if isinstance(stored, dict):
            values.update(copy.deepcopy(stored))
    auth = record["auth"]
    key = auth.pop("api_key", None)
    auth["api_key_set"] = isinstance(key, str) and bool(key)
    auth.setdefault("sub_keys", [])
    record["system"] = system_info(record)
    record["base_path"] = app.base_path
    record["external_engines"] = {"brumo": brumo_status(app, record["integrations"].get("brumo_path"))}
    return record


BRUMO_VERSION = "0.9.3"


GIB = 1024 ** 3


def brumo_status(app, path):
    """The external engine: available when the configured launcher is an
    executable file (the development server never runs it). An available
    engine serves the models whose settings name it, with canned memory."""
    if not isinstance(path, str) or not path:
        return {"available": False, "reason": "No Brumo launcher found on this machine."}
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        return {"available": False, "path": path, "auto_detected": False,
                "reason": f"The launcher at {path} is missing or not executable."}
    served = [{"id": model_id, "memory_bytes": 12 * GIB, "memory_budget_bytes": 16 * GIB,
               "log_path": os.path.join(app.base_path, "logs", "brumo", model_id.replace("/", "_") + ".log")}
              for model_id in sorted(models.find_models(app))
              if models.settings_of(app, model_id).get("external_engine") == "brumo"]
    return {"available": True, "path": path, "auto_detected": False, "version": BRUMO_VERSION,
            "label": "Brumo", "models": served}


def get_settings(request):
    return json_reply(shown(request.app, request.app.settings.read_or_last()))


def get_defaults(request):
    record = shown(request.app, {})
    return json_reply(record)


# Whole-number settings with a range; null still clears them.
LOWEST = {"web_search_max_results": 1, "web_search_content_max_chars": 1, "markitdown_max_file_size_mb": 1,
          "markitdown_max_files_per_request": 1, "brumo_max_memory_gb": 1, "brumo_ssd_cache_gb": 0}
HIGHEST = {"web_search_max_results": 10}


def check_value(key, value):
    if value is None:
        return
    if key == "port" and (not isinstance(value, int) or isinstance(value, bool) or not 1 <= value <= 65535):
        raise HttpError(400, "port must be a whole number from 1 to 65535")
    if key == "model_dirs" and (not isinstance(value, list) or not value
                                or not all(isinstance(d, str) and d.strip() for d in value)):
        raise HttpError(400, "model_dirs must be a non-empty list of folder paths")
    if key == "api_key" and (not isinstance(value, str) or len(value) < 4):
        raise HttpError(400, "api_key must be at least 4 characters")
    if key in LOWEST and (not isinstance(value, int) or value < LOWEST[key]
                          or value > HIGHEST.get(key, value)):
        ceiling = f" and at most {HIGHEST[key]}" if key in HIGHEST else ""
        raise HttpError(400, f"{key} must be a whole number of at least {LOWEST[key]}{ceiling}")


def post_settings(request):
    patch = request.json()
    places = {}
    for key, value in patch.items():
        place = place_of(key)
        if place is None:
            raise HttpError(400, f"Unknown setting: {key}")
        places[key] = place
    check_fields(patch, {key: patch_type(key) for key in patch})
    for key, value in patch.items():
        check_value(key, value)

    # A server that accepts a new endpoint but does not record it (a fault for tests).
    kept = ("host", "port") if os.environ.get("VORN_DEV_PATCH_KEEPS_ENDPOINT") == "1" else ()

    def change(data):
        for key, (section, inner) in places.items():
            if key in kept:
                continue
            target = data.setdefault(section, {})
            if not isinstance(target, dict):
                target = data[section] = {}
            if patch[key] is None:
                target.pop(inner, None)
            else:
                target[inner] = copy.deepcopy(patch[key])
            if key == "model_dirs":
                if patch[key] is None:
                    target.pop("model_dir", None)
                else:
                    target["model_dir"] = patch[key][0]

    try:
        request.app.settings.update(change)
    except SettingsError as error:
        raise HttpError(500, str(error))
    return json_reply({"success": True, "message": "Settings updated", "runtime_applied": sorted(places)})


def test_web_search(request):
    """A trial search with canned results; nothing is searched. Inputs that
    choose another answer: a SearXNG address containing "no-detail" fails
    without a reason, one containing "no-results" succeeds without a list, a
    Brave key "rejected-key" fails as a refused key."""
    body = request.json()
    provider = body.get("provider")
    url = str(body.get("searxng_url") or "")
    if provider not in WEB_SEARCH_PROVIDERS:
        return json_reply({"ok": False, "error": {"message": f"Unknown provider: {provider}"}})
    if provider == "brave" and not body.get("brave_api_key"):
        return json_reply({"ok": False, "error": {"message": "Brave Search needs an API key"}})
    if provider == "brave" and body.get("brave_api_key") == "rejected-key":
        return json_reply({"ok": False, "error": {"message": "Brave Search refused the API key"}})
    if provider == "searxng" and not url:
        return json_reply({"ok": False, "error": {"message": "SearXNG needs a server address"}})
    if provider == "searxng" and "no-detail" in url:
        return json_reply({"ok": False})
    if provider == "searxng" and "no-results" in url:
        return json_reply({"ok": True})
    if provider == "ddgs_custom" and not str(body.get("ddgs_backends") or "").strip():
        return json_reply({"ok": False, "error": {"message": "DDGS Custom needs at least one engine"}})
    count = body.get("max_results") if isinstance(body.get("max_results"), int) else 3
    results = [{"title": f"Result {n} from {provider}", "url": f"https://search.invalid/{provider}/{n}",
                "snippet": "A result of the development server's web search test."}
               for n in range(1, max(0, min(count, 10)) + 1)]
    return json_reply({"ok": True, "results": results})


def register(app):
    app.router.add("GET", "/admin/api/global-settings", get_settings)
    app.router.add("GET", "/admin/api/global-settings/defaults", get_defaults)
    app.router.add("POST", "/admin/api/global-settings", post_settings)
    app.router.add("POST", "/admin/api/web-search/test", test_web_search)
