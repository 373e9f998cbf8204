"""Checks JSON values against the field types of a record before anything is stored.

A schema maps each field name to a kind: one of the plain kinds below, or one
made by `one_of`, `list_of` or `map_of`. `check_fields` answers a
value that does not fit with a 400 and a plain message, so a write that would
leave a record the client cannot decode is refused whole.

    SCHEMA = {"temperature": NUMBER, "mode": one_of("cloud", "local")}
    check_fields(patch, SCHEMA)            # raises HttpError(400, "mode must be one of cloud, local")
"""

from .http import HttpError


class Kind:
    def __init__(self, fits, wanted):
        self.fits = fits        # value -> bool
        self.wanted = wanted    # what a fitting value is, for the message


def _is_integer(value):
    return isinstance(value, int) and not isinstance(value, bool)


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


STRING = Kind(lambda value: isinstance(value, str), "a text")
INTEGER = Kind(_is_integer, "a whole number")
NUMBER = Kind(_is_number, "a number")
BOOLEAN = Kind(lambda value: isinstance(value, bool), "true or false")
ANY = Kind(lambda value: True, "any value")


def one_of(*values, fold=False):
    """A text from `values`; with `fold`, compared trimmed and in lower case."""
    def fits(value):
        if not isinstance(value, str):
            return False
        return (value.strip().lower() if fold else value) in values
    return Kind(fits, "one of " + ", ".join(values))


def list_of(item):
    return Kind(lambda value: isinstance(value, list) and all(item.fits(v) for v in value),
                f"a list of which each item is {item.wanted}")


def map_of(item):
    return Kind(lambda value: isinstance(value, dict) and all(item.fits(v) for v in value.values()),
                f"an object of which each value is {item.wanted}")


def problem_of(fields, schema, nulls=True, unknown_ok=False):
    """The message for the first field that does not fit, or None."""
    for name, value in fields.items():
        kind = schema.get(name)
        if kind is None:
            if unknown_ok:
                continue
            return f"Unknown setting: {name}"
        if value is None:
            if nulls:
                continue
            return f"{name} must not be null"
        if not kind.fits(value):
            return f"{name} must be {kind.wanted}"
    return None


def check_fields(fields, schema, nulls=True, unknown_ok=False):
    """Raises HttpError(400) when a field of `fields` does not fit `schema`.

    `nulls`: null passes (a patch's "remove this"). `unknown_ok`: fields the
    schema does not name pass unchecked; otherwise they are refused too."""
    if not isinstance(fields, dict):
        raise HttpError(400, "Request body must be a JSON object")
    message = problem_of(fields, schema, nulls=nulls, unknown_ok=unknown_ok)
    if message:
        raise HttpError(400, message)
