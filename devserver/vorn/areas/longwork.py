"""Simulated long work (downloads, quantization, uploads, benchmarks, tuning).

Each job has a nominal duration in seconds; its share done grows with the
server's clock at VORN_DEV_WORK_SPEED times real time (default 1, tests set a
large factor to finish quickly or a tiny one to keep work running). One ticker
thread per server advances every registered board a little at each tick, and a
handler advances its board before it answers, so a poll always sees fresh state.
"""

import itertools
import logging
import os
import threading
import time

from ..core.http import HttpError, json_reply

log = logging.getLogger("vorn.work")

SPEED_VARIABLE = "VORN_DEV_WORK_SPEED"
TICK_SECONDS = 0.1

_ids = itertools.count(1)


def new_id(prefix):
    """A short id that no other job of this server run has."""
    return f"{prefix}-{next(_ids)}-{os.urandom(3).hex()}"


def work_speed(env=None):
    text = (env if env is not None else os.environ).get(SPEED_VARIABLE, "")
    if not text:
        return 1.0
    try:
        speed = float(text)
    except ValueError:
        speed = 0.0
    if speed <= 0 or speed != speed or speed == float("inf"):
        log.warning("ignoring %s=%r: not a positive number", SPEED_VARIABLE, text)
        return 1.0
    return speed


class Progress:
    """A share from 0 to 1 that runs from `start()` at the work speed and stops
    growing once frozen (cancelled, failed) or complete."""

    def __init__(self, duration, speed):
        self.duration = max(duration, 1e-6)
        self.speed = speed
        self.started = None
        self.frozen_at = None

    def start(self, now):
        self.started = now
        self.frozen_at = None

    def freeze(self, now):
        if self.frozen_at is None:
            self.frozen_at = now

    def share(self, now):
        if self.started is None:
            return 0.0
        end = self.frozen_at if self.frozen_at is not None else now
        return min(1.0, max(0.0, (end - self.started) * self.speed / self.duration))

    def seconds_left(self, now):
        return max(0.0, (1.0 - self.share(now)) * self.duration / self.speed)


class Board:
    """The jobs of one area behind one lock, with the advance step the ticker runs."""

    def __init__(self, advance):
        self.lock = threading.RLock()
        self._advance = advance

    def advance(self):
        with self.lock:
            self._advance(time.time())


class _Ticker:
    def __init__(self, app):
        self.boards = []
        self._app = app
        thread = threading.Thread(target=self._run, name="work", daemon=True)
        thread.start()

    def _run(self):
        while not self._app.stopping.wait(TICK_SECONDS):
            for board in list(self.boards):
                try:
                    board.advance()
                except Exception:
                    log.exception("simulated work failed to advance")


_tickers_lock = threading.Lock()


def board(app, advance):
    """A board whose `advance(now)` the server's ticker calls at every tick."""
    with _tickers_lock:
        ticker = getattr(app, "_work_ticker", None)
        if ticker is None:
            ticker = _Ticker(app)
            app._work_ticker = ticker
    created = Board(advance)
    ticker.boards.append(created)
    return created



class TaskList:
    """The tasks of one area that the client lists, cancels and removes.

    A task has `task_id`, `status`, `completed_at`, `progress` and `record(now)`.
    Subclasses name their running states and advance one running task."""

    running = ()
    # Areas whose server refuses to cancel a finished task or remove a running
    # one answer 409 instead of the lenient default.
    strict_actions = False

    def __init__(self, app):
        self.app = app
        self.tasks = []
        self.board = board(app, self._advance_all)

    def _advance_all(self, now):
        for task in self.tasks:
            if task.status in self.running:
                self.advance(task, now)

    def advance(self, task, now):
        raise NotImplementedError

    def cleanup(self, task):
        """Drops what a stopped task leaves behind."""

    def find(self, task_id):
        found = next((t for t in self.tasks if t.task_id == task_id), None)
        if found is None:
            raise HttpError(404, f"Task not found: {task_id}")
        return found

    def stop(self, task, now):
        task.progress.freeze(now)
        task.status, task.completed_at = "cancelled", now
        self.cleanup(task)

    def list(self, request):
        with self.board.lock:
            self.board.advance()
            now = time.time()
            return json_reply({"tasks": [t.record(now) for t in self.tasks]})

    def cancel(self, request, task_id):
        with self.board.lock:
            self.board.advance()
            task = self.find(task_id)
            if task.status not in self.running:
                raise HttpError(409 if self.strict_actions else 400, f"Task is not running: {task.status}")
            self.stop(task, time.time())
            return json_reply({"status": "cancelled", "success": True})

    def remove(self, request, task_id):
        with self.board.lock:
            self.board.advance()
            task = self.find(task_id)
            if task.status in self.running:
                if self.strict_actions:
                    raise HttpError(409, "Task is still running: cancel it first")
                self.stop(task, time.time())
            self.tasks.remove(task)
            return json_reply({"status": "removed", "success": True})

    def add(self, task):
        self.tasks.append(task)
        return json_reply({"success": True, "task": task.record(time.time())})

    def register(self, prefix, cancel, remove):
        self.app.router.add("GET", f"{prefix}/tasks", self.list)
        self.app.router.add("POST", prefix + cancel + "/{task_id}", self.cancel)
        self.app.router.add("DELETE", prefix + remove + "/{task_id}", self.remove)


class RunBook:
    """Runs of one kind (benchmarks, tunings) kept by id, polled and cancelled by id.

    A run has `run_id`, `status` ("running" while it goes on), `progress`,
    `advance(now)`, `record(now)` and `cancel()`."""

    noun = "Run"
    id_key = "run_id"

    def __init__(self, app):
        self.app = app
        self.runs = {}
        self.board = board(app, self._advance_all)

    def _advance_all(self, now):
        for run in list(self.runs.values()):
            if run.status == "running":
                run.advance(now)

    def find(self, run_id):
        run = self.runs.get(run_id)
        if run is None:
            raise HttpError(404, f"{self.noun} not found: {run_id}")
        return run

    def results(self, request, run_id):
        with self.board.lock:
            self.board.advance()
            return json_reply(self.find(run_id).record(time.time()))

    def cancel(self, request, run_id):
        with self.board.lock:
            self.board.advance()
            run = self.find(run_id)
            if run.status == "running":
                run.progress.freeze(time.time())
                run.cancel()
                self.board.advance()
            return json_reply({"status": run.status, self.id_key: run_id})
