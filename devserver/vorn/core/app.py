"""The server: state shared by the areas, request dispatch, and the run loop."""

import logging
import os
import signal
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from . import sessions as sessions_module
from .faults import Faults
from .http import HttpError, Reply, Request, error_reply, json_reply
from .requestlog import RequestLog, log_request, setup_logging
from .routing import Router
from .settings import Settings

log = logging.getLogger("vorn.server")

ADMIN_PREFIX = "/admin/"
CONTROL_PREFIX = "/__dev/"


class App:
    def __init__(self, base_path, port, env):
        self.base_path = base_path
        self.port = port
        self.started_at = time.time()
        self.settings = Settings(base_path)
        self.faults = Faults(env)
        self.sessions = sessions_module.Sessions()
        self.requests = RequestLog()
        self.router = Router()
        self.control_enabled = env.get("VORN_DEV_CONTROL") == "1"
        self.stopping = threading.Event()

    # Authorisation

    def has_session(self, request):
        return self.sessions.is_valid(request.cookie(sessions_module.COOKIE_NAME))

    def admin_allowed(self, request):
        """Admin paths need a session cookie once an API key is configured."""
        return self.settings.api_key() is None or self.has_session(request)

    # Dispatch

    def handle(self, request):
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
        route, found = self.router.resolve(request.method, request.segments)
        public = route is not None and route.public
        if request.path.startswith(ADMIN_PREFIX) and not public and not self.admin_allowed(request):
            return error_reply(401, "Not authenticated")
        if route is None:
            return error_reply(405, "Method Not Allowed") if found else error_reply(404, "Not Found")
        try:
            return route.handler(request, **found)
        except HttpError as error:
            return error_reply(error.status, error.detail)

    def _apply(self, fault):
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


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "vorn-dev"
    app = None  # set by serve()

    def _dispatch(self):
        started = time.monotonic()
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        headers = {name.lower(): value for name, value in self.headers.items()}
        request = Request(self.command, self.path, headers, body, app=self.app)
        try:
            reply = self.app.handle(request)
        except Exception:
            log.exception("unhandled error for %s %s", request.method, request.path)
            reply = error_reply(500, "Internal Server Error")
        self._send(reply)
        if not request.path.startswith(CONTROL_PREFIX):
            log_request(request.method, request.path, reply.status, time.monotonic() - started)

    def _send(self, reply: Reply):
        try:
            self.send_response(reply.status)
            self.send_header("Content-Type", reply.content_type)
            self.send_header("Content-Length", str(len(reply.body)))
            for name, value in reply.headers:
                self.send_header(name, value)
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(reply.body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up (a stalled request, a test's time-out)

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = _dispatch

    def log_message(self, format, *args):
        pass  # one line per request comes from log_request


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class _Server6(_Server):
    address_family = socket.AF_INET6


def _write_startup_files(app):
    faults = app.faults
    if faults.startup_notice is not None and faults.notice_path:
        with open(faults.notice_path, "w", encoding="utf-8") as handle:
            handle.write(faults.startup_notice)
        log.warning("access limited to this computer; startup notice written")
    if faults.power_cap:
        with open(os.path.join(app.base_path, "gpu_power_cap.active"), "w", encoding="utf-8") as handle:
            handle.write(f"{os.getpid()}\n")


def _remove_power_cap_marker(app):
    if app.faults.power_cap:
        try:
            os.unlink(os.path.join(app.base_path, "gpu_power_cap.active"))
        except OSError:
            pass


def _install_signals(app):
    def stop(signum, _frame):
        log.info("received %s, shutting down", signal.Signals(signum).name)
        app.stopping.set()

    def ignore(_signum, _frame):
        log.info("ignoring SIGTERM (fault injection)")

    signal.signal(signal.SIGINT, stop)
    signal.signal(signal.SIGTERM, ignore if app.faults.ignore_sigterm else stop)


def _schedule_exit(app):
    if app.faults.exit_after is None:
        return
    code = 1 if app.faults.exit_code is None else app.faults.exit_code

    def crash():
        log.info("exiting with code %d (fault injection)", code)
        logging.shutdown()
        sys.stdout.flush()
        os._exit(code)

    timer = threading.Timer(app.faults.exit_after, crash)
    timer.daemon = True
    timer.start()


def serve(app, host):
    """Binds, serves until SIGTERM/SIGINT, and returns the exit status."""
    os.makedirs(app.base_path, exist_ok=True)
    app.settings.ensure(app.port)
    setup_logging(app.settings.log_dir())
    if app.faults.startup_notice is not None:
        host = "127.0.0.1"
    server_class = _Server6 if ":" in host else _Server
    handler = type("Handler", (_Handler,), {"app": app})
    try:
        server = server_class((host, app.port), handler)
    except OSError as error:
        log.error("cannot listen on %s port %d: %s", host, app.port, error.strerror)
        return 98 if error.errno == 98 else 1
    _install_signals(app)
    _write_startup_files(app)
    _schedule_exit(app)
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, name="http", daemon=True)
    thread.start()
    log.info("Vorn development server listening on %s port %d (base path %s)", host, app.port, app.base_path)
    while not app.stopping.wait(0.5):
        pass
    server.shutdown()
    server.server_close()
    _remove_power_cap_marker(app)
    log.info("stopped")
    return 0
