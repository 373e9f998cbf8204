"""Admin areas: each module registers its routes on the app's router. Areas that
use another's state come after it (profiles and prefill use models)."""

from . import (accuracy, auth, benchmarks, caches, catalogue, chat, control, device, globalsettings, health, hub, keys,
               logs, models, modelsettings, prefill, presets, profiles, quantization, realtime, stats, upload)

AREAS = [health, auth, control, globalsettings, keys, models, modelsettings, profiles, presets, stats, logs, caches,
         prefill, catalogue, hub, quantization, upload, benchmarks, accuracy, device, chat, realtime]


def register_all(app):
    for area in AREAS:
        area.register(app)
