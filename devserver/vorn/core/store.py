"""State kept in a JSON file under the base path, and the merge rule of patches.

A JsonStore holds one JSON object in memory and writes it back atomically after
each change, so the server's state survives a restart like the real one's.
"""

import copy
import json
import os
import tempfile
import threading


def merge_patch(target, patch):
    """Applies `patch` to the object `target` in place: a value sets, null
    deletes, an absent key is kept. Returns the keys that changed."""
    changed = []
    for key, value in patch.items():
        if value is None:
            if key in target:
                del target[key]
                changed.append(key)
        elif target.get(key) != value:
            target[key] = copy.deepcopy(value)
            changed.append(key)
    return changed


def write_json_atomically(path, value, mode=0o600):
    """Replaces the file at `path` by a complete new one. A symbolic link stays
    a link: the file it points to is the one replaced."""
    path = os.path.realpath(path)
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(prefix=".store-", suffix=".tmp", dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as handle:
            json.dump(value, handle, indent=2)
            handle.write("\n")
            handle.flush()
            os.fsync(handle.fileno())
        os.chmod(temp, mode)
        os.replace(temp, path)
    except BaseException:
        try:
            os.unlink(temp)
        except OSError:
            pass
        raise


class JsonStore:
    def __init__(self, path, initial=None):
        self.path = path
        self.lock = threading.RLock()
        self._data = self._load(initial or {})

    def _load(self, initial):
        try:
            with open(self.path, "rb") as handle:
                value = json.loads(handle.read().decode("utf-8"))
            if isinstance(value, dict):
                return value
        except (OSError, ValueError, UnicodeDecodeError):
            pass
        return copy.deepcopy(initial)

    def read(self):
        with self.lock:
            return copy.deepcopy(self._data)

    def update(self, change):
        """Runs change(data) under the lock, saves, and returns its result."""
        with self.lock:
            result = change(self._data)
            write_json_atomically(self.path, self._data)
            return result
