"""Hub downloads of both hubs (path words hf and ms), the local model list,
deleting a local model and the update check.

A download writes real files of the catalogue's sizes into a staging folder
under the model folder as its share grows, and on completion moves them into
`<model folder>/<repository name>`, which is then a model (it has a config.json).
"""

import os
import shutil
import time

from ..core.http import HttpError, json_reply
from . import bodies, catalogue, longwork, modelfolders

# Nominal transfer rate at work speed 1: a 1 MiB repository takes about ten seconds.
NOMINAL_RATE = 100 * 1024
STAGING = ".downloads"
ACTIVE = ("pending", "downloading")


class Download:
    def __init__(self, hub, model, names, now, speed):
        self.task_id = longwork.new_id(hub)
        self.hub = hub
        self.model = model
        self.names = names
        self.selection = model.selection(names)
        self.total = sum(f.size for f in self.selection)
        self.speed = speed
        self.created_at = now
        self.retry_count = 0
        self.restart(now)

    def restart(self, now):
        self.status = "downloading"
        self.error = ""
        self.written = 0
        self.started_at = now
        self.completed_at = 0.0
        self.progress = longwork.Progress(max(self.total, 1) / NOMINAL_RATE, self.speed)
        self.progress.start(now)

    def record(self, now):
        record = {"task_id": self.task_id, "repo_id": self.model.repo_id, "status": self.status,
                  "progress": round(100.0 * self.written / self.total, 2) if self.total else 100.0,
                  "total_size": self.total, "downloaded_size": self.written, "error": self.error,
                  "created_at": self.created_at, "started_at": self.started_at,
                  "completed_at": self.completed_at, "retry_count": self.retry_count}
        if self.status == "downloading":
            record["speed_bps"] = float(NOMINAL_RATE * self.speed)
            record["eta_seconds"] = int(self.progress.seconds_left(now))
        if self.names is not None:
            record["files"] = list(self.names)
        ggufs = [f.name for f in self.selection if f.name.endswith(".gguf")]
        if ggufs:
            record["gguf_files"] = ggufs
        return record


class Downloads(longwork.TaskList):
    """The download tasks of one hub."""

    running = ACTIVE

    def __init__(self, app, hub):
        super().__init__(app)
        self.hub = hub

    # Files on disk

    def _staging(self, task):
        return os.path.join(modelfolders.target_dir(self.app), STAGING, task.task_id)

    def _final(self, task):
        return os.path.join(modelfolders.target_dir(self.app), task.model.repo_id.rsplit("/", 1)[-1])

    def _write_up_to(self, task, target):
        """Appends bytes to the task's files, in order, until `target` bytes are on disk."""
        offset = 0
        staging = self._staging(task)
        os.makedirs(staging, exist_ok=True)
        for catalogue_file in task.selection:
            start, end = offset, offset + catalogue_file.size
            offset = end
            if task.written >= end or target <= start:
                continue
            have = max(task.written, start) - start
            want = min(target, end) - start
            with open(os.path.join(staging, catalogue_file.name), "ab") as handle:
                handle.write(catalogue_file.content(have, want - have))
        task.written = target

    def _finish(self, task, now):
        """Makes the files a model: in one rename when the model is new, so the
        model list never shows it half there; file by file over an existing one."""
        staging, final = self._staging(task), self._final(task)
        modelfolders.write_source(staging, repo_id=task.model.repo_id, hub=self.hub)
        if not os.path.exists(final):
            os.rename(staging, final)
        else:
            for name in os.listdir(staging):
                os.replace(os.path.join(staging, name), os.path.join(final, name))
            modelfolders.remove_tree(staging)
        task.status = "completed"
        task.completed_at = now

    def advance(self, task, now):
        share = task.progress.share(now)
        try:
            self._write_up_to(task, int(share * task.total))
            if share >= 1.0:
                self._finish(task, now)
        except OSError as error:
            task.status, task.error, task.completed_at = "failed", str(error), now
            task.progress.freeze(now)

    def cleanup(self, task):
        modelfolders.remove_tree(self._staging(task))

    # Operations

    def start(self, repo_id, names):
        with self.board.lock:
            self.board.advance()
            model = catalogue.require(self.hub, repo_id)
            for name in names or []:
                if model.file(name) is None:
                    raise HttpError(400, f"Unknown file in {repo_id}: {name}")
            now = time.time()
            if any(t.model is model and t.status in ACTIVE for t in self.tasks):
                return json_reply({"success": False, "message": f"{repo_id} is already being downloaded"})
            return self.add(Download(self.hub, model, names, now, longwork.work_speed()))

    def retry(self, request, task_id):
        with self.board.lock:
            self.board.advance()
            task = self.find(task_id)
            if task.status not in ("failed", "cancelled"):
                raise HttpError(400, f"Only a failed or cancelled task can be retried, not one that is {task.status}")
            now = time.time()
            modelfolders.remove_tree(self._staging(task))
            task.retry_count += 1
            task.restart(now)
            return json_reply({"success": True, "task": task.record(now)})


def _set_status(downloads_by_hub, request):
    """Test control: puts a task into any status (queued, paused, or a word
    this server never sends), with the error text it reports if given; a task
    no longer downloading stops advancing."""
    body = request.json()
    downloads = downloads_by_hub.get(bodies.field(body, "hub", str))
    if downloads is None:
        raise HttpError(400, "hub must be hf or ms")
    with downloads.board.lock:
        task = downloads.find(bodies.field(body, "task_id", str))
        task.status = bodies.field(body, "status", str)
        if "error" in body:
            task.error = bodies.field(body, "error", str)
        if task.status != "downloading":
            task.progress.freeze(time.time())
        return json_reply({"task": task.record(time.time())})


def _start_hf(downloads, request):
    body = request.json()
    bodies.field(body, "hf_token", str)
    return downloads.start(bodies.field(body, "repo_id", str), bodies.text_list(body, "files", required=False))


def _start_ms(downloads, request):
    body = request.json()
    bodies.field(body, "ms_token", str)
    return downloads.start(bodies.field(body, "model_id", str), None)


def local_models(request):
    models = [{"name": m.name, "repo_id": m.repo_id, "source_type": "local"} for m in modelfolders.list_models(request.app)]
    return json_reply({"models": models})


def delete_model(request, name):
    shutil.rmtree(modelfolders.require(request.app, name).path)
    return json_reply({"status": "deleted", "success": True})


def check_updates(request):
    body = request.json()
    repo_ids = bodies.text_list(body, "repo_ids")
    bodies.field(body, "hf_token", str)
    updates, failed = {}, []
    for repo_id in repo_ids:
        hub_model = catalogue.find("hf", repo_id)
        local = modelfolders.find_by_repo(request.app, repo_id)
        if hub_model is None or local is None:
            failed.append(repo_id)
            continue
        changed = [f for f in hub_model.files if f.name in local.files and local.files[f.name] != f.size]
        if changed:
            updates[repo_id] = {"files": len(changed), "size": sum(f.size for f in changed)}
    return json_reply({"updates": updates, "checked": len(repo_ids), "failed": failed})


def register(app):
    downloads_by_hub = {}
    for hub, start in (("hf", _start_hf), ("ms", _start_ms)):
        downloads = Downloads(app, hub)
        downloads_by_hub[hub] = downloads
        prefix = f"/admin/api/{hub}"
        app.router.add("POST", f"{prefix}/download", lambda r, d=downloads, s=start: s(d, r))
        app.router.add("POST", prefix + "/retry/{task_id}", downloads.retry)
        downloads.register(prefix, "/cancel", "/task")
    app.router.add("POST", "/__dev/hub-task", lambda r: _set_status(downloads_by_hub, r))
    app.router.add("GET", "/admin/api/ms/status", lambda r: json_reply({"available": True}))
    app.router.add("GET", "/admin/api/hf/models", local_models)
    app.router.add("DELETE", "/admin/api/hf/models/{name:path}", delete_model)
    app.router.add("POST", "/admin/api/hf/updates", check_updates)
