"""Settings recipes: the text a user pastes from a benchmark's detail page.

A recipe is one of the preset names below, a JSON object of settings (alone or
under "settings"), or lines of `name = value`, `name: value` or command-line
flags (`--name value`, `--name=value`); "-" in a name reads as "_", and blank
lines and "#" comments are skipped. Values are JSON scalars where they parse,
else text. Settings this server does not know, or whose value has the wrong
type, are reported as skipped rather than stored.
"""

import json
import shlex

from ..core.http import HttpError
from ..core.typecheck import BOOLEAN, INTEGER, NUMBER, STRING

PRESETS = {
    "balanced": {"temperature": 0.7, "top_p": 0.9},
    "precise": {"temperature": 0.2, "top_p": 0.8},
    "creative": {"temperature": 1.0, "top_p": 0.95},
}

# The model settings a recipe may carry, with the type the settings record reads.
FIELDS = {
    "max_context_window": INTEGER, "max_tokens": INTEGER, "temperature": NUMBER, "top_p": NUMBER,
    "top_k": INTEGER, "min_p": NUMBER, "presence_penalty": NUMBER, "repetition_penalty": NUMBER,
    "force_sampling": BOOLEAN, "enable_thinking": BOOLEAN, "thinking_budget_enabled": BOOLEAN,
    "thinking_budget_tokens": INTEGER, "reasoning_parser": STRING, "ttl_seconds": INTEGER,
    "activation_fp16_enabled": BOOLEAN, "a8_prefill_enabled": BOOLEAN, "a8_prefill_min_tokens": INTEGER,
    "dflash_enabled": BOOLEAN, "specprefill_enabled": BOOLEAN, "specprefill_keep_pct": NUMBER,
    "turboquant_kv_enabled": BOOLEAN, "turboquant_kv_bits": NUMBER, "moe_expert_offload_enabled": BOOLEAN,
    "moe_expert_offload_resident_fraction": NUMBER, "gpu_power_limit_w": INTEGER,
}


def scalar(text):
    try:
        return json.loads(text)
    except ValueError:
        return text


def pairs_of_lines(text):
    pairs = []
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("--"):
            pairs.extend(pairs_of_flags(line))
            continue
        separator = min((i for i in (line.find("="), line.find(":")) if i > 0), default=-1)
        if separator < 0:
            raise HttpError(400, f"Recipe line not understood: {line}")
        pairs.append((line[:separator].strip(), line[separator + 1:].strip()))
    return pairs


def pairs_of_flags(line):
    try:
        words = shlex.split(line)
    except ValueError:
        raise HttpError(400, f"Recipe line not understood: {line}")
    pairs, index = [], 0
    while index < len(words):
        word = words[index]
        if not word.startswith("--"):
            raise HttpError(400, f"Recipe line not understood: {line}")
        name, equals, value = word[2:].partition("=")
        if not equals:
            following = words[index + 1] if index + 1 < len(words) else ""
            if following and not following.startswith("--"):
                value, index = following, index + 1
            else:
                value = "true"  # a bare flag turns its setting on
        pairs.append((name, value))
        index += 1
    return pairs


def settings_of(text):
    """{name: value} of a recipe text."""
    text = text.strip()
    if text in PRESETS:
        return dict(PRESETS[text])
    if text.startswith("{"):
        try:
            value = json.loads(text)
        except ValueError:
            raise HttpError(400, "The recipe is not valid JSON")
        value = value.get("settings", value) if isinstance(value, dict) else value
        if not isinstance(value, dict):
            raise HttpError(400, "The recipe must be an object of settings")
        return value
    return {name.strip().replace("-", "_"): scalar(value) for name, value in pairs_of_lines(text)}


def parse(text):
    """(settings to store, skipped features) of a recipe text; a 400 when it holds nothing usable."""
    if not isinstance(text, str) or not text.strip():
        raise HttpError(400, "recipe must be a non-empty text")
    kept, skipped = {}, []
    for name, value in settings_of(text).items():
        kind = FIELDS.get(name)
        if kind is None:
            skipped.append({"feature": name, "reason": "Not a setting this server knows"})
        elif value is None or not kind.fits(value):
            skipped.append({"feature": name, "reason": f"Must be {kind.wanted}"})
        else:
            kept[name] = value
    if not kept:
        raise HttpError(400, "The recipe holds no setting this server can apply")
    return kept, skipped
