"""Checks of request body fields shared by the areas: a wrong kind is a 400."""

from ..core.http import HttpError

_KINDS = {str: "text", bool: "true or false", int: "a whole number", float: "a number", list: "a list", dict: "an object"}


def field(body, name, kind, required=True):
    """The value of `name` when it has the kind, None when absent and not required."""
    value = body.get(name)
    if value is None and not required:
        return None
    ok = isinstance(value, kind) and not (kind in (int, float) and isinstance(value, bool))
    if kind is float and isinstance(value, int) and not isinstance(value, bool):
        value, ok = float(value), True
    if not ok:
        raise HttpError(400, f"{name} must be {_KINDS[kind]}")
    return value


def text_list(body, name, required=True):
    value = field(body, name, list, required)
    if value is not None and not all(isinstance(v, str) for v in value):
        raise HttpError(400, f"{name} must be a list of text")
    return value


def int_list(body, name):
    value = field(body, name, list)
    if not all(isinstance(v, int) and not isinstance(v, bool) and v > 0 for v in value):
        raise HttpError(400, f"{name} must be a list of positive whole numbers")
    return value
