"""Models found in the configured model folders, loading, and per-model settings.

A folder with a config.json is a model; a folder without one may hold model
folders of its own (an organisation), which gives ids of the form org/name.
Per-model settings live in model_settings.json under the base path.
"""

import json
import os
import threading
import time

from ..core.http import HttpError, json_reply
from ..core.store import JsonStore, merge_patch
from . import recipes
from .modelkinds import capabilities

# A load shows is_loading this long before the model is loaded (VORN_DEV_LOAD_SECONDS).
LOAD_SECONDS = 1.5

OPTIMAL = {
    "bench-pp": {"benchmark_id": "bench-pp", "pp_tps": 812.5, "tg_tps": 41.0, "quantization": "4bit",
                 "settings": {"max_context_window": 32768},
                 "skipped": [{"feature": "dflash_enabled", "reason": "This computer has no DFlash draft model"}]},
    "bench-tg": {"benchmark_id": "bench-tg", "pp_tps": 640.0, "tg_tps": 55.5, "quantization": "4bit",
                 "settings": {"max_context_window": 8192}},
}


def format_size(size):
    for unit in ("B", "KB", "MB", "GB"):
        if size < 1024 or unit == "GB":
            return f"{size:.1f} {unit}" if unit != "B" else f"{size} B"
        size /= 1024.0


def folder_size(path):
    total = 0
    for root, _dirs, files in os.walk(path):
        for name in files:
            try:
                total += os.path.getsize(os.path.join(root, name))
            except OSError:
                pass
    return total


def model_dirs(app):
    section = app.settings.section("model")
    dirs = section.get("model_dirs")
    if isinstance(dirs, list) and dirs:
        return [d for d in dirs if isinstance(d, str)]
    single = section.get("model_dir")
    return [single] if isinstance(single, str) and single else [os.path.join(app.base_path, "models")]


def find_models(app):
    """{id: folder} of every model in the model folders, first folder wins."""
    found = {}
    for root in model_dirs(app):
        for entry in scanned(root):
            if not entry.is_dir() or entry.name.startswith("."):
                continue
            if os.path.isfile(os.path.join(entry.path, "config.json")):
                found.setdefault(entry.name, entry.path)
                continue
            for inner in scanned(entry.path):
                if inner.is_dir() and os.path.isfile(os.path.join(inner.path, "config.json")):
                    found.setdefault(f"{entry.name}/{inner.name}", inner.path)
    return found


def scanned(folder):
    """The entries of `folder` by name; none when it cannot be read."""
    try:
        return sorted(os.scandir(folder), key=lambda e: e.name)
    except OSError:
        return []


def model_folder(app, model_id):
    folder = find_models(app).get(model_id)
    if folder is None:
        raise HttpError(404, f"Model not found: {model_id}")
    return folder


def read_json_file(path):
    try:
        with open(path, "rb") as handle:
            value = json.loads(handle.read().decode("utf-8"))
        return value if isinstance(value, dict) else {}
    except (OSError, ValueError, UnicodeDecodeError):
        return {}


class Loading:
    """Which models are loaded; a load passes through a short loading phase.
    With `fails_later` the phase ends with the model not loaded."""

    def __init__(self, seconds=LOAD_SECONDS, fails_later=False):
        self._loaded_at = {}
        self._lock = threading.Lock()
        self._seconds = seconds
        self._fails_later = fails_later

    def load(self, model_id):
        with self._lock:
            self._loaded_at.setdefault(model_id, time.monotonic() + self._seconds)

    def unload(self, model_id):
        with self._lock:
            return self._loaded_at.pop(model_id, None) is not None

    def loaded(self):
        with self._lock:
            ids = list(self._loaded_at)
        return [mid for mid in ids if self.state(mid)[0]]

    def state(self, model_id):
        """(loaded, is_loading)"""
        with self._lock:
            ready = self._loaded_at.get(model_id)
            if ready is not None and self._fails_later and time.monotonic() >= ready:
                del self._loaded_at[model_id]
                ready = None
        if ready is None:
            return False, False
        return (True, False) if time.monotonic() >= ready else (False, True)


def settings_of(app, model_id):
    return app.model_settings.read().get(model_id, {})


def model_record(app, model_id, folder):
    settings = settings_of(app, model_id)
    size = folder_size(folder)
    loaded, loading = app.loading.state(model_id)
    config = read_json_file(os.path.join(folder, "config.json"))
    architecture = config.get("model_type") if isinstance(config.get("model_type"), str) else ""
    record = {
        "id": model_id,
        "display_name": settings.get("display_name") or model_id.split("/")[-1],
        "model_path": folder,
        "loaded": loaded,
        "is_loading": loading,
        "estimated_size": size,
        "estimated_size_formatted": format_size(size),
        "pinned": bool(settings.get("is_pinned", False)),
        "is_favorite": bool(settings.get("is_favorite", False)),
        **capabilities(architecture),
        "source_type": "local",
        "settings": settings,
    }
    if architecture:
        record["config_model_type"] = architecture
    if record.get("prefill_helper_supported"):
        record["prefill_helper"] = {"state": app.prefill_helpers.get(model_id)}
    if isinstance(config.get("max_position_embeddings"), int):
        record["model_context_length"] = config["max_position_embeddings"]
    # What a model is and supports, for models a test lays out itself.
    record.update(read_json_file(os.path.join(folder, "capabilities.json")))
    return record


def record_of(app, model_id):
    """The record of a model in the model folders, or {} when there is none."""
    folder = find_models(app).get(model_id)
    return model_record(app, model_id, folder) if folder else {}


def served_id(model_id, profile_name):
    """The model id under which an exposed profile is served: its own, not the base model's."""
    return f"{model_id}:{profile_name}"


def exposed_profiles(app, record):
    """Model entries of the base model's profiles that are served under their own id."""
    table = app.profiles.read().get("models", {}).get(record["id"], {})
    return [dict(record, id=served_id(record["id"], profile["name"]),
                 display_name=profile.get("display_name") or profile["name"])
            for profile in table.values() if profile.get("expose_as_model") is True]


def list_models(request):
    app = request.app
    records = []
    for mid, folder in find_models(app).items():
        record = model_record(app, mid, folder)
        records.append(record)
        records.extend(exposed_profiles(app, record))
    records.extend(converter_models(app))
    return json_reply({"models": records})


def converter_models(app):
    """The document converter, listed as a model while it is on and shown as one."""
    integrations = app.settings.section("integrations")
    if integrations.get("markitdown_enabled", True) and integrations.get("markitdown_expose_model", False):
        return [{"id": "markitdown", "display_name": "MarkItDown", "loaded": True, "is_loading": False, "estimated_size": 0,
                 "source_type": "local", "model_type": "converter", "settings": {}}]
    return []


def load(request, model_id):
    model_folder(request.app, model_id)
    request.app.loading.load(model_id)
    return json_reply({"status": "loading", "message": f"Loading {model_id}", "success": True})


def unload(request, model_id):
    model_folder(request.app, model_id)
    if not request.app.loading.unload(model_id):
        raise HttpError(409, f"Model is not loaded: {model_id}")
    return json_reply({"status": "unloaded", "message": f"Unloaded {model_id}", "success": True})


def update_settings(app, model_id, patch):
    def change(data):
        current = data.setdefault(model_id, {})
        changed = merge_patch(current, patch)
        return changed, dict(current)

    return app.model_settings.update(change)


def apply_result(app, model_id, patch, **extra):
    changed, settings = update_settings(app, model_id, patch)
    return json_reply({"success": True, "changed": bool(changed),
                       "applied": {key: patch[key] for key in changed if key in patch},
                       "requires_reload": app.loading.state(model_id)[0] and bool(changed),
                       "settings": settings, **extra})


def reset_settings(request, model_id):
    app = request.app
    model_folder(app, model_id)
    kept = {k: v for k, v in settings_of(app, model_id).items() if k in ("is_favorite", "is_pinned")}

    def change(data):
        data[model_id] = kept
        return dict(kept)

    settings = app.model_settings.update(change)
    return json_reply({"success": True, "changed": True, "settings": settings})


def candidate(entry):
    return {k: v for k, v in entry.items() if k not in ("settings", "skipped")}


def optimal(request, model_id):
    model_folder(request.app, model_id)
    return json_reply({"found": True, "model_name": model_id, "context_length": 8192,
                       "by_pp": [candidate(OPTIMAL["bench-pp"])], "by_tg": [candidate(OPTIMAL["bench-tg"])]})


def apply_optimal(request, model_id):
    model_folder(request.app, model_id)
    benchmark_id = request.json().get("benchmark_id")
    entry = OPTIMAL.get(benchmark_id)
    if entry is None:
        raise HttpError(404, f"Unknown benchmark: {benchmark_id}")
    return apply_result(request.app, model_id, entry["settings"], skipped=entry.get("skipped", []), **candidate(entry))


def apply_recipe(request, model_id):
    model_folder(request.app, model_id)
    settings, skipped = recipes.parse(request.json().get("recipe"))
    return apply_result(request.app, model_id, settings, skipped=skipped)


def lora_adapters(request, model_id):
    folder = model_folder(request.app, model_id)
    adapters = []
    for entry in sorted(os.scandir(folder), key=lambda e: e.name):
        config_path = os.path.join(entry.path, "adapter_config.json")
        if entry.is_dir() and os.path.isfile(config_path):
            config = read_json_file(config_path)
            adapters.append({
                "id": entry.name, "path": entry.path, "base_model": model_id,
                "rank": config.get("r", 8) if isinstance(config.get("r", 8), int) else 8,
                "targets": [t for t in config.get("target_modules", []) if isinstance(t, str)],
                "size_formatted": format_size(folder_size(entry.path)),
            })
    return json_reply({"adapters": adapters})


def import_pellix(request, model_id):
    folder = model_folder(request.app, model_id)
    sidecar = os.path.join(folder, "pellix.json")
    if not os.path.isfile(sidecar):
        raise HttpError(404, "No Pellix sidecar found for this model")
    update_settings(request.app, model_id, read_json_file(sidecar))
    return json_reply({"status": "ok", "message": "Pellix settings imported", "success": True})


def register(app):
    app.model_settings = JsonStore(os.path.join(app.base_path, "model_settings.json"))
    seconds = os.environ.get("VORN_DEV_LOAD_SECONDS", "")
    app.loading = Loading(float(seconds) if seconds else LOAD_SECONDS,
                          os.environ.get("VORN_DEV_LOAD_FAILS_LATER") == "1")
    base = "/admin/api/models"
    app.router.add("GET", base, list_models)
    app.router.add("POST", base + "/{model_id:path}/load", load)
    app.router.add("POST", base + "/{model_id:path}/unload", unload)
    app.router.add("POST", base + "/{model_id:path}/settings/reset", reset_settings)
    app.router.add("GET", base + "/{model_id:path}/settings/optimal", optimal)
    app.router.add("POST", base + "/{model_id:path}/settings/optimal", apply_optimal)
    app.router.add("POST", base + "/{model_id:path}/settings/recipe", apply_recipe)
    app.router.add("GET", base + "/{model_id:path}/lora-adapters", lora_adapters)
    app.router.add("POST", base + "/{model_id:path}/import-pellix", import_pellix)
