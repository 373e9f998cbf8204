"""The server's configuration file `settings.json` under the base path.

The application writes the same file and owns some of its keys, so every write
here re-reads the file, merges into it and replaces it atomically, keeping every
key this server does not know and the file's permissions.
"""

import copy
import json
import logging
import os
import threading

from .store import write_json_atomically

log = logging.getLogger("vorn.settings")

NEW_FILE_MODE = 0o600  # the file holds the API key


def fill_missing(target, defaults):
    """Adds the keys of `defaults` that `target` lacks; returns whether anything was added."""
    added = False
    for key, value in defaults.items():
        if key not in target:
            target[key] = copy.deepcopy(value)
            added = True
        elif isinstance(value, dict) and isinstance(target[key], dict):
            added = fill_missing(target[key], value) or added
    return added


def primary_host(text):
    """First non-blank entry of a comma-separated host list, without brackets."""
    for entry in text.split(","):
        entry = entry.strip()
        if entry:
            return entry[1:-1] if entry.startswith("[") and entry.endswith("]") else entry
    return ""


class SettingsError(Exception):
    pass


class Settings:
    def __init__(self, base_path):
        self.base_path = base_path
        self.path = os.path.join(base_path, "settings.json")
        self._lock = threading.Lock()
        self._last_good = {}

    def defaults(self, host, port):
        models = os.path.join(self.base_path, "models")
        return {
            "server": {"host": host, "port": port, "auto_start_on_launch": True},
            "auth": {"api_key": ""},
            "model": {"model_dirs": [models], "model_dir": models},
            "huggingface": {"endpoint": ""},
            **self.server_owned_defaults(),
        }

    def server_owned_defaults(self):
        """Keys only this server writes; added to an existing file when missing."""
        return {
            "version": "1.0",
            "cache": {"ssd_cache_dir": os.path.join(self.base_path, "cache")},
            "logging": {"log_dir": os.path.join(self.base_path, "logs"), "level": "INFO"},
        }

    def read(self):
        """The whole file as an object; {} when missing. A broken file raises SettingsError."""
        try:
            with open(self.path, "rb") as handle:
                data = handle.read()
        except FileNotFoundError:
            return {}
        except OSError as error:
            raise SettingsError(f"cannot read {self.path}: {error.strerror}")
        try:
            value = json.loads(data.decode("utf-8"))
        except (UnicodeDecodeError, ValueError) as error:
            raise SettingsError(f"{self.path} is not valid JSON: {error}")
        if not isinstance(value, dict):
            raise SettingsError(f"{self.path} does not hold a JSON object")
        return value

    def read_or_last(self):
        """The file now, or the last content that could be read (so a broken
        file never drops the API key and opens the admin paths)."""
        try:
            self._last_good = self.read()
        except SettingsError:
            pass
        return self._last_good

    def ensure(self, host, port):
        """Creates the file with defaults, or adds this server's missing keys to it.
        A broken file raises SettingsError and is left untouched."""
        with self._lock:
            current = self.read()
            if not os.path.exists(self.path):
                self._write(self.defaults(host, port))
                log.info("created %s", self.path)
            elif fill_missing(current, self.server_owned_defaults()):
                self._write(current)

    def _write(self, value):
        try:
            mode = os.stat(self.path).st_mode & 0o7777
        except FileNotFoundError:
            mode = NEW_FILE_MODE
        write_json_atomically(self.path, value, mode)

    def update(self, change):
        """Re-reads the file, runs change(data) on it and replaces it; returns
        what change returned. A broken file raises SettingsError and stays."""
        with self._lock:
            current = self.read()
            result = change(current)
            self._write(current)
            return result

    # Values read by the server, from the file as it is now.

    def section(self, name):
        value = self.read_or_last().get(name)
        return value if isinstance(value, dict) else {}

    def api_key(self):
        key = self.section("auth").get("api_key")
        return key if isinstance(key, str) and key else None

    def host(self):
        server = self.section("server")
        for name in ("host", "bind_address"):
            if isinstance(server.get(name), str):
                return primary_host(server[name]) or "127.0.0.1"
        return "127.0.0.1"

    def port(self):
        port = self.section("server").get("port")
        return port if isinstance(port, int) and not isinstance(port, bool) else None

    def log_dir(self):
        folder = self.section("logging").get("log_dir")
        return folder if isinstance(folder, str) and folder else os.path.join(self.base_path, "logs")
