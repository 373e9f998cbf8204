"""Hub upload: uploadable models, token validation and upload tasks that only
pretend to upload (no network is ever used); progress grows with the clock."""

import hashlib
import time

from ..core.http import HttpError, json_reply
from . import bodies, longwork, modelfolders

NOMINAL_RATE = 100 * 1024
RUNNING = ("pending", "uploading")
HUB_URL = "https://huggingface.co/"


def _account(token):
    """The account a token stands for. A hub token starts with "hf_"; anything
    else is refused as the hub would. The name is derived, so it is stable."""
    token = token.strip()
    if not token.startswith("hf_") or len(token) < 8:
        raise HttpError(400, "Invalid Hugging Face token")
    return "dev-" + hashlib.sha256(token.encode("utf-8")).hexdigest()[:6]


def validate(request):
    username = _account(bodies.field(request.json(), "hf_token", str))
    return json_reply({"username": username, "orgs": [{"name": "vorn-lab"}]})


def _info(model):
    return {"path": model.path, "name": model.name, "size_formatted": modelfolders.format_size(model.size),
            "has_readme": model.has_readme()}


def models(request):
    found = modelfolders.list_models(request.app)
    return json_reply({"zq_models": [_info(m) for m in found if m.is_zq], "all_models": [_info(m) for m in found]})


class Upload:
    def __init__(self, model, repo_id, now, speed):
        self.task_id = longwork.new_id("up")
        self.model = model
        self.repo_id = repo_id
        self.status, self.error = "uploading", ""
        self.created_at, self.started_at, self.completed_at = now, now, 0.0
        self.progress = longwork.Progress(max(model.size, 1) / NOMINAL_RATE, speed)
        self.progress.start(now)

    def record(self, now):
        done = self.status == "completed"
        return {"task_id": self.task_id, "model_name": self.model.name, "model_path": self.model.path,
                "repo_id": self.repo_id, "status": self.status, "progress": round(100.0 * self.progress.share(now), 2),
                "error": self.error, "created_at": self.created_at, "started_at": self.started_at,
                "completed_at": self.completed_at, "total_size": self.model.size,
                "total_size_formatted": modelfolders.format_size(self.model.size),
                "repo_url": HUB_URL + self.repo_id if done else ""}


class Uploads(longwork.TaskList):
    strict_actions = True
    running = RUNNING

    def advance(self, task, now):
        if task.progress.share(now) >= 1.0:
            task.status, task.completed_at = "completed", now

    def start(self, request):
        body = request.json()
        fields = {name: bodies.field(body, name, kind) for name, kind in (
            ("model_path", str), ("repo_id", str), ("hf_token", str), ("readme_source_path", str),
            ("auto_readme", bool), ("redownload_notice", bool), ("private", bool))}
        model = modelfolders.find_by_path(self.app, fields["model_path"])
        if model is None:
            raise HttpError(404, f"Model not found: {fields['model_path']}")
        namespace, _, name = fields["repo_id"].partition("/")
        if not namespace or not name or "/" in name:
            raise HttpError(400, "repo_id must be namespace/name")
        _account(fields["hf_token"])
        if fields["readme_source_path"] and modelfolders.find_by_path(self.app, fields["readme_source_path"]) is None:
            raise HttpError(400, f"README source not found: {fields['readme_source_path']}")
        with self.board.lock:
            self.board.advance()
            if any(t.repo_id == fields["repo_id"] and t.status in RUNNING for t in self.tasks):
                return json_reply({"success": False, "message": f"An upload to {fields['repo_id']} is already running"})
            return self.add(Upload(model, fields["repo_id"], time.time(), longwork.work_speed()))


def register(app):
    uploads = Uploads(app)
    app.router.add("GET", "/admin/api/upload/zq-models", models)
    app.router.add("POST", "/admin/api/upload/validate-token", validate)
    app.router.add("POST", "/admin/api/upload/start", uploads.start)
    uploads.register("/admin/api/upload", "/cancel", "/task")
