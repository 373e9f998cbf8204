"""Per-model settings: read, replace by merge, partial update and the model's
generation defaults.

A PUT body is merged into the stored settings: a value sets, null deletes, an
absent key is kept. Whole numbers and real numbers keep their JSON kind, so
4 and 4.0 come back as they were sent. A known key with a value of the wrong
kind refuses the whole body with 400, and nothing is stored.
"""

import os

from ..core.http import HttpError, json_reply
from . import models

_TEXT = ("model_alias", "model_type_override", "prefill_helper_node_id", "reasoning_parser", "active_profile_name",
         "external_engine", "guided_grammar", "turboquant_kv_scheme", "specprefill_draft_model", "dflash_draft_model",
         "dflash_verify_mode", "vlm_mtp_draft_model", "lora_adapter", "display_name")
_WHOLE = ("max_context_window", "max_tokens", "top_k", "max_tool_result_tokens", "prefill_helper_layers",
          "thinking_budget_tokens", "gpu_power_limit_w", "ttl_seconds", "qwen35_ane_prefill_sequence_length",
          "qwen35_ane_prefill_tail_padding_min_tokens", "qwen35_ane_prefill_max_layers",
          "qwen35_ane_prefill_gdn_max_layers", "qwen35_ane_prefill_cpu_threads", "a8_prefill_min_tokens",
          "index_cache_freq", "specprefill_threshold", "dflash_draft_quant_weight_bits",
          "dflash_draft_quant_group_size", "dflash_draft_window_size", "dflash_block_size", "mtp_adaptive_max_depth",
          "mtp_fixed_depth", "vlm_mtp_draft_block_size")
_REAL = ("temperature", "top_p", "min_p", "presence_penalty", "repetition_penalty", "embedding_audio_max_seconds",
         "moe_expert_offload_resident_fraction", "turboquant_kv_bits", "qwen35_ane_prefill_shared_fraction",
         "qwen35_ane_prefill_fraction", "qwen35_ane_prefill_gdn_fraction", "qwen35_ane_prefill_cpu_fraction",
         "qwen35_ane_prefill_cpu_down_fraction", "qwen35_ane_prefill_cpu_gdn_fraction", "specprefill_keep_pct")
_FLAG = ("force_sampling", "enable_thinking", "qwen4_ple_ssd_offload", "qwen4_gdn_decode_wide_proj",
         "activation_fp16_enabled", "deepseek_v41_engram_ssd_offload", "deepseek_v41_ced_prefill_enabled",
         "thinking_budget_enabled", "is_pinned", "is_default", "is_favorite", "trust_remote_code",
         "embedding_audio_enabled", "guided_grammar_enabled", "moe_expert_offload_enabled", "loopcd_enabled",
         "loopcd_skip_thinking", "turboquant_kv_enabled", "qwen35_ane_prefill_enabled", "qwen35_ane_prefill_fused_down",
         "qwen35_ane_prefill_dual_ane", "qwen35_ane_prefill_gdn", "qwen35_ane_prefill_cpu_enabled",
         "qwen35_ane_prefill_cpu_shared_resource", "a8_prefill_enabled", "specprefill_enabled", "dflash_enabled",
         "dflash_draft_quant_enabled", "mtp_enabled", "vlm_mtp_enabled")

_KINDS = {**{k: "text" for k in _TEXT}, **{k: "whole" for k in _WHOLE}, **{k: "real" for k in _REAL},
          **{k: "flag" for k in _FLAG}, "chat_template_kwargs": "object", "forced_ct_kwargs": "texts"}

_WORDS = {"text": "text", "whole": "a whole number", "real": "a number", "flag": "true or false",
          "object": "an object", "texts": "a list of text"}


def _is_kind(value, kind):
    number = isinstance(value, (int, float)) and not isinstance(value, bool)
    return {
        "text": isinstance(value, str),
        "whole": number and (isinstance(value, int) or float(value).is_integer()),
        "real": number,
        "flag": isinstance(value, bool),
        "object": isinstance(value, dict),
        "texts": isinstance(value, list) and all(isinstance(v, str) for v in value),
    }[kind]


def checked_settings(body):
    """The body when every known key holds null or a value of its kind; else 400."""
    if not isinstance(body, dict):
        raise HttpError(400, "settings must be an object")
    for key, value in body.items():
        kind = _KINDS.get(key)
        if kind is not None and value is not None and not _is_kind(value, kind):
            raise HttpError(400, f"{key} must be {_WORDS[kind]}")
    return body


def get_settings(request, model_id):
    models.model_folder(request.app, model_id)
    return json_reply(models.settings_of(request.app, model_id))


def put_settings(request, model_id):
    models.model_folder(request.app, model_id)
    models.update_settings(request.app, model_id, checked_settings(request.json()))
    return json_reply({"status": "ok", "message": "Settings saved", "success": True})


def generation_config(request, model_id):
    folder = models.model_folder(request.app, model_id)
    path = os.path.join(folder, "generation_config.json")
    if not os.path.isfile(path):
        raise HttpError(404, f"No generation config for model: {model_id}")
    config = models.read_json_file(os.path.join(folder, "config.json"))
    generation = models.read_json_file(path)
    reply = {key: generation[key] for key in ("temperature", "top_p", "top_k", "repetition_penalty")
             if key in generation}
    if isinstance(config.get("max_position_embeddings"), int):
        reply["max_context_window"] = config["max_position_embeddings"]
    return json_reply(reply)


def register(app):
    base = "/admin/api/models"
    app.router.add("GET", base + "/{model_id:path}/settings", get_settings)
    app.router.add("PUT", base + "/{model_id:path}/settings", put_settings)
    app.router.add("GET", base + "/{model_id:path}/generation_config", generation_config)
