"""The model folders on disk, as the hub, quantization and upload areas see them.

A model is a sub-folder of a configured model folder that holds a config.json.
Downloads and quantization outputs note where they came from in a small JSON
file beside it. Names from a request are only ever matched against this
listing, never joined onto a path, so no request can reach outside the folders.
"""

import json
import os
import shutil

from ..core.http import HttpError
from . import models

format_size = models.format_size

SOURCE_FILE = ".vorn-source.json"
CONFIG_FILE = "config.json"


def target_dir(app):
    """Where new models go: the first model folder."""
    folders = models.model_dirs(app) or [os.path.join(app.base_path, "models")]
    os.makedirs(folders[0], exist_ok=True)
    return folders[0]


def _read_json(path):
    try:
        with open(path, "r", encoding="utf-8") as handle:
            value = json.load(handle)
    except (OSError, ValueError):
        return None
    return value if isinstance(value, dict) else None


def _files(path):
    found = {}
    for root, _dirs, names in os.walk(path):
        for name in names:
            if name == SOURCE_FILE:
                continue
            full = os.path.join(root, name)
            try:
                found[os.path.relpath(full, path)] = os.path.getsize(full)
            except OSError:
                pass
    return found


class LocalModel:
    def __init__(self, name, path):
        self.path = path
        self.name = name  # the model id of the model list
        self.config = _read_json(os.path.join(path, CONFIG_FILE)) or {}
        self.source = _read_json(os.path.join(path, SOURCE_FILE)) or {}
        self.files = _files(path)

    @property
    def size(self):
        return sum(self.files.values())

    @property
    def repo_id(self):
        value = self.source.get("repo_id")
        return value if isinstance(value, str) and value else None

    @property
    def is_quantized(self):
        return "quantization" in self.config or "quantization_config" in self.config

    @property
    def is_zq(self):
        quantization = self.config.get("quantization")
        return isinstance(quantization, dict) and quantization.get("method") == "zq"

    def has_readme(self):
        return "README.md" in self.files


def list_models(app):
    return [LocalModel(name, path) for name, path in models.find_models(app).items()]


def find_by_name(app, name):
    return next((m for m in list_models(app) if m.name == name), None)


def require(app, name):
    """The model with this id, or a 404."""
    model = find_by_name(app, name)
    if model is None:
        raise HttpError(404, f"Model not found: {name}")
    return model


def find_by_path(app, path):
    return next((m for m in list_models(app) if m.path == path), None)


def find_by_repo(app, repo_id):
    return next((m for m in list_models(app) if m.repo_id == repo_id), None)


def write_source(path, **fields):
    with open(os.path.join(path, SOURCE_FILE), "w", encoding="utf-8") as handle:
        json.dump(fields, handle)


def remove_tree(path):
    shutil.rmtree(path, ignore_errors=True)


def disk_free(app):
    try:
        return shutil.disk_usage(target_dir(app)).free
    except OSError:
        return 0
