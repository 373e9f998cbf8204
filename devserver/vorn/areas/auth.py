"""Login with the API key: a cookie session for the admin paths."""

import hmac

from ..core.http import HttpError, json_reply
from ..core.sessions import Sessions


def login(request):
    body = request.json()
    given = body.get("api_key")
    if not isinstance(given, str):
        raise HttpError(400, "api_key must be a string")
    remember = body.get("remember") is True
    key = request.app.settings.api_key()
    if key is not None and not hmac.compare_digest(given.encode("utf-8"), key.encode("utf-8")):
        raise HttpError(401, "Invalid API key")
    token, lifetime = request.app.sessions.create(remember)
    return json_reply({"success": True}, headers=[Sessions.cookie_header(token, remember, lifetime)])


def register(app):
    app.router.add("POST", "/admin/api/login", login, public=True)
