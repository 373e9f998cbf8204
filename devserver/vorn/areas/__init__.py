"""Admin areas: each module registers its routes on the app's router. Areas that
use another's state come after it (profiles and prefill use models). One area a
line, so that areas added side by side merge cleanly."""

from . import accuracy
from . import auth
from . import benchmarks
from . import caches
from . import catalogue
from . import chat
from . import control
from . import device
from . import globalsettings
from . import health
from . import hub
from . import keys
from . import logs
from . import models
from . import modelsettings
from . import prefill
from . import presets
from . import profiles
from . import quantization
from . import realtime
from . import releases
from . import stats
from . import tray
from . import upload
from . import voices
from . import usagehealth
from . import webtools

AREAS = [
    health,
    auth,
    control,
    globalsettings,
    keys,
    models,
    modelsettings,
    profiles,
    presets,
    stats,
    logs,
    caches,
    prefill,
    catalogue,
    hub,
    quantization,
    upload,
    usagehealth,
    benchmarks,
    accuracy,
    device,
    chat,
    tray,
    releases,
    realtime,
    webtools,
    voices,
]


def register_all(app):
    for area in AREAS:
        area.register(app)
