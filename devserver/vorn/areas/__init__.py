"""Admin areas: each module registers its routes on the app's router."""

from . import accuracy, auth, benchmarks, catalogue, control, device, health, hub, quantization, upload

AREAS = [health, auth, control, catalogue, hub, quantization, upload, benchmarks, accuracy, device]


def register_all(app):
    for area in AREAS:
        area.register(app)
