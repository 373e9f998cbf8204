"""Admin areas: each module registers its routes on the app's router."""

from . import auth, control, health

AREAS = [health, auth, control]


def register_all(app):
    for area in AREAS:
        area.register(app)
