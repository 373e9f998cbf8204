"""The prefill helper of a model and the lending of this machine's prefill
capacity. The development server sees no other machine, so the candidates list
is empty (unless VORN_DEV_PREFILL_DEVICES lists some) and every state change
is local."""

import json
import os
import threading
import time

from ..core.http import HttpError, json_reply
from . import longwork
from .models import model_folder

ACTIONS = {"check": "ready", "copy": "copying", "retry": "checking", "stop": "idle"}
# States that pass on by themselves, and after how many seconds of work.
LATER = {"copying": ("ready", 2.0), "checking": ("ready", 1.0)}


class HelperStates:
    def __init__(self):
        self._states = {}
        self._lock = threading.Lock()
        self._speed = longwork.work_speed()

    def get(self, model_id):
        with self._lock:
            state, since = self._states.get(model_id, ("idle", 0.0))
            following = LATER.get(state)
            if following and time.monotonic() - since >= following[1] / self._speed:
                state = following[0]
                self._states[model_id] = (state, time.monotonic())
            return state

    def set(self, model_id, state):
        with self._lock:
            self._states[model_id] = (state, time.monotonic())


def candidates(request):
    model_id = dict(request.query).get("model_id", "")
    if not model_id:
        raise HttpError(400, "model_id is required")
    model_folder(request.app, model_id)
    # Tests that need helper machines name them, as the devices list of the reply.
    devices = json.loads(os.environ.get("VORN_DEV_PREFILL_DEVICES", "[]"))
    return json_reply({"version": "1", "devices": devices})


def status(request, model_id):
    model_folder(request.app, model_id)
    return json_reply({"state": request.app.prefill_helpers.get(model_id)})


def action(request, model_id, name):
    model_folder(request.app, model_id)
    if name not in ACTIONS:
        raise HttpError(400, f"Unknown action: {name}")
    request.app.prefill_helpers.set(model_id, ACTIONS[name])
    return json_reply({"state": ACTIONS[name]})


def lending(request):
    record = request.app.prefill_lending
    return json_reply(record if record else {"active": False})


def stop_lending(request):
    request.app.prefill_lending = None
    return json_reply({"active": False})


LENDING_FIELDS = {"host": str, "model": str, "layers": int, "active_gib": (int, float)}


def control_lending(request):
    """Test-only: lends this machine to another as `{"host", "model", "layers", "active_gib"}`
    (each may be left out); `{"active": false}` ends it."""
    body = request.json()
    if body.get("active") is False:
        request.app.prefill_lending = None
        return json_reply({"active": False})
    record = {"active": True}
    for key, kind in LENDING_FIELDS.items():
        if key in body:
            if not isinstance(body[key], kind) or isinstance(body[key], bool):
                raise HttpError(400, f"{key} has the wrong type")
            record[key] = body[key]
    request.app.prefill_lending = record
    return json_reply(record)


def register(app):
    app.prefill_helpers = HelperStates()
    app.prefill_lending = None  # no other host borrows from the development server unless a test says so
    base = "/admin/api/prefill-helper"
    app.router.add("GET", base + "/candidates", candidates)
    app.router.add("GET", base + "/lending", lending)
    app.router.add("POST", base + "/lending/stop", stop_lending)
    app.router.add("POST", "/__dev/prefill-lending", control_lending)
    app.router.add("GET", base + "/models/{model_id:path}", status)
    app.router.add("POST", base + "/models/{model_id:path}/{name}", action)
