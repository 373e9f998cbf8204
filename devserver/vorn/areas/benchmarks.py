"""Throughput and long-context benchmarks. Runs advance with the clock; their
figures are computed from the parameters (model id, prompt length, batch size),
so the same run always gives the same numbers."""

import math
import time
import zlib

from ..core.http import HttpError, json_reply
from . import bodies, longwork, modelfolders, models

TRIAL_SECONDS = 2.0
CONTEXT_SECONDS = 12.0
PROFILES = ("code_python", "code_mixed", "novel_ko", "novel_en", "novel_ja")
WARMUPS = ("quick", "ane_2048")
LEADERBOARD = "https://leaderboard.vorn.invalid/submissions/"


def model_factor(model_id):
    """A speed factor from 0.8 to 1.2 that belongs to the model id."""
    return 0.8 + (zlib.crc32(model_id.encode("utf-8")) % 4001) / 10000


def _prefill_tps(factor, tokens):
    return 1800.0 * factor / (1 + tokens / 65536)


def _gen_tps(factor, tokens):
    return 55.0 * factor / (1 + tokens / 131072)


def single_result(model_id, pp, tg):
    factor = model_factor(model_id)
    pp_tps, gen_tps = _prefill_tps(factor, pp), _gen_tps(factor, pp)
    ttft_ms = pp / pp_tps * 1000
    tpot_ms = 1000 / gen_tps
    e2e = ttft_ms / 1000 + tg * tpot_ms / 1000
    return {"test_type": "single", "pp": pp, "tg": tg, "ttft_ms": round(ttft_ms, 2), "tpot_ms": round(tpot_ms, 2),
            "processing_tps": round(pp_tps, 2), "gen_tps": round(gen_tps, 2), "e2e_latency_s": round(e2e, 3),
            "total_throughput": round((pp + tg) / e2e, 2), "peak_memory_bytes": int(2e9 * factor) + pp * 262144}


def batch_result(model_id, batch_size, tg):
    factor, pp = model_factor(model_id), 1024
    tg_tps = _gen_tps(factor, pp) * batch_size * 0.85 ** math.log2(batch_size)
    pp_tps = _prefill_tps(factor, pp) * (1 + 0.1 * math.log2(batch_size))
    avg_ttft = pp * batch_size / pp_tps * 1000 / 2
    return {"test_type": "batch", "pp": pp, "tg": tg, "batch_size": batch_size, "tg_tps": round(tg_tps, 2),
            "pp_tps": round(pp_tps, 2), "avg_ttft_ms": round(avg_ttft, 2),
            "e2e_latency_s": round(avg_ttft / 1000 + tg * batch_size / tg_tps, 3)}


def _skip_reason(run):
    if run.external is not None:
        return "external_endpoint"
    if run.body["align_prompt_to_ane"]:
        return "ane_aligned_prompt"
    if run.body["generation_length"] != 128:
        return "custom_generation_length"
    return None


class ThroughputRun:
    def __init__(self, body, external, speed):
        self.body = body
        self.external = external
        self.model_id = body["model_id"]
        self.queue_id = longwork.new_id("q")
        self.run_id = None
        self.status = "queued"
        self.error = None
        tg = body["generation_length"]
        self.trials = [lambda pp=pp: single_result(self.model_id, pp, tg) for pp in body["prompt_lengths"]]
        self.trials += [lambda bs=bs: batch_result(self.model_id, bs, tg) for bs in body["batch_sizes"]]
        self.results = []
        self.progress = longwork.Progress(TRIAL_SECONDS * max(len(self.trials), 1), speed)

    def advance(self, now):
        share = self.progress.share(now)
        done = min(len(self.trials), int(share * len(self.trials) + 1e-9))
        self.results = [trial() for trial in self.trials[:done]]
        if share >= 1.0:
            self.status = "completed"

    def cancel(self):
        self.status = "cancelled"

    def record(self, now):
        reply = {"bench_id": self.run_id, "status": self.status, "context_profile": self.body["context_profile"],
                 "results": self.results, "upload_state": self.upload_state()}
        if self.error:
            reply["error"] = self.error
        return reply

    def queue_item(self):
        return {"queue_id": self.queue_id, "model_id": self.model_id, "external": self.external is not None}

    def upload_state(self):
        state = {"phase": "idle", "results": [], "total": 0, "success_count": 0, "failed_count": 0,
                 "skipped_features": []}
        if self.status != "completed":
            return state
        reason = _skip_reason(self)
        if reason:
            return {**state, "phase": "skipped", "skipped_reason": reason}
        singles = [r for r in self.results if r["test_type"] == "single"]
        submitted = []
        for row in singles:
            submission = "%08x" % zlib.crc32(f"{self.model_id}/{row['pp']}".encode("utf-8"))
            submitted.append({"context_length": row["pp"], "id": submission, "url": LEADERBOARD + submission,
                              "duplicate": False})
        owner = "%08x" % zlib.crc32(b"vorn-dev-owner")
        return {**state, "phase": "done", "results": submitted, "total": len(submitted),
                "success_count": len(submitted), "owner_hash": owner}


class Throughput(longwork.RunBook):
    """One run at a time; later ones wait in the queue and start in turn."""

    noun = "Benchmark"
    id_key = "bench_id"

    def __init__(self, app):
        super().__init__(app)
        self.active = None
        self.queue = []

    def _begin(self, run, now):
        run.run_id = longwork.new_id("bench")
        run.status = "running"
        run.progress.start(now)
        self.runs[run.run_id] = run
        self.active = run

    def _advance_all(self, now):
        super()._advance_all(now)
        if self.active is not None and self.active.status != "running":
            self.active = None
        if self.active is None and self.queue:
            self._begin(self.queue.pop(0), now)

    def start(self, request):
        body = request.json()
        fields = {name: bodies.field(body, name, kind) for name, kind in (
            ("model_id", str), ("context_profile", str), ("warmup_mode", str), ("align_prompt_to_ane", bool),
            ("generation_length", int), ("force_lm_engine", bool))}
        fields["prompt_lengths"] = bodies.int_list(body, "prompt_lengths")
        fields["batch_sizes"] = bodies.int_list(body, "batch_sizes")
        external = bodies.field(body, "external", dict, required=False)
        if fields["context_profile"] not in PROFILES or fields["warmup_mode"] not in WARMUPS:
            raise HttpError(400, "Unknown context profile or warm-up mode")
        if fields["generation_length"] <= 0 or not (fields["prompt_lengths"] or fields["batch_sizes"]):
            raise HttpError(400, "A run needs a generation length above 0 and at least one trial")
        if external is None:
            modelfolders.require(self.app, fields["model_id"])
        else:
            for key in ("base_url", "api_key", "model"):
                bodies.field(external, key, str)
        with self.board.lock:
            self.board.advance()
            run = ThroughputRun(fields, external, longwork.work_speed())
            reply = {"status": "queued", "total_tests": len(run.trials), "queue_id": run.queue_id}
            if self.active is None:
                self._begin(run, time.time())
                reply.update(status="running", bench_id=run.run_id)
            else:
                self.queue.append(run)
                reply["queue"] = [r.queue_item() for r in self.queue]
            return json_reply(reply)

    def active_run(self, request):
        with self.board.lock:
            self.board.advance()
            reply = {"running": self.active is not None, "queue": [r.queue_item() for r in self.queue]}
            if self.active is not None:
                reply.update(bench_id=self.active.run_id, model_id=self.active.model_id,
                             queue_id=self.active.queue_id)
            return json_reply(reply)

    def remove_queued(self, request, queue_id):
        with self.board.lock:
            run = next((r for r in self.queue if r.queue_id == queue_id), None)
            if run is None:
                raise HttpError(404, f"Queue entry not found: {queue_id}")
            self.queue.remove(run)
            return json_reply({"queue": [r.queue_item() for r in self.queue]})


CONTEXT_PHASES = ((0.15, "loading", "Loading model"), (0.7, "searching", "Searching the admission boundary"),
                  (0.95, "verifying", "Verifying with a real prefill"), (1.0, "applying", "Applying the context window"))


class ContextRun:
    def __init__(self, app, model, target, now, speed):
        self.run_id = longwork.new_id("ctx")
        self.app = app
        self.model = model
        self.target = target
        self.status, self.phase, self.message = "running", "loading", "Loading model"
        self.started = now
        self.completed_at = 0.0
        self.progress = longwork.Progress(CONTEXT_SECONDS, speed)
        self.progress.start(now)
        self.result = None

    def measure(self, now):
        factor = model_factor(self.model.name)
        native = self.model.config.get("max_position_embeddings")
        native = native if isinstance(native, int) and native > 0 else None
        memory_cap = int(131072 * factor) // 1024 * 1024
        bounds = [(self.target, "target"), (memory_cap, "memory")] + ([(native, "native")] if native else [])
        measured, capped_by = min(bounds, key=lambda b: b[0])
        verified = measured // 1024 * 1024
        result = {"model_id": self.model.name, "target_tokens": self.target, "measured_tokens": measured,
                  "verified_tokens": verified, "verified_prompt_tokens": verified, "applied_tokens": verified,
                  "applied": True, "capped_by": capped_by,
                  "attempts": max(1, int(math.log2(max(measured, 2))) - 9),
                  "prefill_tps": round(_prefill_tps(factor, verified), 2), "duration_s": round(now - self.started, 3)}
        if native:
            result["native_context_length"] = native
        return result

    def advance(self, now):
        share = self.progress.share(now)
        for reached, phase, message in CONTEXT_PHASES:
            if share < reached:
                self.phase, self.message = phase, message
                return
        self.result = self.measure(now)
        models.update_settings(self.app, self.model.name, {"max_context_window": self.result["applied_tokens"]})
        self.status, self.phase = "completed", "done"
        self.message = f"Context window of {self.result['applied_tokens']} tokens measured"

    def cancel(self):
        self.status, self.phase, self.message = "cancelled", "cancelled", "Cancelled"

    def record(self, now):
        share = self.progress.share(now)
        reply = {"bench_id": self.run_id, "status": self.status, "phase": self.phase,
                 "progress": round(100.0 * share, 2), "message": self.message}
        if self.result is not None:
            reply["result"] = self.result
        return reply


class Context(longwork.RunBook):
    noun = "Benchmark"
    id_key = "bench_id"

    def start(self, request):
        body = request.json()
        model_id = bodies.field(body, "model_id", str)
        target = bodies.field(body, "target_tokens", int)
        if target <= 0:
            raise HttpError(400, "target_tokens must be above 0")
        model = modelfolders.require(self.app, model_id)
        with self.board.lock:
            run = ContextRun(self.app, model, target, time.time(), longwork.work_speed())
            self.runs[run.run_id] = run
            return json_reply({"bench_id": run.run_id, "status": run.status, "target_tokens": target})


def register(app):
    throughput, context = Throughput(app), Context(app)
    app.router.add("POST", "/admin/api/bench/start", throughput.start)
    app.router.add("GET", "/admin/api/bench/active", throughput.active_run)
    app.router.add("DELETE", "/admin/api/bench/queue/{queue_id}", throughput.remove_queued)
    app.router.add("POST", "/admin/api/bench/{run_id}/cancel", throughput.cancel)
    app.router.add("GET", "/admin/api/bench/{run_id}/results", throughput.results)
    app.router.add("POST", "/admin/api/bench/context/start", context.start)
    app.router.add("GET", "/admin/api/bench/context/{run_id}/results", context.results)
    app.router.add("POST", "/admin/api/bench/context/{run_id}/cancel", context.cancel)
