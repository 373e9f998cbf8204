"""Accuracy benchmark: a queue of evaluation jobs run one at a time, with
results accumulated until a reset. Scores come from the model and benchmark
names, so a job always gives the same figures."""

import json
import os
import zlib

from ..core.http import HttpError, json_reply
from . import bodies, longwork, modelfolders

# Benchmark key -> questions in the full dataset (a sample count of 0 asks for all).
DATASETS = {"mmlu": 14042, "mmlu_pro": 12032, "kmmlu": 35030, "cmmlu": 11582, "jmmlu": 7536, "hellaswag": 10042,
            "truthfulqa": 817, "arc_challenge": 1172, "winogrande": 1267, "gsm8k": 1319, "mathqa": 2985,
            "humaneval": 164, "mbpp": 500, "livecodebench": 880, "bbq": 58492, "safetybench": 11435}
CATEGORIES = {"mmlu": ("STEM", "humanities", "social_sciences", "other"), "mmlu_pro": ("math", "law", "physics")}
SECONDS_PER_BENCHMARK = 4.0
LOADING_SHARE = 0.1
UPLOAD_MINIMUM = 100


def _score(model_id, key):
    return 0.35 + (zlib.crc32(f"{model_id}/{key}".encode("utf-8")) % 6001) / 10000


def result_of(job, key, seconds):
    total = job["benchmarks"][key] or DATASETS[key]
    accuracy = _score(job["model_id"], key)
    correct = int(round(accuracy * total))
    result = {"benchmark": key, "model_id": job["model_id"], "accuracy": correct / total, "correct": correct,
              "total": total, "time_s": round(seconds, 2), "thinking_used": job["enable_thinking"]}
    if key in CATEGORIES:
        result["category_scores"] = {name: round(_score(job["model_id"], f"{key}/{name}"), 4) for name in CATEGORIES[key]}
    if total < UPLOAD_MINIMUM:
        result["upload"] = {"skipped": "below_minimum"}
    else:
        submission = "%08x" % zlib.crc32(f"{key}/{job['model_id']}/{total}".encode("utf-8"))
        result["upload"] = {"id": submission, "url": "https://leaderboard.vorn.invalid/accuracy/" + submission}
    return result


# Where the accumulated results live, under the base path, so they outlast a
# restart of the server as the real server's do.
RESULTS_FILE = os.path.join("benchmarks", "accuracy-results.json")


def _load_results(base_path):
    try:
        with open(os.path.join(base_path, RESULTS_FILE), encoding="utf-8") as file:
            results = json.load(file)
    except (OSError, ValueError):
        return []
    return results if isinstance(results, list) else []


def _save_results(base_path, results):
    path = os.path.join(base_path, RESULTS_FILE)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "w", encoding="utf-8") as file:
        json.dump(results, file)
    os.replace(path + ".tmp", path)


class Accuracy:
    def __init__(self, app):
        self.app = app
        self.queue = []
        self.results = _load_results(app.base_path)
        self.job = None
        self.phase = None
        self.last_progress = None
        self.board = longwork.board(app, self._advance)

    def _begin(self, job, now):
        job["bench_id"] = longwork.new_id("acc")
        job["done"] = 0
        job["progress"] = longwork.Progress(SECONDS_PER_BENCHMARK * len(job["benchmarks"]) / (1 - LOADING_SHARE),
                                            longwork.work_speed())
        job["progress"].start(now)
        job["began"] = now
        self.job, self.phase = job, "loading"

    def _keep(self, result):
        self.results = [r for r in self.results
                        if (r["benchmark"], r["model_id"]) != (result["benchmark"], result["model_id"])] + [result]
        _save_results(self.app.base_path, self.results)

    def _advance(self, now):
        job = self.job
        if job is not None:
            keys = list(job["benchmarks"])
            share = job["progress"].share(now)
            evaluated = max(0.0, (share - LOADING_SHARE) / (1 - LOADING_SHARE)) * len(keys)
            while job["done"] < min(len(keys), int(evaluated + 1e-9)):
                self._keep(result_of(job, keys[job["done"]], SECONDS_PER_BENCHMARK))
                job["done"] += 1
            if job["done"] == len(keys):
                self.job, self.phase = None, "completed"
            else:
                key = keys[job["done"]]
                total = job["benchmarks"][key] or DATASETS[key]
                self.phase = "loading" if share < LOADING_SHARE else "evaluating"
                self.last_progress = {"model_id": job["model_id"], "message": f"Evaluating {key}",
                                      "current": int((evaluated - job["done"]) * total), "total": total,
                                      "bench_current": job["done"] + 1, "bench_total": len(keys), "benchmark": key}
        if self.job is None and self.queue:
            self._begin(self.queue.pop(0), now)

    def _status(self):
        reply = {"running": self.job is not None,
                 "queue": [{"model_id": j["model_id"], "benchmarks": list(j["benchmarks"])} for j in self.queue]}
        if self.job is not None:
            reply.update(current_model=self.job["model_id"], current_bench_id=self.job["bench_id"])
            if self.last_progress is not None:
                reply["last_progress"] = self.last_progress
        if self.phase is not None:
            reply["phase"] = self.phase
        return json_reply(reply)

    def status(self, request):
        with self.board.lock:
            self.board.advance()
            return self._status()

    def add(self, request):
        body = request.json()
        model_id = bodies.field(body, "model_id", str)
        benchmarks = bodies.field(body, "benchmarks", dict)
        batch_size = bodies.field(body, "batch_size", int)
        thinking = bodies.field(body, "enable_thinking", bool)
        if not benchmarks or batch_size <= 0:
            raise HttpError(400, "A job needs at least one benchmark and a batch size above 0")
        for key, count in benchmarks.items():
            if key not in DATASETS:
                raise HttpError(400, f"Unknown benchmark: {key}")
            if not isinstance(count, int) or isinstance(count, bool) or count < 0:
                raise HttpError(400, f"The question count of {key} must be a whole number of at least 0")
        modelfolders.require(self.app, model_id)
        with self.board.lock:
            self.board.advance()
            self.queue.append({"model_id": model_id, "benchmarks": dict(benchmarks), "batch_size": batch_size,
                               "enable_thinking": thinking})
            self.board.advance()
            return self._status()

    def remove(self, request, index):
        with self.board.lock:
            self.board.advance()
            try:
                position = int(index)
            except ValueError:
                raise HttpError(400, f"Not a queue position: {index}")
            if not 0 <= position < len(self.queue):
                raise HttpError(404, f"No waiting job at position {position}")
            del self.queue[position]
            return self._status()

    def results_reply(self, request):
        with self.board.lock:
            self.board.advance()
            reply = {"results": self.results, "running": self.job is not None}
            if self.job is not None:
                reply.update(current_model=self.job["model_id"], current_bench_id=self.job["bench_id"])
            return json_reply(reply)

    def cancel(self, request):
        with self.board.lock:
            self.board.advance()
            if self.job is None:
                return json_reply({"status": "idle", "success": False, "message": "Nothing is running"})
            self.job, self.phase, self.last_progress = None, "cancelled", None
            self.board.advance()
            return json_reply({"status": "cancelled", "success": True})

    def reset(self, request):
        with self.board.lock:
            self.results = []
            _save_results(self.app.base_path, self.results)
            return json_reply({"status": "reset", "success": True})


def register(app):
    accuracy = Accuracy(app)
    prefix = "/admin/api/bench/accuracy"
    app.router.add("GET", f"{prefix}/queue/status", accuracy.status)
    app.router.add("POST", f"{prefix}/queue/add", accuracy.add)
    app.router.add("DELETE", prefix + "/queue/{index}", accuracy.remove)
    app.router.add("GET", f"{prefix}/results", accuracy.results_reply)
    app.router.add("POST", f"{prefix}/cancel", accuracy.cancel)
    app.router.add("POST", f"{prefix}/results/reset", accuracy.reset)
