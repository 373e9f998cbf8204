"""Test-only control paths under /__dev/, answered only with VORN_DEV_CONTROL=1."""

from ..core.faults import FaultError
from ..core.http import HttpError, json_reply


def requests(request):
    return json_reply({"requests": request.app.requests.all()})


def replying(request):
    return json_reply({"replying": request.app.replying.count()})


def clear_requests(request):
    request.app.requests.clear()
    return json_reply({"status": "ok"})


def get_faults(request):
    return json_reply({"faults": request.app.faults.paths()})


def set_faults(request):
    try:
        request.app.faults.set_paths(request.json())
    except FaultError as error:
        raise HttpError(400, str(error))
    return json_reply({"faults": request.app.faults.paths()})


def forget_sessions(request):
    request.app.sessions.forget_all()
    return json_reply({"status": "ok"})


def register(app):
    app.router.add("GET", "/__dev/requests", requests)
    app.router.add("DELETE", "/__dev/requests", clear_requests)
    app.router.add("GET", "/__dev/replying", replying)
    app.router.add("GET", "/__dev/faults", get_faults)
    app.router.add("POST", "/__dev/faults", set_faults)
    app.router.add("POST", "/__dev/forget-sessions", forget_sessions)
