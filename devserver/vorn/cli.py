"""Command line: python3 -m vorn.cli serve --base-path DIR --port N [--host H]

`launch TOOL` exists so the application's launch commands reach this tool; the
development server starts no coding tools, so it says so and exits with 2.
"""

import argparse
import os
import sys

from .areas import register_all
from .core.app import App
from .core.run import serve
from .core.faults import FaultError
from .core.settings import Settings, primary_host


def default_base_path():
    return os.environ.get("VORN_BASE_PATH") or os.path.join(os.path.expanduser("~"), ".vorn")


def parse(argv):
    parser = argparse.ArgumentParser(prog="vorn", description="Vorn development server")
    commands = parser.add_subparsers(dest="command", required=True)
    run = commands.add_parser("serve", help="serve the HTTP API")
    run.add_argument("--base-path", default=None, help="data folder holding settings.json")
    run.add_argument("--port", type=int, default=None)
    run.add_argument("--host", default=None, help="bind address (default: from settings.json)")
    launch = commands.add_parser("launch", help="start a coding tool against this server (not in the development server)")
    launch.add_argument("tool", help="the tool's word, such as codex or claude")
    options = launch.add_argument("options", nargs=argparse.REMAINDER, help="passed on to the tool")
    # argparse counts a remainder as required; a tool started without options is fine.
    options.required = False
    return parser.parse_args(argv)


def launch(tool):
    print(f"vorn: the development server does not start coding tools (asked to launch {tool})", file=sys.stderr)
    return 2


def main(argv=None):
    args = parse(sys.argv[1:] if argv is None else argv)
    if args.command == "launch":
        return launch(args.tool)
    base_path = os.path.abspath(os.path.expanduser(args.base_path or default_base_path()))
    settings = Settings(base_path)
    port = args.port if args.port is not None else settings.port() or 8000
    if not 1 <= port <= 65535:
        print(f"vorn: port must be between 1 and 65535, got {port}", file=sys.stderr)
        return 2
    host = (primary_host(args.host) or "127.0.0.1") if args.host is not None else settings.host()
    try:
        app = App(base_path, port, os.environ)
    except FaultError as error:
        print(f"vorn: {error}", file=sys.stderr)
        return 2
    register_all(app)
    return serve(app, host)


if __name__ == "__main__":
    sys.exit(main())
