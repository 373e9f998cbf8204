"""The server's state shared by the areas, and request dispatch."""

import threading

from . import sessions as sessions_module
from .faults import Faults
from .http import HttpError, Reply, error_reply, json_reply
from .requestlog import Replying, RequestLog
from .routing import Router
from .settings import Settings

ADMIN_PREFIX = "/admin/"
MODEL_API_PREFIX = "/v1/"
CONTROL_PREFIX = "/__dev/"


class App:
    def __init__(self, base_path, port, env):
        self.base_path = base_path
        self.port = port
        self.settings = Settings(base_path)
        self.faults = Faults(env)
        self.sessions = sessions_module.Sessions()
        self.requests = RequestLog()
        self.replying = Replying()
        self.router = Router()
        self.control_enabled = env.get("VORN_DEV_CONTROL") == "1"
        self.stopping = threading.Event()

    # Authorisation

    def has_session(self, request):
        return self.sessions.is_valid(request.cookie(sessions_module.COOKIE_NAME))

    def verification_skipped(self):
        return self.settings.section("auth").get("skip_api_key_verification") is True

    def admin_allowed(self, request):
        """Admin paths need a session cookie once an API key is configured,
        unless key verification is switched off."""
        return self.settings.api_key() is None or self.verification_skipped() or self.has_session(request)

    def model_api_allowed(self, request):
        """The model API takes the main key or a sub-key as a bearer token, unless
        no key is configured or verification (or, for inference, the key) is waived."""
        key = self.settings.api_key()
        auth = self.settings.section("auth")
        if key is None or self.verification_skipped() or auth.get("allow_unauthenticated_inference") is True:
            return True
        keys = {key} | {entry.get("key") for entry in auth.get("sub_keys") or [] if isinstance(entry, dict)}
        header = request.header("authorization", "")
        return header.startswith("Bearer ") and header[len("Bearer "):] in keys - {None, ""}

    # Dispatch

    def handle(self, request):
        fault = None
        control = request.path.startswith(CONTROL_PREFIX)
        if control and not self.control_enabled:
            return error_reply(404, "Not Found")
        if not control:
            self.requests.add(request.record())
            fault = self.faults.take(request.method, request.path)
            if fault:
                injected = self._apply(fault)
                if injected:
                    return injected
        reply = self._route(request)
        if fault and fault.get("trickle"):
            reply.trickle = float(fault["trickle"])
        return reply

    def _route(self, request):
        route, found = self.router.resolve(request.method, request.segments)
        public = route is not None and route.public
        if request.path.startswith(ADMIN_PREFIX) and not public and not self.admin_allowed(request):
            return error_reply(401, "Not authenticated")
        if request.path.startswith(MODEL_API_PREFIX) and not self.model_api_allowed(request):
            return error_reply(401, "Invalid or missing API key")
        if route is None:
            return error_reply(405, "Method Not Allowed") if found else error_reply(404, "Not Found")
        try:
            return route.handler(request, **found)
        except HttpError as error:
            return error_reply(error.status, error.detail)

    def _apply(self, fault):
        if "garbage" in fault:
            return Reply(garbage=fault["garbage"].encode("utf-8"), garbage_kept_open=bool(fault.get("keep_open")))
        if fault.get("drip"):
            return Reply(drip=float(fault["drip"]))
        if fault.get("stall"):
            self.stopping.wait()
            return error_reply(503, "Server is stopping")
        if fault.get("delay"):
            self.stopping.wait(float(fault["delay"]))
        if "status" in fault and "text" in fault:
            return Reply(status=fault["status"], body=fault["text"].encode("utf-8"), content_type="text/plain")
        if "status" in fault:
            return json_reply(fault.get("body", {"detail": "Injected fault"}), status=fault["status"])
        return None
