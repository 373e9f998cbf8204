"""Model profiles, global templates, and applying either to a model.

Kept in profiles.json under the base path: {"models": {id: {name: profile}},
"templates": {name: template}}. Built-in templates are listed but not stored,
and cannot be changed or deleted.
"""

import os
import time

from ..core.http import HttpError, json_reply
from ..core.store import JsonStore
from .models import served_id, update_settings

BUILTIN_TEMPLATES = {
    "coding": {"name": "coding", "display_name": "Coding", "description": "Low temperature for code",
               "is_builtin": True, "settings": {"temperature": 0.2, "top_p": 0.9}},
    "chat": {"name": "chat", "display_name": "Chat", "description": "Balanced conversation",
             "is_builtin": True, "settings": {"temperature": 0.7}},
}

PROFILE_FIELDS = ("display_name", "description", "settings", "source_template", "expose_as_model")


def now():
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())


def text_field(body, key, required=False):
    value = body.get(key)
    if value is None and not required:
        return None
    if not isinstance(value, str) or (required and not value.strip()):
        raise HttpError(400, f"{key} must be a non-empty string" if required else f"{key} must be a string")
    return value


def check_settings(body):
    if "settings" in body and body["settings"] is not None and not isinstance(body["settings"], dict):
        raise HttpError(400, "settings must be an object")


def new_entry(body, **extra):
    check_settings(body)
    entry = {"name": text_field(body, "name", required=True),
             "display_name": text_field(body, "display_name", required=True),
             "created_at": now(), "updated_at": now(), "settings": body.get("settings") or {}, **extra}
    for key in ("description", "source_template"):
        if text_field(body, key) is not None:
            entry[key] = body[key]
    return entry


def changed_entry(entry, body, fields):
    check_settings(body)
    for key in fields:
        if key in body and body[key] is not None:
            entry[key] = body[key]
    new_name = text_field(body, "new_name")
    if new_name is not None:
        if not new_name.strip():
            raise HttpError(400, "new_name must be a non-empty string")
        entry["name"] = new_name
    entry["updated_at"] = now()
    return entry


def rename_in(table, old, entry):
    if entry["name"] != old and entry["name"] in table:
        raise HttpError(409, f"A profile named {entry['name']} already exists")
    del table[old]
    table[entry["name"]] = entry


# Model profiles

def model_table(data, model_id):
    return data.setdefault("models", {}).setdefault(model_id, {})


def list_profiles(request, model_id):
    table = request.app.profiles.read().get("models", {}).get(model_id, {})
    return json_reply({"profiles": [dict(p, model_id=served_id(model_id, p["name"])) for p in table.values()]})


def create_profile(request, model_id):
    body = request.json()
    name = text_field(body, "name", required=True)
    profile = new_entry(body, model_id=served_id(model_id, name), expose_as_model=body.get("expose_as_model") is True)

    def change(data):
        table = model_table(data, model_id)
        if profile["name"] in table:
            raise HttpError(409, f"A profile named {profile['name']} already exists")
        table[profile["name"]] = profile
        if body.get("also_save_as_template") is True:
            data.setdefault("templates", {})[profile["name"]] = {
                k: v for k, v in profile.items() if k not in ("model_id", "expose_as_model")}

    request.app.profiles.update(change)
    return json_reply({"profile": profile})


def update_profile(request, model_id, name):
    body = request.json()

    def change(data):
        table = model_table(data, model_id)
        if name not in table:
            raise HttpError(404, f"Profile not found: {name}")
        entry = changed_entry(dict(table[name]), body, PROFILE_FIELDS)
        entry["model_id"] = served_id(model_id, entry["name"])
        rename_in(table, name, entry)
        return entry

    return json_reply({"profile": request.app.profiles.update(change)})


def delete_profile(request, model_id, name):
    def change(data):
        return model_table(data, model_id).pop(name, None) is not None

    return json_reply({"deleted": request.app.profiles.update(change), "name": name})


def applied(app, model_id, name, settings):
    _changed, current = update_settings(app, model_id, dict(settings, active_profile_name=name))
    return json_reply({"model_id": model_id, "settings": current})


def apply_profile(request, model_id, name):
    profile = request.app.profiles.read().get("models", {}).get(model_id, {}).get(name)
    if profile is None:
        raise HttpError(404, f"Profile not found: {name}")
    return applied(request.app, model_id, name, profile.get("settings") or {})


# Templates

def all_templates(app):
    return {**BUILTIN_TEMPLATES, **app.profiles.read().get("templates", {})}


def list_templates(request):
    return json_reply({"templates": list(all_templates(request.app).values())})


def create_template(request):
    template = new_entry(request.json())

    def change(data):
        table = data.setdefault("templates", {})
        if template["name"] in table or template["name"] in BUILTIN_TEMPLATES:
            raise HttpError(409, f"A template named {template['name']} already exists")
        table[template["name"]] = template

    request.app.profiles.update(change)
    return json_reply({"template": template})


def refuse_builtin(name):
    if name in BUILTIN_TEMPLATES:
        raise HttpError(403, f"Built-in template cannot be changed: {name}")


def update_template(request, name):
    refuse_builtin(name)
    body = request.json()

    def change(data):
        table = data.setdefault("templates", {})
        if name not in table:
            raise HttpError(404, f"Template not found: {name}")
        entry = changed_entry(dict(table[name]), body, ("display_name", "description", "settings"))
        rename_in(table, name, entry)
        return entry

    return json_reply({"template": request.app.profiles.update(change)})


def delete_template(request, name):
    refuse_builtin(name)

    def change(data):
        return data.setdefault("templates", {}).pop(name, None) is not None

    return json_reply({"deleted": request.app.profiles.update(change), "name": name})


def apply_template(request, model_id, name):
    """Applies a template through a model profile of the same name that copies
    it (made or refreshed here), which becomes the model's active profile."""
    template = all_templates(request.app).get(name)
    if template is None:
        raise HttpError(404, f"Template not found: {name}")
    settings = dict(template.get("settings") or {})

    def change(data):
        table = model_table(data, model_id)
        entry = table.get(name) or {"name": name, "created_at": now(), "expose_as_model": False}
        entry.update(display_name=template["display_name"], source_template=name, settings=settings,
                     updated_at=now(), model_id=served_id(model_id, name))
        table[name] = entry

    request.app.profiles.update(change)
    return applied(request.app, model_id, name, settings)


def register(app):
    app.profiles = JsonStore(os.path.join(app.base_path, "profiles.json"))
    models = "/admin/api/models/{model_id:path}"
    app.router.add("GET", models + "/profiles", list_profiles)
    app.router.add("POST", models + "/profiles", create_profile)
    app.router.add("PUT", models + "/profiles/{name}", update_profile)
    app.router.add("DELETE", models + "/profiles/{name}", delete_profile)
    app.router.add("POST", models + "/profiles/{name}/apply", apply_profile)
    app.router.add("POST", models + "/profile-templates/{name}/apply", apply_template)
    templates = "/admin/api/profile-templates"
    app.router.add("GET", templates, list_templates)
    app.router.add("POST", templates, create_template)
    app.router.add("PUT", templates + "/{name}", update_template)
    app.router.add("DELETE", templates + "/{name}", delete_template)
