"""Admin areas: each module registers its routes on the app's router. Areas that
use another's state come after it (profiles and prefill use models)."""

from . import auth, caches, control, globalsettings, health, keys, logs, models, presets, prefill, profiles, stats

AREAS = [health, auth, control, globalsettings, keys, models, profiles, presets, stats, logs, caches, prefill]


def register_all(app):
    for area in AREAS:
        area.register(app)
