"""Per-model settings: read, replace by merge, partial update and the model's
generation defaults.

A PUT body is merged into the stored settings: a value sets, null deletes, an
absent key is kept. Whole numbers and real numbers keep their JSON kind, so
4 and 4.0 come back as they were sent. A known key with a value of the wrong
kind refuses the whole body with 400, and nothing is stored.
"""

import os

from ..core.http import HttpError, json_reply
from ..core.typecheck import ANY, BOOLEAN, INTEGER, NUMBER, STRING, check_fields, list_of, map_of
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

SCHEMA = {**{k: STRING for k in _TEXT}, **{k: INTEGER for k in _WHOLE}, **{k: NUMBER for k in _REAL},
          **{k: BOOLEAN for k in _FLAG}, "chat_template_kwargs": map_of(ANY), "forced_ct_kwargs": list_of(STRING)}


def get_settings(request, model_id):
    models.model_folder(request.app, model_id)
    return json_reply(models.settings_of(request.app, model_id))


def put_settings(request, model_id):
    models.model_folder(request.app, model_id)
    body = request.json()
    # Keys this schema does not name belong to the server and pass as they are.
    check_fields(body, SCHEMA, nulls=True, unknown_ok=True)
    models.update_settings(request.app, model_id, body)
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
