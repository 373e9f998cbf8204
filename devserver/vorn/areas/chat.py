"""The model API's chat completions, streamed as server-sent events, and the
model list of /v1/models/status.

There is no model behind it: a small deterministic responder, chosen by the
requested model id, writes the answer. Ids and what they do:

  echo (or any unknown id)  repeats the last user message, a word per chunk
  reasoning                 reasoning_content chunks, then content chunks
  tool-web_search           a web_search call, then (once the tool's result is
  tool-fetch_url            in the history) an answer quoting it; likewise
  tool-capture_screen       fetch_url and capture_screen
  tool-every-turn           a web_search call on every request
  error-midstream           some content, then {"error": {...}} in the stream
  no-done                   content, then the body ends without [DONE]
  slow                      a chunk every 50 ms for a minute; a client that
                            leaves is logged ("the client disconnected")
  utf16-cut-N               repeats the last user message in pieces of N UTF-16
                            units, as a server that counts in UTF-16 cuts its
                            stream: a pair cut in two goes as two lone escapes
  utf16-cut-N-lose-first    the same without the first unit of the message, and
  utf16-cut-N-lose-last     without its last one (a half that never finds its partner)

Keep-alives follow server.sse_keepalive_mode of settings.json: "chunk" (an
empty data line), "comment" (the default, a comment line) or "off".
The bearer key is checked for every /v1 path by the app itself (with its waivers).
Nothing here contacts anything off this machine.
"""

import json
import logging
import re
import time

from ..core.http import HttpError, Reply, json_reply
from . import models, stats

log = logging.getLogger("vorn.chat")

TOOL_ARGUMENTS = {
    "web_search": {"query": "vorn development server"},
    "fetch_url": {"url": "http://127.0.0.1/dev-page"},
    "capture_screen": {},
}
SLOW_INTERVAL = 0.05
SLOW_CHUNKS = 1200
KEEPALIVE_EVERY = 10  # chunks between keep-alives (and one before the first)


def event(payload):
    return b"data: " + json.dumps(payload).encode("utf-8") + b"\n\n"


def delta_event(model, **delta):
    return event({"id": "chatcmpl-dev", "object": "chat.completion.chunk", "created": int(time.time()),
                  "model": model, "choices": [{"index": 0, "delta": delta, "finish_reason": None}]})


def tool_call_events(model, name, turn):
    call_id = f"call_{name}_{turn}"
    arguments = json.dumps(TOOL_ARGUMENTS[name])
    half = len(arguments) // 2
    yield delta_event(model, tool_calls=[{"index": 0, "id": call_id, "type": "function",
                                          "function": {"name": name, "arguments": arguments[:half]}}])
    yield delta_event(model, tool_calls=[{"index": 0, "function": {"arguments": arguments[half:]}}])


def keepalive(mode):
    if mode == "chunk":
        return b"data:\n\n"
    if mode == "comment":
        return b": keep-alive\n\n"
    return b""


def words(text):
    pieces = text.split(" ")
    return [piece + (" " if i < len(pieces) - 1 else "") for i, piece in enumerate(pieces)]


UTF16_CUT = re.compile(r"utf16-cut-([1-9][0-9]*)(-lose-first|-lose-last)?")


def utf16_pieces(text, size, lose):
    """`text` in pieces of `size` UTF-16 units; a lone surrogate stays in its piece."""
    units = text.encode("utf-16-le")
    if lose == "-lose-first":
        units = units[2:]
    elif lose == "-lose-last":
        units = units[:-2]
    step = 2 * size
    return [units[at:at + step].decode("utf-16-le", "surrogatepass") for at in range(0, len(units), step)]


def last_message(messages, role):
    for message in reversed(messages):
        if isinstance(message, dict) and message.get("role") == role:
            return message
    return None


def text_of(message):
    content = (message or {}).get("content", "")
    if isinstance(content, list):
        return " ".join(part.get("text", "") for part in content if isinstance(part, dict))
    return content if isinstance(content, str) else ""


def carries_image(message):
    content = message.get("content") if isinstance(message, dict) else None
    return isinstance(content, list) and any(isinstance(part, dict) and part.get("type") == "image_url"
                                             for part in content)


def answered_tool(messages):
    """The tool result that follows the last user message, if any. A screenshot
    comes after its tool result as a user message with the image: it answers
    the call too, so the model goes on to its answer."""
    at = len(messages) - 1
    while at >= 0 and isinstance(messages[at], dict) and messages[at].get("role") == "user" \
            and carries_image(messages[at]) and at > 0 and isinstance(messages[at - 1], dict) \
            and messages[at - 1].get("role") == "tool":
        at -= 1
    last = messages[at] if at >= 0 else None
    return last if isinstance(last, dict) and last.get("role") == "tool" else None


def responder(model, messages):
    """Byte pieces of the answer, without the end marker (None: no [DONE] at all)."""
    question = text_of(last_message(messages, "user")) or "Hello"
    if model == "reasoning":
        for piece in words("Thinking it over."):
            yield delta_event(model, role="assistant", reasoning_content=piece)
        for piece in words("The answer is 42."):
            yield delta_event(model, content=piece)
    elif model.startswith("tool-") and model[5:] in TOOL_ARGUMENTS:
        result = answered_tool(messages)
        if result is None:
            yield from tool_call_events(model, model[5:], len(messages))
        else:
            for piece in words(f"From the tool: {text_of(result)[:200]}"):
                yield delta_event(model, content=piece)
    elif model == "tool-every-turn":
        yield from tool_call_events(model, "web_search", len(messages))
    elif model == "error-midstream":
        yield delta_event(model, content="Partial ")
        yield event({"error": {"message": "The model ran out of memory", "type": "server_error"}})
    elif model == "slow":
        for i in range(SLOW_CHUNKS):
            yield delta_event(model, content=f"{i} ")
            time.sleep(SLOW_INTERVAL)
    elif UTF16_CUT.fullmatch(model):
        cut = UTF16_CUT.fullmatch(model)
        for piece in utf16_pieces(question, int(cut.group(1)), cut.group(2)):
            yield delta_event(model, content=piece)  # ASCII JSON: a lone half as its \u escape
    else:
        for piece in words(question):
            yield delta_event(model, content=piece)


def completion_stream(app, model, messages, mode):
    """The answer's events; a finished answer is counted in the statistics
    (about four characters of the request per prompt token, a chunk per completion token)."""
    sent = 0
    try:
        alive = keepalive(mode)
        for piece in responder(model, messages):
            if sent % KEEPALIVE_EVERY == 0 and alive:
                yield alive
            sent += 1
            yield piece
        if model != "no-done":
            yield b"data: [DONE]\n\n"
        stats.record_completion(app, model, len(json.dumps(messages)) // 4, sent)
    except GeneratorExit:
        log.info("chat stream for %s: the client disconnected after %d chunks", model, sent)
        raise


def chat_completions(request):
    body = request.json()
    model = body.get("model")
    messages = body.get("messages")
    if not isinstance(model, str) or not model:
        raise HttpError(400, "model must be text")
    if not isinstance(messages, list):
        raise HttpError(400, "messages must be a list")
    if body.get("stream") is not True:
        raise HttpError(400, "only streamed completions are served")
    mode = request.app.settings.section("server").get("sse_keepalive_mode", "comment")
    return Reply(status=200, content_type="text/event-stream",
                 stream=completion_stream(request.app, model, messages, mode))


def models_status(request):
    app = request.app
    return json_reply({"models": [models.model_record(app, mid, folder) for mid, folder in models.find_models(app).items()]})


def register(app):
    app.router.add("POST", "/v1/chat/completions", chat_completions)
    app.router.add("GET", "/v1/models/status", models_status)
