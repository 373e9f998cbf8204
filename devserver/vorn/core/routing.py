"""Routing table: method plus path pattern.

A pattern is a path whose segments are literals, "{name}" (one segment) or
"{name:path}" (one or more segments, for identifiers that hold "/"). When
several routes match, the one whose earliest differing segment is the more
literal wins, so "/models/active" beats "/models/{id}".
"""

from dataclasses import dataclass

_LITERAL, _PARAM, _REST = 0, 1, 2


@dataclass
class Route:
    method: str
    pattern: str
    handler: object
    public: bool
    segments: list

    @property
    def rank(self):
        return [kind for kind, _ in self.segments]


def _compile(pattern):
    segments = []
    for text in pattern.strip("/").split("/") if pattern != "/" else []:
        if text.startswith("{") and text.endswith("}"):
            name = text[1:-1]
            if name.endswith(":path"):
                segments.append((_REST, name[:-5]))
            else:
                segments.append((_PARAM, name))
        else:
            segments.append((_LITERAL, text))
    return segments


def _match(segments, parts):
    """Parameters when `parts` fit `segments`, else None (backtracks over rests)."""
    if not segments:
        return {} if not parts else None
    (kind, value), rest = segments[0], segments[1:]
    if kind == _LITERAL:
        if parts and parts[0] == value:
            return _match(rest, parts[1:])
        return None
    if kind == _PARAM:
        if parts and parts[0] != "":
            found = _match(rest, parts[1:])
            if found is not None:
                return {value: parts[0], **found}
        return None
    for end in range(len(parts), 0, -1):
        found = _match(rest, parts[end:])
        if found is not None:
            return {value: "/".join(parts[:end]), **found}
    return None


class Router:
    def __init__(self):
        self.routes = []

    def add(self, method, pattern, handler, public=False):
        """Registers a handler(request, **params). Admin routes need a session
        unless `public` is set."""
        self.routes.append(Route(method.upper(), pattern, handler, public, _compile(pattern)))

    def resolve(self, method, segments):
        """(route, params) for the best match, (None, allowed_methods) otherwise."""
        if segments == [""]:
            segments = []
        matches = []
        for route in self.routes:
            params = _match(route.segments, segments)
            if params is not None:
                matches.append((route, params))
        for route, params in sorted(matches, key=lambda m: m[0].rank):
            if route.method == method:
                return route, params
        return None, sorted({route.method for route, _ in matches})
