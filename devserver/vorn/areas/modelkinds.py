"""What each kind of model can do, by the architecture its config.json names
("model_type"). One row per architecture: the fields a model record carries for
it (engines, prefill helper, acceleration and thinking flags). The rows differ
on purpose, so every screen gate can be seen open and shut; an architecture
without a row gets DEFAULT.
"""

BRUMO = {"id": "brumo", "label": "Brumo"}


def engine(compatible, reason=None, draft_repo=None):
    option = dict(BRUMO, compatible=compatible)
    if reason:
        option["reason"] = reason
    if draft_repo:
        option["draft_repo"] = draft_repo
    return option


DEFAULT = {
    "model_type": "llm", "engine_type": "mlx", "thinking_default": False, "thinking_forced": False,
    "external_engines": [engine(False, "This architecture is not supported by Brumo")],
    "dflash_compatible": False, "dflash_compatibility_reason": "No DFlash draft model for this architecture",
    "mtp_compatible": False, "mtp_compatibility_reason": "The model has no MTP head",
    "moe_expert_offload_supported": False, "activation_fp16_supported": False, "moe_offload_allows_mtp": False,
    "a8_prefill_supported": False, "gpu_power_limit_supported": False, "prefill_helper_supported": False,
}

KINDS = {
    "qwen3": {
        "thinking_default": True, "reasoning_effort_options": ["low", "medium", "high"],
        "reasoning_effort_default": "medium", "reasoning_effort_custom": False,
        "ane_prefill_backend": "qwen", "ane_prefill_default_fraction": 0.5,
        "ane_prefill_mlp_fractions": [0.25, 0.5, 0.75], "ane_prefill_shared_fractions": [0.0, 0.5],
        "external_engines": [engine(True, draft_repo="vorn-dev/Qwen3-0.6B-draft")],
        "dflash_compatible": True, "dflash_compatibility_reason": None,
        "activation_fp16_supported": True, "a8_prefill_supported": True, "gpu_power_limit_supported": True,
        "prefill_helper_supported": True,
    },
    "qwen3_moe": {
        "thinking_default": True, "thinking_forced": True,
        "mtp_compatible": True, "mtp_compatibility_reason": None,
        "moe_expert_offload_supported": True, "moe_offload_allows_mtp": True, "prefill_helper_supported": True,
        "external_engines": [engine(True)],
    },
    "llama": {
        "mtp_compatibility_reason": "Needs the Pellix side-car; import it from the model folder",
        "external_engines": [engine(True)], "gpu_power_limit_supported": True,
    },
    "gemma3": {"model_type": "vlm", "activation_fp16_supported": True},
    "siglip": {"model_type": "embedding", "embedding_audio_supported": False, "external_engines": []},
    "whisper": {"model_type": "audio_stt", "realtime_voice": True, "external_engines": []},
    # Kinds the model settings screen branches on.
    "diffusion_gemma": {"external_engines": []},
    "qwen3_5_moe": {
        "ane_prefill_backend": "qwen", "ane_prefill_default_fraction": 0.6, "moe_expert_offload_supported": True,
        "a8_prefill_supported": True,
    },
    "kimi_k2": {"ane_prefill_backend": "k2", "ane_prefill_mlp_fractions": [0.5, 1.0],
                "ane_prefill_shared_fractions": [0.0, 1.0]},
    "deepseek_v41": {"deepseek_v41_engram_ssd_offload_supported": True, "prefill_helper_supported": True},
    "bert": {"model_type": "embedding", "embedding_audio_supported": True, "external_engines": []},
    "llama_gguf": {"model_format": "gguf", "external_engines": [
        {"id": "llama-a", "label": "A", "compatible": False}, {"id": "llama-b", "label": "B", "compatible": True}]},
}


def capabilities(architecture):
    """The capability fields of a model of this architecture; None values are left out."""
    fields = {**DEFAULT, **KINDS.get(architecture, {})}
    return {key: value for key, value in fields.items() if value is not None}
