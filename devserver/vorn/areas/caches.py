"""Clearing the SSD cache folder and the in-memory hot cache."""

import os

from ..core.http import json_reply


def ssd_cache_dir(app):
    folder = app.settings.section("cache").get("ssd_cache_dir")
    return folder if isinstance(folder, str) and folder else os.path.join(app.base_path, "cache")


def clear_ssd(request):
    deleted = 0
    for root, _dirs, files in os.walk(ssd_cache_dir(request.app)):  # does not follow links
        for name in files:
            try:
                os.unlink(os.path.join(root, name))
                deleted += 1
            except OSError:
                pass
    return json_reply({"status": "ok", "total_deleted": deleted})


def clear_hot(request):
    cleared, request.app.hot_cache_blocks = request.app.hot_cache_blocks, 0
    return json_reply({"status": "ok", "total_cleared": cleared})


def register(app):
    app.hot_cache_blocks = 0
    app.router.add("POST", "/admin/api/ssd-cache/clear", clear_ssd)
    app.router.add("POST", "/admin/api/hot-cache/clear", clear_hot)
