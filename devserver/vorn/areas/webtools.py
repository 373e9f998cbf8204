"""The model API's web tools, POST /v1/web/search and POST /v1/web/fetch.

Canned answers only: nothing here searches or fetches anything, and the
address given to fetch is never contacted. Special inputs choose the answer:

  query "rate-limited" / url containing "rate-limited"
                        {"ok": false, "error": {"code": "rate_limited", ...}} with status 200
  query "missing-key"   {"ok": false, "error": {"code": "missing_api_key", ...}}
  query "plain-text"    a 200 answer that is not JSON
  url containing "huge" a page of 3 MiB, for clients that cut long answers
  anything else         a fixed result list or page that names the input

Status faults, delays and stalls come from the path faults (README).
"""

from ..core.http import HttpError, Reply, json_reply

HUGE_BYTES = 3 * 1024 * 1024


def text_member(request, name):
    value = request.json().get(name)
    if not isinstance(value, str):
        raise HttpError(400, f"{name} must be text")
    return value


def failure(code, message):
    return json_reply({"ok": False, "error": {"code": code, "message": message}})


def search(request):
    query = text_member(request, "query")
    if query == "rate-limited":
        return failure("rate_limited", "Too many searches; try again in a moment.")
    if query == "missing-key":
        return failure("missing_api_key", "No search provider is configured.")
    if query == "plain-text":
        return Reply(status=200, body=b"results unavailable", content_type="text/plain")
    return json_reply({"ok": True, "query": query, "results": [
        {"title": f"About {query}", "url": "http://127.0.0.1/dev-result-1", "snippet": f"The first result for {query}."},
        {"title": "Dev result two", "url": "http://127.0.0.1/dev-result-2", "snippet": "A second canned result."},
    ]})


def fetch(request):
    url = text_member(request, "url")
    if "rate-limited" in url:
        return failure("rate_limited", "Too many fetches; try again in a moment.")
    if "huge" in url:
        return json_reply({"ok": True, "url": url, "content": "x" * HUGE_BYTES})
    return json_reply({"ok": True, "url": url, "title": "Dev page",
                       "content": f"# Dev page\n\nCanned content standing in for {url}."})


def register(app):
    app.router.add("POST", "/v1/web/search", search)
    app.router.add("POST", "/v1/web/fetch", fetch)
