"""The main API key and its sub-keys, kept in settings.json under "auth"."""

import hmac
import time

from ..core.http import HttpError, json_reply

MIN_KEY_LENGTH = 4


def check_key(value, what):
    if not isinstance(value, str) or len(value) < MIN_KEY_LENGTH or value != value.strip():
        raise HttpError(400, f"{what} must be at least {MIN_KEY_LENGTH} characters without surrounding blanks")


def auth_section(data):
    auth = data.get("auth")
    if not isinstance(auth, dict):
        auth = data["auth"] = {}
    return auth


def setup_api_key(request):
    body = request.json()
    key, confirm = body.get("api_key"), body.get("api_key_confirm")
    check_key(key, "api_key")
    if not isinstance(confirm, str) or not hmac.compare_digest(key.encode("utf-8"), confirm.encode("utf-8")):
        raise HttpError(400, "The API keys do not match")

    def change(data):
        auth_section(data)["api_key"] = key

    request.app.settings.update(change)
    return json_reply({"status": "ok", "message": "API key set", "success": True})


def create_sub_key(request):
    body = request.json()
    key, name = body.get("key"), body.get("name")
    check_key(key, "key")
    if not isinstance(name, str):
        raise HttpError(400, "name must be a string")
    entry = {"key": key, "name": name, "created_at": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())}

    def change(data):
        auth = auth_section(data)
        subs = auth.setdefault("sub_keys", [])
        if key == auth.get("api_key") or any(s.get("key") == key for s in subs):
            raise HttpError(409, "This key is already in use")
        subs.append(entry)

    request.app.settings.update(change)
    return json_reply({"success": True, "sub_key": entry})


def delete_sub_key(request):
    key = request.json().get("key")
    if not isinstance(key, str):
        raise HttpError(400, "key must be a string")

    def change(data):
        auth = auth_section(data)
        subs = auth.get("sub_keys", [])
        kept = [s for s in subs if s.get("key") != key]
        auth["sub_keys"] = kept
        return len(kept) != len(subs)

    if not request.app.settings.update(change):
        raise HttpError(404, "Sub-key not found")
    return json_reply({"status": "ok", "message": "Sub-key revoked", "success": True})


def reveal_api_key(request):
    key = request.app.settings.api_key()
    if key is None:
        raise HttpError(404, "No API key is configured")
    return json_reply({"api_key": key})


def register(app):
    app.router.add("POST", "/admin/api/setup-api-key", setup_api_key)
    app.router.add("POST", "/admin/api/sub-keys", create_sub_key)
    app.router.add("DELETE", "/admin/api/sub-keys", delete_sub_key)
    app.router.add("POST", "/admin/api/auth/api-key", reveal_api_key)
