"""The machine's description and ANE tuning.

Tuning is a small state machine: "running" through the phases baseline,
mlp_sweep, gdn_sweep and cpu_sweep (the last two only when allowed), measuring
one candidate split per `repeats` steps, then "completed" with the fastest
candidate as the recommendation, or "cancelled". Speeds come from the model
name and the split, so a run always recommends the same split."""

import hashlib
import os
import time
import zlib

from ..core.http import HttpError, json_reply
from . import bodies, longwork, modelfolders, models

STEP_SECONDS = 0.5


def _cpu_name():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as handle:
            for line in handle:
                if line.lower().startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return None


def _memory_gb():
    try:
        with open("/proc/meminfo", encoding="utf-8") as handle:
            for line in handle:
                if line.startswith("MemTotal:"):
                    return int(round(int(line.split()[1]) / (1024 * 1024)))
    except (OSError, ValueError, IndexError):
        pass
    return None


def device_info(request):
    info = {"chip_name": _cpu_name() or "Unknown processor", "chip_variant": f"{os.cpu_count() or 1} cores",
            "owner_hash": hashlib.sha256(f"vorn-dev:{os.uname().nodename}".encode("utf-8")).hexdigest()[:16]}
    memory = _memory_gb()
    if memory is not None:
        info["memory_gb"] = memory
    return json_reply(info)


def _candidates(body):
    plans = [("baseline", "gpu-only", {"enabled": False, "gdn_enabled": False}, "GPU only")]
    for share in (0.25, 0.5, 0.75):
        plans.append(("mlp_sweep", f"mlp-{share:g}", {"enabled": True, "gdn_enabled": False, "mlp_fraction": share},
                      f"MLP {share:.0%} on both ANEs"))
    if body["allow_ane_gdn"]:
        plans.append(("gdn_sweep", "mlp-0.5-gdn-0.5", {"enabled": True, "gdn_enabled": True, "mlp_fraction": 0.5,
                                                       "gdn_fraction": 0.5}, "MLP and GDN 50% on both ANEs"))
    if body["allow_cpu"]:
        split = {"enabled": True, "gdn_enabled": False, "mlp_fraction": 0.5, "cpu_enabled": True,
                 "cpu_fraction": 0.125 if body["allow_cpu_gate"] else 0.0,
                 "cpu_down_fraction": 0.125 if body["allow_cpu_down"] else 0.0}
        plans.append(("cpu_sweep", "mlp-0.5-cpu", split, "MLP 50% on the ANEs, a share on the CPU"))
    return plans


def _speed(model_id, label, sequence_length):
    base = 900.0 * (0.8 + (zlib.crc32(model_id.encode("utf-8")) % 401) / 1000) * 2048 / max(sequence_length, 1)
    return base * (1 + (zlib.crc32(f"{model_id}/{label}".encode("utf-8")) % 300) / 1000)


class Tuning:
    def __init__(self, body, now, speed):
        self.run_id = longwork.new_id("ane")
        self.body = body
        self.plans = _candidates(body)
        self.total = len(self.plans) * body["repeats"]
        self.status, self.phase, self.message = "running", "baseline", "Measuring the GPU-only baseline"
        self.results = []
        self.recommendation = None
        self.termination = None
        self.backend = None
        self.progress = longwork.Progress(STEP_SECONDS * self.total, speed)
        self.progress.start(now)

    def current(self, now):
        return min(self.total, int(self.progress.share(now) * self.total + 1e-9))

    def _measured(self, plan):
        stage, label, split, detail = plan
        model, repeats = self.body["model_id"], self.body["repeats"]
        tps = _speed(model, label, self.body["sequence_length"])
        baseline = _speed(model, "gpu-only", self.body["sequence_length"])
        samples = [round(tps * (1 + 0.002 * (i - repeats / 2)), 2) for i in range(repeats)]
        return {"label": label, "detail": detail, "stage": stage, **split, "state": "measured",
                "processing_tps": round(tps, 2), "latency_ms": round(self.body["sequence_length"] / tps * 1000, 2),
                "samples": samples, "speedup_percent": round((tps / baseline - 1) * 100, 2)}

    def advance(self, now):
        done = self.current(now) // self.body["repeats"]
        while len(self.results) < done:
            self.results.append(self._measured(self.plans[len(self.results)]))
        if len(self.results) == len(self.plans):
            best = max(self.results, key=lambda r: r["processing_tps"])
            keys = ("enabled", "gdn_enabled", "mlp_fraction", "gdn_fraction", "cpu_enabled", "cpu_fraction",
                    "cpu_down_fraction", "processing_tps", "speedup_percent")
            self.recommendation = {key: best[key] for key in keys if key in best}
            self.recommendation["sequence_length"] = self.body["sequence_length"]
            self.recommendation.update(self._backend_fields())
            self.status, self.phase = "completed", "done"
            self.message = f"Recommended split: {best['detail']}"
            self.termination = "finished"
        else:
            stage, _label, _split, detail = self.plans[len(self.results)]
            self.phase, self.message = stage, f"Measuring {detail}"

    def _backend_fields(self):
        """What the recommendation adds for the model's ANE back-end."""
        if self.backend == "k2":
            return {"backend": "k2", "shared_fraction": 0.5}
        return {"backend": self.backend or "qwen", "tail_padding_min_tokens": 64, "fused_down": True,
                "cpu_threads": 6, "cpu_shared_resource": self.body["allow_cpu_shared_resource"]}

    def cancel(self):
        self.status, self.phase, self.message = "cancelled", "cancelled", "Tuning cancelled"
        self.termination = "cancelled by the user"

    def record(self, now):
        reply = {"tuning_id": self.run_id, "model_id": self.body["model_id"], "status": self.status,
                 "phase": self.phase, "message": self.message, "current": self.current(now), "total": self.total,
                 "results": self.results}
        if self.recommendation is not None:
            reply["recommendation"] = self.recommendation
        if self.termination is not None:
            reply["termination_reason"] = self.termination
        return reply


class Tunings(longwork.RunBook):
    noun = "Tuning run"
    id_key = "tuning_id"

    def start(self, request):
        body = request.json()
        fields = {"model_id": bodies.field(body, "model_id", str),
                  "sequence_length": bodies.field(body, "sequence_length", int),
                  "repeats": bodies.field(body, "repeats", int)}
        for name in ("allow_cpu", "allow_cpu_gate", "allow_cpu_down", "allow_ane_gdn", "allow_cpu_gdn",
                     "allow_cpu_shared_resource"):
            fields[name] = bodies.field(body, name, bool)
        if fields["sequence_length"] <= 0 or fields["repeats"] <= 0:
            raise HttpError(400, "sequence_length and repeats must be above 0")
        modelfolders.require(self.app, fields["model_id"])
        with self.board.lock:
            self.board.advance()
            if any(run.status == "running" for run in self.runs.values()):
                raise HttpError(409, "A tuning run is already in progress")
            run = Tuning(fields, time.time(), longwork.work_speed())
            run.backend = models.record_of(self.app, fields["model_id"]).get("ane_prefill_backend")
            self.runs[run.run_id] = run
            return json_reply({"tuning_id": run.run_id, "status": run.status, "total": run.total})


def register(app):
    tunings = Tunings(app)
    app.router.add("GET", "/admin/api/device-info", device_info)
    app.router.add("POST", "/admin/api/bench/ane-tune/start", tunings.start)
    app.router.add("GET", "/admin/api/bench/ane-tune/{run_id}/results", tunings.results)
    app.router.add("POST", "/admin/api/bench/ane-tune/{run_id}/cancel", tunings.cancel)
