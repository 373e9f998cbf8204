"""The voices of a realtime voice model: GET /v1/audio/voices?model=ID&realtime=true.

The answer depends only on the model id, so every kind of reply the settings
must handle can be asked for by name:
  an id containing "plain"    voices, no instructions, no capabilities
  an id containing "silent"   voices, empty instructions, capabilities {input_image: false, tools: true}
  an id containing "broken"   a JSON object without "voices" (status 200)
  an id containing "novoice"  an empty voice list, null instructions
  any other id                voices, the model's recommended instructions, capabilities
                              {input_image: true, tools: false}
A missing model is a 400. Nothing here contacts anything off this machine.
"""

from ..core.http import HttpError, json_reply

VOICES = ["alloy", "deep ocean", "ember"]


def recommended(model):
    return f"You are a friendly voice assistant running {model}. Keep answers short."


def voices(request):
    query = dict(request.query)
    model = query.get("model", "")
    if not model:
        raise HttpError(400, "model is required")
    if "broken" in model:
        return json_reply({"error": {"message": "no voices for this model"}})
    if "novoice" in model:
        return json_reply({"voices": [], "instructions": None})
    if "plain" in model:
        return json_reply({"voices": VOICES})
    if "silent" in model:
        return json_reply({"voices": VOICES, "instructions": "",
                           "capabilities": {"input_image": False, "tools": True}})
    return json_reply({"voices": VOICES, "instructions": recommended(model),
                       "capabilities": {"input_image": True, "tools": False}})


def register(app):
    app.router.add("GET", "/v1/audio/voices", voices)
