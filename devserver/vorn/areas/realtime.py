"""The model API's realtime voice endpoint, /v1/realtime, over a WebSocket.

One JSON object per text frame each way. The server detects no turns: the
client appends audio to the input buffer, commits it and asks for each reply.
A reply is a message item, then interleaved transcript and audio deltas (the
words of a fixed sentence and a tone of matching length), then response.done.

Turn errors (sent as {"type": "error", "error": {"code", "message"}}):
  input_audio_buffer_commit_empty          commit with an empty input buffer
  input_audio_buffer_empty                 response.create with nothing new since the last reply
  input_audio_buffer_too_large             the input buffer grew over MAX_INPUT_BYTES
  conversation_already_has_active_response response.create while a reply runs
  item_not_found                           truncate of an item this session never sent

Test-only control (with VORN_DEV_CONTROL=1):
  GET  /__dev/realtime   what the connections received: messages (audio as its
                         byte count), pings, connections made and still open
  POST /__dev/realtime   a script for the next connections, every member optional:
    {"session_limit": N,         the next N connections get a session_limit error and are closed
     "pace": "fast" | "realtime" | "slow",   reply audio faster than, at, or slower than real time
     "tool_calls": [{"name", "arguments", "speak"}],  the next replies are these function calls, one
                                             each; with "speak": true the sentence is spoken first
                                             and response.done lists the call before the message
     "turn_errors": ["code", ...],           the next client messages are answered with these errors;
                                             an object instead of a code is sent as the error itself
                                             ({} gives an error with no code and no message)
     "drop_mid_reply": true,                 the next reply's connection is cut after its first audio
     "reply_delay": S,                       the next reply starts only after S seconds; cancelled
                                             meanwhile it ends at once without output,
     "late_reply": true}                     unless it is late: then it starts all the same
  DELETE /__dev/realtime  clears the script and the record.
Nothing here contacts anything off this machine.
"""

import base64
import copy
import json
import logging
import math
import struct
import threading
import time

from ..core import websocket
from ..core.http import HttpError, Reply, json_reply

log = logging.getLogger("vorn.realtime")

SAMPLE_RATE = 24000
MAX_INPUT_BYTES = 15 * 60 * SAMPLE_RATE * 2  # fifteen minutes of input audio
SENTENCE = "Hello from the development server, speaking for the test."
SECONDS_PER_CHARACTER = 0.05
TONE_HZ = 440.0
PACE_FACTORS = {"fast": 0.0, "realtime": 1.0, "slow": 1.5}


def tone(seconds, amplitude=0.25):
    count = int(seconds * SAMPLE_RATE)
    return struct.pack(f"<{count}h", *(int(amplitude * 32767 * math.sin(2 * math.pi * TONE_HZ * i / SAMPLE_RATE))
                                       for i in range(count)))


def merge(base, patch):
    for key, value in patch.items():
        if isinstance(value, dict) and isinstance(base.get(key), dict):
            merge(base[key], value)
        else:
            base[key] = copy.deepcopy(value)


class Record:
    """Script and record shared by all connections of the server."""

    def __init__(self):
        self.lock = threading.Lock()
        self.clear()

    def clear(self):
        with self.lock:
            self.script = {"session_limit": 0, "pace": "fast", "tool_calls": [], "turn_errors": [],
                           "drop_mid_reply": False, "reply_delay": 0,
                           "late_reply": False}
            self.messages = []
            self.pings = 0
            self.connections = 0
            self.open = 0

    def count_ping(self):
        with self.lock:
            self.pings += 1

    def take(self, key):
        """One queued item of a list entry of the script, or None."""
        with self.lock:
            queue = self.script[key]
            return queue.pop(0) if queue else None

    def take_flag(self, key):
        with self.lock:
            value = self.script[key]
            if isinstance(value, bool):
                self.script[key] = False
            elif value:
                self.script[key] = value - 1
            return bool(value)

    def take_delay(self):
        with self.lock:
            delay, self.script["reply_delay"] = self.script["reply_delay"], 0
            return delay

    def note(self, message):
        with self.lock:
            kept = dict(message)
            if isinstance(kept.get("audio"), str):
                kept["audio"] = len(kept["audio"])
            self.messages.append(kept)

    def summary(self):
        with self.lock:
            return {"messages": list(self.messages), "pings": self.pings, "connections": self.connections,
                    "open": self.open,
                    "script": copy.deepcopy(self.script)}


def error_message(code, message):
    return {"type": "error", "error": {"type": "invalid_request_error", "code": code, "message": message}}


class Session:
    """One connection: its configuration, input buffer, items and active reply."""

    def __init__(self, connection, record, model):
        self.connection = connection
        self.record = record
        self.model = model
        self.config = {"type": "realtime", "instructions": "You are a helpful voice assistant.",
                       "audio": {"input": {"turn_detection": {"type": "server_vad"}}, "output": {}}}
        self.buffer = bytearray()
        self.items = set()
        self.new_input = False
        self.counter = 0
        self.reply = None  # (thread, cancel event)

    def send(self, message):
        self.connection.send_text(json.dumps(message))

    def next_id(self, prefix):
        self.counter += 1
        return f"{prefix}_{self.counter}"

    def run(self):
        with self.record.lock:
            self.record.open += 1
        try:
            self.serve()
        finally:
            with self.record.lock:
                self.record.open -= 1

    def serve(self):
        if self.record.take_flag("session_limit"):
            self.send(error_message("session_limit", "Too many realtime sessions are open"))
            self.connection.close()
            return
        self.send({"type": "session.created", "session": {
            "id": self.next_id("sess"), "model": self.model, "instructions": self.config["instructions"],
            "capabilities": {"input_image": True, "tools": True}}})
        try:
            while True:
                kind, data = self.connection.receive()
                if kind == websocket.TEXT:
                    self.handle(data)
        except websocket.Closed:
            pass
        finally:
            self.cancel_reply()

    def handle(self, data):
        try:
            message = json.loads(data.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            self.send(error_message("invalid_json", "Messages must be JSON objects"))
            return
        if not isinstance(message, dict):
            self.send(error_message("invalid_json", "Messages must be JSON objects"))
            return
        self.record.note(message)
        scripted = self.record.take("turn_errors")
        if isinstance(scripted, dict):
            self.send({"type": "error", "error": scripted})
            return
        if scripted:
            self.send(error_message(scripted, "Scripted turn error"))
            return
        handler = HANDLERS.get(message.get("type"))
        if handler is None:
            self.send(error_message("unknown_event", f"Unknown event type {message.get('type')!r}"))
            return
        handler(self, message)

    # Client events

    def session_update(self, message):
        session = message.get("session")
        if isinstance(session, dict):
            merge(self.config, session)
        self.send({"type": "session.updated", "session": self.config})

    def append(self, message):
        try:
            audio = base64.b64decode(message.get("audio", ""), validate=True)
        except (ValueError, TypeError):
            self.send(error_message("invalid_audio", "audio must be base64"))
            return
        self.buffer += audio
        if len(self.buffer) > MAX_INPUT_BYTES:
            self.buffer.clear()
            self.send(error_message("input_audio_buffer_too_large", "The input audio buffer is too large"))

    def commit(self, message):
        if not self.buffer:
            self.send(error_message("input_audio_buffer_commit_empty", "The input audio buffer is empty"))
            return
        item = self.next_id("item")
        self.items.add(item)
        self.new_input = True
        self.send({"type": "input_audio_buffer.committed", "item_id": item, "bytes": len(self.buffer)})
        self.buffer.clear()

    def clear(self, message):
        self.buffer.clear()
        self.send({"type": "input_audio_buffer.cleared"})

    def item_create(self, message):
        item = message.get("item") if isinstance(message.get("item"), dict) else {}
        item_id = self.next_id("item")
        self.items.add(item_id)
        self.new_input = True
        self.send({"type": "conversation.item.created", "item": dict(item, id=item_id)})

    def truncate(self, message):
        if message.get("item_id") not in self.items:
            self.send(error_message("item_not_found", f"No item {message.get('item_id')!r}"))
            return
        self.send({"type": "conversation.item.truncated", "item_id": message["item_id"],
                   "audio_end_ms": message.get("audio_end_ms", 0)})

    def response_create(self, message):
        if self.reply and self.reply[0].is_alive():
            self.send(error_message("conversation_already_has_active_response", "A response is already active"))
            return
        if not self.new_input:
            self.send(error_message("input_audio_buffer_empty", "Nothing new to answer"))
            return
        self.new_input = False
        cancel = threading.Event()
        thread = threading.Thread(target=self.respond, args=(cancel,), daemon=True)
        self.reply = (thread, cancel)
        thread.start()

    def response_cancel(self, message):
        self.cancel_reply()

    def cancel_reply(self):
        if self.reply:
            self.reply[1].set()

    # The reply, on its own thread

    def respond(self, cancel):
        response = self.next_id("resp")
        delay = self.record.take_delay()
        if delay and self.record.take_flag("late_reply"):
            time.sleep(delay)  # a cancel meanwhile does not stop a late reply from starting
        elif delay and cancel.wait(delay):
            self.send({"type": "response.done", "response": {"id": response, "status": "cancelled", "output": []}})
            return
        call = self.record.take("tool_calls")
        if call and not call.get("speak"):
            self.send({"type": "response.done", "response": {"id": response, "status": "completed",
                                                              "output": [self.function_call(response, call)]}})
            return
        item = self.next_id("item")
        self.items.add(item)
        pace = PACE_FACTORS.get(self.record.script.get("pace"), 0.0)
        drop = self.record.take_flag("drop_mid_reply")
        self.send({"type": "response.created", "response": {"id": response, "status": "in_progress"}})
        self.send({"type": "response.output_item.added", "response_id": response,
                   "item": {"id": item, "type": "message", "role": "assistant"}})
        status = "completed"
        for word in [w + " " for w in SENTENCE.split(" ")]:
            if cancel.is_set():
                status = "cancelled"
                break
            seconds = len(word) * SECONDS_PER_CHARACTER
            self.send({"type": "response.output_audio_transcript.delta", "response_id": response, "item_id": item,
                       "delta": word})
            self.send({"type": "response.output_audio.delta", "response_id": response, "item_id": item,
                       "delta": base64.b64encode(tone(seconds)).decode("ascii")})
            if drop:
                self.connection.drop()
                return
            cancel.wait(seconds * pace)
        output = [{"id": item, "type": "message"}]
        if call and status == "completed":
            output.insert(0, self.function_call(response, call))
        self.send({"type": "response.done", "response": {"id": response, "status": status, "output": output}})

    def function_call(self, response, call):
        """Sends one function call item of the response; its entry for response.done."""
        item = self.next_id("item")
        call_id = self.next_id("call")
        name = call.get("name", "web_search")
        arguments = call.get("arguments", "{}")
        arguments = arguments if isinstance(arguments, str) else json.dumps(arguments)
        self.send({"type": "response.output_item.added", "response_id": response,
                   "item": {"id": item, "type": "function_call", "call_id": call_id, "name": name}})
        self.send({"type": "response.function_call_arguments.done", "response_id": response, "item_id": item,
                   "call_id": call_id, "name": name, "arguments": arguments})
        return {"id": item, "type": "function_call", "call_id": call_id}


HANDLERS = {
    "session.update": Session.session_update,
    "input_audio_buffer.append": Session.append,
    "input_audio_buffer.commit": Session.commit,
    "input_audio_buffer.clear": Session.clear,
    "conversation.item.create": Session.item_create,
    "conversation.item.truncate": Session.truncate,
    "response.create": Session.response_create,
    "response.cancel": Session.response_cancel,
}


def record_of(app):
    if not hasattr(app, "realtime"):
        app.realtime = Record()
    return app.realtime


def realtime(request):
    problem = websocket.handshake_problem(request.headers)
    if problem:
        raise HttpError(400, problem)
    record = record_of(request.app)
    model = dict(request.query).get("model", "")
    with record.lock:
        record.connections += 1

    def serve(rfile, wfile, sock):
        Session(websocket.Connection(rfile, wfile, sock, on_ping=record.count_ping), record, model).run()

    return Reply(status=101, headers=[("Upgrade", "websocket"), ("Connection", "Upgrade"),
                                      ("Sec-WebSocket-Accept", websocket.accept_key(request.header("sec-websocket-key")))],
                 upgrade=serve)


def get_record(request):
    return json_reply(record_of(request.app).summary())


def set_script(request):
    patch = request.json()
    record = record_of(request.app)
    unknown = set(patch) - set(record.script)
    if unknown:
        raise HttpError(400, f"unknown script members: {sorted(unknown)}")
    with record.lock:
        record.script.update(patch)
    return json_reply(record.summary())


def clear_record(request):
    record_of(request.app).clear()
    return json_reply({"status": "ok"})


def register(app):
    record_of(app)
    app.router.add("GET", "/v1/realtime", realtime)
    app.router.add("GET", "/__dev/realtime", get_record)
    app.router.add("POST", "/__dev/realtime", set_script)
    app.router.add("DELETE", "/__dev/realtime", clear_record)
