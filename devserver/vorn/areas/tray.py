"""What the tray reads besides the admin records: injectable live activity,
the web pages it opens (the auto-login, the dashboard and the chat page), and
the switches that make a load misbehave.

Live activity is set by tests through POST /__dev/activity with any of
"prefilling", "generating" and "activities" (objects keyed by model id, each a
list of entries) and "waiting" (a count); {} clears it. Model loads read
VORN_DEV_LOAD_FAILS_LATER=1: a load is accepted, shows is_loading for its
loading phase and then ends not loaded."""

import hmac
import html
import threading
from urllib.parse import parse_qsl, quote

from ..core.http import HttpError, Reply, json_reply
from ..core.sessions import Sessions


class Activity:
    def __init__(self):
        self._lock = threading.Lock()
        self._state = {}

    def set(self, state):
        for name in ("prefilling", "generating", "activities"):
            value = state.get(name, {})
            if not isinstance(value, dict) or not all(isinstance(v, list) for v in value.values()):
                raise HttpError(400, f"{name} must map model ids to lists")
        if not isinstance(state.get("waiting", 0), int):
            raise HttpError(400, "waiting must be an integer")
        with self._lock:
            self._state = dict(state)

    def over(self, record):
        """The loaded models' record with the injected activity added to it."""
        with self._lock:
            state = dict(self._state)
        models = [dict(model) for model in record["models"]]
        for name in ("prefilling", "generating", "activities"):
            for mid in state.get(name, {}):
                if not any(model["id"] == mid for model in models):
                    models.append({"id": mid, "pinned": False, "is_loading": False, "active_requests": 0,
                                   "waiting_requests": 0})
        for model in models:
            for name in ("prefilling", "generating", "activities"):
                if model["id"] in state.get(name, {}):
                    model[name] = state[name][model["id"]]
        return {**record, "models": models,
                "total_waiting_requests": record.get("total_waiting_requests", 0) + state.get("waiting", 0)}


def active_models(app):
    from . import stats  # stats imports this module
    return app.activity.over(stats.active_models(app))


def set_activity(request):
    request.app.activity.set(request.json())
    return json_reply({"status": "ok"})


def _safe_redirect(value):
    """Only a path on this server: one leading "/", not "//" nor "/\\"."""
    if not isinstance(value, str) or not value.startswith("/") or value[1:2] in ("/", "\\"):
        raise HttpError(400, "redirect must be a path on this server")
    return value


def _page(title, body, status=200, headers=None):
    text = (f"<!doctype html><html><head><meta charset='utf-8'><title>{html.escape(title)}</title></head>"
            f"<body><h1>{html.escape(title)}</h1>{body}</body></html>")
    return Reply(status=status, body=text.encode("utf-8"), content_type="text/html; charset=utf-8",
                 headers=list(headers or []))


def _login_form(redirect, message=""):
    note = f"<p>{html.escape(message)}</p>" if message else ""
    return (f"{note}<form method='post' action='/admin/auto-login'>"
            f"<input type='hidden' name='redirect' value='{html.escape(redirect, quote=True)}'>"
            "<label>API key <input type='password' name='key' autocomplete='current-password'></label>"
            "<button type='submit'>Sign in</button></form>")


def _key_matches(app, given):
    key = app.settings.api_key()
    return key is None or (isinstance(given, str) and hmac.compare_digest(given.encode("utf-8"), key.encode("utf-8")))


def _signed_in(app, redirect):
    token, lifetime = app.sessions.create(False)
    return Reply(status=303, body=b"", content_type="text/plain",
                 headers=[Sessions.cookie_header(token, False, lifetime), ("Location", redirect)])


def auto_login(request):
    query = dict(request.query)
    redirect = _safe_redirect(query.get("redirect", "/admin/dashboard"))
    if "key" not in query:
        if request.app.settings.api_key() is None or request.app.has_session(request):
            return Reply(status=303, body=b"", content_type="text/plain", headers=[("Location", redirect)])
        return _page("Sign in to Vorn", _login_form(redirect))
    if not _key_matches(request.app, query["key"]):
        return _page("Sign in to Vorn", _login_form(redirect, "That key is not valid."), status=401)
    return _signed_in(request.app, redirect)


def auto_login_form(request):
    fields = dict(parse_qsl(request.body.decode("utf-8", errors="replace"), keep_blank_values=True))
    redirect = _safe_redirect(fields.get("redirect", "/admin/dashboard"))
    if not _key_matches(request.app, fields.get("key")):
        return _page("Sign in to Vorn", _login_form(redirect, "That key is not valid."), status=401)
    return _signed_in(request.app, redirect)


def _signed_in_page(title, text):
    def handler(request):
        app = request.app
        if app.settings.api_key() is not None and not app.has_session(request):
            location = "/admin/auto-login?redirect=" + quote(request.path, safe="/")
            return Reply(status=303, body=b"", content_type="text/plain", headers=[("Location", location)])
        return _page(title, f"<p>{html.escape(text)}</p>")
    return handler


def register(app):
    app.activity = Activity()
    app.router.add("POST", "/__dev/activity", set_activity)
    app.router.add("GET", "/admin/auto-login", auto_login, public=True)
    app.router.add("POST", "/admin/auto-login", auto_login_form, public=True)
    app.router.add("GET", "/admin/dashboard", _signed_in_page("Vorn dashboard", "The development server's dashboard."),
                   public=True)
    app.router.add("GET", "/admin/chat", _signed_in_page("Vorn chat", "The development server's chat page."),
                   public=True)
