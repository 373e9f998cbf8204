#!/usr/bin/env python3
"""Script form of the development server: vorn_dev_server.py --host H --port N.

The base path comes from VORN_BASE_PATH, else ~/.vorn."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from vorn import cli  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description="Vorn development server")
    parser.add_argument("--host", default=None)
    parser.add_argument("--port", type=int, default=None)
    args = parser.parse_args()
    argv = ["serve", "--base-path", cli.default_base_path()]
    if args.host is not None:
        argv += ["--host", args.host]
    if args.port is not None:
        argv += ["--port", str(args.port)]
    return cli.main(argv)


if __name__ == "__main__":
    sys.exit(main())
