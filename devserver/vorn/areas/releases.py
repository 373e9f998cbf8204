"""The application's release feed and its downloadable assets, for the updater.

GET /repos/{owner}/{repo}/releases answers a fixed list per repository (see
FEEDS); an unknown repository is a 404 as on the real feed. Asset addresses in
the list point back at this server, at /releases/download/{tag}/{name}.

An asset's body is a deterministic byte pattern (asset_bytes) of the size the
feed announces, with an entity tag, and honours "Range: bytes=N-". Download
faults come from the query of the asset address, so each test picks its own:

  drop=K          every reply stops after K body bytes and closes the connection
  refuse=N        the first N requests for this address are closed unanswered
  range=ignore    a ranged request is answered 200 with the whole body
  range=shift     a ranged request is answered 206 from offset 0 (wrong Content-Range)
  etag=change     a ranged reply carries another entity tag
  etag=drop       a ranged reply carries no entity tag
  etag=none       no reply carries an entity tag
  length=none     the body is streamed without a length

The repository vorn-app/published lists what tests put under the base path:
each folder releases/{tag}/ is one release and its files are the assets, served
with their real bytes (signed archives built at test time).
"""

import os
import re
import threading
import time

from ..core.http import HttpError, Reply, json_reply

ARCHIVE_SIZE = 300_000
_SIG_SIZE = 566


def _archive_assets(version, arches=("x86_64", "arm64")):
    assets = []
    for arch in arches:
        name = f"Vorn-{version}-linux-{arch}.tar.gz"
        assets.append((name, ARCHIVE_SIZE))
        assets.append((name + ".sig", _SIG_SIZE))
    return assets


def _release(tag, *, prerelease=False, draft=False, body=None, assets=None):
    return {"tag_name": tag, "name": f"Vorn {tag}", "body": body, "prerelease": prerelease, "draft": draft,
            "assets": _archive_assets(tag.lstrip("v")) if assets is None else assets}


# The channel examples: stable picks v1.3.2, release candidates v1.4.0-rc.1 (which
# carries no archive), the dev channel v1.4.0-rc.1 too.
FEEDS = {
    ("vorn-app", "vorn"): [
        _release("v1.4.0-rc.1", prerelease=True, body="Release candidate", assets=[("notes.txt", 12)]),
        _release("v1.3.2", body="## Fixes\n- Faster start"),
        _release("v1.4.0-dev2", prerelease=True),
        _release("v1.4.0-beta.1", prerelease=True),
        _release("v1.5.0", draft=True),
        _release("1.3.2", body="Duplicate tag"),
    ],
    ("vorn-app", "drafts"): [_release("v9.0.0", draft=True)],
    ("vorn-app", "empty"): [],
    # A release built for one other processor only.
    ("vorn-app", "foreign"): [_release("v2.0.0", assets=_archive_assets("2.0.0", arches=("riscv64",)))],
    # Releases whose archive address is not this server's: an asset given as
    # (name, size, address) is listed with that address as it stands.
    ("vorn-app", "file-scheme"): [_release("v2.0.0", assets=[
        ("Vorn-2.0.0-linux-x86_64.tar.gz", 300, "file:///etc/passwd"),
        ("Vorn-2.0.0-linux-arm64.tar.gz", 300, "file:///etc/passwd")])],
    ("vorn-app", "plain-http"): [_release("v2.0.0", assets=[
        ("Vorn-2.0.0-linux-x86_64.tar.gz", 300, "http://releases.vorn.invalid/Vorn-2.0.0.tar.gz"),
        ("Vorn-2.0.0-linux-arm64.tar.gz", 300, "http://releases.vorn.invalid/Vorn-2.0.0.tar.gz")])],
}

_refusals = {}
_lock = threading.Lock()


_published_root = [None]


def _published_dir(tag, name=None):
    root = _published_root[0]
    if root is None or "/" in tag or (name is not None and "/" in name) or tag.startswith("."):
        return None
    return os.path.join(root, tag) if name is None else os.path.join(root, tag, name)


def _published_releases():
    root = _published_root[0]
    if root is None or not os.path.isdir(root):
        return []
    releases = []
    for tag in sorted(os.listdir(root), reverse=True):
        folder = os.path.join(root, tag)
        assets = [(name, os.path.getsize(os.path.join(folder, name))) for name in sorted(os.listdir(folder))]
        releases.append(_release(tag, body=f"Vorn {tag}", assets=assets))
    return releases


def _published_bytes(tag, name):
    path = _published_dir(tag, name)
    if path is None or not os.path.isfile(path):
        return None
    with open(path, "rb") as file:
        return file.read()


def asset_bytes(size):
    """The body of every asset: byte i is i mod 251."""
    pattern = bytes(range(251))
    return (pattern * (size // 251 + 1))[:size]


def _asset_size(tag, name):
    published = _published_bytes(tag, name)
    if published is not None:
        return len(published)
    for release in (r for feed in FEEDS.values() for r in feed):
        if release["tag_name"] == tag:
            for asset in release["assets"]:
                if asset[0] == name:
                    return asset[1]
    return None


def _feed(request, owner, repo):
    releases = _published_releases() if (owner, repo) == ("vorn-app", "published") else FEEDS.get((owner, repo))
    if releases is None:
        raise HttpError(404, "Not Found")
    host = request.header("host", "127.0.0.1")
    listed = []
    for release in releases:
        entry = {key: value for key, value in release.items() if key != "assets"}
        entry["html_url"] = f"http://{host}/{owner}/{repo}/releases/tag/{release['tag_name']}"
        entry["assets"] = [{"name": asset[0], "size": asset[1],
                            "browser_download_url": asset[2] if len(asset) > 2
                            else f"http://{host}/releases/download/{release['tag_name']}/{asset[0]}"}
                           for asset in release["assets"]]
        listed.append(entry)
    return json_reply(listed)


class _CutBody(bytes):
    """A body that announces more bytes than it holds: the reply's length header
    promises the whole asset while the connection closes after these bytes."""

    def __new__(cls, data, announced):
        body = super().__new__(cls, data)
        body.announced = announced
        return body

    def __len__(self):
        return self.announced


def _range_start(request):
    match = re.fullmatch(r"bytes=(\d+)-", request.header("range", "").strip())
    return int(match.group(1)) if match else None


# A client's HTTP layer may send a request again at once by itself when the
# connection closes with no body; a repeat this soon after a refusal belongs to
# the refused attempt and is refused with it, uncounted.
RESEND_WINDOW = 0.1


def _refused(request, times):
    now = time.monotonic()
    with _lock:
        seen, last = _refusals.get(request.target, (0, None))
        if last is not None and now - last < RESEND_WINDOW and seen <= times:
            _refusals[request.target] = (seen, now)
            return True
        _refusals[request.target] = (seen + 1, now if seen < times else None)
    return seen < times


def _asset(request, tag, name):
    size = _asset_size(tag, name)
    if size is None:
        raise HttpError(404, "Not Found")
    faults = dict(request.query)
    if _refused(request, int(faults.get("refuse", "0"))):
        return Reply(status=200, body=_CutBody(b"", size), content_type="application/octet-stream",
                     headers=[("Connection", "close")])
    published = _published_bytes(tag, name)
    data = asset_bytes(size) if published is None else published
    etag = f'"{tag}-{size}"'
    start = _range_start(request)
    status, offset, headers = 200, 0, []
    if start is not None and faults.get("range") != "ignore":
        if start >= size:
            return Reply(status=416, headers=[("Content-Range", f"bytes */{size}")])
        offset = 0 if faults.get("range") == "shift" else start
        status = 206
        headers.append(("Content-Range", f"bytes {offset}-{size - 1}/{size}"))
        if faults.get("etag") == "change":
            etag = f'"{tag}-{size}-rebuilt"'
        elif faults.get("etag") == "drop":
            etag = None
    if faults.get("etag") == "none":
        etag = None
    if etag:
        headers.append(("ETag", etag))
    body = data[offset:]
    if faults.get("length") == "none":
        return Reply(status=status, content_type="application/octet-stream", headers=headers,
                     stream=iter([body[i:i + 65536] for i in range(0, len(body), 65536)]))
    cut = int(faults.get("drop", "0"))
    if 0 < cut < len(body):
        return Reply(status=status, body=_CutBody(body[:cut], len(body)), content_type="application/octet-stream",
                     headers=headers + [("Connection", "close")])
    return Reply(status=status, body=body, content_type="application/octet-stream", headers=headers)


def register(app):
    _published_root[0] = os.path.join(app.base_path, "releases")
    app.router.add("GET", "/repos/{owner}/{repo}/releases", _feed)
    app.router.add("GET", "/releases/download/{tag}/{name}", _asset)
