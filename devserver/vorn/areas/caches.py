"""The SSD cache folder and the in-memory hot cache.

The server writes its cache blocks as files named "vorn-kv-NNNNNNNN.blk" at the
top of the SSD cache folder, and clearing removes those files only: the folder
is a setting the user may point anywhere, so nothing else in it is touched,
no sub-folder is entered and no link is followed.
"""

import itertools
import os
import re
import threading

from ..core.http import json_reply

BLOCK_NAME = re.compile(r"vorn-kv-\d{8}\.blk\Z")
BLOCK_BYTES = 4096


def ssd_cache_dir(app):
    folder = app.settings.section("cache").get("ssd_cache_dir")
    return folder if isinstance(folder, str) and folder else os.path.join(app.base_path, "cache")


def own_blocks(folder):
    """Paths of the cache blocks this server wrote into `folder`."""
    try:
        entries = list(os.scandir(folder))
    except OSError:
        return []
    return [entry.path for entry in entries
            if BLOCK_NAME.match(entry.name) and entry.is_file(follow_symlinks=False)]


class Blocks:
    """Writes cache blocks for served prompts; counts the hot cache."""

    def __init__(self, app):
        self._app = app
        self._numbers = itertools.count(1)
        self._lock = threading.Lock()
        self.hot_entries = 0

    def add(self, count=1):
        folder = ssd_cache_dir(self._app)
        with self._lock:
            self.hot_entries += count
            try:
                os.makedirs(folder, exist_ok=True)
                for _ in range(count):
                    path = os.path.join(folder, f"vorn-kv-{next(self._numbers):08d}.blk")
                    with open(path, "xb") as handle:
                        handle.write(bytes(BLOCK_BYTES))
            except OSError:
                pass  # a cache that cannot be written is only slower

    def take_hot(self):
        with self._lock:
            cleared, self.hot_entries = self.hot_entries, 0
        return cleared

    def summary(self):
        folder = ssd_cache_dir(self._app)
        sizes = []
        for path in own_blocks(folder):
            try:
                sizes.append(os.stat(path, follow_symlinks=False).st_size)
            except OSError:
                pass
        hot = self.hot_entries
        return {"base_path": self._app.base_path, "ssd_cache_dir": folder, "ssd_cache_unavailable": False,
                "total_num_files": len(sizes), "total_size_bytes": sum(sizes),
                "effective_block_sizes": [256], "hot_cache_max_bytes": 4 * 1024 ** 3,
                "hot_cache_size_bytes": hot * BLOCK_BYTES, "hot_cache_entries": hot}


def clear_ssd(request):
    deleted = 0
    for path in own_blocks(ssd_cache_dir(request.app)):
        try:
            os.unlink(path)
            deleted += 1
        except OSError:
            pass
    return json_reply({"status": "ok", "total_deleted": deleted})


def clear_hot(request):
    return json_reply({"status": "ok", "total_cleared": request.app.cache_blocks.take_hot()})


def register(app):
    app.cache_blocks = Blocks(app)
    app.router.add("POST", "/admin/api/ssd-cache/clear", clear_ssd)
    app.router.add("POST", "/admin/api/hot-cache/clear", clear_hot)
