#pragma once

#include "Net/DTO/ModelDTO.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the Ask AI settings make of one model list: the models a text question
// can use, those that hold a voice conversation, those that read images, and
// whether the server's machine takes a GPU power limit. Model types compare
// exactly, case and all.
struct AskAIModelLists {
    QStringList models;       // chat models, in the server's order
    QStringList voiceModels;  // realtime voice models, in the server's order
    QSet<QString> visionModels;
    std::optional<bool> gpuPowerLimitSupported;  // the first model's say; absent for an empty list

    bool operator==(const AskAIModelLists&) const = default;

    static AskAIModelLists from(const QList<ModelDTO>& reply);

    // Type absent, empty, "llm" or "vlm", and not virtual.
    static bool isChatModel(const ModelDTO& model);
    // Realtime voice and not virtual, whatever its type.
    static bool isVoiceModel(const ModelDTO& model);
    // Type exactly "vlm"; virtual models count.
    static bool isVisionModel(const ModelDTO& model);
};
