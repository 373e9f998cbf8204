"""Fault injection for tests, driven by environment variables (see README.md).

Path faults are a JSON object keyed by "METHOD /path" or "/path" (any method);
a key ending in "*" matches every path with that prefix. Each value may hold
"status" (answer with it), "body" (JSON to send with that status), "text"
(a body sent as it is, not as JSON, for replies that are not JSON), "delay"
(seconds to wait first), "stall" (true: never answer while the server runs),
"trickle" (seconds between the bytes of the answer, which is otherwise the
normal one), "garbage" (text sent instead of an HTTP answer, then the
connection closes; "" closes it without a byte), "keep_open" (true, with
"garbage": the connection stays open after it until the client closes it),
"drip" (seconds between the chunks of a 200 answer whose chunked body, one
space a chunk, never ends) and "times" (how many requests the fault hits; unlimited
when absent).
"""

import json
import threading

FAULT_KEYS = {"status", "body", "text", "delay", "stall", "trickle", "garbage", "keep_open", "drip", "times"}


class FaultError(ValueError):
    pass


def _number(env, name, kind=float):
    text = env.get(name, "")
    if text == "":
        return None
    try:
        return kind(text)
    except ValueError:
        raise FaultError(f"{name} must be a number, got {text!r}")


def _validated(faults):
    if not isinstance(faults, dict):
        raise FaultError("path faults must be a JSON object")
    for key, fault in faults.items():
        if not isinstance(fault, dict) or not set(fault) <= FAULT_KEYS:
            raise FaultError(f"fault {key!r} must be an object with keys from {sorted(FAULT_KEYS)}")
        if "status" in fault and not isinstance(fault["status"], int):
            raise FaultError(f"fault {key!r}: status must be an integer")
        if "text" in fault and not isinstance(fault["text"], str):
            raise FaultError(f"fault {key!r}: text must be a string")
        if "garbage" in fault and not isinstance(fault["garbage"], str):
            raise FaultError(f"fault {key!r}: garbage must be a string")
        if "trickle" in fault and (isinstance(fault["trickle"], bool) or not isinstance(fault["trickle"], (int, float))):
            raise FaultError(f"fault {key!r}: trickle must be a number of seconds")
        if "drip" in fault and (isinstance(fault["drip"], bool) or not isinstance(fault["drip"], (int, float))):
            raise FaultError(f"fault {key!r}: drip must be a number of seconds")
    return {key: dict(fault) for key, fault in faults.items()}


class Faults:
    def __init__(self, env):
        self.exit_after = _number(env, "VORN_DEV_EXIT_AFTER")
        self.exit_code = _number(env, "VORN_DEV_EXIT_CODE", int)
        self.ignore_sigterm = env.get("VORN_DEV_IGNORE_SIGTERM") == "1"
        self.startup_notice = env.get("VORN_DEV_STARTUP_NOTICE")
        self.notice_path = env.get("VORN_STARTUP_NOTICE_PATH") or None
        self.power_cap = env.get("VORN_DEV_POWER_CAP") == "1"
        self._lock = threading.Lock()
        text = env.get("VORN_DEV_PATH_FAULTS", "")
        try:
            self._paths = _validated(json.loads(text)) if text else {}
        except json.JSONDecodeError as error:
            raise FaultError(f"VORN_DEV_PATH_FAULTS is not valid JSON: {error}")
        health = {}
        delay = _number(env, "VORN_DEV_HEALTH_DELAY")
        status = _number(env, "VORN_DEV_HEALTH_STATUS", int)
        if delay is not None:
            health["delay"] = delay
        if status is not None:
            health["status"] = status
        if health:
            self._paths.setdefault("GET /health", health)

    def set_paths(self, faults):
        """Replaces every path fault (an empty object clears them)."""
        faults = _validated(faults)
        with self._lock:
            self._paths = faults

    def paths(self):
        with self._lock:
            return {key: dict(fault) for key, fault in self._paths.items()}

    def take(self, method, path):
        """The fault that hits this request, if any, counting down its `times`."""
        with self._lock:
            for key in (f"{method} {path}", path):
                if key in self._paths:
                    return self._consume(key)
            for key in self._paths:
                pattern = key.split(" ", 1)[-1]
                wanted = key.split(" ", 1)[0] if " " in key else method
                if pattern.endswith("*") and wanted == method and path.startswith(pattern[:-1]):
                    return self._consume(key)
        return None

    def _consume(self, key):
        fault = self._paths[key]
        if "times" in fault:
            fault["times"] -= 1
            if fault["times"] <= 0:
                del self._paths[key]
        return fault
