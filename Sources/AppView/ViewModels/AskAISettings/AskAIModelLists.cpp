/*
 * Sorts one server reply into the lists that the settings offer, in a single pass. The three tests
 * are independent, so one model can land in several lists: a non-virtual "vlm" is both a chat and
 * a vision model.
 */
#include "AppView/ViewModels/AskAISettings/AskAIModelLists.h"

AskAIModelLists AskAIModelLists::from(const QList<ModelDTO>& reply)
{
    AskAIModelLists lists;
    // Guards first(), which must not be called on an empty list.
    if (!reply.isEmpty())
        lists.gpuPowerLimitSupported = reply.first().gpuPowerLimitSupported;
    for (const ModelDTO& model : reply) {
        if (isChatModel(model))
            lists.models << model.id;
        if (isVoiceModel(model))
            lists.voiceModels << model.id;
        if (isVisionModel(model))
            lists.visionModels.insert(model.id);
    }
    return lists;
}

bool AskAIModelLists::isChatModel(const ModelDTO& model)
{
    const QString type = model.modelType.value_or(QString());
    const bool chatType = type.isEmpty() || type == QLatin1String("llm") || type == QLatin1String("vlm");
    return chatType && !model.isVirtual.value_or(false);
}

bool AskAIModelLists::isVoiceModel(const ModelDTO& model)
{
    return model.realtimeVoice.value_or(false) && !model.isVirtual.value_or(false);
}

bool AskAIModelLists::isVisionModel(const ModelDTO& model)
{
    // An absent type compares unequal to the text, so it needs no check of its own.
    return model.modelType == QStringLiteral("vlm");
}
