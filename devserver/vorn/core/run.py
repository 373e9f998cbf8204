"""Running the server: binding, signals, startup files and the exit fault."""

import errno
import logging
import os
import signal
import sys
import threading

from .handler import Handler, Server, Server6
from .requestlog import setup_logging
from .settings import SettingsError

log = logging.getLogger("vorn.server")

ADDRESS_IN_USE_EXIT = 98  # the fixture and scripts retry another port on it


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


def _refuse_model_folder(app):
    """VORN_DEV_PERMISSION_ERROR=1: the model folder cannot be read, and the
    server ends before it listens, as a real one does on an unreadable mount."""
    if os.environ.get("VORN_DEV_PERMISSION_ERROR") != "1":
        return False
    folder = app.settings.section("model").get("model_dir") or os.path.join(app.base_path, "models")
    log.error("Traceback (most recent call last):")
    log.error("PermissionError: [Errno 13] Permission denied: %r", folder)
    return True


def serve(app, host):
    """Binds, serves until SIGTERM/SIGINT, and returns the exit status."""
    _install_signals(app)
    os.makedirs(app.base_path, exist_ok=True)
    setup_logging(app.settings.log_dir())
    if _refuse_model_folder(app):
        return 1
    try:
        app.settings.ensure(host, app.port)
    except SettingsError as error:
        log.error("%s; not starting (the file is left as it is)", error)
        return 2
    if app.faults.startup_notice is not None:
        host = "127.0.0.1"
    server_class = Server6 if ":" in host else Server
    handler = type("AppHandler", (Handler,), {"app": app})
    try:
        server = server_class((host, app.port), handler)
    except OSError as error:
        log.error("cannot listen on %s port %d: %s", host, app.port, error.strerror)
        return ADDRESS_IN_USE_EXIT if error.errno == errno.EADDRINUSE else 1
    _write_startup_files(app)
    _schedule_exit(app)
    # The socket already listens, so the line comes first: once a request is
    # answered, whoever reads the output finds it there.
    log.info("Vorn development server listening on %s port %d (base path %s)", host, app.port, app.base_path)
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, name="http", daemon=True)
    thread.start()
    while not app.stopping.wait(0.5):
        pass
    server.shutdown()
    server.server_close()
    _remove_power_cap_marker(app)
    log.info("stopped")
    return 0
