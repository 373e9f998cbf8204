"""The preset bundle: ready-made settings the server publishes."""

from ..core.http import json_reply

BUNDLE_VERSION = 3

PRESETS = [
    {"name": "fast-draft", "display_name": "Fast draft", "description": "Short answers, quickly",
     "settings": {"max_tokens": 512, "temperature": 0.5}},
    {"name": "long-context", "display_name": "Long context", "description": "Large documents",
     "settings": {"max_context_window": 131072}},
    {"name": "deterministic", "display_name": "Deterministic", "settings": {"temperature": 0.0, "top_k": 1}},
]


def refresh(request):
    return json_reply({"version": BUNDLE_VERSION, "presets": PRESETS})


def register(app):
    app.router.add("POST", "/admin/api/presets/refresh", refresh)
