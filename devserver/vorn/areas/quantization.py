"""Zq quantization: the models that can be quantized, estimates, and tasks whose
output becomes a new model folder (config.json with the Zq settings, the source's
other files and a weights file of the estimated size)."""

import json
import os
import shutil
import time

from ..core.http import HttpError, json_reply
from . import bodies, longwork, modelfolders

NOMINAL_SECONDS = 20.0
LEVELS = (2.0, 8.0)
RUNNING = ("pending", "loading", "quantizing", "saving")
# (share reached, status, phase text) in order.
PHASES = ((0.1, "loading", "Loading model"), (0.85, "quantizing", "Quantizing layers"),
          (1.0, "saving", "Saving quantized model"))


def level_text(level):
    return str(int(level)) if level == round(level) else repr(level)


def _model_info(model):
    config = model.config
    info = {"path": model.path, "name": model.name, "size": model.size,
            "size_formatted": modelfolders.format_size(model.size),
            "model_type": str(config.get("model_type", "unknown")), "is_quantized": model.is_quantized,
            "is_vlm": "vision_config" in config, "has_mtp_heads": int(config.get("num_nextn_predict_layers", 0)) > 0,
            "zqh_supported": "num_experts" not in config, "zqh_max_level": 4.0,
            "memory_streaming": {"peak_bytes": int(model.size * 1.2),
                                 "peak_formatted": modelfolders.format_size(int(model.size * 1.2))}}
    if model.repo_id:
        info["source_repo_id"] = model.repo_id
    for key, source in (("num_layers", "num_hidden_layers"), ("num_experts", "num_experts")):
        if isinstance(config.get(source), int):
            info[key] = config[source]
    return info


def _level(value):
    if not LEVELS[0] <= value <= LEVELS[1]:
        raise HttpError(400, f"zq_level must lie between {LEVELS[0]:g} and {LEVELS[1]:g}")
    return value


def _output_size(model, level, text_only):
    size = int(model.size * (level + 0.25) / 16)
    return int(size * 0.9) if text_only and "vision_config" in model.config else size


def _source(app, path):
    model = modelfolders.find_by_path(app, path)
    if model is None:
        raise HttpError(404, f"Model not found: {path}")
    if model.is_quantized:
        raise HttpError(400, f"Model is already quantized: {model.name}")
    return model


def estimate(request):
    query = dict(request.query)
    for name in ("model_path", "zq_level", "preserve_mtp", "preserve_ngram_table", "text_only", "dtype"):
        if name not in query:
            raise HttpError(400, f"{name} is required")
    model = _source(request.app, query["model_path"])
    try:
        level = _level(float(query["zq_level"]))
    except ValueError:
        raise HttpError(400, "zq_level must be a number")
    size = _output_size(model, level, query["text_only"] == "true")
    return json_reply({"effective_bpw": level + 0.25, "output_size_bytes": size,
                       "output_size_formatted": modelfolders.format_size(size),
                       "memory_streaming_formatted": modelfolders.format_size(int(model.size * 1.2))})


class Quantization:
    def __init__(self, source, request, output_path, now, speed):
        self.task_id = longwork.new_id("zq")
        self.source = source
        self.request = request
        self.output_path = output_path
        self.output_size = _output_size(source, request["zq_level"], request["text_only"])
        self.status, self.phase, self.error = "pending", "Waiting to start", ""
        self.created_at, self.started_at, self.completed_at = now, now, 0.0
        self.progress = longwork.Progress(NOMINAL_SECONDS, speed)
        self.progress.start(now)

    def record(self, now):
        return {"task_id": self.task_id, "model_name": self.source.name, "model_path": self.source.path,
                "zq_level": float(self.request["zq_level"]), "output_name": os.path.basename(self.output_path),
                "output_path": self.output_path, "status": self.status,
                "progress": round(100.0 * self.progress.share(now), 2), "phase": self.phase, "error": self.error,
                "created_at": self.created_at, "started_at": self.started_at, "completed_at": self.completed_at,
                "source_size": self.source.size, "output_size": self.output_size, "dtype": self.request["dtype"]}


class Quantizations(longwork.TaskList):
    strict_actions = True
    running = RUNNING

    def _write_output(self, task):
        staging = os.path.join(os.path.dirname(task.output_path), "." + os.path.basename(task.output_path) + ".partial")
        os.makedirs(staging, exist_ok=True)
        config = dict(task.source.config)
        config["quantization"] = {"method": "zq", "bits": task.request["zq_level"],
                                  "group_size": task.request["group_size"], "enhanced": task.request["enhanced"],
                                  "hadamard": task.request["hadamard"], "dtype": task.request["dtype"]}
        written = 0
        for name in task.source.files:
            if name != modelfolders.CONFIG_FILE and not name.endswith(".safetensors"):
                target = os.path.join(staging, name)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copyfile(os.path.join(task.source.path, name), target)
                written += os.path.getsize(target)
        with open(os.path.join(staging, modelfolders.CONFIG_FILE), "w", encoding="utf-8") as handle:
            json.dump(config, handle, indent=2)
        with open(os.path.join(staging, "model.safetensors"), "wb") as handle:
            handle.truncate(max(0, task.output_size - written))
        modelfolders.write_source(staging, quantized_from=task.source.path, repo_id=task.source.repo_id)
        os.replace(staging, task.output_path)

    def advance(self, task, now):
        share = task.progress.share(now)
        for reached, status, phase in PHASES:
            if share < reached:
                task.status, task.phase = status, phase
                return
        try:
            self._write_output(task)
            task.status, task.phase = "completed", "Done"
        except OSError as error:
            task.status, task.phase, task.error = "failed", "Failed", str(error)
        task.completed_at = now

    def stop(self, task, now):
        super().stop(task, now)
        task.phase = "Cancelled"

    def start(self, request):
        body = request.json()
        fields = {name: bodies.field(body, name, kind) for name, kind in (
            ("model_path", str), ("zq_level", float), ("group_size", int), ("sensitivity_model_path", str),
            ("text_only", bool), ("dtype", str), ("preserve_mtp", bool), ("preserve_ngram_table", bool),
            ("enhanced", bool), ("hadamard", bool), ("imatrix_cache_path", str), ("imatrix_reuse_cache", bool),
            ("imatrix_strict", bool))}
        source = _source(request.app, fields["model_path"])
        level = _level(fields["zq_level"])
        if fields["group_size"] <= 0:
            raise HttpError(400, "group_size must be above 0")
        if fields["sensitivity_model_path"]:
            helper = modelfolders.find_by_path(request.app, fields["sensitivity_model_path"])
            if helper is None or not helper.is_quantized or helper.config.get("model_type") != source.config.get("model_type"):
                raise HttpError(400, "The sensitivity model must be a quantized model of the same type")
        if fields["hadamard"] and not fields["enhanced"]:
            raise HttpError(400, "Zqh needs the enhanced (Zqe) variant")
        suffix = "e" if fields["enhanced"] else ""
        suffix += "h" if fields["hadamard"] else ""
        name = f"{source.name}-Zq{level_text(level)}{suffix}"
        output_path = os.path.join(os.path.dirname(source.path), name)
        with self.board.lock:
            self.board.advance()
            busy = any(t.output_path == output_path and t.status in RUNNING for t in self.tasks)
            if busy or os.path.exists(output_path):
                reason = "is already being made" if busy else "already exists"
                return json_reply({"success": False, "message": f"{name} {reason}"})
            return self.add(Quantization(source, fields, output_path, time.time(), longwork.work_speed()))


def models(request):
    found = modelfolders.list_models(request.app)
    return json_reply({"models": [_model_info(m) for m in found if not m.is_quantized],
                       "all_models": [_model_info(m) for m in found]})


def register(app):
    tasks = Quantizations(app)
    app.router.add("GET", "/admin/api/zq/models", models)
    app.router.add("GET", "/admin/api/zq/estimate", estimate)
    app.router.add("POST", "/admin/api/zq/start", tasks.start)
    tasks.register("/admin/api/zq", "/cancel", "/task")
