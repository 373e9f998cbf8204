"""The hub catalogue shipped with the server: search, recommended lists and
model cards of both hubs (path words hf and ms). No network is ever used."""

import hashlib
import json
import os

from ..core.http import HttpError, json_reply
from . import modelfolders

_PATH = os.path.join(os.path.dirname(__file__), "catalogue.json")
_PATTERN_SIZE = 4096


class CatalogueFile:
    def __init__(self, repo_id, record, text=None):
        self.name = record["name"]
        self.text = text.encode("utf-8") if text is not None else None
        self.size = len(self.text) if self.text is not None else int(record["size"])
        self.record = record
        seed = hashlib.sha256(f"{repo_id}/{self.name}".encode("utf-8")).digest()
        self._pattern = (seed * (_PATTERN_SIZE // len(seed)))

    def content(self, offset, length):
        """`length` bytes of the file from `offset`: its text, or a repeating pattern."""
        if self.text is not None:
            return self.text[offset:offset + length]
        start = offset % _PATTERN_SIZE
        repeats = (start + length) // _PATTERN_SIZE + 1
        return (self._pattern * repeats)[start:start + length]

    def card_entry(self):
        entry = {"name": self.name, "size": self.size, "size_formatted": modelfolders.format_size(self.size)}
        for key in ("kind", "group", "mmproj", "required", "preselected"):
            if key in self.record:
                entry[key] = self.record[key]
        return entry


class CatalogueModel:
    def __init__(self, record):
        self.record = record
        self.repo_id = record["repo_id"]
        config = json.dumps(record.get("config", {}), indent=2) + "\n"
        self.files = [CatalogueFile(self.repo_id, {"name": "config.json", "kind": "config", "required": True}, config)]
        if record.get("readme"):
            self.files.append(CatalogueFile(self.repo_id, {"name": "README.md", "kind": "readme", "required": True},
                                            record["readme"]))
        self.files += [CatalogueFile(self.repo_id, f) for f in record["files"]]

    @property
    def size(self):
        return sum(f.size for f in self.files)

    def on(self, hub):
        return hub in self.record["hubs"]

    def fits(self, model_format):
        return model_format in (None, "all") or self.record["format"] in (model_format, "all")

    def file(self, name):
        return next((f for f in self.files if f.name == name), None)

    def selection(self, names):
        """The files a download fetches: the named ones (all when None) and every required one."""
        if names is None:
            return list(self.files)
        wanted = set(names)
        return [f for f in self.files if f.name in wanted or f.record.get("required")]

    def info(self):
        record = self.record
        info = {"repo_id": self.repo_id, "name": record["name"], "downloads": record["downloads"], "likes": record["likes"],
                "trending_score": record["trending_score"], "size": self.size,
                "size_formatted": modelfolders.format_size(self.size), "params": record["params"],
                "params_formatted": record["params_formatted"]}
        if "architecture" in record:
            info["architecture"] = record["architecture"]
        return info


MODELS = [CatalogueModel(record) for record in json.load(open(_PATH, encoding="utf-8"))["models"]]


def find(hub, repo_id):
    return next((m for m in MODELS if m.repo_id == repo_id and m.on(hub)), None)


def require(hub, repo_id):
    model = find(hub, repo_id)
    if model is None:
        raise HttpError(404, f"Repository not found: {repo_id}")
    return model


DISK_FREE_VARIABLE = "VORN_DEV_DISK_FREE"


def _disk_free(app):
    """The free bytes a card reports: VORN_DEV_DISK_FREE when set (tests make
    the model folder look nearly full), else the folder's real free space."""
    text = os.environ.get(DISK_FREE_VARIABLE, "")
    return int(text) if text.lstrip("-").isdigit() else modelfolders.disk_free(app)


def _query(request, name, default=None):
    return dict(request.query).get(name, default)


def _limit(request):
    try:
        return max(0, int(_query(request, "limit", "20")))
    except ValueError:
        raise HttpError(400, "limit must be a whole number")


def _format(request, hub):
    if hub == "ms":
        return "mlx" if _query(request, "mlx_only") == "true" else "all"
    model_format = _query(request, "model_format", "all")
    if model_format not in ("mlx", "gguf", "all"):
        raise HttpError(400, "model_format must be mlx, gguf or all")
    return model_format


def _trending(models):
    return sorted(models, key=lambda m: -m.record["trending_score"])


def search(request, hub):
    text = _query(request, "q", "").strip().lower()
    model_format = _format(request, hub)
    matches = [m for m in MODELS if m.on(hub) and m.fits(model_format)
               and (text in m.repo_id.lower() or text in m.record["name"].lower())]
    if _query(request, "sort", "trending") == "downloads":
        matches.sort(key=lambda m: -m.record["downloads"])
    else:
        matches = _trending(matches)
    return json_reply({"models": [m.info() for m in matches[:_limit(request)]], "total": len(matches)})


def recommended(request, hub):
    models = [m for m in MODELS if m.on(hub) and m.fits(_format(request, hub))]
    popular = sorted(models, key=lambda m: -m.record["downloads"])
    return json_reply({"trending": [m.info() for m in _trending(models)[:5]],
                       "popular": [m.info() for m in popular[:5]]})


def card(request, hub):
    name = "repo_id" if hub == "hf" else "model_id"
    repo_id = _query(request, name)
    if not repo_id:
        raise HttpError(400, f"{name} is required")
    model = require(hub, repo_id)
    local = modelfolders.find_by_repo(request.app, repo_id)
    files, outdated = [], []
    for catalogue_file in model.files:
        entry = catalogue_file.card_entry()
        if local is not None and catalogue_file.name in local.files:
            if local.files[catalogue_file.name] == catalogue_file.size:
                entry["local"] = True
            else:
                entry["outdated"] = True
                outdated.append(catalogue_file.name)
        files.append(entry)
    record = model.record
    reply = {"model_card": record.get("readme", ""), "pipeline_tag": record["pipeline_tag"],
             "params_formatted": record["params_formatted"], "size_formatted": modelfolders.format_size(model.size),
             "downloads": record["downloads"], "likes": record["likes"], "is_adapter": record.get("is_adapter", False),
             "files": files, "tags": record["tags"], "layout": record["layout"], "download_all_size": model.size,
             "update_files": outdated, "disk_free": _disk_free(request.app)}
    if record.get("unsupported_reason"):
        reply["unsupported_reason"] = record["unsupported_reason"]
    return json_reply(reply)


def register(app):
    for hub in ("hf", "ms"):
        app.router.add("GET", f"/admin/api/{hub}/search", lambda r, hub=hub: search(r, hub))
        app.router.add("GET", f"/admin/api/{hub}/recommended", lambda r, hub=hub: recommended(r, hub))
        app.router.add("GET", f"/admin/api/{hub}/model-info", lambda r, hub=hub: card(r, hub))
