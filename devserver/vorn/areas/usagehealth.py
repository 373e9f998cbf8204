"""Whether usage history is recorded and how complete it is, as `/admin/api/usage`
reports it. Recording follows the "usage_history" global setting; a test can
make the history look incomplete (storage delayed, requests dropped) through
`/__dev/usage-health`."""

from ..core.http import HttpError, json_reply


def state(app):
    """The `enabled`, `available` and `dropped_requests` fields of a usage reply."""
    enabled = app.settings.section("usage").get("usage_history", True)
    return {"enabled": enabled is not False, **app.usage_health}


def control_usage_health(request):
    """Test-only: `{"available": bool, "dropped_requests": n}`; `{}` restores a healthy history."""
    body = request.json()
    available = body.get("available", True)
    dropped = body.get("dropped_requests", 0)
    if not isinstance(available, bool) or not isinstance(dropped, int) or isinstance(dropped, bool) or dropped < 0:
        raise HttpError(400, "available must be a boolean and dropped_requests a whole number")
    request.app.usage_health = {"available": available, "dropped_requests": dropped}
    return json_reply(request.app.usage_health)


def register(app):
    app.usage_health = {"available": True, "dropped_requests": 0}
    app.router.add("POST", "/__dev/usage-health", control_usage_health)
